// Loading a busy operator's log: 100,000 contacts read, split and turned into
// grid rows, and the re-sort of the whole list.
#include <benchmark/benchmark.h>

#include "bench_data.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "logbook/log_file.h"
#include "logbook/log_record.h"

namespace {

// The generator writes exactly this many records, and the item rates below rely on that.
constexpr int kRecords = 100000;

using bench::Rng;

// A prefix, a digit and one to three letters, such as OH2A or OH2ABC. The length n is drawn once
// in the loop header; a draw in the condition would change the limit at each step.
std::string RandomCall(Rng& rng) {
    static const char* const prefixes[] = {"DL", "G",  "K",  "W", "N", "OH", "SM", "UA", "JA",
                                           "VK", "PY", "EA", "F", "I", "OK", "SP", "YU", "ZL"};
    std::string call = rng.Pick(prefixes);
    call += static_cast<char>('0' + rng.Below(10));
    for (int i = 0, n = 1 + rng.Below(3); i < n; ++i) {
        call += static_cast<char>('A' + rng.Below(26));
    }
    return call;
}

// Writes the generated log to path and returns the same text, whose size the fixture keeps for the
// byte rates.
std::string MakeLogFile(const std::string& path) {
    static const char* const modes[] = {"CW", "SSB", "BPSK31", "RTTY", "FM"};
    static const long bandsHz[] = {1810000,  3500000,  7000000,  10100000, 14000000,
                                   18068000, 21000000, 24890000, 28000000, 50000000};
    static const char* const names[] = {"John", "Hans", "Pekka", "Ivan", "Taro", "Maria", ""};
    static const char* const qths[] = {"Leeds", "Berlin", "Oulu", "Moscow", "Tokyo", "Rio", ""};
    static const char* const notes[] = {"", "", "", "tnx QSO", "QSL via bureau", "contest"};
    Rng rng;
    std::string text;
    // Room for about 14 MB up front, so the string is not moved again and again while it grows.
    // The 140 bytes a record are only an estimate; longer text still fits by growing.
    text.reserve(static_cast<std::size_t>(kRecords) * 140);
    long long minute = 0;
    for (int i = 0; i < kRecords; ++i) {
        minute += 1 + rng.Below(20);
        // As every month has 28 days, no invalid date can come out. Minute 1000000 is day 694 with
        // 640 minutes over: year 2002, month 1, day 23, time 10:40, so the stamp is
        // 20020123104000.
        const int day = static_cast<int>(minute / 1440);
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d00", 2000 + day / 336,
                      1 + (day / 28) % 12, 1 + day % 28, static_cast<int>(minute / 60 % 24),
                      static_cast<int>(minute % 60));
        logbook::TLogItems r;
        r[logbook::field::OwnCall] = "ZZ9ZZ";
        r[logbook::field::Call] = RandomCall(rng);
        r[logbook::field::QsoDateTime] = stamp;
        r[logbook::field::Duration] = std::to_string(rng.Below(600));
        r[logbook::field::Freq] = std::to_string(rng.Pick(bandsHz) + rng.Below(200) * 1000);
        r[logbook::field::RxFreq] = "0";
        r[logbook::field::Mode] = rng.Pick(modes);
        r[logbook::field::RstSent] = "599";
        r[logbook::field::RstRcvd] = rng.Below(2) ? "579" : "599";
        // Filled in about one record of five and empty in the rest, so that splitting meets both
        // cases.
        r[logbook::field::ExchSent] = rng.Below(5) ? "" : std::to_string(i % 1000);
        r[logbook::field::Name] = rng.Pick(names);
        r[logbook::field::Qth] = rng.Pick(qths);
        r[logbook::field::Notes] = rng.Pick(notes);
        if (rng.Below(2)) {
            // Two letters from A to R, two digits and a fixed ending, as in KP20ab. A braced list
            // is evaluated from left to right, so the draws happen in a fixed order.
            r[logbook::field::Grid] = {static_cast<char>('A' + rng.Below(18)),
                                       static_cast<char>('A' + rng.Below(18)),
                                       static_cast<char>('0' + rng.Below(10)),
                                       static_cast<char>('0' + rng.Below(10)),
                                       'a',
                                       'b'};
            // Set only along with a locator; the distance lies between 100 and 18099.
            r[logbook::field::Custom] = "QRB: " + std::to_string(100 + rng.Below(18000)) + "km";
        }
        text += logbook::JoinLogItems(r);
        text += '\n';
    }
    // The benchmarks of this program depend on this file, so a failed write ends the run instead
    // of timing an incomplete log.
    if (!logbook::WriteLogFile(path, logbook::SplitFileLines(text)).ok) std::abort();
    return text;
}

