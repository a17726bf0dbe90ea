// The cluster's spot path with a busy operator's log of 100,000 contacts:
// cutting a line, classifying its frequency, filtering and the worked-before
// check, the window's part of a second of 100 spots, and a node on 127.0.0.1
// flooding 10, 100 and 1,000 spots a second.
#include <benchmark/benchmark.h>

#include "bench_data.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <thread>
#include <vector>

#include "cluster/cluster_form.h"
#include "cluster/cluster_window.h"
#include "cluster/spot_filter.h"
#include "cluster/spot_line.h"
#include "config/settings.h"
#include "platform/job_runner.h"
#include "logbook/logbook.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/headless.h"
#include "ui/status_line.h"

namespace {

using bench::CallPool;
using bench::Countries;

// The worked-before checks below run against a log of this size. TheData() writes it once and
// Log() loads it once per run.
constexpr int kRecords = 100000;
// Data builds this many spot lines, and BM_WindowTakes100Spots multiplies its iterations by it to
// report single spots, so both uses must stay the same number.
constexpr int kSpotsPerTick = 100;

// Fills with spaces up to n characters and never shortens, so a longer string pushes the columns
// after it to the right. "KO7SS-7-#:" has 10 characters in a field of 9 and moves the rest of its
// line by one.
std::string Pad(std::string s, std::size_t n) {
    if (s.size() < n) s.append(n - s.size(), ' ');
    return s;
}

// Lays a line out in fixed columns: the spotter starts at 6, the call at 26, the comment at 39 and
// the time at 70, for 80 characters in all when each field fits its width. FloodNode uses the same
// layout and puts the spot number in the comment.
std::string SpotText(const std::string& spotter, const std::string& freq, const std::string& dx,
                     const std::string& comment = "CQ 599 tnx") {
    // The frequency is right-aligned in 9 columns: "7012.0" gets three spaces in front,
    // "1296100.0" fills the field and gets none.
    const std::string f = freq.size() < 9 ? std::string(9 - freq.size(), ' ') + freq : freq;
    return "DX de " + Pad(spotter, 9) + f + "  " + Pad(dx, 12) + " " + Pad(comment, 30) +
           " 1234Z JO62";
}

// The log file and a second of spot lines, as a busy node sends them.
struct Data {
    Data() {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "cluster_bench.XXXXXX").string();
        // mkdtemp overwrites the XXXXXX in place with the name it made, so it needs the string's
        // own writable buffer. Each run gets a directory of its own.
        if (!::mkdtemp(tmpl.data())) std::abort();
        dir = tmpl;
        path = dir + "/tarvo.log";
        // One generator with a fixed seed feeds the call pool, the log and the spot lines in turn.
        // An extra draw anywhere changes everything drawn after it, and with it the timings' basis
        // for comparison.
        std::mt19937 rng(42);
        calls = CallPool(rng);
        static const char* const hz[] = {"1830000",  "3550000",  "7030000",
                                         "14070000", "21070000", "28070000"};
        static const char* const modes[] = {"CW", "SSB", "BPSK31"};
        logbook::LogList lines;
        for (int i = 0; i < kRecords; ++i) {
            // 100,000 contacts draw from a pool of 30,000 calls, so a call is in the log about
            // three times on average, on mixed bands and modes.
            std::string call = calls[rng() % calls.size()];
            const char* freq = hz[rng() % std::size(hz)];
            const char* mode = modes[rng() % std::size(modes)];
            logbook::TLogItems r = bench::PlainRecord(i, std::move(call), freq, mode);
            lines.push_back(logbook::JoinLogItems(r));
        }
        // Without the file every check would run against an empty log and give flattering times,
        // so the program stops here instead.
        if (!logbook::WriteLogFile(path, lines).ok) std::abort();
        static const char* const khz[] = {"1822.0",  "3525.5",  "7012.0",  "14025.5", "14074.0",
                                          "14250.0", "21070.0", "28495.0", "50110.0", "1296100.0"};
        static const char* const spotters[] = {
            "W3LPL:", "DL9XX:", "KO7SS-7-#:", "G3XYZ:", "JA1ABC-#:"};
        for (int i = 0; i < kSpotsPerTick; ++i) {
            // Three spots of four take a call from the pool the log was drawn from. The fourth is
            // a VP8 call such as VP857X; no prefix of the pool starts with VP8, so that call is
            // not in the log.
            const std::string dx =
                rng() % 4 ? calls[rng() % calls.size()] : "VP8" + std::to_string(rng() % 100) + "X";
            spotLines.push_back(
                SpotText(spotters[rng() % std::size(spotters)], khz[rng() % std::size(khz)], dx));
        }
    }
    // Runs at program exit, as the one object is the static in TheData(), and takes the log file
    // away with its directory.
    ~Data() { std::filesystem::remove_all(dir); }
    std::string dir, path;
    std::vector<std::string> calls;
    std::vector<std::string> spotLines;
};

