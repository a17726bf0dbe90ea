// The radio as the rig-control server's commands see it: the program's
// radio state, and its one link for what a client changes.
#pragma once

#include "app/tarvo.h"
#include "radio/radio_link.h"
#include "rigserver/rigctl_commands.h"

namespace app {

// The radio as the server's commands see it.
class LinkedRig : public rigserver::Rig {
public:
    explicit LinkedRig(Tarvo& app) : app_(app) {}
    bool Connected() const override { return app_.Link.Connected && !app_.Link.Disconnecting; }
    const radio::RadioState& State() const override { return app_.Radio; }
    int Model() const override { return static_cast<int>(app_.Settings.RadioModel); }
    void Send(const std::string& commands) override { app_.RadioLinkPtr->SendCommand(commands); }
    bool OwnTransmission() const override { return app_.Terminal.SendState != terminal::kIdle; }

private:
    Tarvo& app_;
};

}  // namespace app
