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
    void Flush();
    // Bytes queued and not yet taken by the socket.
    size_t Pending() const { return out_.size(); }
    bool Closed() const { return fd_ < 0; }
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
    // The next waiting connection, or null when none is waiting.
    std::unique_ptr<TcpConnection> Accept();
    void Close();
    bool Listening() const { return fd_ >= 0; }
    int Port() const { return port_; }
    const std::string& LastError() const { return lastError_; }

private:
    int fd_ = -1;
    int port_ = 0;
    std::string lastError_;
};

}  // namespace platform