// Holds one log in three stages: the file, its lines and the split records. Each benchmark can
// start from the stage it needs and leave the earlier ones out of its time.
struct LogFixture {
    LogFixture() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "log_bench.XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) std::abort();
        dir = tmpl;
        path = dir + "/tarvo.log";
        bytes = MakeLogFile(path).size();
        // Must follow MakeLogFile, which creates the file. The lines are taken from disk, so the
        // later stages work on what a real load returns.
        lines = logbook::ReadLogFile(path).lines;
        for (const auto& l : lines) items.push_back(logbook::SplitLogLine(l));
    }
    ~LogFixture() { std::filesystem::remove_all(dir); }
    std::string dir, path;
    std::size_t bytes = 0;
    logbook::LogList lines;
    std::vector<logbook::TLogItems> items;
};

// Built by whichever benchmark runs first, ahead of its timed loop, then shared. The benchmarks
// leave its data unchanged; its folder is removed at program exit.
LogFixture& Fixture() {
    static LogFixture f;
    return f;
}

void BM_LoadAndSplit(benchmark::State& state) {
    LogFixture& f = Fixture();
    for (auto _ : state) {
        logbook::LogReadResult r = logbook::ReadLogFile(f.path);
        const std::size_t n = logbook::LoadedRecordCount(r.lines);
        for (std::size_t i = 0; i < n; ++i) {
            // The split record is used for nothing else, so DoNotOptimize keeps the compiler from
            // dropping the work.
            benchmark::DoNotOptimize(logbook::SplitLogLine(r.lines[i]));
        }
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(f.bytes));
}
BENCHMARK(BM_LoadAndSplit)->Unit(benchmark::kMillisecond);

void BM_GridRows(benchmark::State& state) {
    LogFixture& f = Fixture();
    for (auto _ : state) {
        // Starts from records already split, so the time is that of building the row texts alone.
        for (const auto& r : f.items) benchmark::DoNotOptimize(logbook::LogGridRowOf(r));
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_GridRows)->Unit(benchmark::kMillisecond);

// Everything loading does short of the widgets: read, split, row texts.
void BM_LoadSplitAndRows(benchmark::State& state) {
    LogFixture& f = Fixture();
    for (auto _ : state) {
        logbook::LogReadResult r = logbook::ReadLogFile(f.path);
        const std::size_t n = logbook::LoadedRecordCount(r.lines);
        for (std::size_t i = 0; i < n; ++i) {
            // Each record is split and turned into its row in one go, without the vector of split
            // records that the fixture keeps.
            benchmark::DoNotOptimize(logbook::LogGridRowOf(logbook::SplitLogLine(r.lines[i])));
        }
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_LoadSplitAndRows)->Unit(benchmark::kMillisecond);

void BM_SortLogLines(benchmark::State& state) {
    LogFixture& f = Fixture();
    // Worst realistic input: the whole log in reverse order.
    const logbook::LogList reversed(f.lines.rbegin(), f.lines.rend());
    // The input is const, so each pass sorts the same reversed order and never the sorted result
    // of the pass before.
    for (auto _ : state) benchmark::DoNotOptimize(logbook::SortLogLines(reversed));
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_SortLogLines)->Unit(benchmark::kMillisecond);

void BM_RewriteLog(benchmark::State& state) {
    LogFixture& f = Fixture();
    // A file of its own beside the log, because the other benchmarks still read tarvo.log. It
    // disappears with the fixture's folder.
    const std::string path = f.dir + "/rewrite.log";
    for (auto _ : state) {
        if (!logbook::WriteLogFile(path, f.lines).ok) state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(f.bytes));
}
BENCHMARK(BM_RewriteLog)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
