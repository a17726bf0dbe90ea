/*
 * Serves TCP without blocking: the listener binds a numeric address and hands out connections, and
 * each object owns its descriptor, with -1 for closed. The caller drives everything by repeated
 * calls. Read takes what has arrived, while Write queues bytes in out_ and Flush sends as many as
 * the socket accepts, leaving the rest for a later call. A failure closes the connection and
 * leaves its reason in lastError_.
 */
#include "platform/tcp_server.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

std::string ErrorText(const std::string& doing, int err) {
    return doing + ": " + std::strerror(err);
}

std::string PeerName(const sockaddr_storage& addr) {
    // Stays as it is for an address family other than the two below, which gives "?:0".
    char host[INET6_ADDRSTRLEN] = "?";
    int port = 0;
    if (addr.ss_family == AF_INET) {
        const auto& a = reinterpret_cast<const sockaddr_in&>(addr);
        ::inet_ntop(AF_INET, &a.sin_addr, host, sizeof host);
        port = ntohs(a.sin_port);
    } else if (addr.ss_family == AF_INET6) {
        const auto& a = reinterpret_cast<const sockaddr_in6&>(addr);
        ::inet_ntop(AF_INET6, &a.sin6_addr, host, sizeof host);
        port = ntohs(a.sin6_port);
    }
    return std::string(host) + ":" + std::to_string(port);
}

}  // namespace

TcpConnection::TcpConnection(int fd, std::string peer) : fd_(fd), peer_(std::move(peer)) {}

TcpConnection::~TcpConnection() { Close(); }

void TcpConnection::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

// True means the connection is still open, even if nothing arrived. Bytes read before an end or an
// error remain in into when the result is false, so look at them first. With maxBytes 5000 the
// first recv asks for at most 4096, and after a full one the next asks for 904.
bool TcpConnection::Read(std::string& into, size_t maxBytes) {
    if (fd_ < 0) return false;
    char buf[4096];
    while (maxBytes > 0) {
        const ssize_t n = ::recv(fd_, buf, std::min(sizeof buf, maxBytes), 0);
        if (n > 0) {
            into.append(buf, static_cast<size_t>(n));
            maxBytes -= static_cast<size_t>(n);
            continue;
        }
        if (n == 0) {
            Close();
            return false;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
        lastError_ = ErrorText("reading from " + peer_, errno);
        Close();
        return false;
    }
    return true;
}

void TcpConnection::Write(const std::string& bytes) {
    // Goes behind bytes still unsent, which keeps the order of the stream.
    out_ += bytes;
    Flush();
}

void TcpConnection::Flush() {
    while (fd_ >= 0 && !out_.empty()) {
        // Without MSG_NOSIGNAL, writing to a peer that has gone would raise SIGPIPE, which ends
        // the process by default; this way it is an ordinary error.
        const ssize_t n = ::send(fd_, out_.data(), out_.size(), MSG_NOSIGNAL);
        if (n > 0) {
            // The socket may take just a part: of 10 bytes with 6 sent, the last 4 move to the
            // front for the next round.
            out_.erase(0, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        lastError_ = ErrorText("writing to " + peer_, errno);
        Close();
    }
}

TcpListener::~TcpListener() { Close(); }

void TcpListener::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    port_ = 0;
}

bool TcpListener::Listen(const std::string& address, int port) {
    // The old socket goes first, so a Listen that fails leaves nothing listening and port_ at 0.
    Close();
    const std::string where = "listening on " + address + ":" + std::to_string(port);
    sockaddr_storage addr{};
    socklen_t len = 0;
    auto& a4 = reinterpret_cast<sockaddr_in&>(addr);
    auto& a6 = reinterpret_cast<sockaddr_in6&>(addr);
    if (::inet_pton(AF_INET, address.c_str(), &a4.sin_addr) == 1) {
        a4.sin_family = AF_INET;
        a4.sin_port = htons(static_cast<uint16_t>(port));
        len = sizeof a4;
    } else if (::inet_pton(AF_INET6, address.c_str(), &a6.sin6_addr) == 1) {
        a6.sin6_family = AF_INET6;
        a6.sin6_port = htons(static_cast<uint16_t>(port));
        len = sizeof a6;
    } else {
        lastError_ = where + ": not a numeric address";
        return false;
    }
    // The casts above wrap, 65536 becoming 0, so the port is checked here before bind could use a
    // wrapped value.
    if (port < 0 || port > 65535) {
        lastError_ = where + ": no such port";
        return false;
    }
    const int fd = ::socket(addr.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        lastError_ = ErrorText(where, errno);
        return false;
    }
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        lastError_ = ErrorText(where, errno);
        ::close(fd);
        return false;
    }
    // Port 0 lets the system choose, so the real port is read back from the socket.
    sockaddr_storage bound{};
    socklen_t blen = sizeof bound;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &blen);
    port_ = bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6&>(bound).sin6_port)
                                        : ntohs(reinterpret_cast<sockaddr_in&>(bound).sin_port);
    fd_ = fd;
    return true;
}

std::unique_ptr<TcpConnection> TcpListener::Accept() {
    acceptFailed_ = false;
    if (fd_ < 0) return nullptr;
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    // On Linux an accepted socket does not inherit the listener's non-blocking mode; without the
    // flag, Read would wait in recv.
    const int fd =
        ::accept4(fd_, reinterpret_cast<sockaddr*>(&addr), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
        // These four mean that no connection is ready now or that one went away before it was
        // taken, so the listener itself has not failed.
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED) {
            lastError_ = ErrorText("accepting a connection", errno);
            acceptFailed_ = true;
        }
        return nullptr;
    }
    // Answers are short lines a client waits for.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // A peer whose host vanished is noticed within about a minute, rather than
    // holding what it took (a keyed transmitter) for hours.
    const int idle = 30, interval = 10, count = 3;
    ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
    // The connection owns fd from here on and closes it.
    return std::make_unique<TcpConnection>(fd, PeerName(addr));
}

}  // namespace platform
