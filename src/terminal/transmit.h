// The transmit path: the queue of bytes for the radio's transmit buffer, the
// paced transmit step of the main tick, starting, ending and aborting a
// transmission, and the typing box with its keys.
#pragma once

#include <string>
#include <vector>

#include "config/settings.h"
#include "entry/contact_entry.h"
#include "radio/modem.h"
#include "radio/radio_state.h"
#include "terminal/terminal_state.h"
#include "terminal/terminal_view.h"
#include "ui/application.h"
#include "ui/event.h"
#include "ui/status_line.h"
#include "ui/types.h"

namespace terminal {

// The CW error signal queued by a backspace with nothing left to take back.
inline constexpr char kErrorSignal[] = " EEEEEEEE  ";

// Whether a byte may be queued as it stands in a mode class (and, for data,
// the data sub-mode: 2 is FSK D, that is RTTY).
bool IsSendable(unsigned char b, radio::ModeClass modeClass, int dataSubMode);

// Replaces each prosign written as a word (" AR ", " AS ", " BT ", " KN ",
// " SK ", " VE ", any case) by the radio's own character for it, keeping the
// spaces around, then removes the space after every "+". When marks is given
// it receives one flag per byte of the result: set where a prosign character
// stands.
std::string ProsignSubstitution(const std::string& text, std::vector<bool>* marks = nullptr);

// CW cut numbers: every '9' becomes 'N' and every '0' becomes 'T'.
std::string CutNumbers(std::string text);

class Transmitter {
public:
    Transmitter(ui::Application& ui, const radio::LinkState& link, const radio::RadioState& radio,
                TerminalState& terminal, ui::StatusLine& status, const radio::Modems& modems,
                logbook::ContactEntry& entry, TerminalView view)
        : ui_(ui), link_(link), radio_(radio), term_(terminal), status_(status), modems_(modems),
          entry_(entry), view_(view) {}

    // Ctrl+V in the typing box: the clipboard text goes out as a macro.
    ui::Event<const std::string&> OnPaste;
    // Ends a macro-repeat countdown, armed or running; true when there was one.
    std::function<bool()> StopMacroRepeat;

    // Once per main tick, after the serial read and before the poll.
    void TransmitStep();
    // Winds up a transmission whose end marker reached the front.
    void EndTransmission();
    // The start/stop button.
    void StartOrStop();
    // Stops everything at once.
    void AbortSending();
    // The clear button of the typing box.
    void btnClearTxClick();
    // The bytes that end a transmission in the queue, for the current mode.
    std::string EndBytes() const;

    // The typing box.
    void TypeAheadKeyDown(ui::Key& key, ui::ShiftState shift);
    // Queues the typed character and decides what the box shows; 0 swallows it.
    void TypeAheadKeyPress(char32_t& ch);
    // Queues one typed character; returns false when the key is to be swallowed.
    bool QueueTypedCharacter(char32_t ch);

    // Whether the radio itself modulates in the current mode (CW, or data on a
    // K3/KX3 with its own modem).
    bool RadioSends() const;
    // Whether a transmission can start: the radio connected, or another modem answering.
    bool CanStart() const;

private:
    ui::Application& ui_;
    const radio::LinkState& link_;
    const radio::RadioState& radio_;
    TerminalState& term_;
    ui::StatusLine& status_;
    const radio::Modems& modems_;
    logbook::ContactEntry& entry_;
    TerminalView view_;
};

}  // namespace terminal
