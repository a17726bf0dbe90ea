// The cluster's spot path with a busy operator's log of 100,000 contacts:
// cutting a line, classifying its frequency, filtering and the worked-before
// check, and one tick of the receive loop reading a second of a node that
// floods 100 spots a second.
#include <benchmark/benchmark.h>

#include "bench_data.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "cluster/cluster_form.h"
#include "cluster/spot_filter.h"
#include "cluster/spot_line.h"
#include "cluster/telnet_client.h"
#include "logbook/logbook.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/headless.h"
#include "ui/status_line.h"

namespace {

using bench::CallPool;
using bench::Countries;

constexpr int kRecords = 100000;
constexpr int kSpotsPerTick = 100;

std::string Pad(std::string s, std::size_t n) {
    if (s.size() < n) s.append(n - s.size(), ' ');
    return s;
}

std::string SpotText(const std::string& spotter, const std::string& freq, const std::string& dx) {
    const std::string f = freq.size() < 9 ? std::string(9 - freq.size(), ' ') + freq : freq;
    return "DX de " + Pad(spotter, 9) + f + "  " + Pad(dx, 12) + " " + Pad("CQ 599 tnx", 30) +
           " 1234Z JO62";
}

// The log file and a second of spot lines, as a busy node sends them.
struct Data {
    Data() {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "cluster_bench.XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) std::abort();
        dir = tmpl;
        path = dir + "/tarvo.log";
        std::mt19937 rng(42);
        calls = CallPool(rng);
        static const char* const hz[] = {"1830000",  "3550000",  "7030000",
                                         "14070000", "21070000", "28070000"};
        static const char* const modes[] = {"CW", "SSB", "BPSK31"};
        logbook::LogList lines;
        for (int i = 0; i < kRecords; ++i) {
            std::string call = calls[rng() % calls.size()];
            const char* freq = hz[rng() % std::size(hz)];
            const char* mode = modes[rng() % std::size(modes)];
            logbook::TLogItems r = bench::PlainRecord(i, std::move(call), freq, mode);
            lines.push_back(logbook::JoinLogItems(r));
        }
        if (!logbook::WriteLogFile(path, lines).ok) std::abort();
        static const char* const khz[] = {"1822.0",  "3525.5",  "7012.0",  "14025.5", "14074.0",
                                          "14250.0", "21070.0", "28495.0", "50110.0", "1296100.0"};
        static const char* const spotters[] = {
            "W3LPL:", "DL9XX:", "KO7SS-7-#:", "G3XYZ:", "JA1ABC-#:"};
        for (int i = 0; i < kSpotsPerTick; ++i) {
            const std::string dx =
                rng() % 4 ? calls[rng() % calls.size()] : "VP8" + std::to_string(rng() % 100) + "X";
            spotLines.push_back(
                SpotText(spotters[rng() % std::size(spotters)], khz[rng() % std::size(khz)], dx));
        }
    }
    ~Data() { std::filesystem::remove_all(dir); }
    std::string dir, path;
    std::vector<std::string> calls;
    std::vector<std::string> spotLines;
};

Data& TheData() {
    static Data d;
    return d;
}

// The log loaded into a logbook, as the main window holds it.
struct LoadedLog {
    ui::HeadlessApplication app;
    ui::Form form{app, "frmMain"};
    ui::StringGrid grid{form, "sgLog"};
    ui::Label statusBar{form, "StatusBar"};
    ui::StatusLine status{statusBar};
    logbook::Logbook log{app, grid, status};
    LoadedLog() {
        log.Countries = &Countries();
        log.SetUpGrid();
        log.SetLogFileName(TheData().path);
        log.LoadLog();
    }
};

LoadedLog& Log() {
    static LoadedLog* l = new LoadedLog;
    return *l;
}

cluster::ClusterHooks Hooks() {
    cluster::ClusterHooks h;
    h.CheckCall = [](const std::string& call, const std::string& band, const std::string& mode) {
        logbook::CheckSettings cs;
        return Log().log.CheckCall(call, band, mode, logbook::LatLon{51.0, -10.0}, cs);
    };
    h.Countries = [] { return &Countries(); };
    h.OwnPosition = [] { return logbook::LatLon{51.0, -10.0}; };
    h.RadioModel = [] { return 1; };
    return h;
}

// A socket that hands out one second of the node's output at every read.
class FloodSocket : public platform::TcpSocket {
public:
    explicit FloodSocket(std::string burst) : burst_(std::move(burst)) {}
    bool IsOpen() const override { return true; }
    int LastErrorCode() const override { return 0; }
    std::string ReadAvailable(std::size_t) override {
        if (given_) return {};
        given_ = true;
        return burst_;
    }
    bool Write(std::string_view, unsigned) override { return true; }
    void Refill() { given_ = false; }

private:
    std::string burst_;
    bool given_ = false;
};

void BM_ParseSpotLine(benchmark::State& state) {
    const auto& lines = TheData().spotLines;
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(cluster::ParseSpotLine(lines[i++ % lines.size()]));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseSpotLine);

void BM_ClassifyFrequency(benchmark::State& state) {
    static const char* const khz[] = {"1822.0", "5351.5", "14025.5", "28495.0", "1296100.0"};
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(cluster::ClassifyFrequency(khz[i++ % std::size(khz)], false));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ClassifyFrequency);

// Parse, classify, filter (distance included) and check one spot.
void BM_SpotParseClassifyFilterCheck(benchmark::State& state) {
    Log();
    const auto& lines = TheData().spotLines;
    cluster::FilterState f;
    f.AllSpots = false;
    f.AllBands = false;
    f.Bands.fill(true);
    f.DistanceKm = 4000;
    const cluster::Where where{&Countries(), logbook::LatLon{51.0, -10.0}};
    logbook::CheckSettings cs;
    std::size_t i = 0;
    for (auto _ : state) {
        const auto spot = cluster::ParseSpotLine(lines[i++ % lines.size()]);
        const auto fc = cluster::ClassifyFrequency(spot->Frequency, false);
        if (cluster::SpotShown(f, fc, spot->Spotter, where))
            benchmark::DoNotOptimize(Log().log.CheckCall(spot->DxCall, cluster::BandLabel(fc.Band),
                                                         cluster::SpotModeName(1, fc.Mode),
                                                         where.Own, cs));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SpotParseClassifyFilterCheck)->Unit(benchmark::kMicrosecond);

// One tick of the receive loop: 100 spot lines through the window into the
// grid, with the worked-before check of each against the loaded log.
void BM_ReceiveTickOf100Spots(benchmark::State& state) {
    Log();
    std::string burst;
    for (const std::string& l : TheData().spotLines) burst += l + "\r\n";
    ui::HeadlessApplication app;
    cluster::ClusterHooks hooks = Hooks();
    cluster::TfrmClusterClient form(app, hooks);
    form.Show();
    auto socket = std::make_unique<FloodSocket>(burst);
    FloodSocket* sock = socket.get();
    form.Telnet = std::make_unique<cluster::TelnetClient>(
        cluster::WaitHooks{[&app] { return app.TickCount(); },
                           [&app](unsigned ms) { app.Delay(ms); }},
        std::move(socket));
    for (auto _ : state) {
        sock->Refill();
        form.TimerTimer();
    }
    state.counters["rows"] = form.sgCluster.RowCount() - 1;
    state.SetItemsProcessed(state.iterations() * kSpotsPerTick);
}
BENCHMARK(BM_ReceiveTickOf100Spots)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
