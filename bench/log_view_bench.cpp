// The "Log" window and the awards over a log of 100,000 contacts with the
// shipped country data: a header click sorting the whole view, typing into a
// filter box, and counting every award of the log.
#include <benchmark/benchmark.h>

#include "bench_data.h"

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>

#include "awards/awards.h"
#include "logbook/logbook.h"
#include "logwin/log_form.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/headless.h"
#include "ui/status_line.h"

namespace {

constexpr int kRecords = 100000;

struct Window {
    ui::HeadlessApplication app;
    ui::Form main{app, "frmMain"};
    ui::StringGrid grid{main, "sgLog"};
    ui::Label bar{main, "StatusBar"};
    ui::StatusLine status{bar};
    logbook::Logbook log{app, grid, status};
    logbook::TfrmLog form{app, log};
    std::string dir;

    Window() {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "log_view_bench.XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) std::abort();
        dir = tmpl;
        std::mt19937 rng(7);
        const std::vector<std::string> calls = bench::CallPool(rng);
        static const char* const hz[] = {"1830000",  "3550000",  "7030000",
                                         "14070000", "21070000", "28070000"};
        static const char* const modes[] = {"CW", "SSB", "BPSK31", "RTTY", "FM"};
        logbook::LogList lines;
        for (int i = 0; i < kRecords; ++i) {
            logbook::TLogItems r =
                bench::PlainRecord(i, calls[rng() % calls.size()], hz[rng() % std::size(hz)],
                                   modes[rng() % std::size(modes)]);
            if (rng() % 3 == 0) r[logbook::field::QslRcvd] = "Y";
            lines.push_back(logbook::JoinLogItems(r));
        }
        if (!logbook::WriteLogFile(dir + "/tarvo.log", lines).ok) std::abort();
        log.Countries = &bench::Countries();
        log.SetUpGrid();
        log.SetLogFileName(dir + "/tarvo.log");
        log.LoadLog();
        form.Show();
    }
    ~Window() { std::filesystem::remove_all(dir); }
};

Window& Loaded() {
    static Window* w = new Window;
    return *w;
}

// One header click: the view sorted again and the grid told, as the window
// does it; the rows are read only when drawn.
void BM_SortByColumn(benchmark::State& state) {
    Window& w = Loaded();
    const int col = static_cast<int>(state.range(0));
    for (auto _ : state) {
        w.form.SortBy(col);
        benchmark::DoNotOptimize(w.form.Rows().data());
    }
    if (w.form.Rows().size() != static_cast<std::size_t>(kRecords))
        state.SkipWithError("rows lost");
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_SortByColumn)
    ->Arg(0)   // Date
    ->Arg(2)   // Freq
    ->Arg(4)   // Call
    ->Arg(7)   // Name
    ->Arg(10)  // Band
    ->Arg(11)  // Country
    ->Unit(benchmark::kMillisecond);

// A key typed into the call box: the whole log filtered and, being sorted
// by call, sorted again.
void BM_FilterAsYouType(benchmark::State& state) {
    Window& w = Loaded();
    w.form.SortBy(4);
    bool flip = false;
    for (auto _ : state) {
        w.form.edCall.SetText(flip ? "DL" : "D");
        flip = !flip;
    }
    w.form.edCall.SetText("");
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_FilterAsYouType)->Unit(benchmark::kMillisecond);

// The first screen of rows as a peer draws them.
void BM_DrawVisibleRows(benchmark::State& state) {
    Window& w = Loaded();
    for (auto _ : state)
        for (int r = 1; r <= 30; ++r) benchmark::DoNotOptimize(w.form.sgLog.Row(r));
}
BENCHMARK(BM_DrawVisibleRows)->Unit(benchmark::kMicrosecond);

void BM_Awards(benchmark::State& state) {
    Window& w = Loaded();
    for (auto _ : state) {
        awards::AwardsResult r = awards::ComputeAwards(w.log.Lines(), w.log.Index());
        if (r.Tables[0].Worked == 0) state.SkipWithError("no countries");
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_Awards)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
