/*
 * Turns radio events into captions, colours and widths on the main window. Attach connects the
 * events; short handlers write their control directly, and the others go through the Show methods.
 * Some events carry no value, so their handlers read the shared RadioState, which has to be
 * updated before the event is raised. FrontPanelStatus only builds a text from the panel bits and
 * that state, while ShowFrontPanel decides by the status line's hold count whether the text is
 * shown.
 */
#include "radio/display_presenter.h"
#include "platform/text.h"

#include <algorithm>
#include <fmt/format.h>

namespace radio {

namespace {}  // namespace

// Appends one segment per item, each ending in four blanks; the final Trim removes the last ones.
// Bits count from 0 at the low end, so on a K2 an fp.A of 0x14 has bits 2 and 4 set and gives "VFO
// B" and "PRE on".
std::string FrontPanelStatus(const FrontPanel& fp, const RadioState& s, Model model,
                             const std::string& antennaName) {
    const bool k3 = IsK3Family(model);
    // The upper limit depends on the model: at 50100 kHz a K2 is out of range and loses its
    // antenna and power segments, while another model keeps them, except None, which is never in
    // range.
    const double highest = model == Model::K2 ? 30000 : 54000;
    const bool inRange = s.FrequencyKHz > 1800 && s.FrequencyKHz < highest && model != Model::None;
    auto bit = [](unsigned char b, int n) { return (b >> n) & 1; };
    std::string t;
    if (model == Model::K2) t += bit(fp.A, 2) ? "VFO B    " : "VFO A    ";
    if (inRange) t += fmt::format("ANT {} ({})    ", s.Antenna, antennaName);
    if (k3) {
        t += bit(fp.F, 4) ? "ATU on    " : "ATU byp    ";
        if (bit(fp.F, 6)) t += "SUB on    ";
        if (bit(fp.F, 5)) t += "RXANT on    ";
    }
    if (bit(fp.A, 4)) t += "PRE on    ";
    if (bit(fp.A, 3)) t += "ATT on    ";
    if (bit(fp.A, 6)) t += "NB on    ";
    static const char* const kAgc[] = {"off", "fast", "slow"};
    // The clamp keeps the index inside the three texts, so -1 reads as "off" and 5 as "slow".
    t += std::string("AGC ") + kAgc[std::clamp(s.AgcIndex, 0, 2)] + "    ";
    if (k3) {
        if (bit(fp.F, 2)) t += "NR on    ";
        if (bit(fp.F, 0) || bit(fp.F, 1)) t += "NTCH on    ";
    }
    if (inRange) t += fmt::format("PWR {}w    ", s.PowerWatts);
    if (s.ModeClass == ModeClass::CW && s.CwSpeedWpm > 0)
        t += fmt::format("SPD {}wpm    ", s.CwSpeedWpm);
    return platform::Trim(t, platform::Blank::Space);
}

// The handlers capture this, so the presenter has to outlive the events it is attached to.
void DisplayPresenter::Attach(RadioEvents& e) {
    e.OnConnected.Subscribe([this] { ShowConnected(); });
    e.OnTransmitChanged.Subscribe([this](bool tx, bool) { ShowTransmit(tx); });
    e.OnRitChanged.Subscribe([this] { v_.lbRIT.SetCaption(radio_.RitOn == 1 ? "RIT" : ""); });
    // RIT and XIT share one label. XIT takes precedence here, and when it goes off while RIT is on
    // the label falls back to "RIT".
    e.OnXitChanged.Subscribe([this] {
        v_.lbRIT.SetCaption(radio_.XitOn == 1 ? "XIT" : (radio_.RitOn == 1 ? "RIT" : ""));
    });
    e.OnSplitChanged.Subscribe(
        [this] { v_.lbSplit.SetCaption(radio_.SplitOn == 1 ? "SPLIT" : ""); });
    e.OnFrequencyChanged.Subscribe([this](const std::string& shown) {
        // The last three characters go to the second label: "14.070.250" splits into "14.070." and
        // "250". A text shorter than three goes there whole and leaves the first label empty.
        const size_t cut = shown.size() >= 3 ? shown.size() - 3 : 0;
        v_.lbFreq.SetCaption(shown.substr(0, cut));
        v_.lbFreq2.SetCaption(shown.substr(cut));
    });
    e.OnModeNameChanged.Subscribe([this](const std::string& name) { v_.lbMode.SetCaption(name); });
    e.OnMeterChanged.Subscribe([this](int width) { v_.imgMeterFg.SetWidth(width); });
    e.OnBufferStateChanged.Subscribe([this](int d) {
        static const char* const kTexts[] = {"Transmit buffer not full", "Transmit buffer full",
                                             "Transmit buffer empty"};
        if (d <= 2) status_.Show(kTexts[d]);
    });
    e.OnDebugText.Subscribe([this](const std::string& text) { status_.Show(text); });
    e.OnFrontPanel.Subscribe([this](const FrontPanel& fp) { ShowFrontPanel(fp); });
}

void DisplayPresenter::ShowIdle() {
    v_.lbTime.SetCaption("--:--:--");
    v_.lbFreq.SetCaption("--.---");
    v_.lbFreq2.SetCaption("---");
    v_.lbMode.SetCaption("---");
    v_.lbRIT.SetCaption("");
    v_.lbSplit.SetCaption("");
    v_.lbTxRx.SetCaption("");
    v_.imgMeterFg.SetWidth(1);
    // Shared state is reset together with the bar, so that the two agree on the idle width.
    radio_.MeterWidth = 1;
}

void DisplayPresenter::ShowNotConnected(bool externalModem) {
    v_.Window.SetCaption(externalModem ? "Tarvo - using Fldigi" : "Tarvo - not connected");
    v_.btnConnect.SetCaption("Connect");
    // The settings are open to the operator only without a link; ShowConnected disables this
    // button again.
    v_.btnSettings.SetEnabled(true);
}

void DisplayPresenter::ShowConnected() {
    v_.Window.SetCaption(
        fmt::format("Tarvo - connected to {}\u00b4s {}", settings_.My_Call, settings_.Radio));
    v_.btnConnect.SetCaption("Disconnect");
    status_.Show("Connected");
    v_.btnSettings.SetEnabled(false);
}

void DisplayPresenter::ShowTransmit(bool tx) {
    // The label's own font is read and only its colour changed, so face and size stay as they are.
    ui::Font font = v_.lbTxRx.GetFont();
    v_.lbTxRx.SetCaption(tx ? "TX" : "RX");
    font.Colour = tx ? ui::clRed : ui::clGreen;
    v_.lbTxRx.SetFont(font);
}

void DisplayPresenter::ShowFrontPanel(const FrontPanel& fp) {
    if (fp.ShowsFrequency) {
        const std::string& antenna = settings_.AntennaNames[static_cast<size_t>(radio_.Antenna)];
        // A hold still running protects the text now on the line. SendCommand zeroes the hold when
        // it sends "DS", which lets the reply to that request through here; the hold is then set
        // to 15 again.
        if (status_.Hold() < 1)
            status_.Show(FrontPanelStatus(fp, radio_, settings_.RadioModel, antenna));
        status_.SetHold(15);
    } else {
        status_.Show(platform::Trim(radio_.RadioDisplayText, platform::Blank::Space), 4);
    }
}

}  // namespace radio
