// The server against the real client of the protocol, Hamlib's rigctl, which
// other programs' radio control is built on.
#include "rigserver/rig_server.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/resource.h>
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
    Client c(server.Port(),
             {"f", "m", "t", "l", "STRENGTH", "F", "7030000", "T", "1", "T", "0", "M", "LSB", "0"});
    ASSERT_GT(c.pid, 0);
    ASSERT_TRUE(RunUntil([&] { return c.Done(); })) << c.output;
    EXPECT_EQ(c.status, 0) << c.output;
    // A passband of 0 reads back as the client's normal width for the mode.
    EXPECT_EQ(c.output, "14070000\nUSB\n2700\n0\n20\n");
    EXPECT_EQ(rig.sent, "FA00007030000;TX;RX;MD1;");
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
int Connect(int port, int receiveBuffer = 0) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (receiveBuffer > 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

struct Raw {
    int fd;
    explicit Raw(int port, int receiveBuffer = 0) : fd(Connect(port, receiveBuffer)) {}
    ~Raw() { Close(); }
    void Close() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    // What the socket takes now of text, without waiting.
    size_t Offer(const std::string& text) {
        const ssize_t n = ::send(fd, text.data(), text.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        return n > 0 ? static_cast<size_t>(n) : 0;
    }
    std::string Take() {
        std::string got;
        char buf[4096];
        ssize_t n;
        while ((n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT)) > 0)
            got.append(buf, static_cast<size_t>(n));
        return got;
    }
};

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST_F(RigServerTest, QueriesAreAnsweredAsTheyArriveWithoutTheClockMoving) {
    const int fd = Connect(server.Port());
    ASSERT_GE(fd, 0);
    const std::uint64_t start = ui.TickCount();
    const std::string answer = "14070000\nCW\n0\n";
    std::string got;
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(::send(fd, "f\nm\n", 4, 0), 4);
        const size_t want = got.size() + answer.size();
        ASSERT_TRUE(ui.PumpUntil([&] {
            char buf[256];
            const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
            if (n > 0) got.append(buf, static_cast<size_t>(n));
            return got.size() >= want;
        })) << i;
    }
    EXPECT_EQ(got.size(), 200 * answer.size());
    EXPECT_EQ(got.substr(got.size() - answer.size()), answer);
    // No timer ran the server: the virtual clock never moved.
    EXPECT_EQ(ui.TickCount(), start);
    ::close(fd);
}

TEST_F(RigServerTest, ABurstOfSetsEndsWithItsLastAndLeavesTheOperatorsChange) {
    Raw burst(server.Port());
    ASSERT_GE(burst.fd, 0);
    std::string lines;
    for (int i = 0; i < 2000; ++i) lines += "F " + std::to_string(7000000 + 10 * i) + "\n";
    lines += "f\n";
    size_t offered = 0;
    std::string answers;
    const std::uint64_t began = ui.TickCount();
    ASSERT_TRUE(RunUntil([&] {
        offered += burst.Offer(lines.substr(offered));
        answers += burst.Take();
        return Count(answers, "\n") == 2001;
    }));
    // Reads answer what was set last, before the radio has reported it: to
    // the client that set it and to another.
    EXPECT_EQ(answers.substr(answers.size() - 8), "7019990\n");
    Raw reader(server.Port());
    ASSERT_EQ(reader.Offer("f\n"), 2u);
    std::string answer;
    ASSERT_TRUE(RunUntil([&] { return !(answer += reader.Take()).empty(); }));
    EXPECT_EQ(answer, "7019990\n");

    // The operator's own band button, then three seconds: the burst is not
    // replayed over it, only its last set goes out.
    ASSERT_TRUE(RunUntil([&] { return server.WaitingChanges() == 0; }));
    // The allowance at once, the pace while the burst was read, and its last.
    const std::uint64_t took = ui.TickCount() - began;
    EXPECT_LE(Count(rig.sent, "FA"), rigserver::kRadioChangesPerSecond +
                                         took * rigserver::kRadioChangesPerSecond / 1000 + 1)
        << took << " ms";
    rig.sent += "OPERATOR;";
    const std::uint64_t start = ui.TickCount();
    while (ui.TickCount() - start < 3000) {
        ui.Advance(20);
        ::poll(nullptr, 0, 1);
    }
    const std::string after = rig.sent.substr(rig.sent.find("OPERATOR;") + 9);
    EXPECT_EQ(after, "");
    EXPECT_EQ(rig.sent.substr(rig.sent.size() - 23), "FA00007019990;OPERATOR;");

    const std::string longLine(2000, 'x');
    ASSERT_GT(reader.Offer(longLine), 0u);
    ASSERT_TRUE(RunUntil([&] { return server.ClientCount() == 1; }));
}

