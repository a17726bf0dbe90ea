// The antenna rotator through a rotctld server: a turn connects, sends
// "P <azimuth> 0", then asks "p" until the rotator stands at the azimuth,
// all on a worker of the job runner, so the window never waits for it.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/job_runner.h"

namespace rotator {

struct RotatorSettings {
    bool Enabled = false;
    std::string Host = "127.0.0.1";
    int Port = 4533;
    unsigned TimeoutMs = 3000;      // connecting, and each answer
    unsigned PollMs = 300;          // between two "p"
    unsigned TurnLimitMs = 120000;  // a turn that takes longer ends as failed
};

// The azimuth (degrees) of a "p" answer's first line; nothing when it is no
// number.
std::optional<double> ParseAzimuth(const std::string& line);
// An azimuth as rotctld takes it, 0 .. 360 with one decimal.
std::string AzimuthText(double azimuth);
// The turning command for an azimuth: "P 123.0 0\n".
std::string TurnCommand(double azimuth);

class Rotator {
public:
    explicit Rotator(platform::JobRunner& jobs) : jobs_(jobs) {}

    void Configure(const RotatorSettings& s);
    const RotatorSettings& Settings() const { return settings_; }

    // Turns to the azimuth; a turn running is given up for the new one.
    // Progress and the end go to OnStatus, failures to OnError.
    void Turn(double azimuth);
    void Stop();
    bool Turning() const { return turning_; }
    // The last position the rotator reported.
    std::optional<double> Position() const { return position_; }

    std::function<void(const std::string& text)> OnStatus;
    std::function<void(const std::string& text)> OnError;

private:
    struct Outcome {
        bool Ok = false;
        double Azimuth = 0;
        std::string Error;
    };
    void Finish(const Outcome& o, double target);

    platform::JobRunner& jobs_;
    RotatorSettings settings_;
    platform::Job job_;
    bool turning_ = false;
    std::optional<double> position_;
};

}  // namespace rotator
