// Hamlib's own Elecraft backends open the simulated radio and read and set it
// through rigctl, as another station program would.
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "k3sim/simulator.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;

// rigctl's output, or what went wrong; the run is ended after limit.
std::string Rigctl(std::vector<std::string> words, std::chrono::seconds limit = 30s) {
    int out[2];
    if (::pipe(out) != 0) return "pipe failed";
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    words.insert(words.begin(), "/usr/bin/rigctl");
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    ::close(out[1]);
    if (rc != 0) {
        ::close(out[0]);
        return "rigctl did not start";
    }
    int status = -1;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (::waitpid(pid, &status, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(20ms);
    }
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(out[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
    ::close(out[0]);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        text += "[rigctl ended with status " + std::to_string(status) + "]";
    return text;
}

TEST(HamlibOpensTheSimulator, ItsElecraftBackendsReadAndSetFrequencyAndMode) {
    if (::access("/usr/bin/rigctl", X_OK) != 0)
        GTEST_SKIP() << "rigctl (libhamlib-utils) is not installed";
    const struct {
        k3sim::Model model;
        const char* hamlibModel;
    } cases[] = {
        {k3sim::Model::K3, "2029"},   // K3
        {k3sim::Model::K3, "2043"},   // K3S
        {k3sim::Model::KX3, "2045"},  // KX3
        {k3sim::Model::K2, "2021"},   // K2
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("rigctl -m ") + c.hamlibModel);
        k3sim::Options o;
        o.model = c.model;
        o.frequencyHz = 7030000;
        o.mode = 3;  // CW
        k3sim::Simulator sim(o);
        ASSERT_TRUE(sim.Start()) << sim.LastError();
        const std::string out = Rigctl({"-m", c.hamlibModel, "-r", sim.DevicePath(), "-s", "38400",
                                        "f", "m", "F", "14074000", "M", "USB", "0", "f"});
        // Frequency, then mode and passband, then the frequency just set.
        EXPECT_EQ(out.substr(0, out.find('\n') + 1), "7030000\n") << out;
        EXPECT_NE(out.find("\nCW\n"), std::string::npos) << out;
        EXPECT_TRUE(out.size() >= 9 && out.compare(out.size() - 9, 9, "14074000\n") == 0) << out;
        EXPECT_EQ(sim.Frequency(), 14074000);
        EXPECT_EQ(sim.Mode(), 2);  // USB
    }
}

}  // namespace