TEST_F(RigServerTest, AFloodingClientLeavesOthersTheirAnswersAndChanges) {
    Raw flood(server.Port());
    ASSERT_GE(flood.fd, 0);
    std::string second;
    for (int i = 0; i < 20; ++i) second += "F 7000000\n";
    const auto flooding = [&](const std::function<bool()>& pred) {
        return RunUntil([&] {
            flood.Offer(second);
            flood.Take();
            return pred();
        });
    };
    // rigctl beside a client sending a thousand sets a second: its reads are
    // answered, its changes and its key reach the radio.
    Client c(server.Port(), {});
    ASSERT_GT(c.pid, 0);
    c.Type("V VFOA\nf\nF 7030000\nT 1\nm\n");
    ASSERT_TRUE(flooding([&] {
        return c.Done() || c.output.find("Mode: CW") != std::string::npos;
    })) << c.output;
    EXPECT_NE(c.output.find("Frequency: 70"), std::string::npos) << c.output;
    ASSERT_TRUE(flooding([&] { return rig.sent.find("TX;") != std::string::npos; })) << rig.sent;
    c.Type("T 0\n");
    ASSERT_TRUE(flooding([&] { return rig.sent.find("RX;") != std::string::npos; })) << rig.sent;
    EXPECT_LT(rig.sent.find("TX;"), rig.sent.find("RX;"));
    c.Type("q\n");
    ASSERT_TRUE(flooding([&] { return c.Done(); })) << c.output;
    EXPECT_EQ(c.status, 0);
    EXPECT_EQ(Count(rig.sent, "FA00007030000;"), 1u);
}

TEST_F(RigServerTest, AClientThatNeverReadsIsHeldToABoundedBuffer) {
    // A small receive buffer, so the kernel takes little of what the server sends.
    Raw silent(server.Port(), 4096);
    ASSERT_GE(silent.fd, 0);
    std::string lines;
    for (int i = 0; i < 200; ++i) lines += "\\dump_state\n";
    size_t most = 0;
    for (int turn = 0; turn < 400; ++turn) {
        silent.Offer(lines);
        ui.Advance(20);
        most = std::max(most, server.HeldBytes());
    }
    EXPECT_LE(most, rigserver::kMaxUnsentBytes + rigserver::kReadBytesPerTurn + 2048);
    // The server still answers others.
    Client c(server.Port(), {"f"});
    ASSERT_TRUE(RunUntil([&] {
        silent.Offer(lines);
        return c.Done();
    }));
    EXPECT_EQ(c.output, "14070000\n");
    EXPECT_TRUE(RunUntil([&] { return server.ClientCount() == 1; }));
}

