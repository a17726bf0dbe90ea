// The server against the real client of the protocol, Hamlib's rigctl, which
// other programs' radio control is built on.
#include "rigserver/rig_server.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "fake_rig.h"
#include "ui/headless.h"

extern char** environ;

namespace {

using rigserver_test::FakeRig;

constexpr const char* kRigctl = "/usr/bin/rigctl";

// A rigctl process with its standard input and output on pipes.
struct Client {
    pid_t pid = -1;
    int in = -1, out = -1;
    std::string output;
    int status = -1;

    Client(int port, const std::vector<std::string>& commands) {
        int inPipe[2], outPipe[2];
        if (::pipe(inPipe) != 0 || ::pipe(outPipe) != 0) return;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, inPipe[0], 0);
        posix_spawn_file_actions_adddup2(&fa, outPipe[1], 1);
        posix_spawn_file_actions_addclose(&fa, inPipe[1]);
        posix_spawn_file_actions_addclose(&fa, outPipe[0]);
        std::vector<std::string> words = {kRigctl, "-m", "2", "-r",
                                          "127.0.0.1:" + std::to_string(port)};
        words.insert(words.end(), commands.begin(), commands.end());
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        if (::posix_spawn(&pid, kRigctl, &fa, nullptr, argv.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&fa);
        ::close(inPipe[0]);
        ::close(outPipe[1]);
        in = inPipe[1];
        out = outPipe[0];
        ::fcntl(out, F_SETFL, O_NONBLOCK);
    }
    ~Client() {
        if (pid > 0 && status < 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (in >= 0) ::close(in);
        if (out >= 0) ::close(out);
    }
    void Type(const std::string& line) { (void)!::write(in, line.data(), line.size()); }
    void Drain() {
        char buf[4096];
        ssize_t n;
        while ((n = ::read(out, buf, sizeof buf)) > 0) output.append(buf, static_cast<size_t>(n));
    }
    bool Done() {
        Drain();
        if (status >= 0) return true;
        int st = 0;
        if (::waitpid(pid, &st, WNOHANG) == pid) {
            status = WIFEXITED(st) ? WEXITSTATUS(st) : 128;
            Drain();
            return true;
        }
        return false;
    }
};

class RigServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (::access(kRigctl, X_OK) != 0)
            GTEST_SKIP() << "rigctl (libhamlib-utils) is not installed";
        ASSERT_TRUE(server.Start("127.0.0.1", 0)) << server.LastError();
    }
    // Runs the main loop until pred holds, for at most ten seconds of wall clock.
    bool RunUntil(const std::function<bool()>& pred) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end) return false;
            ui.Advance(20);
            ::poll(nullptr, 0, 2);
        }
        return true;
    }
    ui::HeadlessApplication ui;
    ui::Form form{ui, "frmMain"};
    FakeRig rig;
    rigserver::RigServer server{form, rig};
};

TEST_F(RigServerTest, RigctlReadsAndSetsTheRadio) {
    rig.state.RadioMode = 2;
    rig.state.MeterBars = 13;
    Client c(server.Port(), {"f", "m", "t", "l", "STRENGTH", "F", "7030000", "T", "1", "T", "0"});
    ASSERT_GT(c.pid, 0);
    ASSERT_TRUE(RunUntil([&] { return c.Done(); })) << c.output;
    EXPECT_EQ(c.status, 0) << c.output;
    // A passband of 0 reads back as the client's normal width for the mode.
    EXPECT_EQ(c.output, "14070000\nUSB\n2700\n0\n20\n");
    EXPECT_EQ(rig.sent, "FA00007030000;TX;RX;");
    EXPECT_TRUE(RunUntil([&] { return server.ClientCount() == 0; }));
}

TEST_F(RigServerTest, TwoClientsAtOnce) {
    Client a(server.Port(), {"f"}), b(server.Port(), {"m"});
    ASSERT_TRUE(RunUntil([&] { return a.Done() && b.Done(); })) << a.output << b.output;
    EXPECT_EQ(a.output, "14070000\n");
    EXPECT_EQ(b.output, "CW\n500\n");
}

TEST_F(RigServerTest, AKilledClientThatKeyedTheTransmitterReleasesIt) {
    Client c(server.Port(), {});
    c.Type("T 1\n");
    ASSERT_TRUE(RunUntil([&] { return rig.sent == "TX;"; })) << rig.sent;
    ::kill(c.pid, SIGKILL);
    ASSERT_TRUE(RunUntil([&] { return rig.sent == "TX;RX;"; })) << rig.sent;
    EXPECT_EQ(server.ClientCount(), 0u);
}

// A raw connection for what no well-behaved client sends.
int Connect(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return -1;
    return fd;
}

TEST_F(RigServerTest, AFloodOfChangesIsPacedAndAnOverlongLineClosesItsClient) {
    const int flood = Connect(server.Port());
    ASSERT_GE(flood, 0);
    std::string lines;
    for (int i = 0; i < 100; ++i) lines += "F 7000000\n";
    ASSERT_EQ(::send(flood, lines.data(), lines.size(), 0), static_cast<ssize_t>(lines.size()));
    const int reader = Connect(server.Port());
    ASSERT_EQ(::send(reader, "f\n", 2, 0), 2);
    // One second of the program's clock: the burst allowance and one more
    // second's worth go out, and the other client is answered meanwhile.
    const std::uint64_t start = ui.TickCount();
    while (ui.TickCount() - start < 1000) {
        ui.Advance(20);
        ::poll(nullptr, 0, 1);
    }
    const size_t sets = rig.sent.size() / std::string("FA00007000000;").size();
    EXPECT_GE(sets, 15u);
    EXPECT_LE(sets, 21u);
    char buf[64] = {};
    EXPECT_EQ(::recv(reader, buf, sizeof buf, MSG_DONTWAIT), 9);
    EXPECT_STREQ(buf, "14070000\n");

    const std::string longLine(2000, 'x');
    ASSERT_GT(::send(reader, longLine.data(), longLine.size(), 0), 0);
    ASSERT_TRUE(RunUntil([&] { return server.ClientCount() == 1; }));
    ::close(flood);
    ::close(reader);
}

}  // namespace
