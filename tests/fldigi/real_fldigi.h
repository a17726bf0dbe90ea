// Debian's fldigi for the tests, under an X server of its own (Xvfb), with a
// configuration folder of its own (file audio, no sound card, no first-run
// wizard) and its XML-RPC server on a free port of 127.0.0.1 (Port(), Url()).
//
// fldigi binds its XML-RPC port on every address whatever it is told, so the
// test process first moves into a network namespace of its own that has only
// the loopback device: fldigi, started from here, is then reachable from this
// process and from nowhere else. Without that (not root), fldigi is not started.
#pragma once

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <netinet/in.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "../app/temp_dir.h"
#include "fldigi/fldigi_link.h"
#include "fldigi/xmlrpc.h"
#include "platform/http_client.h"

namespace fldigi_test {

// Moves this process into a fresh network namespace with "lo" up, once.
// Empty when done; otherwise why it cannot be done here.
inline std::string EnterPrivateNetwork() {
    static std::string why = []() -> std::string {
        if (::geteuid() != 0) return "a private network namespace needs root";
        if (::unshare(CLONE_NEWNET) != 0)
            return std::string("unshare(CLONE_NEWNET): ") + std::strerror(errno);
        const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
        ifreq ifr{};
        std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
        bool up = s >= 0 && ::ioctl(s, SIOCGIFFLAGS, &ifr) == 0;
        ifr.ifr_flags |= IFF_UP;
        up = up && ::ioctl(s, SIOCSIFFLAGS, &ifr) == 0;
        if (s >= 0) ::close(s);
        return up ? std::string() : std::string("cannot bring lo up in the private namespace");
    }();
    return why;
}

class RealFldigi {
public:
    static constexpr const char* kExe = "/usr/bin/fldigi";
    static constexpr const char* kXvfb = "/usr/bin/Xvfb";

    // Empty when fldigi answers; otherwise why it cannot run here.
    std::string Start() {
        if (::access(kExe, X_OK) != 0) return "fldigi is not installed";
        if (::access(kXvfb, X_OK) != 0) return "Xvfb is not installed";
        if (std::string why = EnterPrivateNetwork(); !why.empty()) return why;
        port_ = FreePort();
        if (port_ == 0) return "no free port on 127.0.0.1";
        const std::string display = StartXvfb();
        if (display.empty()) return "Xvfb does not start: " + dir_.Read("xvfb.log");
        std::filesystem::create_directories(dir_.File("cfg"));
        dir_.Write("cfg/fldigi_def.xml",
                   "<FLDIGI_DEFS>\n<AUDIOIO>3</AUDIOIO>\n<CHECK_FOR_UPDATES>0</CHECK_FOR_UPDATES>\n"
                   "<PSKREP_AUTOSTART>0</PSKREP_AUTOSTART>\n"
                   "<XMLRPC_ADDRESS>127.0.0.1</XMLRPC_ADDRESS>\n"
                   "<XMLRPC_PORT>" +
                       std::to_string(port_) + "</XMLRPC_PORT>\n</FLDIGI_DEFS>\n");
        const std::string cfg = dir_.File("cfg");
        fldigi_ =
            Spawn(kExe, {"--config-dir", cfg}, "fldigi.log",
                  {"DISPLAY=:" + display, "HOME=" + dir_.File(""), "PATH=/usr/bin:/bin", "LANG=C"});
        if (fldigi_ <= 0) return "cannot start fldigi";
        // About 2 s to its first answer; allow ten times that on a busy machine.
        platform::HttpClient http({.ConnectTimeoutMs = 300, .TotalTimeoutMs = 1000});
        fldigi::RpcClient rpc(fldigi::HttpTransport(http));
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < until) {
            if (!rpc.RpcCallString(Url(), "fldigi.version").empty()) return {};
            int status = 0;
            if (::waitpid(fldigi_, &status, WNOHANG) == fldigi_) {
                fldigi_ = -1;
                return "fldigi ended at start: " + dir_.Read("fldigi.log");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return "fldigi does not answer on 127.0.0.1:" + std::to_string(port_);
    }

    // Where fldigi's XML-RPC server listens, once started.
    int Port() const { return port_; }
    std::string Url() const { return fldigi::FldigiUrl(port_); }

    // Ends fldigi at once, as a crash would.
    void Kill() { Stop(fldigi_, SIGKILL); }

    ~RealFldigi() {
        Stop(fldigi_, SIGKILL);
        Stop(xvfb_, SIGTERM);
    }

    std::string Log() const { return dir_.Read("fldigi.log"); }

private:
    // A port nothing listens on now (the namespace is this process's own, so
    // nothing else takes it before fldigi does).
    static int FreePort() {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        if (s < 0) return 0;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        int port = 0;
        if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port = ntohs(a.sin_port);
        ::close(s);
        return port;
    }

    std::string StartXvfb() {
        const std::string displayFile = dir_.File("display");
        xvfb_ = Spawn(
            kXvfb,
            {"-nolisten", "tcp", "-noreset", "-displayfd", "3", "-screen", "0", "1024x768x24"},
            "xvfb.log", {}, &displayFile);
        if (xvfb_ <= 0) return {};
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            std::string d = dir_.Read("display");
            if (!d.empty() && d.back() == '\n') return d.substr(0, d.size() - 1);
            int status = 0;
            if (::waitpid(xvfb_, &status, WNOHANG) == xvfb_) {
                xvfb_ = -1;
                return {};
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return {};
    }

    pid_t Spawn(const std::string& exe, const std::vector<std::string>& args,
                const std::string& logName, const std::vector<std::string>& env,
                const std::string* fd3File = nullptr) {
        std::vector<char*> argv{const_cast<char*>(exe.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        const std::string log = dir_.File(logName);
        posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&fa, 1, 2);
        if (fd3File)
            posix_spawn_file_actions_addopen(&fa, 3, fd3File->c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                             0644);
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attr, 0);
        pid_t pid = -1;
        const int rc = posix_spawn(&pid, exe.c_str(), &fa, &attr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&fa);
        posix_spawnattr_destroy(&attr);
        return rc == 0 ? pid : -1;
    }

    static void Stop(pid_t& pid, int sig) {
        if (pid <= 0) return;
        ::kill(-pid, sig);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        int status = 0;
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > until) {
                ::kill(-pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        pid = -1;
    }

    app_test::TempDir dir_;
    pid_t fldigi_ = -1;
    pid_t xvfb_ = -1;
    int port_ = 0;
};

}  // namespace fldigi_test
