// What sharing the radio costs a client, side by side in one run: Hamlib's
// own daemon on its dummy radio (rigctld -m 1, the floor) and the whole
// program's server on the simulated K3. A query of the frequency (median
// and p99 over many), and a whole "rigctl -m 2 -r ... f m" call.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <csignal>
#include <filesystem>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "app/main_form.h"
#include "app/tarvo.h"
#include "entry/log_entry_queue.h"
#include "platform/atomic_file.h"
#include "radio/radio_link.h"
#include "rigserver/rig_server.h"
#include "simulate/k3sim_radio.h"
#include "ui/headless.h"

// POSIX leaves this declaration to the program. Spawn() passes it on, so that child processes
// inherit the environment.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// A rig held in memory with a fixed state. Send() collects the commands as text, which lets
// BM_CommandPath see whether a query would have reached the radio.
struct BenchRig : rigserver::Rig {
    radio::RadioState state;
    std::string sent;
    BenchRig() {
        state.FrequencyText = "00014070000";
        state.RadioMode = 2;
        state.RxVfo = 0;
    }
    bool Connected() const override { return true; }
    const radio::RadioState& State() const override { return state; }
    int Model() const override { return 1; }
    void Send(const std::string& commands) override { sent += commands; }
    bool OwnTransmission() const override { return false; }
};

// Times parsing and executing without sockets or an event loop, as a measure of how much of a
// query's time is spent in the commands themselves.
void BM_CommandPath(benchmark::State& state) {
    BenchRig rig;
    rigserver::Session s;
    for (auto _ : state) {
        benchmark::DoNotOptimize(rigserver::Execute(rigserver::ParseCommand("f"), rig, s));
        benchmark::DoNotOptimize(rigserver::Execute(rigserver::ParseCommand("m"), rig, s));
    }
    // The frequency and mode must be answered from State() alone. One query that sends something
    // is enough to fail the run, since the text is never cleared.
    if (!rig.sent.empty()) state.SkipWithError("a read sent a radio command");
}
BENCHMARK(BM_CommandPath);

// Leaves the port at zero so that the kernel chooses a free one, then reads the choice back with
// getsockname. The socket is closed because rigctld must bind the port itself.
int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

