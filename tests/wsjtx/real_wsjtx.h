// Debian's WSJT-X for the tests: under an X server of its own (Xvfb), with
// a private PulseAudio server whose null sink is its sound card, and a
// settings file written here that sends its UDP messages to the program's
// port. WSJT-X talks UDP from an ephemeral port on every address, so the
// test process first moves into a network namespace of its own that has
// only the loopback device (as for fldigi). Every process runs under
// `timeout`, so none outlives a test that dies.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../app/temp_dir.h"
#include "fldigi/real_fldigi.h"
#include "support/pulse_server.h"

extern char** environ;

namespace wsjtx_test {

class RealWsjtx {
public:
    // The id of its messages: the rig name given with -r.
    static constexpr const char* kId = "WSJT-X - TEST";

    // Empty when WSJT-X runs and sends to 127.0.0.1:port; otherwise why it
    // cannot run here.
    std::string Start(int port) {
        for (const char* exe : {"/usr/bin/wsjtx", "/usr/bin/Xvfb", "/usr/bin/ft8sim",
                                "/usr/bin/paplay", "/usr/bin/import"})
            if (::access(exe, X_OK) != 0) return std::string(exe) + " is not installed";
        if (std::string why = fldigi_test::EnterPrivateNetwork(); !why.empty()) return why;
        if (!pulse_.Up()) return "the private sound server does not start: " + pulse_.Log();
        display_ = StartXvfb();
        if (display_.empty()) return "Xvfb does not start: " + dir_.Read("xvfb.log");
        for (const char* d : {"home", "tmp", "config", "run"})
            std::filesystem::create_directories(dir_.File(d));
        ::chmod(dir_.File("run").c_str(), 0700);
        dir_.Write(std::string("config/") + kId + ".ini",
                   "[Configuration]\nMyCall=OH2XX\nMyGrid=KP20\nUDPServer=127.0.0.1\n"
                   "UDPServerPort=" +
                       std::to_string(port) +
                       "\nAcceptUDPRequests=true\nSoundInName=air.monitor\nSoundOutName=air\n"
                       "PSKReporter=false\nRig=None\n[Common]\nMode=FT8\nDialFreq=14074000\n"
                       "[WideGraph]\nBinsPerPixel=5\n[MultiSettings]\nSplash_v1.7=false\n");
        std::vector<std::string> env = Env();
        env.push_back("HOME=" + dir_.File("home"));
        env.push_back("TMPDIR=" + dir_.File("tmp"));
        env.push_back("XDG_CONFIG_HOME=" + dir_.File("config"));
        env.push_back("XDG_RUNTIME_DIR=" + dir_.File("run"));
        wsjtx_ = test_support::Spawn({"timeout", "180", "wsjtx", "-r", "TEST"}, env,
                                     dir_.File("wsjtx.log"));
        return wsjtx_ ? std::string() : "cannot start wsjtx";
    }

    ~RealWsjtx() {
        test_support::Stop(player_);
        test_support::Stop(wsjtx_);
        test_support::Stop(xvfb_);
    }

    bool Running() { return wsjtx_ && ::waitpid(wsjtx_, nullptr, WNOHANG) == 0; }
    std::string Log() const { return dir_.Read("wsjtx.log"); }

    // Writes a 15 s recording of an FT8 signal with the message at 1500 Hz.
    std::string MakeSignal(const std::string& message) {
        const pid_t sim = test_support::Spawn(
            {"env", "-C", dir_.File("tmp"), "ft8sim", message, "1500", "0", "0", "0", "1", "-10"},
            {}, dir_.File("ft8sim.log"));
        if (!sim || test_support::WaitExit(sim, 20000) != 0) return {};
        const std::string wav = dir_.File("tmp/000000_000001.wav");
        return std::filesystem::exists(wav) ? wav : std::string();
    }
    // Plays a recording into WSJT-X's sound card.
    bool Play(const std::string& wav) {
        player_ = test_support::Spawn({"timeout", "30", "paplay", "-d", "air", wav}, Env(),
                                      dir_.File("paplay.log"));
        return player_ != 0;
    }
    // The whole screen as a PNG file.
    bool Screenshot(const std::string& file) {
        const pid_t p = test_support::Spawn(
            {"timeout", "20", "import", "-display", ":" + display_, "-window", "root", file}, {},
            dir_.File("import.log"));
        return p && test_support::WaitExit(p, 25000) == 0;
    }
    // How many pixels of a screenshot have the colour ("#RRGGBB").
    long Pixels(const std::string& file, const std::string& color) {
        const std::string out = dir_.File("count.txt");
        const pid_t p = test_support::Spawn(
            {"timeout", "20", "convert", file, "-fill", "black", "+opaque", color, "-fill", "white",
             "-opaque", color, "-format", "%[fx:round(mean*w*h)]", "info:"},
            {}, out);
        if (!p || test_support::WaitExit(p, 25000) != 0) return -1;
        try {
            return std::stol(dir_.Read("count.txt"));
        } catch (...) {
            return -1;
        }
    }
    std::string Folder() const { return dir_.Folder(); }

private:
    std::vector<std::string> Env() const {
        std::vector<std::string> env = pulse_.Env();
        env.push_back("DISPLAY=:" + display_);
        return env;
    }

    // Xvfb tells the display it took on descriptor 3.
    std::string StartXvfb() {
        const std::string log = dir_.File("xvfb.log"), display = dir_.File("display");
        std::vector<std::string> args = {"timeout", "180",      "Xvfb",        "-nolisten",
                                         "tcp",     "-noreset", "-displayfd",  "3",
                                         "-screen", "0",        "1280x1024x24"};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&fa, 1, 2);
        posix_spawn_file_actions_addopen(&fa, 3, display.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        pid_t pid = 0;
        const int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        if (rc != 0) return {};
        xvfb_ = pid;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            const std::string d = dir_.Read("display");
            if (!d.empty() && d.back() == '\n') return d.substr(0, d.size() - 1);
            if (::waitpid(xvfb_, nullptr, WNOHANG) == xvfb_) {
                xvfb_ = 0;
                return {};
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return {};
    }

    app_test::TempDir dir_;
    test_support::PulseServer pulse_{180};
    std::string display_;
    pid_t xvfb_ = 0, wsjtx_ = 0, player_ = 0;
};

}  // namespace wsjtx_test
