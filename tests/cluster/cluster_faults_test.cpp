// The cluster window when the node fails it: a connection cut in the middle
// of a line or of the login. Nothing half-read becomes a spot, the whole
// spots before the cut all arrive, and the window neither hangs nor claims a
// login that did not happen.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include <libtelnet.h>

#include "cluster/cluster_fixture.h"
#include "cluster/cluster_window.h"
#include "cluster/session.h"
#include "cluster/spot_lines.h"
#include "cluster/test_node.h"

namespace cluster {
namespace {

using clustertest::SpotText;
using clustertest::TestNode;

// A node on 127.0.0.1 that serves one connection with a script and closes
// it; it gives up after ten seconds without a connection.
class ScriptedNode {
public:
    using Script = std::function<void(int fd)>;
    explicit ScriptedNode(Script script) {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listen_, 1);
        socklen_t len = sizeof addr;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this, script = std::move(script)] {
            pollfd p{listen_, POLLIN, 0};
            if (::poll(&p, 1, 10000) <= 0) return;
            const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) return;
            script(fd);
            ::close(fd);
        });
    }
    ~ScriptedNode() {
        thread_.join();
        ::close(listen_);
    }
    std::string Port() const { return std::to_string(port_); }

    static void Write(int fd, const std::string& s) {
        ::send(fd, s.data(), s.size(), MSG_NOSIGNAL);
    }
    // Reads until a line end has come, the peer closed or a second passed.
    static std::string ReadLine(int fd) {
        std::string got;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (got.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 10) <= 0) continue;
            char buf[256];
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            got.append(buf, static_cast<std::size_t>(n));
        }
        return got;
    }

private:
    int listen_ = -1;
    int port_ = 0;
    std::thread thread_;
};

std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int c : b) s += static_cast<char>(c);
    return s;
}

class ClusterFaultsTest : public clustertest::ClusterFixture {
protected:
    ClusterWindow& Window(const std::string& port, const std::string& password = "") {
        settings.DX_Cluster_Host = "127.0.0.1";
        settings.DX_Cluster_Port = port;
        settings.DX_Cluster_Login = "w1abc";
        settings.DX_Cluster_Password = password;
        win = std::make_unique<ClusterWindow>(app, Seams());
        win->LoginTimeout = 3000;
        return *win;
    }
    bool WaitLoggedIn() {
        return PumpUntil([this] { return win->Window() && win->Window()->btnChat.Enabled(); });
    }
    bool WaitClosed() {
        return PumpUntil([this] { return win->Window() == nullptr; });
    }
    std::unique_ptr<ClusterWindow> win;
};

TEST_F(ClusterFaultsTest, ACutInTheMiddleOfALineKeepsTheWholeSpotsAndDropsTheHalfOne) {
    TestNode node({});
    Window(node.Port()).Open();
    ASSERT_TRUE(WaitLoggedIn());
    const std::string half = SpotText("W3LPL:", "7012.5", "OK1XYZ", "CQ", "1234");
    node.Send(SpotText("W3LPL:", "14025.0", "DL1ABC", "one", "1234") + "\r\n" +
              SpotText("W3LPL:", "14026.0", "DL2ABC", "two", "1234") + "\r\n" + half.substr(0, 40));
    ASSERT_TRUE(node.WaitSent());
    node.Drop();
    ASSERT_TRUE(WaitClosed());
    ASSERT_EQ(checks.size(), 2u);
    EXPECT_EQ(std::get<0>(checks[0]), "DL1ABC");
    EXPECT_EQ(std::get<0>(checks[1]), "DL2ABC");
    EXPECT_TRUE(app.Messages.empty());
}

