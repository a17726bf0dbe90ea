// The radio of --simulate as the program sees it: a device to open in place
// of the configured port, for this run only. The program and the tests give
// a factory (src/simulate/); the core knows no simulator.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace radio {

class SimulatedRadio {
public:
    virtual ~SimulatedRadio() = default;
    // Starts answering; false with the reason in error when it cannot.
    virtual bool Start(std::string& error) = 0;
    // The pseudo-terminal the link opens.
    virtual std::string DevicePath() const = 0;
};

// Builds the simulated radio for the "Radio" setting's text.
using SimulatorFactory = std::function<std::unique_ptr<SimulatedRadio>(const std::string& radio)>;

}  // namespace radio
