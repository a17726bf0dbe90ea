/*
 * Builds the simulated radio with fixed starting values and hands the simulator's message to the
 * caller when it fails to start.
 */
#include "simulate/k3sim_radio.h"

namespace simulate {

bool K3simRadio::Start(std::string& error) {
    if (Sim.Start()) return true;
    error = Sim.LastError();
    return false;
}

std::unique_ptr<radio::SimulatedRadio> MakeDemoRadio(const std::string& model) {
    k3sim::Options o;
    // Another name, or an empty one, keeps the model that Options starts with.
    if (model == "Elecraft K2") o.model = k3sim::Model::K2;
    else if (model == "Elecraft KX3") o.model = k3sim::Model::KX3;
    o.mode = 3;
    o.frequencyHz = 14025000;
    o.cannedContact = true;
    return std::make_unique<K3simRadio>(o);
}

}  // namespace simulate
