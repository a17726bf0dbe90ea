// The logbook with a busy operator's log of 100,000 contacts and the shipped
// country data: loading it into the list, the grid and the country cache;
// the worked-before check a cluster spot runs; and saving one contact from
// the entry, through the whole program on the headless backend.
#include <benchmark/benchmark.h>

#include "bench_data.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/main_form.h"
#include "app/tarvo.h"
#include "entry/contact_entry.h"
#include "entry/log_entry_queue.h"
#include "logbook/logbook.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/headless.h"

namespace {

using bench::CallPool;
using bench::Countries;

constexpr int kRecords = 100000;

// Keeps the log only as a file, together with the pool of calls it was drawn from. The windows
// load the file, the check benchmark draws known calls from the pool, and the save benchmark
// copies the file.
struct LogData {
    LogData() {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "logbook_bench.XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) std::abort();
        dir = tmpl;
        path = dir + "/tarvo.log";
        // A fixed seed for a generator whose sequence the standard defines, so the random choices
        // don't vary from run to run.
        std::mt19937 rng(42);
        calls = CallPool(rng);
        static const char* const hz[] = {"1830000",  "3550000",  "7030000",  "10120000",
                                         "14070000", "18080000", "21070000", "24900000",
                                         "28070000", "50100000"};
        static const char* const modes[] = {"CW", "SSB", "BPSK31", "RTTY", "FM"};
        logbook::LogList lines;
        for (int i = 0; i < kRecords; ++i) {
            // Call, frequency and mode are drawn in separate statements. Drawn inside the argument
            // list, their order would be up to the compiler, and the same seed could give another
            // log.
            std::string call = calls[rng() % calls.size()];
            const char* freq = hz[rng() % std::size(hz)];
            const char* mode = modes[rng() % std::size(modes)];
            logbook::TLogItems r = bench::PlainRecord(i, std::move(call), freq, mode);
            r[logbook::field::Name] = "Name";
            r[logbook::field::Qth] = "Town";
            // About half the records carry a locator, the others leave the field empty.
            if (rng() % 2) r[logbook::field::Grid] = "JO62qm";
            lines.push_back(logbook::JoinLogItems(r));
        }
        if (!logbook::WriteLogFile(path, lines).ok) std::abort();
    }
    ~LogData() { std::filesystem::remove_all(dir); }
    std::string dir, path;
    std::vector<std::string> calls;
};

LogData& Data() {
    static LogData d;
    return d;
}

// A window with the log grid and a status line, as the logbook uses them.
struct GridWindow {
    // The order of the members matters: each one is built from references to those above it, and
    // destruction runs backwards, so the logbook goes before the grid and status line it uses.
    ui::HeadlessApplication app;
    ui::Form form{app, "frmMain"};
    ui::StringGrid grid{form, "sgLog"};
    ui::Label statusBar{form, "StatusBar"};
    ui::StatusLine status{statusBar};
    logbook::Logbook log{app, grid, status};
    // Prepares the window but stops short of LoadLog, so that the load can be timed by itself.
    GridWindow() {
        log.Countries = &Countries();
        log.SetUpGrid();
        log.SetLogFileName(Data().path);
    }
};

void BM_LoadLog(benchmark::State& state) {
    // Both are built on first use. Asking for them here gets that done before the loop.
    Data();
    Countries();
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass loads into a new window, so no rows or cached entries from the pass before are
        // present. Building it and taking it down both happen with the clock stopped.
        auto w = std::make_unique<GridWindow>();
        state.ResumeTiming();
        w->log.LoadLog();
        benchmark::DoNotOptimize(w->grid.RowCount());
        state.PauseTiming();
        // The cache has to hold one entry for each record; a lower count would mean that the load
        // did less work than the item rate claims.
        if (w->log.Index().CountryEntryCount() != kRecords) state.SkipWithError("cache incomplete");
        w.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_LoadLog)->Unit(benchmark::kMillisecond)->Iterations(5);

GridWindow& Loaded() {
    // Loaded once by the lambda and never deleted, so no destructor of the window runs at exit,
    // when the static data it points to may already be gone.
    static GridWindow* w = [] {
        auto* g = new GridWindow;
        g->log.LoadLog();
        return g;
    }();
    return *w;
}

// Spot-like checks: calls of the log and unknown ones, on bands and modes.
template <bool Plain>
void CheckCalls(benchmark::State& state, bool contest) {
    GridWindow& w = Loaded();
    std::mt19937 rng(7);
    // The calls are chosen before the loop, so neither the random draws nor the building of
    // strings is timed.
    std::vector<std::string> calls(w.log.Lines().size() > 0 ? 64 : 0);
    // Three draws in four give a call from the pool; the fourth gives a made-up one such as
    // VP842X.
    for (auto& c : calls)
        c = rng() % 4 ? Data().calls[rng() % Data().calls.size()]
                      : "VP8" + std::to_string(rng() % 100) + "X";
    static const char* const bands[] = {"20m", "40m", "15m", "10m"};
    static const char* const modes[] = {"CW", "SSB", "BPSK31"};
    logbook::CheckSettings cs;
    cs.Contest_mode = contest;
    cs.Duplicate_check = 2;
    cs.ContestStart = "20000101000000";  // the whole log counts
    // The four alerts are switched on with contest mode and are off without it.
    cs.Alert_0 = cs.Alert_1 = cs.Alert_2 = cs.Alert_3 = contest;
    const logbook::LatLon own = logbook::LocatorToLatLon("JO31");
    std::size_t i = 0;
    for (auto _ : state) {
        // Since 64 is a multiple of 4 but not of 3, a call keeps its band while its mode changes
        // from round to round. Call 5 comes up at i = 5 with 40m and BPSK31, and at i = 69 with
        // 40m and CW.
        const std::string& call = calls[i % calls.size()];
        const char* band = bands[i % std::size(bands)];
        const char* mode = modes[i % std::size(modes)];
        ++i;
        // Decided at compile time, so the loop carries no extra branch. Both ways get the same
        // lines, index, countries, position and settings, which makes their times comparable.
        if constexpr (Plain) {
            const logbook::CheckInput in{w.log.Lines(), w.log.Index(), w.log.Countries, own, cs};
            benchmark::DoNotOptimize(logbook::CheckCallPlain(in, call, band, mode));
        } else {
            benchmark::DoNotOptimize(w.log.CheckCall(call, band, mode, own, cs));
        }
    }
}

void BM_CheckCall(benchmark::State& state) { CheckCalls<false>(state, false); }
BENCHMARK(BM_CheckCall)->Unit(benchmark::kMillisecond);
void BM_CheckCallContest(benchmark::State& state) { CheckCalls<false>(state, true); }
BENCHMARK(BM_CheckCallContest)->Unit(benchmark::kMillisecond);
// The same answers by splitting every record, for comparison.
void BM_CheckCallSplittingEveryRecord(benchmark::State& state) { CheckCalls<true>(state, false); }
// Contest mode is off here as in BM_CheckCall, so that is the figure to compare it with.
BENCHMARK(BM_CheckCallSplittingEveryRecord)->Unit(benchmark::kMillisecond)->Iterations(10);

// SaveContact in the whole program with the 100,000-contact log loaded:
// checks, grid row, record line, append, cache, entry reset.
void BM_SaveContact(benchmark::State& state) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "logbook_save.XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    const std::string home = tmpl;
    std::filesystem::create_directories(home + "/tarvo");
    // The program works on a copy, because the saves append to the log and the shared file must
    // keep its 100,000 records for the other benchmarks.
    std::filesystem::copy_file(Data().path, home + "/tarvo/tarvo.log");
    ui::HeadlessApplication ui;
    StartArgs args;
    // Only HOME has a value; any other variable reads as empty, so the real environment does not
    // reach the program through this function. The path is captured by value.
    args.GetEnv = [home](const std::string& n) { return n == "HOME" ? home : std::string(); };
    args.ExePath = TARVO_BINARY_DIR "/tarvo";
    // The low 24 bits of the process id go into the key, so that two runs at the same time
    // normally use different queues. Process 4660, hex 1234, gets 0x5B001234.
    args.LogEntryQueueKey = 0x5B000000 | (::getpid() & 0xFFFFFF);
    {
        // Lives in a block of its own, so the program is gone before its queue and home folder are
        // removed below.
        Tarvo app(ui, args);
        if (!app.Create()) std::abort();
        app.frmMain->Show();
        if (app.Log->RecordCount() != kRecords) state.SkipWithError("log not loaded");
        TfrmMain& f = *app.frmMain;
        std::size_t i = 0;
        for (auto _ : state) {
            state.PauseTiming();
            // The entry is reset by each save, so all fields are filled again before the next one,
            // with the clock stopped. The call moves on through the pool and starts over at its
            // end.
            f.edDate.SetText("2012-04-05");
            f.edTime.SetText("14:30");
            f.edFreq.SetText("14.070");
            f.cbMode.SetText("CW");
            f.edCall.SetText(Data().calls[i++ % Data().calls.size()]);
            f.edRSTs.SetText("599");
            f.edRSTr.SetText("579");
            f.edGrid.SetText("IO93fs");
            state.ResumeTiming();
            app.Entry->SaveContact();
        }
        // Each pass must add exactly one record, so after 50 passes the log holds 100,050. This
        // also means that the log grows slightly while it is being measured.
        if (app.Log->RecordCount() != kRecords + static_cast<std::size_t>(state.iterations()))
            state.SkipWithError("a save failed");
    }
    logbook::RemoveQueue(args.LogEntryQueueKey);
    std::filesystem::remove_all(home);
}
BENCHMARK(BM_SaveContact)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