TEST_F(ClusterFaultsTest, LoginStepsFollowTheNodeAndACutInAnyStepFailsWithTheNodesReason) {
    using Node = ScriptedNode;
    const std::string login = "w1abc\r\n";
    // What the node does in each step, the password set, and how the login
    // ends: logged in with the login message, or the failure's text.
    struct Case {
        const char* what;
        Node::Script script;
        std::string password;
        bool loggedIn;
        std::string text;  // the login message, or the message box's text
    };
    const Case cases[] = {
        {"prompt, login, welcome",
         [&](int fd) {
             Node::Write(fd, "Welcome\r\nlogin: ");
             if (Node::ReadLine(fd) == login) Node::Write(fd, "Hello W1ABC\r\nW1ABC de NODE >");
             Node::ReadLine(fd);
         },
         "", true, " Hello W1ABC\r\nW1ABC de NODE "},
        {"password asked",
         [&](int fd) {
             Node::Write(fd, "login: ");
             if (Node::ReadLine(fd) != login) return;
             Node::Write(fd, "password: ");
             if (Node::ReadLine(fd) == "s3cret\r\n") Node::Write(fd, "Hi >");
             Node::ReadLine(fd);
         },
         "s3cret", true, " Hi "},
        {"password never asked: it goes out after the wait",
         [&](int fd) {
             Node::Write(fd, "login: ");
             if (Node::ReadLine(fd) != login) return;
             if (Node::ReadLine(fd) == "s3cret\r\n") Node::Write(fd, "Hi >");
             Node::ReadLine(fd);
         },
         "s3cret", true, " Hi "},
        {"closes before the prompt", [](int) {}, "", false,
         "Login to DX Cluster failed\nThe node closed the connection."},
        {"closes after the prompt", [](int fd) { Node::Write(fd, "Welcome\r\nlogin: "); }, "",
         false, "Login to DX Cluster failed\nThe node closed the connection."},
        {"closes instead of asking the password",
         [](int fd) {
             Node::Write(fd, "login: ");
             Node::ReadLine(fd);
         },
         "s3cret", false, "Login to DX Cluster failed\nThe node closed the connection."},
        {"refuses the login with its reason",
         [](int fd) {
             Node::Write(fd, "login: ");
             Node::ReadLine(fd);
             Node::Write(fd, "Sorry W1ABC is an invalid callsign\r\n");
         },
         "", false, "Login to DX Cluster failed\nSorry W1ABC is an invalid callsign"},
        {"closes before the welcome's prompt",
         [](int fd) {
             Node::Write(fd, "Welcome\r\nlogin: ");
             Node::ReadLine(fd);
             Node::Write(fd, "Hello W1ABC, this is");
         },
         "", false, "Login to DX Cluster failed\nHello W1ABC, this is"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app.Messages.clear();
        ScriptedNode node(c.script);
        Window(node.Port(), c.password);
        const std::uint64_t start = app.TickCount();
        win->Open();
        ASSERT_TRUE(PumpUntil([&] { return !win->Window() || win->Window()->btnChat.Enabled(); }));
        const std::uint64_t elapsed = app.TickCount() - start;
        if (c.loggedIn) {
            ASSERT_NE(win->Window(), nullptr);
            EXPECT_EQ(win->Window()->LoginMessage, c.text);
            EXPECT_EQ(win->Window()->StatusBar.Caption(), "Connected to 127.0.0.1");
            EXPECT_TRUE(app.Messages.empty());
        } else {
            ASSERT_EQ(app.Messages.size(), 1u);
            EXPECT_EQ(app.Messages[0].Text, c.text);
            // A cut ends the login at once, without waiting out a time-out.
            EXPECT_LT(elapsed, 3000u);
        }
        win.reset();
    }
}

// Sends telnet option requests without end and never reads what comes back,
// until the program closes or ten seconds have passed.
void Storm(int fd) {
    const std::string request = Bytes({TELNET_IAC, TELNET_DO, TELNET_TELOPT_NAWS});
    std::string block;
    while (block.size() < 64 * 1024) block += request;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::size_t at = 0;
    while (std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, 10) <= 0) continue;
        if (p.revents & (POLLERR | POLLHUP)) return;
        const ssize_t n = ::send(fd, block.data() + at, block.size() - at, MSG_NOSIGNAL);
        if (n <= 0) return;
        at = (at + static_cast<std::size_t>(n)) % block.size();
    }
}

