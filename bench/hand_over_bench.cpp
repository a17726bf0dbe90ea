// The two ways input and work reach the main thread: a job's round trip
// through the runner (submitted on the main thread, done back on it) and a
// readiness watch's wake-up for a byte written to a loopback TCP connection,
// both through the headless event loop.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>

#include "platform/job_runner.h"
#include "ui/headless.h"

namespace {

void BM_JobRoundTrip(benchmark::State& state) {
    ui::HeadlessApplication ui;
    platform::JobRunner jobs([&ui](std::function<void()> fn) { ui.QueueAsync(std::move(fn)); });
    for (auto _ : state) {
        bool done = false;
        platform::Job job = jobs.Run<int>([](const platform::CancelToken&) { return 1; },
                                          [&](int) { done = true; });
        ui.PumpUntil([&] { return done; }, 5000);
    }
}
BENCHMARK(BM_JobRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_WatchWakeUp(benchmark::State& state) {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(listener, 1);
    getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    const int near = socket(AF_INET, SOCK_STREAM, 0);
    if (connect(near, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        state.SkipWithError("no loopback connection");
        return;
    }
    const int one = 1;
    setsockopt(near, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    const int far = accept(listener, nullptr, nullptr);
    ui::HeadlessApplication ui;
    int got = 0;
    auto watch = ui.WatchFd(far, ui::kIoIn, [&](unsigned) {
        char c;
        if (recv(far, &c, 1, MSG_DONTWAIT) == 1) ++got;
    });
    for (auto _ : state) {
        const int want = got + 1;
        if (write(near, "x", 1) != 1) break;
        ui.PumpUntil([&] { return got >= want; }, 5000);
    }
    watch.reset();
    close(near);
    close(far);
    close(listener);
}
BENCHMARK(BM_WatchWakeUp)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
