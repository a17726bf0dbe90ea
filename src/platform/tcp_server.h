// A listening TCP socket and the connections it accepts, all non-blocking, so
// the main loop can serve several clients without a thread of its own.
#pragma once

#include <memory>
#include <string>

namespace platform {

class TcpConnection {
public:
    explicit TcpConnection(int fd, std::string peer);
    ~TcpConnection();
    TcpConnection(const TcpConnection&) = delete;
    TcpConnection& operator=(const TcpConnection&) = delete;

    // Appends what is waiting, at most maxBytes, without waiting for more.
    // False once the peer has closed or the connection failed.
    bool Read(std::string& into, size_t maxBytes);
    // Queues bytes and sends what the socket takes now; the rest goes out
    // with the next Write or Flush.
    void Write(const std::string& bytes);
    // Queues bytes for the next Flush, so several answers go out in one send.
    void Queue(const std::string& bytes) { out_ += bytes; }
    void Flush();
    // Bytes queued and not yet taken by the socket.
    size_t Pending() const { return out_.size(); }
    bool Closed() const { return fd_ < 0; }
    // The socket, for a readiness watch; -1 once closed.
    int Fd() const { return fd_; }
    void Close();
    // "127.0.0.1:40122".
    const std::string& Peer() const { return peer_; }
    const std::string& LastError() const { return lastError_; }

private:
    int fd_;
    std::string peer_;
    std::string out_;
    std::string lastError_;
};

class TcpListener {
public:
    TcpListener() = default;
    ~TcpListener();
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;

    // Listens on address:port (a numeric IPv4 or IPv6 address). Port 0 picks
    // a free one (see Port()). False with LastError() on failure.
    bool Listen(const std::string& address, int port);
    // The next waiting connection, or null when none is waiting or the
    // accept failed (AcceptFailed(), LastError()).
    std::unique_ptr<TcpConnection> Accept();
    // The last Accept failed for a reason other than an empty queue (out of
    // descriptors, for one): the listener stays readable, so wait before the next.
    bool AcceptFailed() const { return acceptFailed_; }
    void Close();
    bool Listening() const { return fd_ >= 0; }
    // The socket, for a readiness watch; -1 when not listening.
    int Fd() const { return fd_; }
    int Port() const { return port_; }
    const std::string& LastError() const { return lastError_; }

private:
    int fd_ = -1;
    int port_ = 0;
    bool acceptFailed_ = false;
    std::string lastError_;
};

}  // namespace platform
