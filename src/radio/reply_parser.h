// The radio's replies: framing of the receive buffer and one handler per reply
// code. The pure pieces (framing, field reading, the front panel) are free
// functions; the parser is a decoder: it updates the radio state and raises
// radio events. It sends nothing and shows nothing itself.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "config/settings.h"
#include "radio/radio_state.h"
#include "ui/event.h"

namespace radio {

// Length of the first frame of buf (0: no complete frame yet). With countedTB
// a buffer starting with "TB" is a text reply whose length its count gives.
size_t FrameLength(std::string_view buf, bool countedTB);

// The digit at a 1-based position of a reply, or def when there is none.
int DigitAt(const std::string& reply, size_t pos, int def);
// The integer in positions from..to (1-based, inclusive), or def when that text
// is not an integer.
int NumberAt(const std::string& reply, size_t from, size_t to, int def);

// The handler index of a reply's two letters (1-based position in the code
// table), or 0 when they name no handled reply.
int ReplyCode(const std::string& reply);

// The front panel of a "DS" reply.
struct FrontPanel {
    std::string Text;  // the display with substitutions and decimal points
    bool ShowsFrequency = false;
    unsigned char A = 0, F = 0;  // annunciator and flag bytes
};
// The K2 has its own rules; anything else the K3 family's. False when the
// reply is not exactly ten characters after its letters.
bool DecodeFrontPanel(const std::string& reply, Model model, FrontPanel& out);

// Names shown in the display.
std::string ModeName(Model radioModel, int radioMode, int dataSubMode);
std::string DataSubModeName(int subMode);

// What the radio's replies tell, as they are decoded. Each is raised after
// the radio state holds the new value, except OnModeClassChanged, which is
// raised while RadioState::ModeClass still holds the old class.
struct RadioEvents {
    // "PS": the radio answered the connect.
    ui::Event<> OnConnected;
    // Transmit or receive; polled is true when "TQ" reported it (not "IF").
    ui::Event<bool /*transmitting*/, bool /*polled*/> OnTransmitChanged;
    ui::Event<> OnRitChanged, OnXitChanged, OnSplitChanged;
    // The frequency as the display shows it (MHz with six decimals, trimmed).
    ui::Event<const std::string&> OnFrequencyChanged;
    ui::Event<ModeClass /*from*/, ModeClass /*to*/> OnModeClassChanged;
    // The name of the mode now in use ("CW", "RTTY", ...).
    ui::Event<const std::string&> OnModeNameChanged;
    // "BG": the S-meter bars, at every reply.
    ui::Event<int /*bars*/> OnSignal;
    // The meter bar's width in pixels, when it changed.
    ui::Event<int /*width*/> OnMeterChanged;
    // "KY": the state of the radio's transmit buffer changed (0 not full, 1 full, 2 empty).
    ui::Event<int> OnBufferStateChanged;
    // "DB": the radio's own text for the status line.
    ui::Event<const std::string&> OnDebugText;
    // "DS": the front panel; with ShowsFrequency unset it shows a menu or a message.
    ui::Event<const FrontPanel&> OnFrontPanel;
    // "TB": text the radio decoded (in CW only while receiving).
    ui::Event<const std::string&> OnReceivedText;
    // A reply whose handling failed was dropped, with the reason.
    ui::Event<const std::string& /*reply*/, const std::string& /*why*/> OnReplyDropped;
};

class ReplyParser {
public:
    ReplyParser(RadioState& radio, LinkState& link, const config::Settings& settings)
        : radio_(radio), link_(link), settings_(settings) {}
    RadioEvents Events;

    // Consumes the complete replies at the front of the receive buffer.
    void ParseReplies();
    void Handle(const std::string& reply);

private:
    void HandlePS();
    void HandleIF(const std::string& r);
    void HandleBG(const std::string& r);
    void HandleKY(const std::string& r);
    void HandleTQ(const std::string& r);
    void HandlePC(const std::string& r);
    void HandleDB(const std::string& r);
    void HandleDS(const std::string& r);
    void HandleGT(const std::string& r);
    void HandleDT(const std::string& r);
    void HandleKS(const std::string& r);
    void HandleTB(const std::string& r);
    void SetTransmitting(bool tx, bool polled);
    bool K3Family() const;
    RadioState& radio_;
    LinkState& link_;
    const config::Settings& settings_;
};

}  // namespace radio
