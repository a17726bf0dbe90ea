// Band, mode and frequency control: the band buttons and their table, the
// mode buttons and the data-mode menu, the spot key, the frequency digit
// clicks and the one tune operation that band buttons, cluster spots and
// waterfall clicks share.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "config/config_store.h"
#include "config/settings.h"
#include "radio/modem.h"
#include "radio/radio_state.h"
#include "ui/application.h"
#include "ui/controls.h"
#include "ui/event.h"
#include "ui/status_line.h"

namespace radio {

inline constexpr int kBandButtonCount = 16;
inline constexpr const char kBandSection[] = "Band";

// The built-in band table: for button 1..16 and a mode code (radio mode, plus
// 10 in the QRP case) the frequency in MHz, or the caption for code 0. Buttons
// 12 to 16 and codes outside the table give the Default entry or nothing.
std::string DefaultBandValue(int button, int modeCode);
// The attribute of a band element that a mode code reads ("Phone" for the
// voice modes, which is never written and so always falls back to Default).
std::string BandColumn(int modeCode);
// The button number in a band button's name ("btnB06" gives 6), 0 for other names.
int BandButtonNumber(const std::string& name);
// "btnB01" .. "btnB16".
std::string BandButtonName(int number);

// A frequency text the radio can be tuned to: a valid frequency of at least
// three characters made of digits and one decimal point.
bool IsTunableFreq(const std::string& mhz);
// The eleven Hz digits of an "FA" command for a MHz text with a decimal point
// ("14.070" gives "00014070000", "7.0305" gives "00007030500").
std::string FrequencyDigits(const std::string& mhz);

// The frequency step in kHz of a mouse press on the MHz label (lbFreq, text
// right-aligned) or on the label of the last three digits (lbFreq2) at x, y;
// the upper half steps up, the lower half down; 0 where no digit is.
double FreqLabelStep(int width, int height, int x, int y);
double Freq2LabelStep(int width, int height, int x, int y);

// Where a menu opened at a point of a control appears on the screen.
void ScreenPoint(const ui::Control& control, int& x, int& y);

// Builds the data-mode menu; choosing an item calls onChoose with its caption.
void BuildModesMenu(ui::PopupMenu& menu, std::function<void(const std::string&)> onChoose);

class RadioLink;

// The main window's controls that band control writes and reads.
struct BandView {
    std::array<ui::Button*, kBandButtonCount> Bands;  // btnB01 .. btnB16
    ui::Button& btnLSB;
    ui::Button& btnUSB;
    ui::Button& btnAM;
    ui::Button& btnFM;
    ui::Button& btnCW;
    ui::Button& btnCWR;
    ui::Button& btnData;
    ui::PopupMenu& mnuModes;
    ui::Label& lbFreq;
    ui::Label& lbFreq2;
    ui::Label& lbMode;
    ui::ComboBox& cbMode;
    ui::Button& Band(int n) const { return *Bands.at(static_cast<size_t>(n - 1)); }
};

class BandControl {
public:
    BandControl(ui::Application& ui, config::ConfigStore& config, const config::Settings& settings,
                LinkState& link, RadioState& radio, ui::StatusLine& status, RadioLink& radioLink,
                const Modems& modems, BandView view)
        : ui_(ui), config_(config), settings_(settings), link_(link), radio_(radio),
          status_(status), radio_link_(radioLink), modems_(modems), view_(view) {}

    // True while the trace window holds polling off (its check box); a tune
    // then leaves polling off. Unset: never.
    std::function<bool()> TraceHoldsPolling;
    // The operator asks to edit a band button (middle click).
    ui::Event<const std::string&> OnEditBand;
    // With another modem in use: a mode chosen, a band chosen while the radio
    // is not connected (its frequency in Hz).
    ui::Event<const std::string&> OnExternalModemMode;
    ui::Event<double> OnExternalModemFrequency;

    // Puts the radio on a frequency (MHz text, may be empty) with a mode
    // choice (0 or less: frequency only; 1: LSB below 10 MHz, else USB; 2 or
    // more: that radio mode) and extra commands (may be empty).
    void TuneRadio(const std::string& frequency, int modeType, const std::string& extraCommands);
    // Steps the frequency by a signed number of kHz.
    void TuneBy(double stepKHz);
    // The frequency text the band button of that name would tune to now.
    std::string BandFrequency(const std::string& buttonName) const;
    // Captions, enabled states and data-mode menu items for the link state.
    void UpdateBandModeButtons();

    // Handlers of the main window.
    void btnBandClick(const std::string& buttonName);
    void btnBandMouseUp(const std::string& buttonName, ui::MouseButton button);
    void btnLSBClick();
    void btnUSBClick();
    void btnFMClick();
    void btnAMClick();
    void btnCWClick();
    void btnCWRClick();
    void btnDataClick();
    void mnuModeClick(const std::string& caption);
    void btnSpotClick();
    void lbFreqMouseDown(int x, int y);
    void lbFreq2MouseDown(int x, int y);

private:
    bool FldigiInUse() const;
    void SendIfConnected(const std::string& commands);
    void CwButton(bool reverseButton);
    ui::Application& ui_;
    config::ConfigStore& config_;
    const config::Settings& settings_;
    LinkState& link_;
    RadioState& radio_;
    ui::StatusLine& status_;
    RadioLink& radio_link_;
    const Modems& modems_;
    BandView view_;
    int tune_depth_ = 0;  // tunes running inside each other's pauses
};

}  // namespace radio
