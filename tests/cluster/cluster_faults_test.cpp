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
    ClusterWindow& Window(const std::string& port) {
        win = std::make_unique<ClusterWindow>(app, Hooks());
        win->CurrentLogin = [port] { return Login{"127.0.0.1", port, "w1abc", ""}; };
        win->LoginTimeout = 3000;
        return *win;
    }
    bool WaitClosed() {
        for (int i = 0; i < 500 && win->Window(); ++i) {
            app.Advance(1000);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return win->Window() == nullptr;
    }
    std::unique_ptr<ClusterWindow> win;
};

TEST_F(ClusterFaultsTest, ACutInTheMiddleOfALineKeepsTheWholeSpotsAndDropsTheHalfOne) {
    TestNode node({});
    Window(node.Port()).Open();
    ASSERT_NE(win->Window(), nullptr);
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

TEST_F(ClusterFaultsTest, ACutDuringTheLoginFailsTheLoginWithoutWaitingOutItsTimeOuts) {
    // The node closes before its prompt, after its prompt, and after the
    // login before the welcome's ">".
    const std::vector<std::pair<const char*, ScriptedNode::Script>> cuts = {
        {"before the prompt", [](int) {}},
        {"after the prompt", [](int fd) { ScriptedNode::Write(fd, "Welcome\r\nlogin: "); }},
        {"after the login",
         [](int fd) {
             ScriptedNode::Write(fd, "Welcome\r\nlogin: ");
             ScriptedNode::ReadLine(fd);
             ScriptedNode::Write(fd, "Hello W1ABC, this is");
         }},
    };
    for (const auto& [what, script] : cuts) {
        SCOPED_TRACE(what);
        app.Messages.clear();
        ScriptedNode node(script);
        Window(node.Port());
        const std::uint64_t start = app.TickCount();
        win->Open();
        // Both login waits would take 3 s each on a silent node.
        EXPECT_LT(app.TickCount() - start, 3000u);
        ASSERT_TRUE(WaitClosed());
        ASSERT_EQ(app.Messages.size(), 1u);
        EXPECT_EQ(app.Messages[0].Text, "Login to DX Cluster failed");
        win.reset();
    }
}

}  // namespace
}  // namespace cluster
