// Readiness watches: the headless backend's (under its virtual clock) and the
// GLib source the window backend uses, over a real TCP connection on 127.0.0.1.
#include <gtest/gtest.h>

#include <chrono>
#include <glib.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "ui/form.h"
#include "ui/glib_fd_watch.h"
#include "ui/headless.h"

namespace {

// Both ends of a loopback TCP connection on a port the system picks.
struct Loopback {
    // -1 means not open, which both Ok() and the destructor rely on. The tests write into Near and
    // watch Far.
    int Near = -1, Far = -1;
    // The port stays 0 in the zeroed address, so the system picks one, and getsockname must fetch
    // it before the connect. A failure leaves Far at -1, so each test checks Ok() before using the
    // link.
    Loopback() {
        const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            listen(listener, 1) != 0 ||
            getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return;
        Near = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // One thread can do both ends: the listener's backlog completes the connection before
        // accept is called.
        if (connect(Near, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
            Far = accept(listener, nullptr, nullptr);
        close(listener);
    }
    ~Loopback() {
        if (Near >= 0) close(Near);
        if (Far >= 0) close(Far);
    }
    bool Ok() const { return Near >= 0 && Far >= 0; }
    // A failed assertion only returns from this function; the calling test runs on.
    void Send(int fd, const std::string& s) const {
        ASSERT_EQ(write(fd, s.data(), s.size()), static_cast<ssize_t>(s.size()));
    }
    // Takes what is waiting, up to 4096 bytes, without blocking. An empty string can mean no data,
    // the end of the input or an error. A handler that leaves its input unread finds the
    // descriptor ready again at the next poll.
    static std::string Drain(int fd) {
        char buf[4096];
        const ssize_t n = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
    }
};

// A reader that owns its watch, as a subsystem would.
struct Reader {
    std::unique_ptr<ui::FdWatch> watch;
    std::string got;
    std::vector<unsigned> wakes;
    // The handler keeps a pointer to this object, so a Reader must stay at the address where it
    // was built.
    Reader(ui::Application& app, int fd) {
        watch = app.WatchFd(fd, ui::kIoIn, [this, fd](unsigned rev) {
            wakes.push_back(rev);
            got += Loopback::Drain(fd);
        });
    }
};

// The peer sends in real time, so PumpUntil has to notice the input while it waits. Only the main
// thread touches the received text, which is why it needs no lock. The handler appends, because
// TCP may deliver the message in more than one part.
TEST(HeadlessWatch, InputFromAnotherThreadWakesPumpUntilAndTheHandlerRunsOnTheMainThread) {
    Loopback link;
    ASSERT_TRUE(link.Ok());
    ui::HeadlessApplication app;
    std::string got;
    std::thread::id handlerThread;
    auto watch = app.WatchFd(link.Far, ui::kIoIn, [&](unsigned) {
        handlerThread = std::this_thread::get_id();
        got += Loopback::Drain(link.Far);
    });
    std::thread peer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        link.Send(link.Near, "FA00014060000;");
    });
    EXPECT_TRUE(app.PumpUntil([&] { return got == "FA00014060000;"; }, 5000));
    peer.join();
    EXPECT_EQ(handlerThread, std::this_thread::get_id());
}

TEST(HeadlessWatch, WaitingInputRunsBeforeTheTimeOutThatTheSameDelayBringsDue) {
    Loopback link;
    ASSERT_TRUE(link.Ok());
    ui::HeadlessApplication app;
    ui::Form form(app, "f");
    ui::Timer timeout(form, "timeout", 5000);
    std::vector<std::string> order;
    timeout.OnTimer = [&] {
        // The remainder drops whole millions from the clock's reading, leaving the 5000 ms that
        // passed since the start.
        order.push_back("timeout@" + std::to_string(app.TickCount() % 1000000));
        timeout.SetEnabled(false);
    };
    auto watch = app.WatchFd(link.Far, ui::kIoIn, [&](unsigned) {
        order.push_back("reply:" + Loopback::Drain(link.Far));
    });
    // Sent before the delay begins, so the input is already waiting when the clock moves towards
    // the time-out at 5000.
    link.Send(link.Near, "hello");
    app.Delay(6000);
    EXPECT_EQ(order, (std::vector<std::string>{"reply:hello", "timeout@5000"}));
}

TEST(HeadlessWatch, TheVirtualClockDrivesTimeOutsWhileASilentPeerIsWatched) {
    Loopback link;
    ASSERT_TRUE(link.Ok());
    ui::HeadlessApplication app;
    ui::Form form(app, "f");
    ui::Timer timeout(form, "timeout", 5000);
    int fired = 0;
    timeout.OnTimer = [&] { ++fired; };
    Reader r(app, link.Far);
    // Two minutes of virtual time with the watch open and nothing arriving:
    // every tick of the time-out, no wake of the handler.
    app.Delay(120000);
    // 120000 ms at one tick every 5000 ms makes 24.
    EXPECT_EQ(fired, 24);
    EXPECT_TRUE(r.wakes.empty());
    EXPECT_EQ(app.OpenWatches(), 1);
}

TEST(HeadlessWatch, AWatchEndsWithItsOwnerAlsoFromInsideItsOwnHandler) {
    Loopback a, b;
    ASSERT_TRUE(a.Ok() && b.Ok());
    ui::HeadlessApplication app;
    {
        Reader gone(app, a.Far);
        EXPECT_EQ(app.OpenWatches(), 1);
    }
    EXPECT_EQ(app.OpenWatches(), 0);
    // Nobody reads these bytes, so a.Far stays readable and makes the watch set up below ready
    // without another send.
    a.Send(a.Near, "late");
    app.ProcessMessages();  // nothing left to call

    // Two watches ready in the same poll: the first ends itself and the
    // second; neither runs again and nothing dangles.
    auto first = std::make_unique<Reader>(app, a.Far);
    auto second = std::make_unique<Reader>(app, b.Far);
    int firstRuns = 0;
    // Replaces the watch that the Reader made for itself, so its own handler no longer runs for
    // this descriptor.
    first->watch = app.WatchFd(a.Far, ui::kIoIn, [&](unsigned) {
        ++firstRuns;
        second.reset();
        // This destroys the watch whose handler is running at this moment, so the watch has to
        // survive until the call returns. Nothing captured is used after this line.
        first.reset();
    });
    b.Send(b.Near, "x");
    app.ProcessMessages();
    // The second round matters because "late" is still unread: a watch that was still registered
    // would run again.
    app.ProcessMessages();
    EXPECT_EQ(firstRuns, 1);
    EXPECT_FALSE(first);
    EXPECT_EQ(app.OpenWatches(), 0);
}

TEST(HeadlessWatch, EventsCanChangeAndAHangUpReadsAsInput) {
    Loopback link;
    ASSERT_TRUE(link.Ok());
    ui::HeadlessApplication app;
    std::vector<unsigned> wakes;
    // A new connection has an empty send buffer, so it is writable at once.
    auto watch = app.WatchFd(link.Far, ui::kIoOut, [&](unsigned rev) { wakes.push_back(rev); });
    app.ProcessMessages();
    ASSERT_EQ(wakes, std::vector<unsigned>{ui::kIoOut});  // room to write

    watch->SetEvents(0);  // paused: nothing runs, even with input waiting
    link.Send(link.Near, "x");
    app.ProcessMessages();
    EXPECT_EQ(wakes.size(), 1u);

    // The byte sent during the pause was not lost; it wakes the handler as soon as input is wanted
    // again.
    watch->SetEvents(ui::kIoIn);
    wakes.clear();
    app.ProcessMessages();
    EXPECT_EQ(wakes, std::vector<unsigned>{ui::kIoIn});
    // Without this the unread "x" would cause the next wake, and the recv at the end would return
    // 1 instead of 0.
    Loopback::Drain(link.Far);

    close(link.Near);
    // Keeps the destructor from closing the same descriptor number a second time.
    link.Near = -1;
    wakes.clear();
    ASSERT_TRUE(app.PumpUntil([&] { return !wakes.empty(); }, 2000));
    EXPECT_TRUE(wakes[0] & ui::kIoIn);
    char c;
    EXPECT_EQ(recv(link.Far, &c, 1, MSG_DONTWAIT), 0);  // the end of the input
}

// The window backend's watch is a GLib source; driven here by GLib's own loop.
bool IterateUntil(const std::function<bool()>& pred, int maxMs = 3000) {
    // Real time, not the virtual clock, since GLib's loop runs on the system's own. The iterations
    // below never block, so the deadline is checked about every millisecond.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        g_main_context_iteration(nullptr, FALSE);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(GlibWatch, InputWakesTheHandlerAndTheWatchEndsWithItsOwner) {
    Loopback link;
    ASSERT_TRUE(link.Ok());
    std::string got;
    int afters = 0;
    auto watch = std::make_unique<ui::GlibFdWatch>(
        link.Far, ui::kIoIn, [&](unsigned) { got += Loopback::Drain(link.Far); },
        [&] { ++afters; });
    link.Send(link.Near, "IF;");
    ASSERT_TRUE(IterateUntil([&] { return got == "IF;"; }));
    // At least one and not exactly one, because the three bytes could arrive in several wakes.
    EXPECT_GE(afters, 1);

    watch.reset();
    link.Send(link.Near, "late");
    // Twenty rounds without blocking give a leftover source the chance to run, which would add
    // "late" to the text.
    for (int i = 0; i < 20; ++i) g_main_context_iteration(nullptr, FALSE);
    EXPECT_EQ(got, "IF;");
}

TEST(GlibWatch, AHandlerMayEndOrChangeItsOwnWatch) {
    Loopback link;
    ASSERT_TRUE(link.Ok());
    std::unique_ptr<ui::FdWatch> watch;
    int runs = 0;
    // The handler reaches its own watch through the variable declared above, so it can change or
    // end it. The first run swaps writing for reading; the second, brought by the "x", destroys
    // the watch from inside the call.
    watch = std::make_unique<ui::GlibFdWatch>(link.Far, ui::kIoOut, [&](unsigned rev) {
        ++runs;
        // First wake: room to write, so wait for input instead.
        if (rev & ui::kIoOut) watch->SetEvents(ui::kIoIn);
        else watch.reset();
    });
    ASSERT_TRUE(IterateUntil([&] { return runs == 1; }));
    // The socket is still writable all this time, so a change of events that had no effect would
    // raise the count.
    for (int i = 0; i < 20; ++i) g_main_context_iteration(nullptr, FALSE);
    EXPECT_EQ(runs, 1);  // waiting for input now
    link.Send(link.Near, "x");
    ASSERT_TRUE(IterateUntil([&] { return !watch; }));
    // The handler never read the "x", so the input is still waiting; the count stays at 2 only if
    // the source is really gone.
    for (int i = 0; i < 20; ++i) g_main_context_iteration(nullptr, FALSE);
    EXPECT_EQ(runs, 2);
}

}  // namespace
