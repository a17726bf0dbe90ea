// State of the text terminal: received text waiting for the pane and the
// transmit queue.
#pragma once

#include <string>

namespace terminal {

constexpr char kEndMarker = static_cast<char>(254);

struct TerminalState {
    std::string RxPending;
    int RxHoldTicks = 0;
    bool LastWasLineBreak = false;
    std::string ParseWindow;
    bool ReportTaken = false;
    std::string TxQueue;
    int SendState = 0;
    bool LastKeyWasBackspace = false;
    bool EndQsoAfterSending = false;
    int RxCharset = 0;
    int TxCharset = 0;
    bool operator==(const TerminalState&) const = default;
};

}  // namespace terminal
