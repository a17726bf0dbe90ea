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

#include "cluster/cluster_fixture.h"
#include "cluster/cluster_window.h"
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

}  // namespace
}  // namespace cluster
