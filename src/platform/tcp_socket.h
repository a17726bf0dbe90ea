// A TCP client socket that never blocks its caller for long: the name is
// resolved and the connection made in the background while the caller's idle
// function runs between short waits, reads take only what is waiting, and
// writes wait for room in short slices. Errors keep what was being done.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

class TcpSocket {
public:
    TcpSocket() = default;
    virtual ~TcpSocket();
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    // Resolves host, connects to port (a number or a service name) and waits at
    // most timeoutMs in all, calling idle between waits of about 10 ms. Closes a
    // connection made before. False with LastError set when it fails.
    virtual bool Connect(const std::string& host, const std::string& port, unsigned timeoutMs,
                         const std::function<void()>& idle = {});
    // Waits at most ms for data (or for the peer closing); true when a read
    // would not wait.
    virtual bool WaitReadable(int ms);
    // What is waiting, at most max bytes, without waiting. The peer closing the
    // connection or a read error sets the error and closes the socket.
    virtual std::string ReadAvailable(std::size_t max = 65536);
    // Writes all of bytes, waiting for room at most timeoutMs. False (and the
    // error set) when the connection fails or stays full.
    virtual bool Write(std::string_view bytes, unsigned timeoutMs = 5000);
    // Writes what the connection takes now, without waiting; the number of
    // bytes taken. A failure sets the error and closes the socket.
    virtual std::size_t WriteSome(std::string_view bytes);
    virtual void Close();

    virtual bool IsOpen() const { return fd_ >= 0; }
    // The descriptor, for a readiness watch; -1 while closed.
    virtual int Fd() const { return fd_; }
    // The errno of the last failure, 0 while none happened since Connect.
    virtual int LastErrorCode() const { return errorCode_; }
    // "connecting to host:port: Connection refused", "reading: the node
    // closed the connection", ...
    virtual const std::string& LastError() const { return lastError_; }

private:
    void Fail(const std::string& doing, int err);

    int fd_ = -1;
    int errorCode_ = 0;
    std::string lastError_;
};

}  // namespace platform
