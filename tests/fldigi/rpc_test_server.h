// Python's standard XML-RPC server on 127.0.0.1, on a port it picks, for the
// client's tests (tests/fldigi/rpc_server.py). It stops when the test process
// ends or after five minutes, whichever comes first.
#pragma once

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "../app/temp_dir.h"

namespace fldigi_test {

class RpcTestServer {
public:
    // Empty when it runs; otherwise why it cannot run here. With drip (in
    // seconds) it answers fldigi's poll and sends each reply slowly.
    std::string Start(double drip = 0) {
        const std::string script = std::string(TARVO_SOURCE_DIR) + "/tests/fldigi/rpc_server.py";
        const std::string python = "/usr/bin/python3";
        if (::access(python.c_str(), X_OK) != 0) return "python3 is not installed";
        const std::string portFile = dir_.File("port");
        const std::string dripText = std::to_string(drip);
        char* argv[] = {const_cast<char*>(python.c_str()), const_cast<char*>(script.c_str()),
                        const_cast<char*>(portFile.c_str()),
                        drip > 0 ? const_cast<char*>(dripText.c_str()) : nullptr, nullptr};
        char* envp[] = {nullptr};
        if (posix_spawn(&pid_, python.c_str(), nullptr, nullptr, argv, envp) != 0) {
            pid_ = -1;
            return "cannot start python3";
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            const std::string port = dir_.Read("port");
            if (!port.empty()) {
                port_ = std::stoi(port);
                return {};
            }
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return "the XML-RPC test server ended at start";
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return "the XML-RPC test server does not start";
    }

    ~RpcTestServer() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }

    int Port() const { return port_; }
    // Replies a dripping server has sent in whole so far.
    int RepliesSent() {
        const std::string n = dir_.Read("port.replies");
        return n.empty() ? 0 : std::stoi(n);
    }
    std::string Url(const std::string& path = "/RPC2") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    app_test::TempDir dir_;
    int port_ = 0;
    pid_t pid_ = -1;
};

}  // namespace fldigi_test
