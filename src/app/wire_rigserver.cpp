// Rig sharing: the rig-control server answers other programs from the
// program's radio state and sends their changes through the one link.
#include <fmt/format.h>

#include "app/linked_rig.h"
#include "app/main_form.h"
#include "app/tarvo.h"
#include "radio/radio_link.h"
#include "rigserver/rig_server.h"

// Offers the radio to other programs through a server that works on SharedRig, which is made first
// because the server takes a reference to it. Clients that come, leave or fall silent while
// transmitting are reported on the status line. CreateRigServer must run before StartRigServer,
// which may be called again after each settings change.
void Tarvo::CreateRigServer() {
    SharedRig = std::make_unique<app::LinkedRig>(*this);
    RigServer = std::make_unique<rigserver::RigServer>(*frmMain, *SharedRig);
    RigServer->OnClient = [this](const std::string& peer, bool connected) {
        Status->Show("Rig sharing: " + peer + (connected ? " connected" : " left"), 5);
    };
    RigServer->OnPttLapsed = [this](const std::string& peer) {
        Status->Show(fmt::format("Rig sharing: transmitter released, {} silent for {} s", peer,
                                 rigserver::kPttWatchdogMs / 1000),
                     15);
    };
}

void Tarvo::StartRigServer() {
    // Stopping first lets one call start, restart or switch off the server.
    RigServer->Stop();
    if (!Settings.Rig_Server) return;
    const std::string& address = Settings.Rig_Server_Address;
    const int port = Settings.Rig_Server_Port;
    if (!RigServer->Start(address.empty() ? config::defaults::Rig_Server_Address : address, port))
        Status->Show("Rig sharing not started: " + RigServer->LastError());
}
