/*
 * Binds a non-blocking IPv4 datagram socket, joins it to a multicast group when the address is
 * one, and moves single datagrams through it. Addresses are kept in host byte order and converted
 * only where they meet the system calls. Open must succeed before Receive or SendTo can do
 * anything; both return at once on a closed socket. Failures leave their text in lastError_, which
 * the next successful Open clears.
 */
#include "platform/udp_socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// Takes the error as a parameter so that a value saved earlier can be reported after other calls
// have changed errno.
std::string ErrorText(const std::string& doing, int err) {
    return doing + ": " + std::strerror(err);
}

sockaddr_in SocketAddress(std::uint32_t address, std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(address);
    a.sin_port = htons(port);
    return a;
}

// The interface is named by its own address; INADDR_ANY leaves the choice to the system.
bool Join(int fd, std::uint32_t group, std::uint32_t interface) {
    ip_mreq m{};
    m.imr_multiaddr.s_addr = htonl(group);
    m.imr_interface.s_addr = htonl(interface);
    return ::setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &m, sizeof m) == 0;
}

}  // namespace

// Address is swapped back to network order, which inet_ntop expects.
std::string UdpEndpoint::Text() const {
    const in_addr a{htonl(Address)};
    char host[INET_ADDRSTRLEN] = "?";
    ::inet_ntop(AF_INET, &a, host, sizeof host);
    return std::string(host) + ":" + std::to_string(Port);
}

std::optional<std::uint32_t> ParseIpv4(std::string_view text) {
    const std::string s(text);
    in_addr a{};
    // inet_pton takes the dotted form only: no "127.1", no host names.
    if (::inet_pton(AF_INET, s.c_str(), &a) != 1) return std::nullopt;
    return ntohl(a.s_addr);
}

// The top four bits are 1110, so the first number runs from 224 to 239.
bool IsMulticast(std::uint32_t address) { return (address >> 28) == 0xE; }

UdpSocket::~UdpSocket() { Close(); }

void UdpSocket::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    port_ = 0;
    multicast_ = false;
}

// Works on a local descriptor and stores it only after every step has succeeded, so a failed Open
// leaves the object closed. The previous socket is given up first, even if the new address proves
// invalid.
bool UdpSocket::Open(const std::string& address, int port) {
    Close();
    const std::string where = address + ":" + std::to_string(port);
    const std::optional<std::uint32_t> ip = ParseIpv4(address);
    if (!ip) {
        lastError_ = "binding " + where + ": not an IPv4 address";
        return false;
    }
    if (port < 0 || port > 65535) {
        lastError_ = "binding " + where + ": not a port";
        return false;
    }
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        lastError_ = ErrorText("opening a datagram socket", errno);
        return false;
    }
    const bool group = IsMulticast(*ip);
    if (group) {
        // Every program that joins the group gets each datagram; on a
        // unicast address two programs would take turns instead.
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    }
    const sockaddr_in a = SocketAddress(*ip, static_cast<std::uint16_t>(port));
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
        lastError_ = ErrorText("binding " + where, errno);
        ::close(fd);
        return false;
    }
    if (group) {
        // The loopback interface reaches the programs of this machine; the
        // default one those of the network. Either is enough.
        const bool loopback = Join(fd, *ip, INADDR_LOOPBACK);
        // Saved because the second Join may overwrite errno. It is used only when both joins fail.
        const int loopbackError = errno;
        const bool other = Join(fd, *ip, INADDR_ANY);
        if (!loopback && !other) {
            lastError_ = ErrorText("joining " + address, loopbackError);
            ::close(fd);
            return false;
        }
    }
    // Asks the system for the actual port, which differs from the requested one when that was 0.
    sockaddr_in bound{};
    socklen_t len = sizeof bound;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &len);
    fd_ = fd;
    port_ = ntohs(bound.sin_port);
    multicast_ = group;
    lastError_.clear();
    return true;
}

std::optional<Datagram> UdpSocket::Receive(std::size_t maxBytes) {
    if (fd_ < 0) return std::nullopt;
    std::vector<char>& buf = buffer_;
    // The buffer is kept between calls and only grows, so repeated reads do not allocate it again.
    if (buf.size() < maxBytes + 1) buf.resize(maxBytes + 1);
    for (;;) {
        sockaddr_in from{};
        socklen_t len = sizeof from;
        // MSG_TRUNC: the datagram's whole length, even past the buffer.
        const ssize_t n = ::recvfrom(fd_, buf.data(), maxBytes + 1, MSG_TRUNC,
                                     reinterpret_cast<sockaddr*>(&from), &len);
        if (n >= 0) {
            Datagram d;
            // With maxBytes 1500, a datagram of 2000 bytes gives whole = 2000, sets Cut and keeps
            // the first 1500; one of exactly 1500 is not cut. A length of 0 is a valid empty
            // datagram, not an end of data.
            const std::size_t whole = static_cast<std::size_t>(n);
            d.Cut = whole > maxBytes;
            d.Bytes.assign(buf.data(), std::min(whole, maxBytes));
            d.From.Address = ntohl(from.sin_addr.s_addr);
            d.From.Port = ntohs(from.sin_port);
            return d;
        }
        if (errno == EINTR) continue;
        // A refused send of ours reports here; it says nothing of what waits.
        if (errno == ECONNREFUSED) continue;
        // An empty queue is not an error and leaves lastError_ as it was. After a real failure the
        // socket stays open, and closing it is up to the owner.
        if (errno != EAGAIN && errno != EWOULDBLOCK) lastError_ = ErrorText("receiving", errno);
        return std::nullopt;
    }
}

// A datagram goes out whole or not at all, so there is no remainder to send. A full send buffer
// counts as a failure here: nothing is queued for later.
bool UdpSocket::SendTo(const UdpEndpoint& to, std::string_view bytes) {
    if (fd_ < 0) return false;
    const sockaddr_in a = SocketAddress(to.Address, to.Port);
    for (;;) {
        const ssize_t n = ::sendto(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL,
                                   reinterpret_cast<const sockaddr*>(&a), sizeof a);
        if (n >= 0) return true;
        if (errno == EINTR) continue;
        lastError_ = ErrorText("sending to " + to.Text(), errno);
        return false;
    }
}

}  // namespace platform
