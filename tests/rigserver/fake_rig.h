// A radio for the server's tests: a state the test sets and the commands sent.
#pragma once

#include <string>

#include "rigserver/rigctl_commands.h"

namespace rigserver_test {

struct FakeRig : rigserver::Rig {
    bool connected = true;
    radio::RadioState state;
    int model = 1;
    bool ownTx = false;
    std::string sent;

    FakeRig() {
        state.FrequencyText = "00014070000";
        state.RadioMode = 3;
        state.RxVfo = 0;
        state.SplitOn = 0;
        state.MeterBars = 9;
    }
    bool Connected() const override { return connected; }
    const radio::RadioState& State() const override { return state; }
    int Model() const override { return model; }
    void Send(const std::string& commands) override { sent += commands; }
    bool OwnTransmission() const override { return ownTx; }
};

}  // namespace rigserver_test
