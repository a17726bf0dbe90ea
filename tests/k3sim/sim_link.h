// The real serial port connected to the simulated radio, with bounded waits
// for what the radio sends back.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "k3sim/simulator.h"
#include "platform/serial_port.h"

namespace k3sim_test {

using namespace std::chrono_literals;

// Reads until done(text) holds or the time is up; returns what was read.
inline std::string ReadUntil(platform::SerialPort& port,
                             const std::function<bool(const std::string&)>& done,
                             std::chrono::milliseconds limit = 2000ms) {
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        got += port.ReadAvailable();
        if (done(got) || std::chrono::steady_clock::now() >= deadline) return got;
        std::this_thread::sleep_for(2ms);
    }
}

inline bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Sends commands and returns the answer, read up to a closing ";".
inline std::string Ask(platform::SerialPort& port, const std::string& commands) {
    port.Write(commands);
    return ReadUntil(port, [](const std::string& s) { return !s.empty() && s.back() == ';'; });
}

// Everything the radio sends before its answer to a "PS;" sent now. The radio
// answers in order, so whatever it reported by itself comes before "PS1;".
inline std::string ReadToSync(platform::SerialPort& port) {
    port.Write("PS;");
    std::string s = ReadUntil(port, [](const std::string& t) { return EndsWith(t, "PS1;"); });
    EXPECT_TRUE(EndsWith(s, "PS1;")) << s;
    return EndsWith(s, "PS1;") ? s.substr(0, s.size() - 4) : s;
}

class SimLinkTest : public ::testing::Test {
protected:
    void Connect(k3sim::Options o = {}) {
        sim_ = std::make_unique<k3sim::Simulator>(o);
        ASSERT_TRUE(sim_->Start()) << sim_->LastError();
        ASSERT_TRUE(port_.Open(sim_->DevicePath())) << port_.LastError();
        ASSERT_TRUE(port_.Configure(38400)) << port_.LastError();
    }
    std::string Ask(const std::string& commands) { return k3sim_test::Ask(port_, commands); }

    std::unique_ptr<k3sim::Simulator> sim_;
    platform::SerialPort port_;
};

}  // namespace k3sim_test