// Returns a connected socket that the caller must close, or -1 when nothing accepts on the port.
// Floor uses that -1 to tell that the daemon is not listening yet.
int Connect(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    // Turns off Nagle's algorithm, so a two-byte query is sent at once and its delay does not
    // enter the measured time.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

// Starts words[0] with the remaining words as arguments and returns its process id, or -1 on
// failure. The name must be a full path, because posix_spawn does not search PATH. The caller has
// to wait for the child.
pid_t Spawn(std::vector<std::string> words, bool quiet) {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Descriptors 1 and 2 are redirected in the child alone, which keeps its output out of the
    // benchmark's table.
    if (quiet) {
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    }
    std::vector<char*> argv;
    // The pointers lead into the strings of words, so the vector must stay unchanged until the
    // child is started.
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    return pid;
}

// Hamlib's daemon with its dummy radio on a free port of 127.0.0.1.
class Floor {
public:
    Floor() {
        // Without the daemon ready_ stays false, and the benchmarks that need it are skipped with
        // a message.
        if (::access("/usr/bin/rigctld", X_OK) != 0) return;
        port_ = FreePort();
        pid_ = Spawn(
            {"/usr/bin/rigctld", "-m", "1", "-T", "127.0.0.1", "-t", std::to_string(port_)}, true);
        // A started process is not yet a listening one, so connecting is tried until it succeeds.
        // 200 tries with pauses of 10 ms allow about two seconds.
        for (int i = 0; i < 200 && pid_ > 0; ++i) {
            const int fd = Connect(port_);
            if (fd >= 0) {
                ::close(fd);
                ready_ = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~Floor() {
        // The test matters because kill with -1 would signal every process the user may signal.
        // Waiting afterwards keeps the ended daemon from staying behind as a zombie.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool Ready() const { return ready_; }
    int Port() const { return port_; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
    bool ready_ = false;
};

// The whole program on the headless backend with the simulated K3 on a
// pseudo-terminal, its loop on a thread of its own that keeps the virtual
// clock on the wall clock.
class Program {
public:
    // Each early return leaves ready_ false and the thread not started, which the destructor
    // allows for. The settings file is written before the thread starts, so the program finds it
    // when it is created.
    Program() {
        char tmpl[] = "/tmp/tarvo-bench-XXXXXX";
        if (!::mkdtemp(tmpl)) return;
        home_ = tmpl;
        std::filesystem::create_directories(home_ + "/tarvo");
        if (!platform::WriteFileAtomically(
                home_ + "/tarvo/tarvo.conf",
                "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<CONFIG><Settings><My_Call "
                "Value=\"OH2XX\"/><Rig_Server Value=\"True\"/><Rig_Server_Port "
                "Value=\"0\"/></Settings></CONFIG>\n"))
            return;
        loop_ = std::thread([this] { Loop(); });
        // Waits up to about ten seconds for the loop to report success or failure, so callers can
        // read Ready() right after construction.
        for (int i = 0; i < 1000 && !ready_ && !failed_; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ~Program() {
        // The order matters: the program on the thread uses the queue and the folder, so both are
        // removed after the thread has ended. If the constructor returned early there is no
        // thread, and join() would throw.
        stop_ = true;
        if (loop_.joinable()) loop_.join();
        logbook::RemoveQueue(queueKey_);
        if (!home_.empty()) std::filesystem::remove_all(home_);
    }
    bool Ready() const { return ready_; }
    int Port() const { return port_; }

private:
    // The user interface and the program are created, used and destroyed on this one thread. Other
    // threads see the atomic members and nothing else of it.
    void Loop() {
        ui::HeadlessApplication ui;
        StartArgs args;
        args.Words = {"--simulate"};
        const std::string home = home_;
        // Shows the program a HOME in the temporary folder and an empty string for other
        // variables, so the user's own environment does not change the result.
        args.GetEnv = [home](const std::string& name) {
            return name == "HOME" ? home : std::string();
        };
        args.ExePath = TARVO_BINARY_DIR "/tarvo";
        args.LogEntryQueueKey = queueKey_;
        args.MakeSimulator = simulate::MakeDemoRadio;
        Tarvo app(ui, std::move(args));
        if (app.Create()) app.frmMain->Show();
        if (!app.RigServer || !app.RigServer->Running()) {
            std::fprintf(stderr, "the program did not start: %s\n",
                         ui.LastMessage().empty() ? app.RigServer->LastError().c_str()
                                                  : ui.LastMessage().c_str());
            failed_ = true;
            return;
        }
        app.frmMain->btnConnect.Click();
        auto last = Clock::now();
        while (!stop_) {
            const auto now = Clock::now();
            // Whole milliseconds are passed on and last moves by just that much, so the fraction
            // is kept. After 2.7 ms the clock advances by 2 and 0.7 ms counts toward the next
            // pass. Setting last to now would make the virtual clock fall behind.
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - last);
            if (ms.count() > 0) {
                ui.Advance(static_cast<unsigned>(ms.count()));
                last += ms;
            }
            // Waits on the sockets for up to a millisecond, as the window's loop would.
            ui.PumpUntil([this] { return stop_.load(); }, 1);
            // Connected is not enough: a frequency must have arrived too, so that the first query
            // has something to answer. The port is stored before ready_, so a thread that sees
            // ready_ also sees the port.
            if (!ready_ && app.Link.Connected && !app.Radio.FrequencyText.empty()) {
                port_ = app.RigServer->Port();
                ready_ = true;
            }
        }
    }

    std::string home_;
    // Puts the low 16 bits of the process id in the middle of the key, so process 0x1234 gets
    // 0x5B123400. This keeps the queue apart from those of other processes.
    int queueKey_ = 0x5B000000 | ((::getpid() & 0xFFFF) << 8);
    std::thread loop_;
    std::atomic<bool> stop_{false}, ready_{false}, failed_{false};
    std::atomic<int> port_{0};
};

// Started by the first benchmark that asks, so a filtered run without it starts no daemon. The
// static object's destructor stops the daemon at exit.
Floor& TheFloor() {
    static Floor f;
    return f;
}
Program& TheProgram() {
    static Program p;
    return p;
}

// Takes a copy because it sorts. The index is p times the size, cut to a whole number: 2000 values
// and 0.99 give index 1980. The limit to size - 1 keeps p = 1 inside the vector.
double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

// One "f" at a time on an open connection, answer awaited.
void Query(benchmark::State& state, int port) {
    const int fd = Connect(port);
    if (fd < 0) {
        state.SkipWithError("cannot connect");
        return;
    }
    std::vector<double> us;
    char buf[256];
    for (auto _ : state) {
        const auto t0 = Clock::now();
        ::send(fd, "f\n", 2, 0);
        // TCP may deliver an answer in pieces, so reading goes on until a piece ends in a line
        // break. Testing n first also keeps the index valid when the connection closes or fails.
        for (;;) {
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0 || buf[n - 1] == '\n') break;
        }
        // Each time is kept because the library reports a mean, which would hide a few slow
        // answers.
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    ::close(fd);
    state.counters["median_us"] = Percentile(us, 0.5);
    state.counters["p99_us"] = Percentile(us, 0.99);
}

// A whole "rigctl -m 2 -r 127.0.0.1:PORT f m" call, as a shell script makes it.
void RigctlCall(benchmark::State& state, int port) {
    if (::access("/usr/bin/rigctl", X_OK) != 0) {
        state.SkipWithError("rigctl (libhamlib-utils) is not installed");
        return;
    }
    std::vector<double> ms;
    for (auto _ : state) {
        // The time covers starting the process, connecting, both queries and the exit.
        const auto t0 = Clock::now();
        const pid_t pid = Spawn(
            {"/usr/bin/rigctl", "-m", "2", "-r", "127.0.0.1:" + std::to_string(port), "f", "m"},
            true);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("rigctl failed");
    }
    state.counters["median_ms"] = Percentile(ms, 0.5);
}

// The first call of Ready() starts the daemon here, before the timed loop in Query().
void BM_QueryFloor(benchmark::State& state) {
    if (!TheFloor().Ready()) return state.SkipWithError("rigctld (libhamlib-utils) did not start");
    Query(state, TheFloor().Port());
}
void BM_QueryProgram(benchmark::State& state) {
    if (!TheProgram().Ready()) return state.SkipWithError("the program did not start");
    Query(state, TheProgram().Port());
}
void BM_RigctlCallFloor(benchmark::State& state) {
    if (!TheFloor().Ready()) return state.SkipWithError("rigctld (libhamlib-utils) did not start");
    RigctlCall(state, TheFloor().Port());
}
void BM_RigctlCallProgram(benchmark::State& state) {
    if (!TheProgram().Ready()) return state.SkipWithError("the program did not start");
    RigctlCall(state, TheProgram().Port());
}
// Both sides get the same fixed number of samples, and with 2000 of them 19 lie above the p99
// value.
BENCHMARK(BM_QueryFloor)->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QueryProgram)->Iterations(2000)->Unit(benchmark::kMicrosecond);
// Each pass starts a process, so 20 have to do, and for that few a median is given without a p99.
BENCHMARK(BM_RigctlCallFloor)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RigctlCallProgram)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
