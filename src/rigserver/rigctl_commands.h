// The text protocol of the network rig-control daemon that other programs
// speak to share a radio: one command per line, short ("f") or long
// ("\get_freq") names, plain answers or, after a "+", ";", "|" or ","
// prefix, the extended answer with labels and the "RPRT n" code.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "radio/radio_state.h"

namespace rigserver {

// The protocol's return codes.
enum Rprt : int {
    kOk = 0,
    kInvalid = -1,         // a bad argument
    kNotImplemented = -4,  // a command this server does not know
    kIoError = -6,         // the radio is not connected
    kRejected = -9,        // refused now (the program is transmitting itself)
    kNotAvailable = -11,   // the radio has no such mode, VFO or level
};

// What a command sees of the radio, and the one way it changes it.
class Rig {
public:
    virtual ~Rig() = default;
    virtual bool Connected() const = 0;
    virtual const radio::RadioState& State() const = 0;
    // 0 K2, 1 K3, 2 KX3, -1 none (the K3's answers then).
    virtual int Model() const = 0;
    // Sends CAT commands, each ended by ";", the way the program sends its own.
    virtual void Send(const std::string& commands) = 0;
    // The program is sending text of its own from its transmit queue.
    virtual bool OwnTransmission() const = 0;
};

// One line as the client sent it, taken apart.
struct Command {
    std::string Name;  // the long name: "get_freq", "dump_state", ...
    std::vector<std::string> Args;
    char Separator = 0;  // 0: plain answers; else the extended mode's separator
    bool Known = false;
};

Command ParseCommand(std::string_view line);
// Whether the command changes the radio; choosing a VFO changes only the
// client's own session.
bool ChangesRadio(const Command& cmd);

// A client's own state across its lines.
struct Session {
    // The VFO the client works on: -1 the radio's receive VFO, 0 A, 1 B. It is
    // the client's choice only: clients switch to B and back to read both VFOs,
    // and the radio's receive VFO must not flip for that.
    int Vfo = -1;
    bool HoldsPtt = false;  // this client keyed the transmitter
    bool Quit = false;      // the client asked to close
};

// Runs one command and gives the whole answer, ending in "\n".
std::string Execute(const Command& cmd, Rig& rig, Session& session);

// The S-meter in dB over S9 from the radio's bar-graph reading (9 bars are S9).
int StrengthDb(int meterBars);
// The protocol's mode name for the radio's mode and data sub-mode.
std::string ModeName(int model, int radioMode, int dataSubMode);

}  // namespace rigserver
