// A private PulseAudio server for one test: its own runtime folder and socket,
// a null sink "air" whose monitor is the default input, and a generated tone
// played into the sink. Both processes run under `timeout`, so they stop by
// themselves should the test die; the destructor stops them by their pid.
#pragma once

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/pulse_input.h"

extern char** environ;

namespace test_support {

// Starts a program (found on PATH) with an argument vector; 0 on failure.
inline pid_t Spawn(const std::vector<std::string>& argv,
                   const std::vector<std::string>& extraEnv = {},
                   const std::string& output = "/dev/null") {
    // The extra variables replace those of the same name.
    auto name = [](const std::string& v) { return v.substr(0, v.find('=') + 1); };
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        bool replaced = false;
        for (const std::string& x : extraEnv) replaced = replaced || name(x) == name(*e);
        if (!replaced) env.emplace_back(*e);
    }
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    return rc == 0 ? pid : 0;
}

// Waits for a process at most ms; its exit status, or -1 after killing it.
inline int WaitExit(pid_t pid, int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (r < 0) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
}

inline void Stop(pid_t& pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    if (WaitExit(pid, 3000) < 0) ::waitpid(pid, nullptr, WNOHANG);
    pid = 0;
}

class PulseServer {
public:
    explicit PulseServer(int lifetimeSeconds = 120) : lifetime_(std::to_string(lifetimeSeconds)) {
        std::string tmpl = "/tmp/tarvo-pa-XXXXXX";
        if (!::mkdtemp(tmpl.data())) return;
        dir_ = tmpl;
        std::filesystem::create_directories(dir_ + "/runtime");
        std::filesystem::create_directories(dir_ + "/state");
        std::ofstream(dir_ + "/server.pa")
            << "load-module module-native-protocol-unix socket=" << Socket()
            << " auth-anonymous=1\n"
               "load-module module-null-sink sink_name=air\n"
               "set-default-source air.monitor\n";
        env_ = {"PULSE_RUNTIME_PATH=" + dir_ + "/runtime", "PULSE_STATE_PATH=" + dir_ + "/state",
                "HOME=" + dir_, "PULSE_SERVER=" + Address()};
        server_ = Spawn(
            {"timeout", lifetime_, "pulseaudio", "-n", "-F", dir_ + "/server.pa", "--daemonize=no",
             "--exit-idle-time=-1", "--system=false", "--log-target=stderr"},
            env_, dir_ + "/server.log");
        if (!server_) return;
        // Clients of this process reach the private server.
        ::setenv("PULSE_SERVER", Address().c_str(), 1);
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            if (::waitpid(server_, nullptr, WNOHANG) == server_) {
                server_ = 0;
                return;
            }
            if (std::filesystem::exists(Socket()) && platform::SoundServerAnswers(500)) {
                up_ = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ~PulseServer() {
        Stop(tone_);
        Stop(server_);
        ::unsetenv("PULSE_SERVER");
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;

    bool Up() const { return up_; }
    std::string Log() const {
        std::ifstream in(dir_ + "/server.log");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string Socket() const { return dir_ + "/native"; }
    std::string Address() const { return "unix:" + Socket(); }
    // The environment a client process needs to reach this server.
    const std::vector<std::string>& Env() const { return env_; }

    // Plays a sine of hz into the sink for the given time, 8-bit at rate.
    bool PlayTone(double hz, int rate = 16000, int seconds = 30) {
        const std::string file = dir_ + "/tone.raw";
        {
            std::ofstream out(file, std::ios::binary);
            for (int i = 0; i < rate * seconds; ++i)
                out.put(static_cast<char>(
                    std::lround(128 + 90 * std::sin(2 * std::numbers::pi * hz * i / rate))));
        }
        tone_ = Spawn({"timeout", lifetime_, "pacat", "--raw", "--format=u8",
                       "--rate=" + std::to_string(rate), "--channels=1", "--device=air", file},
                      env_, dir_ + "/pacat.log");
        return tone_ != 0;
    }

    // Ends the server, as a logout would.
    void Kill() {
        Stop(tone_);
        Stop(server_);
    }

private:
    std::string lifetime_;
    std::string dir_;
    std::vector<std::string> env_;
    pid_t server_ = 0, tone_ = 0;
    bool up_ = false;
};

}  // namespace test_support
