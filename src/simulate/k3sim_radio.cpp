#include "simulate/k3sim_radio.h"

namespace simulate {

bool K3simRadio::Start(std::string& error) {
    if (Sim.Start()) return true;
    error = Sim.LastError();
    return false;
}

std::unique_ptr<app::SimulatedRadio> MakeDemoRadio(const std::string& radio) {
    k3sim::Options o;
    if (radio == "Elecraft K2") o.model = k3sim::Model::K2;
    else if (radio == "Elecraft KX3") o.model = k3sim::Model::KX3;
    o.mode = 3;
    o.frequencyHz = 14025000;
    o.cannedContact = true;
    return std::make_unique<K3simRadio>(o);
}

}  // namespace simulate
