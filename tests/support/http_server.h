// A small HTTP server on 127.0.0.1 for the tests of the web services: it
// records each request's target and answers as the test says, including the
// ways real servers fail (silence, a cut reply, an endless body).
#pragma once

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace test_support {

class HttpServer {
public:
    enum class Mode { Answer, Silent, CloseMidReply, Endless };

    HttpServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        const int one = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 8);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~HttpServer() {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    int Port() const { return port_; }
    std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }

    void Set(Mode mode, std::string body = {}, int status = 200) {
        std::lock_guard<std::mutex> l(m_);
        mode_ = mode;
        body_ = std::move(body);
        status_ = status;
    }
    // Answers each request by its target with a status and a body (on the
    // server's thread), in place of the fixed answer of Set.
    using Handler = std::function<std::pair<int, std::string>(const std::string& target)>;
    void SetHandler(Handler h) {
        std::lock_guard<std::mutex> l(m_);
        handler_ = std::move(h);
    }
    // The request targets received, such as "/x?y=z".
    std::vector<std::string> Targets() const {
        std::lock_guard<std::mutex> l(m_);
        return targets_;
    }

private:
    void Serve() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            Handle(c);
            ::close(c);
        }
    }
    void Handle(int c) {
        std::string req;
        char buf[4096];
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (req.find("\r\n\r\n") == std::string::npos &&
               std::chrono::steady_clock::now() < end) {
            pollfd p{c, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) return;
            req.append(buf, static_cast<size_t>(n));
        }
        Mode mode;
        std::string body;
        int status;
        Handler handler;
        std::string target;
        {
            std::lock_guard<std::mutex> l(m_);
            const size_t sp1 = req.find(' '), sp2 = req.find(' ', sp1 + 1);
            if (sp1 != std::string::npos && sp2 != std::string::npos) {
                target = req.substr(sp1 + 1, sp2 - sp1 - 1);
                targets_.push_back(target);
            }
            mode = mode_;
            body = body_;
            status = status_;
            handler = handler_;
        }
        if (handler) std::tie(status, body) = handler(target);
        if (mode == Mode::Silent) {
            // Holds the connection open without a byte until the client gives up.
            while (!stop_) {
                pollfd p{c, POLLIN, 0};
                if (::poll(&p, 1, 50) > 0 && ::recv(c, buf, sizeof buf, 0) <= 0) return;
            }
            return;
        }
        std::string head = "HTTP/1.1 " + std::to_string(status) +
                           " OK\r\nContent-Type: text/html\r\nConnection: close\r\n";
        if (mode == Mode::Endless) {
            Send(c, head + "\r\n");
            const std::string chunk(64 * 1024, 'x');
            // 100 MB at the most; the client stops reading long before.
            for (int i = 0; i < 1600 && !stop_; ++i)
                if (!Send(c, chunk)) return;
            return;
        }
        head += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
        if (mode == Mode::CloseMidReply) {
            Send(c, head + body.substr(0, body.size() / 2));
            return;
        }
        Send(c, head + body);
    }
    bool Send(int c, const std::string& s) {
        size_t off = 0;
        while (off < s.size()) {
            const ssize_t n = ::send(c, s.data() + off, s.size() - off, MSG_NOSIGNAL);
            if (n <= 0) return false;
            off += static_cast<size_t>(n);
        }
        return true;
    }

    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex m_;
    Mode mode_ = Mode::Answer;
    std::string body_;
    int status_ = 200;
    std::vector<std::string> targets_;
    Handler handler_;
};

}  // namespace test_support
