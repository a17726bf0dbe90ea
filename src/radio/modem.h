// A modem: what turns the transmit queue's text into a signal and a received
// signal into text. The radio's own modem ("KY" to send, "TB" to read, see
// radio_modem.h) is one; a modem program reached over the network (fldigi) is
// the other. The transmit path (terminal/transmit.h) and the receive path
// (terminal/receive_text.h) use only this interface.
//
// How the transmit path uses a modem, once per main tick while sending:
//   - the queue's front is the end marker: SentAll() decides whether the
//     transmission is over (false: still going; the modem may ask the radio);
//   - else SendFrom(queue) takes what the modem can take now (possibly
//     nothing) and returns the text the receive pane echoes as sent.
// The start button calls StartTransmit(); stop queues EndBytes() and then the
// end marker; Esc and Clear call Abort().
//
// Everything runs on the main thread; an implementation that talks to a
// server must not block the window (bound every call, or answer from what
// its last exchange learned).
#pragma once

#include <string>

#include "radio/radio_model.h"

namespace radio {

class Modem {
public:
    virtual ~Modem() = default;

    // Whether the modem can take text now: the radio connected and not
    // disconnecting; a modem program that answers.
    virtual bool Ready() const = 0;
    // Whether this modem itself sends and decodes text in the mode class.
    virtual bool Sends(ModeClass mc) const = 0;

    // A transmission starts.
    virtual void StartTransmit(ModeClass mc) = 0;
    // Takes what the modem can take now from the front of queue (never the
    // end marker or what follows it), removes it from queue and returns the
    // text the receive pane shows as sent (empty when the modem shows its
    // own echo, or took nothing).
    virtual std::string SendFrom(std::string& queue, char endMarker) = 0;
    // The end marker has reached the queue's front: true once everything
    // sent has gone out on the air.
    virtual bool SentAll() = 0;
    // The bytes queued before the end marker when the operator stops sending
    // (they make the modem end its transmission).
    virtual std::string EndBytes(ModeClass mc) const = 0;
    // Stops at once, drops what the modem still holds and returns to receive.
    virtual void Abort(ModeClass mc) = 0;

    // Text decoded since the last call; the receive step of each tick shows it.
    virtual std::string TakeReceivedText() = 0;
    // The operator cleared the receive pane.
    virtual void ReceivedTextCleared() = 0;
};

// The modems of the run: the radio's own, and another one once a subsystem
// wires it in (app/ sets External).
struct Modems {
    explicit Modems(Modem& radio) : Radio(radio) {}
    Modem& Radio;
    Modem* External = nullptr;
    // The other modem while it answers, else nullptr.
    Modem* ExternalReady() const { return External && External->Ready() ? External : nullptr; }
    // The modem that carries the text in a mode class: the other modem while
    // it answers and sends in it, else the radio when it sends itself, else
    // none (the radio transmits the audio of a program of the operator's).
    Modem* For(ModeClass mc) const {
        if (Modem* x = ExternalReady(); x && x->Sends(mc)) return x;
        return Radio.Sends(mc) ? &Radio : nullptr;
    }
};

}  // namespace radio