TEST_F(RigServerTest, TheTransmitterStaysKeyedWhileAnyClientHoldsIt) {
    Raw a(server.Port());
    ASSERT_GE(a.fd, 0);
    const auto answered = [&](Raw& r) {
        std::string got;
        return RunUntil([&] { return (got += r.Take()).find('\n') != std::string::npos; });
    };
    a.Offer("T 1\n");
    ASSERT_TRUE(answered(a));
    // B keys and leaves, C keys and unkeys: A still transmits.
    for (const char* lines : {"T 1\n", "T 1\nT 0\n"}) {
        Raw other(server.Port());
        other.Offer(lines);
        ASSERT_TRUE(answered(other));
        ASSERT_TRUE(RunUntil([&] { return server.ClientCount() == 2; }));
        other.Close();
        ASSERT_TRUE(RunUntil([&] { return server.ClientCount() == 1; }));
        EXPECT_EQ(Count(rig.sent, "RX;"), 0u) << lines << rig.sent;
    }
    a.Offer("T 0\n");
    ASSERT_TRUE(RunUntil([&] { return Count(rig.sent, "RX;") == 1; })) << rig.sent;
}

TEST_F(RigServerTest, AFrozenPttHolderIsReleasedAndABusyOneIsNot) {
    // A rigctl that keys and is then stopped, its connection left open.
    Client frozen(server.Port(), {});
    ASSERT_GT(frozen.pid, 0);
    frozen.Type("T 1\n");
    ASSERT_TRUE(RunUntil([&] { return Count(rig.sent, "TX;") == 1; })) << rig.sent;
    ::kill(frozen.pid, SIGSTOP);
    const std::uint64_t keyed = ui.TickCount();
    ASSERT_TRUE(RunUntil([&] { return Count(rig.sent, "RX;") == 1; })) << rig.sent;
    EXPECT_GE(ui.TickCount() - keyed, rigserver::kPttWatchdogMs - 100);
    EXPECT_LE(ui.TickCount() - keyed, rigserver::kPttWatchdogMs + 1000);
    EXPECT_EQ(server.ClientCount(), 1u);
    ::kill(frozen.pid, SIGCONT);

    // A client that keeps polling while it transmits keeps its hold.
    Raw busy(server.Port());
    busy.Offer("T 1\n");
    ASSERT_TRUE(RunUntil([&] { return Count(rig.sent, "TX;") == 2; })) << rig.sent;
    for (unsigned second = 0; second < 3 * rigserver::kPttWatchdogMs / 1000; ++second) {
        busy.Offer("t\n");
        ui.Advance(1000);
        ::poll(nullptr, 0, 1);
        busy.Take();
    }
    EXPECT_EQ(Count(rig.sent, "RX;"), 1u) << rig.sent;
}

TEST_F(RigServerTest, AThousandClientsConnectingAtOnceAreAllAnswered) {
    constexpr int kClients = 1000;
    rlimit lim{};
    ::getrlimit(RLIMIT_NOFILE, &lim);
    if (lim.rlim_cur < 3 * kClients) {
        lim.rlim_cur = std::min<rlim_t>(lim.rlim_max, 4 * kClients);
        ::setrlimit(RLIMIT_NOFILE, &lim);
    }
    if (lim.rlim_cur < 3 * kClients) GTEST_SKIP() << "too few file descriptors allowed";
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(server.Port()));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::vector<int> fds;
    for (int i = 0; i < kClients; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ASSERT_GE(fd, 0);
        ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        fds.push_back(fd);
    }
    std::vector<bool> asked(kClients), answered(kClients);
    int done = 0;
    const bool all = RunUntil([&] {
        for (int i = 0; i < kClients; ++i) {
            if (!asked[i]) asked[i] = ::send(fds[i], "f\n", 2, MSG_NOSIGNAL) == 2;
            char buf[32];
            if (asked[i] && !answered[i] && ::recv(fds[i], buf, sizeof buf, 0) == 9) {
                answered[i] = true;
                ++done;
            }
        }
        return done == kClients;
    });
    EXPECT_TRUE(all) << done << " of " << kClients << " answered";
    for (int fd : fds) ::close(fd);
    ASSERT_TRUE(RunUntil([&] { return server.ClientCount() == 0; }));
}

}  // namespace
