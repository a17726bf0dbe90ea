/*
 * Runs one TCP client connection on a non-blocking descriptor, fd_, which holds a value only
 * between a successful Connect and the next Close. Connect turns host and port into an address
 * list, either directly or through a detached lookup thread, then tries the addresses in turn
 * under one shared deadline. Reads and writes go straight to the socket and treat a full or empty
 * one as a normal result. A broken connection is recorded in errorCode_ and lastError_ before the
 * socket closes, so the reason can still be read afterwards.
 */
#include "platform/tcp_socket.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

// The longest wait for a connection before idle runs again.
constexpr int kSliceMs = 10;

using Clock = std::chrono::steady_clock;

// Negative once the deadline has passed. Fractions are cut off, so 0.9 ms left gives 0 and counts
// as expired.
long long MsLeft(Clock::time_point deadline) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
}

struct AddrInfoDeleter {
    void operator()(addrinfo* ai) const {
        if (ai) freeaddrinfo(ai);
    }
};
using AddrList = std::unique_ptr<addrinfo, AddrInfoDeleter>;

// A name lookup on a thread of its own, so a slow resolver never holds the
// caller. The thread owns a share of the state: a caller that gives up simply
// leaves, and the thread frees the answer when it ends.
struct Lookup {
    std::mutex mu;
    bool done = false;
    int rc = 0;
    addrinfo* result = nullptr;
    // Runs when the last share goes, whether the caller's or the thread's, so no lock is needed.
    // Only an answer that nobody collected is still here to free.
    ~Lookup() {
        if (result) freeaddrinfo(result);
    }
};

addrinfo Hints(int flags) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = flags;
    return hints;
}

}  // namespace

// Inside a destructor the virtual call reaches this class's own Close, not an override.
TcpSocket::~TcpSocket() { Close(); }

void TcpSocket::Fail(const std::string& doing, int err) {
    errorCode_ = err;
    lastError_ = doing + ": " + std::strerror(err);
}

bool TcpSocket::Connect(const std::string& host, const std::string& port, unsigned timeoutMs,
                        const std::function<void()>& idle) {
    // Close leaves the old error in place, so it is cleared separately here; Write relies on a
    // zero errorCode_ meaning that nothing has failed yet.
    Close();
    errorCode_ = 0;
    lastError_.clear();
    const std::string target = host + ":" + port;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);

    // Addresses written as numbers need no resolver.
    AddrList addrs;
    addrinfo numeric = Hints(AI_NUMERICHOST | AI_NUMERICSERV);
    addrinfo* found = nullptr;
    // A host name, or a service name as port, fails here without a lookup and goes on to the
    // thread below.
    int rc = getaddrinfo(host.c_str(), port.c_str(), &numeric, &found);
    if (rc == 0) {
        addrs.reset(found);
    } else {
        auto lookup = std::make_shared<Lookup>();
        // Everything is captured by value because the thread may outlive this call and the
        // caller's strings.
        std::thread([lookup, host, port] {
            addrinfo hints = Hints(0);
            addrinfo* res = nullptr;
            const int r = getaddrinfo(host.c_str(), port.c_str(), &hints, &res);
            // Locked only after the lookup has ended, so the polling caller never waits on the
            // mutex for a slow resolver.
            std::lock_guard<std::mutex> lock(lookup->mu);
            lookup->rc = r;
            lookup->result = res;
            lookup->done = true;
        }).detach();
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(lookup->mu);
                if (lookup->done) {
                    rc = lookup->rc;
                    addrs.reset(lookup->result);
                    // addrs now owns the list; without this, ~Lookup would free it a second time.
                    lookup->result = nullptr;
                    break;
                }
            }
            if (MsLeft(deadline) <= 0) {
                Fail("looking up " + host, ETIMEDOUT);
                return false;
            }
            // Called with the mutex released, so a slow idle does not hold up the thread's
            // delivery.
            if (idle) idle();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (rc != 0) {
            errorCode_ = rc == EAI_SYSTEM ? errno : EHOSTUNREACH;
            lastError_ = "looking up " + host + ": " + gai_strerror(rc);
            return false;
        }
    }

    // Reported only if the list is empty. Otherwise each failed address overwrites it, and the
    // last failure is the one the caller sees.
    int lastErr = ECONNREFUSED;
    for (addrinfo* ai = addrs.get(); ai != nullptr; ai = ai->ai_next) {
        const int fd =
            socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
        if (fd < 0) {
            lastErr = errno;
            continue;
        }
        // EINPROGRESS is the usual answer of a non-blocking connect. One that succeeds at once
        // takes the same path, as poll then finds it writable.
        if (connect(fd, ai->ai_addr, ai->ai_addrlen) != 0 && errno != EINPROGRESS) {
            lastErr = errno;
            close(fd);
            continue;
        }
        // Wait for the connection in slices, letting the caller run in between.
        bool connected = false;
        for (;;) {
            pollfd p{fd, POLLOUT, 0};
            // Taken before the poll, so the expiry check below uses the older value. With 4 ms
            // left the poll waits up to 4, idle runs, and a last poll of 0 ms still catches a
            // connection made just in time.
            const long long left = MsLeft(deadline);
            const int n =
                poll(&p, 1, static_cast<int>(std::max(0LL, std::min<long long>(left, kSliceMs))));
            // A failed connection also wakes the poll, so SO_ERROR has to tell success from
            // failure.
            if (n > 0) {
                int soErr = 0;
                socklen_t len = sizeof soErr;
                getsockopt(fd, SOL_SOCKET, SO_ERROR, &soErr, &len);
                if (soErr == 0) connected = true;
                else lastErr = soErr;
                break;
            }
            if (n < 0 && errno != EINTR) {
                lastErr = errno;
                break;
            }
            if (left <= 0) {
                lastErr = ETIMEDOUT;
                break;
            }
            if (idle) idle();
        }
        if (connected) {
            // Sends small writes at once instead of holding them back to be merged with later
            // ones.
            const int one = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            fd_ = fd;
            return true;
        }
        close(fd);
        // The deadline covers all addresses together, so none of the remaining ones is tried after
        // it has passed.
        if (lastErr == ETIMEDOUT) break;
    }
    Fail("connecting to " + target, lastErr);
    return false;
}

