// A small cluster node on 127.0.0.1 for the tests: it takes one connection
// at a time, optionally negotiates telnet options, prompts "login: " and
// "password: " as real nodes do, ends its welcome with a ">" prompt and then
// sends what the test queues. It records every byte the program sent. It can
// drop the connection, stay silent, and stops by itself after a minute.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace clustertest {

class TestNode {
public:
    struct Options {
        bool Negotiate = false;    // send option requests before the prompt
        std::string Negotiation;   // the bytes sent when Negotiate is set
        bool AskPassword = false;  // prompt "password: " after the login
        bool Silent = false;       // accept, then never send anything
        std::string Welcome =
            "Hello, this is the test node\r\nW1NODE de TESTNODE 21-Dec-2026 0500Z dxspider >\r\n";
    };

    explicit TestNode(Options options) : options_(std::move(options)) {
        listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int one = 1;
        setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        listen(listen_, 4);
        socklen_t len = sizeof addr;
        getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { Run(); });
    }

    ~TestNode() {
        stop_ = true;
        thread_.join();
        if (listen_ >= 0) close(listen_);
    }

    std::string Port() const { return std::to_string(port_); }

    // Queues text for the connected program (sent as soon as it is logged in).
    void Send(const std::string& text) {
        std::lock_guard<std::mutex> lock(mu_);
        outbox_.push_back(text);
        ++unsent_;
    }
    // Closes the current connection.
    void Drop() { drop_ = true; }

    // Everything the program sent, raw.
    std::string Received() const {
        std::lock_guard<std::mutex> lock(mu_);
        return received_;
    }
    int Connections() const { return connections_; }
    bool LoggedIn() const { return loggedIn_; }
    // Waits (bounded) until the program's bytes hold text.
    bool WaitReceived(const std::string& text, int ms = 5000) const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            if (Received().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    // Waits (bounded) until the queued text has gone out.
    bool WaitSent(int ms = 5000) const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            if (unsent_ == 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

private:
    void Run() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!stop_ && std::chrono::steady_clock::now() < end) {
            pollfd p{listen_, POLLIN, 0};
            if (poll(&p, 1, 10) <= 0) continue;
            const int fd = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            ++connections_;
            Serve(fd, end);
            close(fd);
            loggedIn_ = false;
        }
    }

    void Write(int fd, const std::string& s) {
        std::size_t off = 0;
        while (off < s.size()) {
            const ssize_t n = send(fd, s.data() + off, s.size() - off, MSG_NOSIGNAL);
            if (n <= 0) return;
            off += static_cast<std::size_t>(n);
        }
    }

    // Reads what the program sent for up to ms; false when it closed.
    bool ReadSome(int fd, int ms) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, ms) <= 0) return true;
        char buf[4096];
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return false;
        std::lock_guard<std::mutex> lock(mu_);
        received_.append(buf, static_cast<std::size_t>(n));
        return true;
    }

    // Waits for a line end after `from` in what was received; false on close or stop.
    bool WaitLine(int fd, std::size_t& from, std::chrono::steady_clock::time_point end) {
        while (!stop_ && !drop_ && std::chrono::steady_clock::now() < end) {
            {
                std::lock_guard<std::mutex> lock(mu_);
                const std::size_t at = received_.find("\r\n", from);
                if (at != std::string::npos) {
                    from = at + 2;
                    return true;
                }
            }
            if (!ReadSome(fd, 10)) return false;
        }
        return false;
    }

    void Serve(int fd, std::chrono::steady_clock::time_point end) {
        drop_ = false;
        if (options_.Silent) {
            while (!stop_ && !drop_ && std::chrono::steady_clock::now() < end)
                if (!ReadSome(fd, 10)) return;
            return;
        }
        std::size_t from = 0;
        {
            std::lock_guard<std::mutex> lock(mu_);
            from = received_.size();
        }
        if (options_.Negotiate) Write(fd, options_.Negotiation);
        Write(fd, "Welcome to the test node\r\n\r\nlogin: ");
        if (!WaitLine(fd, from, end)) return;
        if (options_.AskPassword) {
            Write(fd, "password: ");
            if (!WaitLine(fd, from, end)) return;
        }
        Write(fd, options_.Welcome);
        loggedIn_ = true;
        while (!stop_ && !drop_ && std::chrono::steady_clock::now() < end) {
            std::string out;
            int batch = 0;
            {
                std::lock_guard<std::mutex> lock(mu_);
                while (!outbox_.empty()) {
                    out += outbox_.front();
                    outbox_.pop_front();
                    ++batch;
                }
            }
            if (!out.empty()) Write(fd, out);
            unsent_ -= batch;
            if (!ReadSome(fd, 2)) return;
        }
    }

    Options options_;
    int listen_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> drop_{false};
    std::atomic<int> connections_{0};
    std::atomic<bool> loggedIn_{false};
    std::atomic<int> unsent_{0};
    mutable std::mutex mu_;
    std::deque<std::string> outbox_;
    std::string received_;
};

}  // namespace clustertest
