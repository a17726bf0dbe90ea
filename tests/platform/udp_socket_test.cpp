// The datagram socket on loopback: unicast, a taken port, a multicast group
// that two sockets of this machine join at once.
#include "platform/udp_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace platform {

namespace {

// A plain socket of another program, sending from loopback.
class Sender {
public:
    // Multicast is sent through the loopback interface, so the test needs no network. Binding to
    // port 0 lets the system choose a free port, which getsockname then reads back for Port().
    Sender() {
        fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        const in_addr lo{htonl(INADDR_LOOPBACK)};
        ::setsockopt(fd_, IPPROTO_IP, IP_MULTICAST_IF, &lo, sizeof lo);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~Sender() { ::close(fd_); }
    // Takes the address and the port in host byte order and converts them here. True only if the
    // whole datagram was accepted.
    bool Send(std::uint32_t address, int port, const std::string& bytes) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(address);
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        return ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&a),
                        sizeof a) == static_cast<ssize_t>(bytes.size());
    }
    // What came back to this socket, waiting up to a second.
    std::string Receive() {
        // Without the time-out a missing answer would block the test for good; with it recv fails
        // and the result is an empty string.
        timeval tv{1, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        char buf[256];
        const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
    }
    int Port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// Datagrams on loopback arrive at once, but not inside the sending call.
std::optional<Datagram> ReceiveSoon(UdpSocket& s, std::size_t max = 1024) {
    // Up to 200 tries 5 ms apart, about a second in all. Receive does not wait, it returns nullopt
    // when nothing is there, so the waiting is done here.
    for (int i = 0; i < 200; ++i) {
        if (auto d = s.Receive(max)) return d;
        ::usleep(5000);
    }
    return std::nullopt;
}

TEST(UdpSocket, ReceivesFromAndAnswersTheSender) {
    UdpSocket s;
    // Port 0 asks for any free port; Port() then tells which one the peer must send to.
    ASSERT_TRUE(s.Open("127.0.0.1", 0)) << s.LastError();
    EXPECT_FALSE(s.Multicast());
    EXPECT_EQ(s.Receive(1024), std::nullopt);
    Sender peer;
    ASSERT_TRUE(peer.Send(INADDR_LOOPBACK, s.Port(), "hello"));
    const std::optional<Datagram> d = ReceiveSoon(s);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Bytes, "hello");
    EXPECT_FALSE(d->Cut);
    EXPECT_EQ(d->From.Text(), "127.0.0.1:" + std::to_string(peer.Port()));
    ASSERT_TRUE(s.SendTo(d->From, "answer")) << s.LastError();
    EXPECT_EQ(peer.Receive(), "answer");

    // 65000 bytes still fit into one UDP datagram. Read with room for 100, it yields its first 100
    // bytes and Cut is set.
    ASSERT_TRUE(peer.Send(INADDR_LOOPBACK, s.Port(), std::string(65000, 'x')));
    const std::optional<Datagram> big = ReceiveSoon(s, 100);
    ASSERT_TRUE(big);
    EXPECT_TRUE(big->Cut);
    EXPECT_EQ(big->Bytes, std::string(100, 'x'));
}

TEST(UdpSocket, ATakenPortAndABadAddressAreRefused) {
    UdpSocket first, second;
    ASSERT_TRUE(first.Open("127.0.0.1", 0)) << first.LastError();
    EXPECT_FALSE(second.Open("127.0.0.1", first.Port()));
    EXPECT_EQ(second.LastError(),
              "binding 127.0.0.1:" + std::to_string(first.Port()) + ": Address already in use");
    EXPECT_FALSE(second.IsOpen());
    // Only four decimal numbers in range are taken: names are not looked up, and the short form
    // "127.1", which inet_aton would accept, is refused too.
    for (const char* bad : {"localhost", "127.1", "::1", "", "300.1.1.1"}) {
        EXPECT_FALSE(second.Open(bad, 0)) << bad;
        EXPECT_NE(second.LastError().find("not an IPv4 address"), std::string::npos) << bad;
    }
    // Ports end at 65535.
    EXPECT_FALSE(second.Open("127.0.0.1", 70000));
}

TEST(UdpSocket, TwoProgramsInAMulticastGroupEachGetEveryDatagram) {
    // A group of this process's own, so that parallel runs never meet.
    const std::uint32_t group = (239u << 24) | (255u << 16) | (::getpid() & 0xffff);
    // The same group as text. The low 16 bits of the process number fill the last two parts: 4660
    // is 0x1234 and gives 18 and 52. The shift binds tighter than the mask.
    const std::string address =
        "239.255." + std::to_string(group >> 8 & 0xff) + "." + std::to_string(group & 0xff);
    UdpSocket a, b;
    ASSERT_TRUE(a.Open(address, 0)) << a.LastError();
    EXPECT_TRUE(a.Multicast());
    // A second socket may take the port here, unlike the unicast port in the test above, because
    // both join a group.
    ASSERT_TRUE(b.Open(address, a.Port())) << b.LastError();
    Sender peer;
    ASSERT_TRUE(peer.Send(group, a.Port(), "to all"));
    // Each socket has its own copy, so reading from a takes nothing away from b.
    const auto da = ReceiveSoon(a), db = ReceiveSoon(b);
    ASSERT_TRUE(da && db);
    EXPECT_EQ(da->Bytes, "to all");
    EXPECT_EQ(db->Bytes, "to all");
    // A datagram to the port on another address is not the group's.
    ASSERT_TRUE(peer.Send(INADDR_LOOPBACK, a.Port(), "not to the group"));
    ::usleep(50000);
    // Means something only after the pause above, which gives a stray datagram time to arrive.
    EXPECT_EQ(a.Receive(1024), std::nullopt);
}

}  // namespace

}  // namespace platform