TEST_F(ClusterFaultsTest, ANodeThatStormsOptionsAndNeverReadsIsDisconnectedWithAMessage) {
    using Node = ScriptedNode;
    const std::pair<const char*, Node::Script> cases[] = {
        {"before the prompt", [](int fd) { Storm(fd); }},
        {"after the login",
         [](int fd) {
             Node::Write(fd, "login: ");
             Node::ReadLine(fd);
             Node::Write(fd, "Hello >");
             Storm(fd);
         }},
    };
    const char* const texts[] = {"Login to DX Cluster failed\nThe node does not read what we send.",
                                 "DX Cluster disconnected: The node does not read what we send."};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(cases[i].first);
        app.Messages.clear();
        ui::Form other(app, "frmOther");
        ui::Timer tick(other, "Timer", 100, true);
        int ticks = 0;
        tick.OnTimer = [&] { ++ticks; };
        ScriptedNode node(cases[i].second);
        Window(node.Port()).Open();
        const std::uint64_t start = app.TickCount();
        ASSERT_TRUE(WaitClosed());
        // The window kept running meanwhile; the answers never waited.
        EXPECT_GE(ticks, static_cast<int>((app.TickCount() - start) / 100) - 1);
        ASSERT_EQ(app.Messages.size(), 1u);
        EXPECT_EQ(app.Messages[0].Text, texts[i]);
        win.reset();
    }
}

// A connection whose peer has stopped taking anything: every write finds
// the socket's buffers full.
class FullSocket : public platform::TcpSocket {
public:
    std::size_t WriteSome(std::string_view) override { return 0; }
};

TEST_F(ClusterFaultsTest, ANodeThatTakesNothingForFiveSecondsIsGivenUp) {
    TestNode node({});
    ui::Form owner(app, "frmOwner");
    Session session(owner, jobs, std::make_unique<FullSocket>());
    session.Timeout = 60000;  // the login's own waits stay out of it
    std::vector<std::string> failures;
    session.OnLoginFailed = [&](const std::string& why) { failures.push_back(why); };
    session.Connect(Login{"127.0.0.1", node.Port(), "w1abc", ""});
    // The prompt comes, the login is queued and never leaves.
    ASSERT_TRUE(PumpUntil([&] { return session.Unsent() > 0; }));
    const std::uint64_t queued = app.TickCount();
    ASSERT_TRUE(PumpUntil([&] { return !failures.empty(); }));
    EXPECT_GE(app.TickCount() - queued, Session::kOutputStallMs - 60);
    EXPECT_LT(app.TickCount() - queued, Session::kOutputStallMs + 500);
    EXPECT_EQ(failures, std::vector<std::string>{"The node does not read what we send."});
    EXPECT_EQ(session.State(), Session::Step::Closed);
    EXPECT_EQ(node.Received(), "");
}

TEST_F(ClusterFaultsTest, AFloodIsReadUntilTheSocketIsEmptySoASpotAfterItComesAtOnce) {
    TestNode node({});
    Window(node.Port()).Open();
    ASSERT_TRUE(WaitLoggedIn());
    // About 2.5 MB of spots at once, then the sentinel.
    std::string flood;
    for (int i = 0; i < 30000; ++i)
        flood +=
            SpotText("W3LPL:", "14025.0", "DL" + std::to_string(i % 10) + "ABC", "flood", "1234") +
            "\r\n";
    node.Send(flood);
    node.Send(SpotText("W3LPL:", "7012.0", "OK1XYZ", "sentinel", "1234") + "\r\n");
    ASSERT_TRUE(node.WaitSent(20000));
    const std::uint64_t sent = app.TickCount();
    ASSERT_TRUE(PumpUntil(
        [&] {
            const ui::StringGrid& g = win->Window()->sgCluster;
            return g.Cell(3, g.RowCount() - 1) == "sentinel";
        },
        1, 100000));
    // A second's read of 64 KiB would have taken 40 s of the clock.
    EXPECT_LT(app.TickCount() - sent, 5000u);
    EXPECT_EQ(checks.size(), 30001u);
}

}  // namespace
}  // namespace cluster
