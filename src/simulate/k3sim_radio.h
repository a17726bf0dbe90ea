// The pty simulator of tools/k3sim as the program's --simulate radio.
#pragma once

#include "radio/simulated_radio.h"
#include "k3sim/simulator.h"

namespace simulate {

class K3simRadio : public radio::SimulatedRadio {
public:
    explicit K3simRadio(const k3sim::Options& o) : Sim(o) {}
    bool Start(std::string& error) override;
    std::string DevicePath() const override { return Sim.DevicePath(); }
    k3sim::Simulator Sim;
};

// CW on 20 m with a stream of contacts for the decoder to show; the model
// follows the "Radio" setting (a K3 when none is set).
std::unique_ptr<radio::SimulatedRadio> MakeDemoRadio(const std::string& model);

}  // namespace simulate