// Built at the first call, so a benchmark that needs the data should call this before its timed
// loop, or the writing of the log is counted as well.
Data& TheData() {
    static Data d;
    return d;
}

// The log loaded into a logbook, as the main window holds it.
struct LoadedLog {
    // The order of the members matters: the form needs the application, the grid and label need
    // the form, and the logbook takes the application, the grid and the status line. C++
    // constructs them in the order of declaration.
    ui::HeadlessApplication app;
    ui::Form form{app, "frmMain"};
    ui::StringGrid grid{form, "sgLog"};
    ui::Label statusBar{form, "StatusBar"};
    ui::StatusLine status{statusBar};
    logbook::Logbook log{app, grid, status};
    LoadedLog() {
        log.Countries = &Countries();
        log.SetUpGrid();
        // TheData() writes the log file on its first call, so the file is complete before LoadLog
        // reads it.
        log.SetLogFileName(TheData().path);
        log.LoadLog();
    }
};

// Loaded at the first call and never deleted, so its destructor does not run at exit among those
// of the static data it points to.
LoadedLog& Log() {
    static LoadedLog* l = new LoadedLog;
    return *l;
}

// The program around the cluster window: the loaded log's check and the
// country data; nothing to tune and nothing stored.
class Peers : public cluster::SpotLog,
              public cluster::SpotRadio,
              public cluster::SpotFldigi,
              public cluster::SpotEntry,
              public cluster::WindowStore {
public:
    // The job runner hands its functions to the application's queue through a reference to app, so
    // the application must outlive this object. The benchmarks declare app first for that reason.
    explicit Peers(ui::Application& app)
        : jobs([&app](std::function<void()> fn) { app.QueueAsync(std::move(fn)); }) {
        settings.RadioModel = config::Model::K3;
    }
    // The five *this are the five interfaces this class implements, followed after settings and
    // jobs in the order ClusterSeams expects. Declare the Peers before the window that gets the
    // seams, so that it is destroyed after it.
    cluster::ClusterSeams Seams() {
        return cluster::ClusterSeams{settings, jobs, *this, *this, *this, *this, *this};
    }
    // Asks the one shared log, not one of its own, so each window is measured against the same
    // 100,000 contacts. The position is the one OwnPosition gives.
    logbook::CheckCallResult CheckCall(const std::string& call, const std::string& band,
                                       const std::string& mode) override {
        logbook::CheckSettings cs;
        return Log().log.CheckCall(call, band, mode, logbook::LatLon{51.0, -10.0}, cs);
    }
    // The bench:: is needed: inside the class the plain name means this member, which would call
    // itself.
    const logbook::CountryData* Countries() const override { return &bench::Countries(); }
    logbook::LatLon OwnPosition() const override { return {51.0, -10.0}; }
    bool Connected() const override { return false; }
    void TuneRadio(const std::string&, int) override {}
    double FrequencyKHz() const override { return 14070.0; }
    int ModeClass() const override { return 1; }
    bool FldigiActive() const override { return false; }
    void FldigiSetFrequency(double) override {}
    void SetFldigiMode(const std::string&) override {}
    cluster::EntrySpot Current() const override { return {}; }
    void PickUpWord(const std::string&) override {}
    void FocusMainWindow() override {}
    // Handing back the caller's default makes the window start the same way on every run, whatever
    // it tried to store before.
    bool GetBoolean(const std::string&, bool def) const override { return def; }
    void SetBoolean(const std::string&, bool) override {}
    int GetInteger(const std::string&, int def) const override { return def; }
    void SetInteger(const std::string&, int) override {}
    void RestoreWindowPos(ui::Form&, const std::string&) const override {}
    void SaveWindowPos(const ui::Form&, const std::string&) override {}

    platform::JobRunner jobs;
    config::Settings settings;
};

