// The contest aids' speed: a keystroke of the partial check over the 85,000
// calls of MASTER.SCP (the whole answer with the log's calls and the worked
// marks), reading call-history files (the shipped WAG file and one of
// 100,000 lines), and the band map under a flood of 1,000 spots a second.
#include <benchmark/benchmark.h>

#include "bench_data.h"

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "contest/band_map.h"
#include "contest/call_history.h"
#include "contest/call_index.h"
#include "contest/check_partial.h"
#include "contest/log_digest.h"
#include "logbook/log_index.h"
#include "platform/atomic_file.h"

namespace {

const char kScp[] = "/usr/share/hamradio-files/MASTER.SCP";
const char kWag[] = "/usr/share/hamradio-files/WAG_call_history.txt";

struct ScpData {
    ScpData() {
        std::string text;
        if (!platform::ReadFile(kScp, text)) return;
        calls = contest::ReadCallList(text);
        list.Build(calls);
        // A contest log of 3,000 contacts drawn from the list.
        std::mt19937 rng(3);
        for (int i = 0; i < 3000; ++i) {
            logbook::TLogItems r =
                bench::PlainRecord(i, calls[rng() % calls.size()], "14025000", "CW");
            index.AddRecord(r, nullptr);
        }
        digest.Follow(index);
        // What an operator types: each call of a sample, a character at a time.
        for (int i = 0; i < 200; ++i) {
            const std::string& c = calls[rng() % calls.size()];
            for (std::size_t n = 1; n <= c.size(); ++n) keystrokes.push_back(c.substr(0, n));
        }
    }
    std::vector<std::string> calls, keystrokes;
    contest::CallIndex list;
    logbook::LogIndex index;
    contest::LogDigest digest;
};

ScpData& Scp() {
    static ScpData d;
    return d;
}

// One keystroke: the partial and one-off answer of the list and the log,
// each call's worked mark. Reported per keystroke.
void BM_ScpKeystroke(benchmark::State& state) {
    ScpData& d = Scp();
    if (d.calls.empty()) {
        state.SkipWithError("MASTER.SCP is missing");
        return;
    }
    const contest::WorkRule rule = contest::WorkRuleOf(false, 0, "");
    std::size_t i = 0, shown = 0;
    for (auto _ : state) {
        const std::string& text = d.keystrokes[i++ % d.keystrokes.size()];
        const contest::ScpAnswer a = contest::LookupCall(
            d.list, d.digest.Calls(), text, 60,
            [&](std::string_view c) { return d.digest.Worked(c, "20m", "CW", rule); });
        shown += a.Partial.size() + a.OneOff.size();
        benchmark::DoNotOptimize(a);
    }
    state.counters["calls"] = static_cast<double>(d.calls.size());
    state.counters["shown/key"] =
        benchmark::Counter(static_cast<double>(shown) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_ScpKeystroke)->Unit(benchmark::kMicrosecond);

// The keystroke that costs most: two characters, the commonest pieces.
void BM_ScpKeystrokeWorstOfTwoCharacters(benchmark::State& state) {
    ScpData& d = Scp();
    if (d.calls.empty()) {
        state.SkipWithError("MASTER.SCP is missing");
        return;
    }
    const char* const texts[] = {"K1", "W1", "DL", "2E", "AA", "0A", "1A", "/P"};
    std::size_t i = 0;
    for (auto _ : state) {
        const std::string t = texts[i++ % std::size(texts)];
        benchmark::DoNotOptimize(d.list.Partial(t, 60));
        benchmark::DoNotOptimize(d.list.OneOff(t + "A", 60));
    }
}
BENCHMARK(BM_ScpKeystrokeWorstOfTwoCharacters)->Unit(benchmark::kMicrosecond);

// Reading MASTER.SCP and building its index, as at start.
void BM_ScpLoad(benchmark::State& state) {
    std::string text;
    if (!platform::ReadFile(kScp, text)) {
        state.SkipWithError("MASTER.SCP is missing");
        return;
    }
    for (auto _ : state) {
        contest::CallIndex index;
        index.Build(contest::ReadCallList(text));
        benchmark::DoNotOptimize(index.Size());
    }
}
BENCHMARK(BM_ScpLoad)->Unit(benchmark::kMillisecond);

void BM_HistoryLoadWag(benchmark::State& state) {
    std::string text;
    if (!platform::ReadFile(kWag, text)) {
        state.SkipWithError("WAG_call_history.txt is missing");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(contest::ReadCallHistory(text).Size());
}
BENCHMARK(BM_HistoryLoadWag)->Unit(benchmark::kMillisecond);

// 100,000 lines of the shared format with an order line, quotes and comments.
void BM_HistoryLoad100k(benchmark::State& state) {
    std::mt19937 rng(5);
    std::vector<std::string> pool = bench::CallPool(rng);
    std::string text = "# generated\n!!Order!!,Call,Name,Loc1,State,CK,Exch1,UserText\n";
    char line[160];
    for (int i = 0; i < 100000; ++i) {
        std::snprintf(line, sizeof line, "%s%d,%s,JO%02d,%s,%d,\"%03d, A\",note %d\n",
                      pool[static_cast<std::size_t>(i) % pool.size()].c_str(), i % 10,
                      i % 7 ? "Hans" : "\"Smith, J\"", i % 100, i % 3 ? "PA" : "", 60 + i % 40,
                      i % 1000, i);
        text += line;
        if (i % 5000 == 0) text += "# section\n";
    }
    for (auto _ : state) benchmark::DoNotOptimize(contest::ReadCallHistory(text).Size());
    state.SetBytesProcessed(static_cast<long long>(state.iterations()) *
                            static_cast<long long>(text.size()));
}
BENCHMARK(BM_HistoryLoad100k)->Unit(benchmark::kMillisecond);

// One second of a cluster flooding 1,000 spots over ten bands, then the
// band map's refresh of the radio's band (drop old spots, rows with marks).
// Reported per second of flood.
void BM_BandMapFloodSecond(benchmark::State& state) {
    ScpData& d = Scp();
    std::mt19937 rng(9);
    std::vector<std::string> calls = d.calls.empty() ? bench::CallPool(rng) : d.calls;
    const double bands[] = {1820, 3520, 7010, 10110, 14010, 18070, 21010, 24890, 28010, 50100};
    contest::BandMap map;
    const contest::WorkRule rule = contest::WorkRuleOf(true, 1, "20240101000000");
    std::uint64_t now = 0;
    std::size_t rows = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            contest::BandSpot s;
            s.Call = calls[rng() % calls.size()];
            s.KHz = bands[rng() % std::size(bands)] + (rng() % 600) / 10.0;
            char f[16];
            std::snprintf(f, sizeof f, "%.1f", s.KHz);
            s.Frequency = f;
            s.Band = contest::BandOfKHz(s.KHz);
            s.Mode = "CW";
            s.SeenMs = now + static_cast<std::uint64_t>(i);
            map.Add(std::move(s));
        }
        now += 1000;
        map.DropOlderThan(now, 30 * 60000);
        const contest::BandMapView v = contest::MakeBandMapView(
            map.SpotsOf("20m"), 14030.0, now, [&](const contest::BandSpot& s) {
                return d.digest.Marks(s.Call, s.Band, s.Mode, s.CountryKey, rule);
            });
        rows = v.Rows.size();
        benchmark::DoNotOptimize(v);
    }
    state.counters["spots"] = static_cast<double>(map.Size());
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_BandMapFloodSecond)->Unit(benchmark::kMillisecond)->Iterations(600);

}  // namespace

BENCHMARK_MAIN();
