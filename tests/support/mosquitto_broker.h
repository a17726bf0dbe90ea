// A private MQTT broker for one test: Debian's mosquitto on a free port of
// 127.0.0.1 with its own configuration and persistence in its own folder,
// run under `timeout` so that it ends by itself should the test die.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "support/pulse_server.h"  // Spawn, Stop, WaitExit

namespace test_support {

// A port nobody listens on now (the kernel's choice).
inline int FreeTcpPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

inline bool PortAnswers(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

class MosquittoBroker {
public:
    // extra: more configuration lines (a password file, max_queued_messages).
    explicit MosquittoBroker(std::string extra = "max_queued_messages 0\n")
        : extra_(std::move(extra)) {
        std::string tmpl = "/tmp/tarvo-mqtt-XXXXXX";
        if (!::mkdtemp(tmpl.data())) return;
        dir_ = tmpl;
        port_ = FreeTcpPort();
        Start();
    }
    ~MosquittoBroker() {
        test_support::Stop(pid_);
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    MosquittoBroker(const MosquittoBroker&) = delete;
    MosquittoBroker& operator=(const MosquittoBroker&) = delete;

    bool Up() const { return up_; }
    int Port() const { return port_; }
    const std::string& Folder() const { return dir_; }

    // Starts it again on the same port; it keeps what it saved unless emptied.
    bool Start() {
        std::ofstream(dir_ + "/mosquitto.conf")
            << "listener " << port_ << " 127.0.0.1\n"
            << "allow_anonymous true\n"
            << "persistence true\n"
            << "persistence_location " << dir_ << "/\n"
            << (::geteuid() == 0 ? "user root\n" : "") << extra_;
        pid_ = Spawn({"timeout", "300", "mosquitto", "-c", dir_ + "/mosquitto.conf"}, {},
                     dir_ + "/broker.log");
        up_ = false;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (pid_ && std::chrono::steady_clock::now() < end) {
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = 0;
                break;
            }
            if (PortAnswers(port_)) return up_ = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    // Stops it the orderly way (it saves its retained messages).
    void Stop() {
        test_support::Stop(pid_);
        up_ = false;
    }
    // Stops it and throws away what it saved: it comes back empty.
    void StopAndEmpty() {
        Stop();
        std::error_code ec;
        std::filesystem::remove(dir_ + "/mosquitto.db", ec);
    }

private:
    std::string extra_;
    std::string dir_;
    int port_ = 0;
    pid_t pid_ = 0;
    bool up_ = false;
};

}  // namespace test_support