void BM_ParseSpotLine(benchmark::State& state) {
    // Fetched ahead of the loop, so writing the log file stays out of the timing. The loop then
    // goes round the 100 lines, which differ in spotter, frequency and call.
    const auto& lines = TheData().spotLines;
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(cluster::ParseSpotLine(lines[i++ % lines.size()]));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseSpotLine);

void BM_ClassifyFrequency(benchmark::State& state) {
    // Needs neither the log nor the spot lines, so this benchmark can run alone without building
    // them.
    static const char* const khz[] = {"1822.0", "5351.5", "14025.5", "28495.0", "1296100.0"};
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(cluster::ClassifyFrequency(khz[i++ % std::size(khz)], false));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ClassifyFrequency);

// Parse, classify, filter (distance included) and check one spot.
void BM_SpotParseClassifyFilterCheck(benchmark::State& state) {
    // Loads the log before the timed loop; otherwise the first check would carry the whole load.
    Log();
    const auto& lines = TheData().spotLines;
    cluster::FilterState f;
    f.AllSpots = false;
    f.AllBands = false;
    // No band is switched off, so a spot is not turned away for its band choice alone.
    f.Bands.fill(true);
    f.DistanceKm = 4000;
    const cluster::Where where{&Countries(), logbook::LatLon{51.0, -10.0}};
    logbook::CheckSettings cs;
    std::size_t i = 0;
    for (auto _ : state) {
        // The result is used without a test, which relies on the lines having the form SpotText
        // gives them.
        const auto spot = cluster::ParseSpotLine(lines[i++ % lines.size()]);
        const auto fc = cluster::ClassifyFrequency(spot->Frequency, false);
        // A spot that the filter rejects skips the log check, yet counts as an item below. The
        // time per item is thus an average over shown and rejected spots.
        if (cluster::SpotShown(f, fc, spot->Spotter, where))
            benchmark::DoNotOptimize(Log().log.CheckCall(spot->DxCall, cluster::BandLabel(fc.Band),
                                                         cluster::SpotModeName(1, fc.Mode),
                                                         where.Own, cs));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SpotParseClassifyFilterCheck)->Unit(benchmark::kMicrosecond);

// The window's part of 100 spots: each through the filters into the grid,
// with the worked-before check of each against the loaded log.
void BM_WindowTakes100Spots(benchmark::State& state) {
    Log();
    std::vector<cluster::Spot> spots;
    // Parsing is done beforehand, so the loop times AddSpot alone.
    for (const std::string& l : TheData().spotLines) spots.push_back(*cluster::ParseSpotLine(l));
    ui::HeadlessApplication app;
    Peers peers(app);
    cluster::TfrmClusterClient form(app, peers.Seams());
    form.Show();
    // The form is kept across iterations: each one adds the same 100 spots to the grid as the
    // previous one left it.
    for (auto _ : state)
        for (const cluster::Spot& s : spots) form.AddSpot(s);
    // Row 0 is the heading and is not counted.
    state.counters["rows"] = form.sgCluster.RowCount() - 1;
    state.SetItemsProcessed(state.iterations() * kSpotsPerTick);
}
BENCHMARK(BM_WindowTakes100Spots)->Unit(benchmark::kMillisecond);

// A node on 127.0.0.1 that logs the program in and then floods spots at a
// fixed rate, each carrying its number in the comment. It never waits for
// the program: what the program does not take piles up in the socket.
class FloodNode {
public:
    // The port is left at zero, so the system picks a free one and getsockname reads it back. The
    // socket listens before the constructor returns, so the program can connect even if the thread
    // has not reached accept yet.
    FloodNode(int perSecond, int seconds) : perSecond_(perSecond), seconds_(seconds) {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listen_, 1);
        socklen_t len = sizeof addr;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        // Started last, when the socket and the members Run reads are ready.
        thread_ = std::thread([this] { Run(); });
    }
    // Run looks at stop_ about every 2 ms once it has a connection, but its first wait for one can
    // hold the join for up to 10 seconds. The listening socket is closed after the join because
    // Run still uses it.
    ~FloodNode() {
        stop_ = true;
        thread_.join();
        ::close(listen_);
    }
    std::string Port() const { return std::to_string(port_); }
    // Spots the node has put out so far, and whether the flood is over.
    long Produced() const { return produced_; }
    bool Done() const { return done_; }

private:
    void Run() {
        pollfd p{listen_, POLLIN, 0};
        if (::poll(&p, 1, 10000) <= 0) return;
        const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) return;
        std::string out = "Welcome to the flood node\r\nlogin: ";
        std::string in;
        // Sends what the socket takes and keeps the rest in out, so a partly sent line goes on at
        // the right byte next time; then reads what has arrived. Neither half blocks. MSG_NOSIGNAL
        // turns a closed connection into an error return instead of a SIGPIPE that would end the
        // benchmark.
        auto pump = [&] {
            while (!out.empty()) {
                const ssize_t n = ::send(fd, out.data(), out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n <= 0) break;
                out.erase(0, static_cast<std::size_t>(n));
            }
            char buf[512];
            for (;;) {
                const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
                if (n <= 0) break;
                in.append(buf, static_cast<std::size_t>(n));
            }
        };
        // The first line end from the program counts as its login. After 10 seconds the node goes
        // on without one.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!stop_ && in.find('\n') == std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        out += "Hello, W1ABC\r\nW1ABC de FLOOD 21-Dec-2026 0500Z >\r\n";
        static const char* const khz[] = {"1822.0",  "3525.5",  "7012.0",  "14025.5",
                                          "14074.0", "14250.0", "21070.0", "28495.0"};
        const auto& calls = TheData().calls;
        const auto start = std::chrono::steady_clock::now();
        const auto end = start + std::chrono::seconds(seconds_);
        long made = 0;
        while (!stop_ && std::chrono::steady_clock::now() < end) {
            const double elapsed =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            // The number due comes from the whole time elapsed, not from the last sleep, so late
            // wake-ups do not lower the rate. At 1,000 a second, 2.5 s after the start 2,500 are
            // due; if 2,497 are made, the loop adds three.
            const long due = static_cast<long>(elapsed * perSecond_);
            for (; made < due; ++made) {
                char comment[16];
                // NewestSpot reads this number back from the grid: spot 42 carries "#0000042".
                std::snprintf(comment, sizeof comment, "#%07ld", made);
                // Steps of 7919 share no factor with the pool's 30,000 entries, so each entry is
                // used once before the first comes again: 0, 7919, 15838, 23757, 1676 and so on.
                // Neighbouring spots thus get calls from far apart in the pool.
                out +=
                    SpotText("W3LPL:", khz[made % std::size(khz)],
                             calls[static_cast<std::size_t>(made * 7919) % calls.size()], comment) +
                    "\r\n";
            }
            // Counts spots as soon as their text is in out, so lines the socket has not yet taken
            // belong to the backlog too.
            produced_ = made;
            pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Set after the last change of produced_, so whoever sees Done() true reads the final
        // count.
        done_ = true;
        // Keep the connection until the program has taken the rest.
        while (!stop_) {
            pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ::close(fd);
    }

    int perSecond_, seconds_;
    int listen_ = -1;
    int port_ = 0;
    std::thread thread_;
    // Shared between Run's thread and the benchmark's main loop, hence atomic.
    std::atomic<bool> stop_{false}, done_{false};
    std::atomic<long> produced_{0};
};

// The spot number of the newest row of the grid, or -1.
long NewestSpot(const ui::StringGrid& grid) {
    // A grid with the heading row alone has no spot yet.
    if (grid.RowCount() <= 1) return -1;
    // Column 3 holds the comment, and the last row is taken as the newest.
    const std::string c = grid.Cell(3, grid.RowCount() - 1);
    return c.size() > 1 && c[0] == '#' ? std::atol(c.c_str() + 1) : -1;
}

// The variable sets the length of each flood in seconds. Unset, zero, negative or not a number
// gives 15.
int FloodSeconds() {
    const char* s = std::getenv("TARVO_FLOOD_SECONDS");
    return s && std::atoi(s) > 0 ? std::atoi(s) : 15;
}

// A node floods spots at the given rate while the program runs its main loop
// at the pace of the wall clock: the longest turn of the loop, and the
// spots (and bytes) sent by the node but not yet in the grid.
void BM_NodeFlood(benchmark::State& state) {
    // Loaded now, or the first checked spot would show up as one very long turn of the loop.
    Log();
    const int rate = static_cast<int>(state.range(0));
    const int seconds = FloodSeconds();
    double maxTurnMs = 0, maxBacklog = 0, drainS = 0;
    bool caughtUp = false;
    for (auto _ : state) {
        // Declared before the application and the window, so it is destroyed last and the window
        // goes while the node still holds its end of the connection.
        FloodNode node(rate, seconds);
        ui::HeadlessApplication app;
        Peers peers(app);
        peers.settings.DX_Cluster_Host = "127.0.0.1";
        peers.settings.DX_Cluster_Port = node.Port();
        peers.settings.DX_Cluster_Login = "w1abc";
        cluster::ClusterWindow win(app, peers.Seams());
        win.Open();
        // The chat button becoming enabled ends the wait for the login. Each round moves the
        // application's clock by 10 ms but sleeps about 1 ms, so 2,000 rounds are 20 s for the
        // program and a few seconds for the user.
        for (int i = 0; i < 2000 && win.Window() && !win.Window()->btnChat.Enabled(); ++i) {
            app.Advance(10);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (!win.Window()) {
            state.SkipWithError("the login failed");
            return;
        }
        using Clock = std::chrono::steady_clock;
        const auto wall0 = Clock::now();
        // Taken together with wall0, this ties the application's own clock to the wall clock;
        // later targets are counted from this pair.
        const std::uint64_t virt0 = app.TickCount();
        Clock::time_point doneAt{};
        for (;;) {
            const auto now = Clock::now();
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - wall0);
            // Where the application's clock should stand now. If it is 12 ms behind, Advance(12)
            // catches up in one turn; if it is level, messages are handled without moving it. A
            // slow turn therefore makes the next advance longer, as a real timer would find more
            // to do.
            const std::uint64_t target = virt0 + static_cast<std::uint64_t>(ms.count());
            const auto t0 = Clock::now();
            if (target > app.TickCount())
                app.Advance(static_cast<unsigned>(target - app.TickCount()));
            else app.ProcessMessages();
            const double turn =
                std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            maxTurnMs = std::max(maxTurnMs, turn);
            if (!win.Window()) break;
            // Numbers start at 0, so the newest number plus one is how many spots have been dealt
            // with, and an empty grid gives -1 + 1 = 0. Earlier spots need no row of their own to
            // count.
            const long handled = NewestSpot(win.Window()->sgCluster) + 1;
            // The grid is read before the node's counter, which only grows, so the difference does
            // not fall below zero.
            const double backlog = static_cast<double>(node.Produced() - handled);
            maxBacklog = std::max(maxBacklog, backlog);
            if (node.Done()) {
                // Noted on the first turn that sees the flood over; the drain time and the
                // 30-second limit run from here.
                if (doneAt == Clock::time_point{}) doneAt = Clock::now();
                if (handled >= node.Produced()) {
                    caughtUp = true;
                    break;
                }
                if (Clock::now() - doneAt > std::chrono::seconds(30)) break;
            }
            // A turn that took a millisecond or more is followed by the next at once; the short
            // sleep keeps an idle loop from spinning.
            if (turn < 1.0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        drainS = std::chrono::duration<double>(Clock::now() - doneAt).count();
    }
    // The 80 columns of SpotText plus two. It holds for the flood's lines, whose spotter, calls
    // and comments fit their fields.
    constexpr double kLineBytes = 82;  // a spot line with its CR LF
    state.counters["max_turn_ms"] = maxTurnMs;
    state.counters["max_backlog_spots"] = maxBacklog;
    state.counters["max_backlog_bytes"] = maxBacklog * kLineBytes;
    // The backlog as time: 50 spots at 100 a second are half a second of flood.
    state.counters["max_backlog_s"] = maxBacklog / rate;
    state.counters["drain_s"] = drainS;
    state.counters["caught_up"] = caughtUp ? 1 : 0;
}
// One iteration per rate, since a single one already lasts the whole flood.
BENCHMARK(BM_NodeFlood)->Arg(10)->Arg(100)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
