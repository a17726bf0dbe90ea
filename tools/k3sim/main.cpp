// The simulated radio as a program of its own, for trying Tarvo (or any CAT
// program) by hand: it prints the terminal's path and answers until stopped.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "k3sim/simulator.h"

namespace {

void Usage() {
    std::fprintf(stderr,
                 "usage: k3sim [--model K2|K3|KX3] [--canned] [--frequency HZ] [--mode N]\n"
                 "             [--ky-rate CHARS_PER_S] [--decode-rate CHARS_PER_S] [--delay MS]\n");
}

bool ParseModel(const std::string& s, k3sim::Model& m) {
    if (s == "K2") m = k3sim::Model::K2;
    else if (s == "K3") m = k3sim::Model::K3;
    else if (s == "KX3") m = k3sim::Model::KX3;
    else return false;
    return true;
}

bool ParseNumber(const char* s, double& v) {
    char* end = nullptr;
    v = std::strtod(s, &end);
    return end != s && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
    k3sim::Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        double v = 0;
        if (a == "--model" && hasValue && ParseModel(argv[i + 1], o.model)) {
            ++i;
        } else if (a == "--canned") {
            o.cannedContact = true;
        } else if (a == "--frequency" && hasValue && ParseNumber(argv[i + 1], v) && v >= 0) {
            o.frequencyHz = static_cast<long long>(v);
            ++i;
        } else if (a == "--mode" && hasValue && ParseNumber(argv[i + 1], v)) {
            o.mode = static_cast<int>(v);
            ++i;
        } else if (a == "--ky-rate" && hasValue && ParseNumber(argv[i + 1], v) && v > 0) {
            o.kyCharsPerSecond = v;
            ++i;
        } else if (a == "--decode-rate" && hasValue && ParseNumber(argv[i + 1], v) && v > 0) {
            o.decodeCharsPerSecond = v;
            ++i;
        } else if (a == "--delay" && hasValue && ParseNumber(argv[i + 1], v) && v >= 0) {
            o.replyDelayMs = static_cast<int>(v);
            ++i;
        } else {
            Usage();
            return 2;
        }
    }

    // A background job may have been started with SIGINT ignored, and an
    // ignored signal never reaches sigwait. The service thread inherits the
    // mask, so only sigwait below sees the signals.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    k3sim::Simulator sim(o);
    if (!sim.Start()) {
        std::fprintf(stderr, "k3sim: %s\n", sim.LastError().c_str());
        return 1;
    }
    std::printf("%s\n", sim.DevicePath().c_str());
    std::fflush(stdout);

    int sig = 0;
    sigwait(&stopSignals, &sig);
    sim.Stop();
    return 0;
}
