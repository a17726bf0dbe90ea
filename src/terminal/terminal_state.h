// State of the text terminal: received text waiting for the pane and the
// transmit queue.
#pragma once

#include <string>

namespace terminal {

constexpr char kEndMarker = static_cast<char>(254);
// RxHoldTicks while receiving is switched off.
constexpr int kReceivingOff = 2147483647;

// Where sending stands: nothing queued for the air, sending, or the end of
// the text queued and the transmitter still keyed until it has gone.
enum Sending : int { kIdle = 0, kSending = 1, kStopping = 2 };

struct TerminalState {
    std::string RxPending;
    int RxHoldTicks = 0;
    bool LastWasLineBreak = false;
    std::string ParseWindow;
    bool ReportTaken = false;
    // The receive pane's word pick-up: a double click waits for the button
    // release; the word or selection last prepared, in both cases; the value
    // of the last report-like word.
    bool DoubleClickPending = false;
    std::string SelectedWord;
    std::string WordUpper, WordLower;
    std::string ReportValue;
    std::string TxQueue;
    Sending SendState = kIdle;
    bool LastKeyWasBackspace = false;
    bool EndQsoAfterSending = false;
    int RxCharset = 0;
    int TxCharset = 0;
    bool operator==(const TerminalState&) const = default;
};

}  // namespace terminal
