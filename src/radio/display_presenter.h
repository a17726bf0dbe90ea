// The radio's display on the main window: the frequency, mode, RIT/XIT,
// split and TX/RX labels, the S-meter bar, the window caption and the
// Connect button, and the radio's texts on the status line. It subscribes to
// the radio events; nothing else writes these controls.
#pragma once

#include <string>

#include "config/settings.h"
#include "radio/radio_state.h"
#include "radio/reply_parser.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/status_line.h"

namespace radio {

// The controls the presenter writes, as the main window has them.
struct DisplayView {
    ui::Form& Window;
    ui::Button& btnConnect;
    ui::Button& btnSettings;
    ui::Label& lbTime;
    ui::Label& lbFreq;
    ui::Label& lbFreq2;
    ui::Label& lbMode;
    ui::Label& lbRIT;
    ui::Label& lbSplit;
    ui::Label& lbTxRx;
    ui::Image& imgMeterFg;
};

// The status line text for a front panel showing a frequency: VFO (K2),
// antenna, ATU, preamp, attenuator, noise blanker, AGC, ... as the radio's
// state holds them. Antenna names and power only within the radio's range.
std::string FrontPanelStatus(const FrontPanel& fp, const RadioState& radio, Model model,
                             const std::string& antennaName);

class DisplayPresenter {
public:
    DisplayPresenter(DisplayView view, ui::StatusLine& status, RadioState& radio,
                     const config::Settings& settings)
        : v_(view), status_(status), radio_(radio), settings_(settings) {}

    // Subscribes to the parser's events.
    void Attach(RadioEvents& events);

    // The idle texts (at start and at disconnect, the clock included).
    void ShowIdle();
    // The caption and buttons of a link that has closed.
    void ShowNotConnected(bool externalModem);
    void ShowConnected();
    void ShowTransmit(bool transmitting);
    void ShowFrontPanel(const FrontPanel& fp);

private:
    DisplayView v_;
    ui::StatusLine& status_;
    RadioState& radio_;
    const config::Settings& settings_;
};

}  // namespace radio