// An error or hang-up also makes poll return above 0; the ReadAvailable that follows then finds
// the cause.
bool TcpSocket::WaitReadable(int ms) {
    if (fd_ < 0) return false;
    pollfd p{fd_, POLLIN, 0};
    const int n = poll(&p, 1, std::max(0, ms));
    return n > 0;
}

// Reads until the queue is empty or max is reached. Bytes that arrived before the peer closed are
// still returned, so a caller must handle the result even when the socket is closed afterwards.
std::string TcpSocket::ReadAvailable(std::size_t max) {
    std::string out;
    if (fd_ < 0) return out;
    char buf[8192];
    while (out.size() < max) {
        const std::size_t want = std::min(sizeof buf, max - out.size());
        const ssize_t n = recv(fd_, buf, want, MSG_DONTWAIT);
        if (n > 0) {
            out.append(buf, static_cast<std::size_t>(n));
            continue;
        }
        if (n == 0) {
            errorCode_ = ECONNRESET;
            lastError_ = "reading: the peer closed the connection";
            Close();
            break;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            Fail("reading", errno);
            Close();
        }
        break;
    }
    return out;
}

bool TcpSocket::Write(std::string_view bytes, unsigned timeoutMs) {
    if (fd_ < 0) {
        // Keeps an earlier reason: after a read found the peer gone, a write still reports that
        // and not merely an unconnected socket.
        if (errorCode_ == 0) Fail("writing", ENOTCONN);
        return false;
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!bytes.empty()) {
        // MSG_NOSIGNAL makes a broken connection return EPIPE instead of raising SIGPIPE, which by
        // default ends the process.
        const ssize_t n = send(fd_, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            Fail("writing", errno);
            Close();
            return false;
        }
        const long long left = MsLeft(deadline);
        if (left <= 0) {
            // The socket stays open here, and part of bytes may already have been sent.
            Fail("writing", ETIMEDOUT);
            return false;
        }
        pollfd p{fd_, POLLOUT, 0};
        // The result is not needed, since the next send shows whether there is room.
        poll(&p, 1, static_cast<int>(std::min<long long>(left, 100)));
    }
    return true;
}

// A short count means that the socket is full or has failed; IsOpen tells which. Bytes taken
// before a failure are still counted.
std::size_t TcpSocket::WriteSome(std::string_view bytes) {
    if (fd_ < 0) {
        if (errorCode_ == 0) Fail("writing", ENOTCONN);
        return 0;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            send(fd_, bytes.data() + done, bytes.size() - done, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            Fail("writing", errno);
            Close();
        }
        break;
    }
    return done;
}

void TcpSocket::Close() {
    if (fd_ >= 0) {
        close(fd_);
        // Makes a second Close harmless; the system may already have given the old number to
        // another file.
        fd_ = -1;
    }
}

}  // namespace platform
