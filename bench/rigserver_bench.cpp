// What one client's poll of frequency and mode costs the program: the
// command path alone, and a whole round trip through the server's socket.
#include <benchmark/benchmark.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "rigserver/rig_server.h"
#include "ui/headless.h"

namespace {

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

void BM_CommandPath(benchmark::State& state) {
    BenchRig rig;
    rigserver::Session s;
    for (auto _ : state) {
        benchmark::DoNotOptimize(rigserver::Execute(rigserver::ParseCommand("f"), rig, s));
        benchmark::DoNotOptimize(rigserver::Execute(rigserver::ParseCommand("m"), rig, s));
    }
    if (!rig.sent.empty()) state.SkipWithError("a read sent a radio command");
}
BENCHMARK(BM_CommandPath);

// One poll as a client makes it: "f" and "m" written, the server's step, the answers read.
void BM_PollRoundTrip(benchmark::State& state) {
    ui::HeadlessApplication ui;
    ui::Form form(ui, "frmMain");
    BenchRig rig;
    rigserver::RigServer server(form, rig);
    if (!server.Start("127.0.0.1", 0)) {
        state.SkipWithError(server.LastError().c_str());
        return;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(server.Port()));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    server.Step();
    char buf[256];
    for (auto _ : state) {
        ::send(fd, "f\nm\n", 4, 0);
        server.Step();
        size_t got = 0;
        while (got < 15) {  // "14070000\n" and "USB\n0\n"
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
    }
    ::close(fd);
    if (!rig.sent.empty()) state.SkipWithError("a read sent a radio command");
}
BENCHMARK(BM_PollRoundTrip);

}  // namespace

BENCHMARK_MAIN();
