// The log window with a busy operator's log of 100,000 contacts and the
// shipped country data: the statistics of every record for each extra type,
// "Search next" from the first record to the last, and the record editor's
// open and OK with the rewrite it causes.
#include <benchmark/benchmark.h>

#include "bench_data.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "logwin/detail_form.h"
#include "logwin/editrec_form.h"
#include "logwin/log_window.h"
#include "logbook/logbook.h"
#include "logwin/stats_form.h"
#include "logbook/statistics.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/headless.h"
#include "ui/status_line.h"

namespace {

using bench::Countries;

constexpr int kRecords = 100000;

// Calls of many countries with repeats, as in the logbook benchmarks, plus
// the exchanges and locators the extra types read.
struct LogData {
    LogData() {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "log_window_bench.XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) std::abort();
        dir = tmpl;
        path = dir + "/tarvo.log";
        std::mt19937 rng(42);
        const std::vector<std::string> calls = bench::CallPool(rng);
        static const char* const hz[] = {"1830000",  "3550000",  "5403500",  "7030000",
                                         "10120000", "14070000", "18080000", "21070000",
                                         "24900000", "28070000", "50100000"};
        static const char* const modes[] = {"CW", "SSB", "BPSK31", "RTTY", "FM"};
        for (int i = 0; i < kRecords; ++i) {
            std::string call = i == kRecords - 1 ? "VP8LAST" : calls[rng() % calls.size()];
            const char* freq = hz[rng() % std::size(hz)];
            const char* mode = modes[rng() % std::size(modes)];
            logbook::TLogItems r = bench::PlainRecord(i, std::move(call), freq, mode);
            r[logbook::field::ExchSent] = "14";
            r[logbook::field::ExchRcvd] = std::to_string(1 + rng() % 40);
            r[logbook::field::Name] = "Name";
            if (rng() % 2) {
                std::string g = "JO62qm";
                g[0] = static_cast<char>('A' + rng() % 18);
                g[1] = static_cast<char>('A' + rng() % 18);
                g[2] = static_cast<char>('0' + rng() % 10);
                g[3] = static_cast<char>('0' + rng() % 10);
                r[logbook::field::Grid] = g;
            }
            lines.push_back(logbook::JoinLogItems(r));
        }
        if (!logbook::WriteLogFile(path, lines).ok) std::abort();
    }
    ~LogData() { std::filesystem::remove_all(dir); }
    std::string dir, path;
    logbook::LogList lines;
};

LogData& Data() {
    static LogData d;
    return d;
}

// The log window as the program has it, on the headless backend.
struct Window {
    ui::HeadlessApplication app;
    ui::Form form{app, "frmMain"};
    ui::StringGrid grid{form, "sgLog"};
    ui::Label status{form, "StatusBar"};
    ui::PopupMenu menu{form, "LogPopupMenu"};
    ui::StatusLine statusLine{status};
    logbook::Logbook log{app, grid, statusLine};
    logbook::TfrmEditRec editor{app};
    logbook::TfrmDetail detail{app};
    logbook::TfrmStats stats{app, log, detail};
    logbook::LogWindow window{app, log, statusLine, menu, editor, stats};
    Window() {
        log.Countries = &Countries();
        log.SetUpGrid();
        log.SetLogFileName(Data().path);
        log.LoadLog();
    }
};

Window& Loaded() {
    static Window* w = new Window;
    return *w;
}

void BM_Statistics(benchmark::State& state) {
    Window& w = Loaded();
    logbook::StatsRequest q{w.log.Lines()};
    q.Index = &w.log.Index();
    q.FirstRecord = 0;
    q.LastRecord = w.log.RecordCount() - 1;
    q.Countries = &Countries();
    q.My_Call = "DL1ZZ";
    q.Own = logbook::LocatorToLatLon("JO62QM");
    q.Extra = static_cast<logbook::ExtraType>(state.range(0));
    for (auto _ : state) {
        logbook::StatsResult r = logbook::ComputeStatistics(q);
        if (r.Bands[logbook::kStatsTotal].Lists[0].Size() < kRecords / 2)
            state.SkipWithError("records left out");
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_Statistics)->DenseRange(0, 9)->Unit(benchmark::kMillisecond)->Iterations(3);

// The window's own run: "Wait...", the computation and the grid rows.
void BM_StatisticsWindow(benchmark::State& state) {
    Window& w = Loaded();
    w.stats.FirstRecord = 0;
    w.stats.LastRecord = w.log.RecordCount() - 1;
    w.stats.cbExtraType.SetItemIndex(2);
    for (auto _ : state) w.stats.ComputeStatistics();
}
BENCHMARK(BM_StatisticsWindow)->Unit(benchmark::kMillisecond)->Iterations(3);

// A search text that only the last record matches.
void BM_SearchNextToTheLastRecord(benchmark::State& state) {
    Window& w = Loaded();
    for (auto _ : state) {
        w.window.SearchText = "VP8L";
        w.window.SearchPosition = 0;
        w.window.mnuSrchNextClick();
        if (w.grid.SelectedRow() != kRecords) state.SkipWithError("not found");
    }
}
BENCHMARK(BM_SearchNextToTheLastRecord)->Unit(benchmark::kMillisecond);

// Open the editor on a record in the middle, change the name, OK: the line
// is rebuilt and the whole log rewritten.
void BM_EditRecordOk(benchmark::State& state) {
    Window& w = Loaded();
    static int n = 0;  // a new name each time, across the runs of the benchmark
    w.app.OnShowModal = [&](ui::Form&) {
        w.editor.edName.SetText("Name" + std::to_string(n++));
        return ui::ModalResult::Ok;
    };
    w.app.ModalForms.clear();
    for (auto _ : state)
        if (!w.window.EditRecord(kRecords / 2)) state.SkipWithError("nothing written");
    w.app.OnShowModal = nullptr;
}
BENCHMARK(BM_EditRecordOk)->Unit(benchmark::kMillisecond);

// Open and Cancel: what opening costs without the rewrite.
void BM_EditRecordOpen(benchmark::State& state) {
    Window& w = Loaded();
    for (auto _ : state) benchmark::DoNotOptimize(w.window.EditRecord(kRecords - 1));
}
BENCHMARK(BM_EditRecordOpen)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
