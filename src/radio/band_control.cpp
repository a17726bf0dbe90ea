#include "radio/band_control.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fmt/format.h>
#include <fmt/printf.h>

#include "platform/text.h"
#include "radio/radio_link.h"
#include "ui/form.h"

namespace radio {

namespace {

// Columns of the built-in table.
enum Column { kCaption, kDefault, kCW, kDigital, kFM, kQrpSsb, kQrpCw, kColumns };

using BandRow = std::array<const char*, kColumns>;
const BandRow kBandTable[] = {
    {"160m", "1.850", "1.830", "1.838", "1.850", "1.910", "1.812"},
    {"80m", "3.750", "3.510", "3.580", "3.750", "3.690", "3.560"},
    {"60m", "5.4035", "5.4035", "5.4035", "5.4035", "5.4035", "5.4035"},
    {"40m", "7.100", "7.010", "7.035", "7.100", "7.090", "7.030"},
    {"30m", "10.110", "10.110", "10.140", "10.110", "10.110", "10.116"},
    {"20m", "14.200", "14.010", "14.070", "14.200", "14.285", "14.060"},
    {"17m", "18.120", "18.070", "18.100", "18.120", "18.130", "18.086"},
    {"15m", "21.300", "21.010", "21.070", "21.300", "21.285", "21.060"},
    {"12m", "24.940", "24.900", "24.920", "24.940", "24.950", "24.906"},
    {"10m", "28.500", "28.010", "28.120", "29.600", "28.360", "28.060"},
    {"6m", "50.110", "50.090", "50.600", "51.510", "50.110", "50.090"},
};

Column TableColumn(int modeCode) {
    switch (modeCode) {
        case 0: return kCaption;
        case 3:
        case 7: return kCW;
        case 6:
        case 9:
        case 16:
        case 19: return kDigital;
        case 4:
        case 14: return kFM;
        case 11:
        case 12: return kQrpSsb;
        case 13:
        case 17: return kQrpCw;
        default: return kDefault;  // voice, AM, negative and unknown codes
    }
}

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// "00000" + MHz + "000000" with the point removed and exactly five characters
// left before its former place; the first eleven characters.
std::string CutToHzDigits(std::string padded) {
    const size_t point = padded.find('.');
    if (point == std::string::npos) return padded.substr(0, 11);
    padded.erase(point, 1);
    if (point > 5) padded.erase(0, point - 5);
    return padded.substr(0, 11);
}

bool AllDigits(const std::string& s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

struct ModeItem {
    const char* name;
    const char* caption;
    const char* parent;  // nullptr: top level
};
const ModeItem kModeItems[] = {
    {"mnuRTTY", "RTTY", nullptr},
    {"mnuBPSK", "BPSK", nullptr},
    {"mnuBPSK31", "BPSK31", "mnuBPSK"},
    {"mnuBPSK63", "BPSK63", "mnuBPSK"},
    {"mnuBPSK63F", "BPSK63F", "mnuBPSK"},
    {"mnuBPSK125", "BPSK125", "mnuBPSK"},
    {"mnuBPSK250", "BPSK250", "mnuBPSK"},
    {"mnuBPSK500", "BPSK500", "mnuBPSK"},
    {"mnuQPSK", "QPSK", nullptr},
    {"mnuQPSK31", "QPSK31", "mnuQPSK"},
    {"mnuQPSK63", "QPSK63", "mnuQPSK"},
    {"mnuQPSK125", "QPSK125", "mnuQPSK"},
    {"mnuQPSK250", "QPSK250", "mnuQPSK"},
    {"mnuMFSK", "MFSK", nullptr},
    {"mnuMFSK8", "MFSK-8", "mnuMFSK"},
    {"mnuMFSK16", "MFSK-16", "mnuMFSK"},
    {"mnuMFSK32", "MFSK-32", "mnuMFSK"},
    {"mnuOlivia", "Olivia", nullptr},
    {"mnuOlivia8_250", "Olivia 8/250", "mnuOlivia"},
    {"mnuOlivia8_500", "Olivia 8/500", "mnuOlivia"},
    {"mnuOlivia16_500", "Olivia 16/500", "mnuOlivia"},
    {"mnuOlivia8_1000", "Olivia 8/1000", "mnuOlivia"},
    {"mnuOlivia16_1000", "Olivia 16/1000", "mnuOlivia"},
    {"mnuOlivia32_1000", "Olivia 32/1000", "mnuOlivia"},
};

}  // namespace

std::string DefaultBandValue(int button, int modeCode) {
    if (button < 1 || button > static_cast<int>(std::size(kBandTable))) return {};
    return kBandTable[button - 1][TableColumn(modeCode)];
}

std::string BandColumn(int modeCode) {
    switch (modeCode) {
        case 1:
        case 2: return "Phone";
        case 3:
        case 7: return "CW";
        case 4:
        case 14: return "FM";
        case 5:
        case 15: return "AM";
        case 6:
        case 9:
        case 16:
        case 19: return "Digital";
        case 11:
        case 12: return "QRP-SSB";
        case 13:
        case 17: return "QRP-CW";
        default: return "Default";
    }
}

int BandButtonNumber(const std::string& name) {
    if (name.size() < 6 || name.compare(0, 4, "btnB") != 0) return 0;
    const std::string digits = name.substr(4, 2);
    if (!AllDigits(digits)) return 0;
    return std::stoi(digits);
}

std::string BandButtonName(int number) { return fmt::format("btnB{:02}", number); }

bool IsTunableFreq(const std::string& mhz) {
    // Only digits and the point reach the radio: anything else would change
    // what the "FA" command says.
    if (std::count(mhz.begin(), mhz.end(), '.') != 1) return false;
    if (!std::all_of(mhz.begin(), mhz.end(),
                     [](char c) { return c == '.' || (c >= '0' && c <= '9'); }))
        return false;
    return platform::IsValidFreq(mhz, 3);
}

std::string FrequencyDigits(const std::string& mhz) {
    return CutToHzDigits("00000" + mhz + "000000");
}

double FreqLabelStep(int width, int height, int x, int y) {
    const int w = width / 8;
    if (w <= 0 || x < 0 || x >= width) return 0;
    const double sign = y < height / 2 ? 1 : -1;
    const int r = width - x;
    if (r < 3 * w) {
        static const double kSteps[] = {1, 10, 100};
        return sign * kSteps[r / w];
    }
    switch ((r - w / 2) / w) {
        case 3: return sign * 1000;
        case 4: return sign * 10000;
        case 5: return sign * 100000;
        case 6: return sign * 1000000;
        default: return 0;
    }
}

double Freq2LabelStep(int width, int height, int x, int y) {
    const int w = width / 3;
    if (w <= 0 || x < 0) return 0;
    const double sign = y < height / 2 ? 1 : -1;
    switch (x / w) {
        case 0: return sign * 0.1;
        case 1: return sign * 0.01;
        case 2: return sign * 0.001;
        default: return 0;
    }
}

void ScreenPoint(const ui::Control& control, int& x, int& y) {
    for (const ui::Control* c = &control; c; c = c->Parent()) {
        x += c->Left();
        y += c->Top();
    }
}

void BuildModesMenu(ui::PopupMenu& menu, std::function<void(const std::string&)> onChoose) {
    for (const ModeItem& m : kModeItems) {
        ui::MenuItem& parent = m.parent ? *menu.Find(m.parent) : menu.Root();
        ui::MenuItem& item = parent.Add(m.name, m.caption);
        const bool hasChildren = std::any_of(
            std::begin(kModeItems), std::end(kModeItems),
            [&](const ModeItem& o) { return o.parent && std::string(o.parent) == m.name; });
        if (!hasChildren) {
            const std::string caption = m.caption;
            item.OnClick = [onChoose, caption] { onChoose(caption); };
        }
    }
}

// ---------------------------------------------------------------------------

bool BandControl::FldigiInUse() const { return modems_.ExternalReady() != nullptr; }

void BandControl::SendIfConnected(const std::string& commands) {
    if (link_.Connected) radio_link_.SendCommand(commands);
}

void BandControl::TuneRadio(const std::string& frequency, int modeType,
                            const std::string& extraCommands) {
    RadioState& r = radio_;
    LinkState& link = link_;
    RadioLink& radio = radio_link_;
    const int subMode = r.DataSubMode;
    const std::string freq = platform::Trim(frequency, platform::Blank::SpaceOrTab);

    int mode = 0;
    if (modeType == 1) mode = platform::TextToFloat(freq).value_or(0) < 10.0 ? 1 : 2;
    else if (modeType >= 2) mode = modeType;

    ++tune_depth_;
    std::string commands;
    if (!freq.empty() && IsTunableFreq(freq)) {
        link.PollingDisabled = true;
        ui_.Delay(200);
        radio.SendCommand("FA" + FrequencyDigits(freq) + ";");
        ui_.Delay(500);
        if (mode > 0 && Upper(extraCommands).find("MD") == std::string::npos)
            commands = fmt::format("MD{};", mode);
    }
    commands += extraCommands;
    if (!commands.empty()) radio.SendCommand(commands);

    // Selecting the data mode must not lose the chosen data sub-mode.
    if (IsK3Family(settings_.RadioModel) && (modeType == 6 || modeType == 9)) {
        ui_.Delay(500);
        radio.SendCommand(fmt::format("DT{};", subMode));
        r.DataSubMode = subMode;
    }
    --tune_depth_;

    // A tune that ran inside another one's pause leaves polling to the outer one.
    const bool traceHolds = TraceHoldsPolling && TraceHoldsPolling();
    if (tune_depth_ == 0 && !traceHolds) link.PollingDisabled = false;
}

void BandControl::TuneBy(double stepKHz) {
    RadioState& r = radio_;
    r.FrequencyKHz += stepKHz;
    if (!link_.Connected) return;
    const std::string digits =
        CutToHzDigits(fmt::sprintf("00000%8.6f000000", static_cast<double>(r.FrequencyKHz / 1000)));
    if (!AllDigits(digits)) return;  // below zero: nothing the radio could take
    radio_link_.SendCommand("FA" + digits + ";");
}

std::string BandControl::BandFrequency(const std::string& buttonName) const {
    const int n = BandButtonNumber(buttonName);
    int code = radio_.RadioMode;
    if (!link_.Connected && FldigiInUse()) code = 6;
    if (radio_.PowerWatts <= 10) code += 10;
    const std::string d = config_.ConfigGetAttribute(kBandSection, buttonName, "Default", "");
    std::string f = config_.ConfigGetAttribute(kBandSection, buttonName, BandColumn(code), d);
    if (f.empty()) f = DefaultBandValue(n, code);
    return f;
}

void BandControl::UpdateBandModeButtons() {
    auto& f = view_;
    const bool connected = link_.Connected;
    const bool fldigi = FldigiInUse();
    const config::Settings& s = settings_;

    for (int n = 1; n <= kBandButtonCount; ++n) {
        ui::Button& b = f.Band(n);
        if (b.Name().size() != 6) continue;
        b.SetCaption(
            config_.ConfigGetAttribute(kBandSection, b.Name(), "Caption", DefaultBandValue(n, 0)));
        b.SetEnabled(connected || fldigi);
    }
    f.btnLSB.SetEnabled(connected);
    f.btnUSB.SetEnabled(connected);
    f.btnCW.SetEnabled(connected || fldigi);
    f.btnData.SetEnabled(connected || fldigi);

    auto show = [&](const char* name, bool visible) {
        if (ui::MenuItem* item = f.mnuModes.Find(name)) item->Visible = visible;
    };
    if (s.RadioModel == Model::K2) {
        f.btnCWR.SetEnabled(connected);
        f.btnAM.SetEnabled(false);
        f.btnFM.SetEnabled(false);
        for (const char* name : {"mnuRTTY", "mnuBPSK", "mnuBPSK31", "mnuBPSK63", "mnuBPSK125"})
            show(name, fldigi);
    } else if (IsK3Family(s.RadioModel)) {
        f.btnCWR.SetEnabled(connected);
        f.btnAM.SetEnabled(connected);
        f.btnFM.SetEnabled(connected);
        show("mnuRTTY", fldigi || s.Use_K3_DSP);
        show("mnuBPSK", fldigi || (connected && s.Use_K3_DSP));
        show("mnuBPSK31", fldigi || (connected && s.Use_K3_DSP));
        show("mnuBPSK63", fldigi);
        show("mnuBPSK125", fldigi);
    }
    for (const char* name :
         {"mnuBPSK63F", "mnuBPSK250", "mnuBPSK500", "mnuQPSK", "mnuMFSK", "mnuOlivia"})
        show(name, fldigi);
}

void BandControl::btnBandClick(const std::string& buttonName) {
    const std::string f = BandFrequency(buttonName);
    int modeType;
    if (f.size() >= 3 && f.compare(0, 2, "5.") == 0) {
        modeType = 2;  // the 60 m channels use USB
    } else {
        modeType = radio_.RadioMode;
        if (modeType <= 2) modeType = 1;
    }
    const std::string extra = config_.ConfigGetAttribute(kBandSection, buttonName, "Extra", "");
    if (link_.Connected) {
        TuneRadio(f, modeType, extra);
    } else if (FldigiInUse()) {
        if (auto mhz = platform::TextToFloat(f)) OnExternalModemFrequency(*mhz * 1000000.0);
    }
    status_.SetHold(2);
}

void BandControl::btnBandMouseUp(const std::string& buttonName, ui::MouseButton button) {
    if (button != ui::MouseButton::Middle) return;
    OnEditBand(buttonName);
}

void BandControl::btnLSBClick() { SendIfConnected("MD1;"); }
void BandControl::btnUSBClick() { SendIfConnected("MD2;"); }

void BandControl::btnFMClick() {
    if (settings_.RadioModel != Model::K2) SendIfConnected("MD4;");
}

void BandControl::btnAMClick() {
    if (settings_.RadioModel != Model::K2) SendIfConnected("MD5;");
}

void BandControl::CwButton(bool reverseButton) {
    if (FldigiInUse()) OnExternalModemMode("CW");
    const int target = settings_.CW_Rev != reverseButton ? 7 : 3;
    if (radio_.RadioMode != target) SendIfConnected(fmt::format("MD{};", target));
}

void BandControl::btnCWClick() { CwButton(false); }
void BandControl::btnCWRClick() { CwButton(true); }

void BandControl::btnDataClick() {
    auto& f = view_;
    const Model model = settings_.RadioModel;
    bool menu;
    if (model == Model::K2) menu = FldigiInUse();
    else if (IsK3Family(model)) menu = FldigiInUse() || settings_.Use_K3_DSP;
    else menu = true;
    if (menu) {
        int x = 0, y = f.btnData.Height();
        ScreenPoint(f.btnData, x, y);
        f.mnuModes.Popup(x, y);
        return;
    }
    SendIfConnected(model == Model::K2 ? "MD9;" : "MD6;DT0;");
}

void BandControl::mnuModeClick(const std::string& caption) {
    auto& f = view_;
    const config::Settings& s = settings_;
    const bool connected = link_.Connected;
    const bool k3 = IsK3Family(s.RadioModel);

    if (caption == "RTTY" || caption == "BPSK31") {
        if (connected) {
            std::string cmd;
            if (s.RadioModel == Model::K2) cmd = "MD9;";
            else if (k3 && s.Use_K3_DSP) cmd = caption == "RTTY" ? "MD6;DT2;" : "MD6;DT3;";
            else if (k3 && s.Use_Soundcard) cmd = "MD6;DT0;";
            if (!cmd.empty()) radio_link_.SendCommand(cmd);
            f.lbMode.SetCaption(caption);
            f.cbMode.SetItemIndex(f.cbMode.IndexOf(caption));
        }
    } else if (caption != "BPSK63" && caption != "BPSK125" && FldigiInUse()) {
        // fldigi does the modem work; the radio only needs its data mode.
        if (s.RadioModel == Model::K2) SendIfConnected("MD9;");
        else if (k3) SendIfConnected("MD6;DT0;");
    }
    if (FldigiInUse()) OnExternalModemMode(caption);
}

void BandControl::btnSpotClick() {
    // The spot key's switch code differs between the two radios.
    const Model model = settings_.RadioModel;
    if (model == Model::K3) SendIfConnected("SWT42;");
    else if (model == Model::KX3) SendIfConnected("SWT28;");
}

void BandControl::lbFreqMouseDown(int x, int y) {
    const ui::Label& l = view_.lbFreq;
    if (const double step = FreqLabelStep(l.Width(), l.Height(), x, y); step != 0) TuneBy(step);
}

void BandControl::lbFreq2MouseDown(int x, int y) {
    const ui::Label& l = view_.lbFreq2;
    if (const double step = Freq2LabelStep(l.Width(), l.Height(), x, y); step != 0) TuneBy(step);
}

}  // namespace radio
