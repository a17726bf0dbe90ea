#include "platform/tcp_socket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace platform {
namespace {

// A listening socket on 127.0.0.1 that the test accepts from by hand.
struct Listener {
    Listener() {
        fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd, 1);
        socklen_t len = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = std::to_string(ntohs(a.sin_port));
    }
    ~Listener() {
        if (fd >= 0) close(fd);
    }
    int fd = -1;
    std::string port;
};

TEST(TcpSocket, ExchangesBytesAndReportsThePeerClosing) {
    Listener l;
    TcpSocket s;
    int idles = 0;
    ASSERT_TRUE(s.Connect("127.0.0.1", l.port, 2000, [&] { ++idles; })) << s.LastError();
    const int peer = accept(l.fd, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    EXPECT_EQ(s.ReadAvailable(), "");  // nothing waiting: no wait, no error
    EXPECT_EQ(s.LastErrorCode(), 0);

    ASSERT_TRUE(s.Write("hello\r\n"));
    char buf[16] = {};
    EXPECT_EQ(recv(peer, buf, sizeof buf, 0), 7);
    EXPECT_STREQ(buf, "hello\r\n");

    ASSERT_EQ(send(peer, "abc", 3, 0), 3);
    ASSERT_TRUE(s.WaitReadable(2000));
    EXPECT_EQ(s.ReadAvailable(), "abc");

    close(peer);
    ASSERT_TRUE(s.WaitReadable(2000));
    EXPECT_EQ(s.ReadAvailable(), "");
    EXPECT_NE(s.LastErrorCode(), 0);
    EXPECT_EQ(s.LastError(), "reading: the peer closed the connection");
    EXPECT_FALSE(s.IsOpen());
    EXPECT_FALSE(s.Write("more"));
}

TEST(TcpSocket, FailuresSayWhatWasBeingDone) {
    std::string port;
    {
        Listener gone;
        port = gone.port;
    }
    TcpSocket s;
    EXPECT_FALSE(s.Connect("127.0.0.1", port, 2000));
    EXPECT_EQ(s.LastError(), "connecting to 127.0.0.1:" + port + ": Connection refused");
    EXPECT_NE(s.LastErrorCode(), 0);

    int idles = 0;
    EXPECT_FALSE(s.Connect("no-such-host.invalid", "7300", 3000, [&] { ++idles; }));
    EXPECT_EQ(s.LastError().rfind("looking up no-such-host.invalid: ", 0), 0u) << s.LastError();

    EXPECT_FALSE(s.Connect("127.0.0.1", "not-a-port-name", 2000));
    EXPECT_FALSE(s.LastError().empty());
}

}  // namespace
}  // namespace platform
