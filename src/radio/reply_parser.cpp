#include "radio/reply_parser.h"

#include <algorithm>
#include <cctype>
#include <fmt/format.h>
#include <fmt/printf.h>

#include "app/main_form.h"
#include "app/main_shell.h"
#include "app/tarvo.h"
#include "radio/radio_link.h"

namespace radio {

namespace {

const char kCodes[] = "PSIFBGKYTQPCDBDSGTDTKSTB";

std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(' ');
    return s.substr(a, b - a + 1);
}

char Substitute(char c) {
    switch (c) {
        case '<': return 'L';
        case '>': return ':';
        case '@': return ' ';
        case 'I': return '1';
        case 'K': return 'H';
        case 'M': return 'N';
        case 'Q': return 'O';
        case 'V': return 'U';
        case 'W': return 'I';
        case 'X': return 'c';
        case 'Z': return 'C';
        case '[': return 'r';
        default: return c;
    }
}

}  // namespace

size_t FrameLength(std::string_view buf, bool countedTB) {
    if (countedTB && buf.size() >= 2 && buf[0] == 'T' && buf[1] == 'B') {
        if (buf.size() < 6) return 0;
        const int count = NumberAt(std::string(buf.substr(0, 5)), 4, 5, 0);
        // Cut at the announced length even when fewer bytes have arrived.
        return std::min(buf.size(), static_cast<size_t>(std::max(count, 0)) + 6);
    }
    const size_t semi = buf.find(';');
    return semi == std::string::npos ? 0 : semi + 1;
}

int DigitAt(const std::string& reply, size_t pos, int def) {
    if (pos < 1 || pos > reply.size()) return def;
    const char c = reply[pos - 1];
    return c >= '0' && c <= '9' ? c - '0' : def;
}

int NumberAt(const std::string& reply, size_t from, size_t to, int def) {
    if (from < 1 || from > reply.size()) return def;
    const std::string s = reply.substr(from - 1, to - from + 1);
    size_t i = 0;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    if (i >= s.size()) return def;
    long v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return def;
        v = v * 10 + (s[i] - '0');
    }
    return static_cast<int>(neg ? -v : v);
}

int ReplyCode(const std::string& reply) {
    if (reply.size() < 2) return 0;
    // Both letters are looked for as they are: a NUL byte must not shorten the key.
    const char two[2] = {static_cast<char>(std::toupper(static_cast<unsigned char>(reply[0]))),
                         static_cast<char>(std::toupper(static_cast<unsigned char>(reply[1])))};
    const size_t at = std::string_view(kCodes).find(std::string_view(two, 2));
    if (at == std::string_view::npos) return 0;
    const int pos = static_cast<int>(at) + 1;
    return pos % 2 == 1 ? pos : 0;
}

bool DecodeFrontPanel(const std::string& reply, int model, FrontPanel& out) {
    if (reply.size() != 12) return false;
    FrontPanel fp;
    int pointAt = 0;  // 1-based display character carrying the first decimal point
    for (int i = 1; i <= 8; ++i) {
        unsigned char c = static_cast<unsigned char>(reply[static_cast<size_t>(i) + 1]);
        if (c & 0x80) {
            fp.Text += '.';
            c &= 0x7F;
            if (model == 0 ? i == 6 : (i == 3 || i == 4)) {
                if (!pointAt) pointAt = i;
            }
        }
        fp.Text += Substitute(static_cast<char>(c));
    }
    fp.A = static_cast<unsigned char>(reply[10]);
    fp.F = static_cast<unsigned char>(reply[11]);
    if (pointAt) {
        bool digits = true;
        for (int i = pointAt; i <= 7; ++i) {
            const char c = static_cast<char>(static_cast<unsigned char>(reply[static_cast<size_t>(i) + 1]) & 0x7F);
            const bool ok = (c >= '0' && c <= '9') || c == '@' || (model == 0 && c == ' ');
            if (!ok) digits = false;
        }
        fp.ShowsFrequency = digits;
    }
    out = fp;
    return true;
}

std::string DataSubModeName(int subMode) {
    switch (subMode) {
        case 0: return "DATA";
        case 1:
        case 2: return "RTTY";
        case 3: return "BPSK31";
        default: return "DATA";
    }
}

std::string ModeName(int radioModel, int radioMode, int dataSubMode) {
    if (radioMode == 6 || radioMode == 9) return DataSubModeName(dataSubMode);
    static const char* const k2[] = {"", "SSB", "SSB", "CW", "", "", "", "CW", ""};
    // Without a model the K3 names serve: they name every mode the radios have.
    static const char* const k3[] = {"BPSK31", "SSB", "SSB", "CW", "FM", "AM", "", "CW", ""};
    if (radioMode < 0 || radioMode > 8) return "";
    return radioModel == 0 ? k2[radioMode] : k3[radioMode];
}

// ---------------------------------------------------------------------------

bool ReplyParser::K3Family() const { return IsK3Family(app_.Settings.RadioModel); }

void ReplyParser::ParseReplies() {
    std::string& buf = app_.Link.ReceiveBuffer;
    if (buf.size() < 3) return;
    // Frames are consumed by moving an offset; the buffer is trimmed once at
    // the end, so a long burst costs no repeated moves of what remains.
    size_t pos = 0;
    for (;;) {
        const bool counted = K3Family() &&
                             (app_.Radio.ModeClass == 2 || (app_.Radio.ModeClass == 3 && app_.Settings.Use_K3_DSP));
        const size_t len = FrameLength(std::string_view(buf).substr(pos), counted);
        if (len == 0) break;
        const std::string reply = buf.substr(pos, len - 1);
        pos += len;
        if (reply.size() >= 2) {
            try {
                Handle(reply);
            } catch (const std::exception&) {
                // A reply that cannot be handled is dropped; the link goes on.
            }
        }
        if (reply.empty()) break;
    }
    buf.erase(0, pos);
}

void ReplyParser::Handle(const std::string& r) {
    switch (ReplyCode(r)) {
        case 1: HandlePS(); break;
        case 3: HandleIF(r); break;
        case 5: HandleBG(r); break;
        case 7: HandleKY(r); break;
        case 9: HandleTQ(r); break;
        case 11: HandlePC(r); break;
        case 13: HandleDB(r); break;
        case 15: HandleDS(r); break;
        case 17: HandleGT(r); break;
        case 19: HandleDT(r); break;
        case 21: HandleKS(r); break;
        case 23: HandleTB(r); break;
        default: break;
    }
}

void ReplyParser::HandlePS() {
    TfrmMain& f = *app_.frmMain;
    f.SetCaption(fmt::format("Tarvo - connected to {}\u00b4s {}", app_.Settings.My_Call, app_.Settings.Radio));
    f.btnConnect.SetCaption("Disconnect");
    f.StatusBar.SetCaption("Connected");
    f.btnSettings.SetEnabled(false);
    app_.Link.Connected = true;
    app_.UI.Delay(100);
    std::string cmd = app_.RadioLinkPtr->InitString();
    if (K3Family()) {
        if (app_.Settings.Use_K3_DSP)
            app_.Radio.DataSubMode = app_.Config.ConfigGetInteger("Settings", "Last_DMode", 2);
        else if (app_.Settings.Use_Soundcard)
            app_.Radio.DataSubMode = 0;
        cmd += fmt::format("DT{};", app_.Radio.DataSubMode);
    }
    app_.RadioLinkPtr->SendCommand(cmd);
    app_.Link.StatusHold = 5;
    app_.UpdateBandModeButtons();
    app_.shell().LayoutStatusButtons();
    app_.LoadShortcuts();
}

void ReplyParser::SetTransmitting(bool tx) {
    TfrmMain& f = *app_.frmMain;
    app_.Radio.Transmitting = tx;
    ui::Font font = f.lbTxRx.GetFont();
    if (tx) {
        f.lbTxRx.SetCaption("TX");
        font.Colour = ui::clRed;
    } else {
        f.lbTxRx.SetCaption("RX");
        font.Colour = ui::clGreen;
        app_.RestartMacroRepeatIfPending();
    }
    f.lbTxRx.SetFont(font);
}

void ReplyParser::HandleIF(const std::string& r) {
    TfrmMain& f = *app_.frmMain;
    RadioState& s = app_.Radio;

    const int tx = DigitAt(r, 29, 0);
    // With auto-info the radio reports the return to receive in "IF" before any
    // "TQ" poll sees it, so the repeat restarts here for every model.
    if ((tx == 1) != s.Transmitting) SetTransmitting(tx == 1);

    s.RxVfo = DigitAt(r, 31, -1);

    const int rit = DigitAt(r, 24, 0);
    if (rit != s.RitOn) {
        s.RitOn = rit;
        f.lbRIT.SetCaption(rit == 1 ? "RIT" : "");
    }
    const int xit = DigitAt(r, 25, 0);
    if (xit != s.XitOn) {
        s.XitOn = xit;
        f.lbRIT.SetCaption(xit == 1 ? "XIT" : (s.RitOn == 1 ? "RIT" : ""));
    }
    const int split = DigitAt(r, 33, 0);
    if (split != s.SplitOn) {
        s.SplitOn = split;
        f.lbSplit.SetCaption(split == 1 ? "SPLIT" : "");
    }

    s.FrequencyText = r.size() > 2 ? r.substr(2, 11) : std::string();
    long double hz = 0;
    for (char c : s.FrequencyText) hz = hz * 10 + (static_cast<unsigned char>(c) - 48);
    s.FrequencyKHz = hz / 1000;

    s.RitOffsetKHz = 0;
    if (s.RitOn == 1) {
        s.RitOffsetKHz = NumberAt(r, 20, 23, 0) / 1000.0;
        if (r.size() >= 19 && r[18] == '-') s.RitOffsetKHz = -s.RitOffsetKHz;
    }

    const std::string shown =
        Trim(fmt::sprintf("%11.6f", static_cast<double>((s.FrequencyKHz + s.RitOffsetKHz) / 1000)));
    if (shown != s.DisplayedFrequency) {
        const size_t cut = shown.size() >= 3 ? shown.size() - 3 : 0;
        f.lbFreq.SetCaption(shown.substr(0, cut));
        f.lbFreq2.SetCaption(shown.substr(cut));
        s.DisplayedFrequency = shown;
    }

    int code = DigitAt(r, 30, 0);
    if (K3Family()) code += 100 * DigitAt(r, 35, 0);
    if (code == s.ModeCode) return;
    s.ModeCode = code;
    s.RadioMode = code % 100;
    const int newClass = ModeClassOf(s.RadioMode);
    if (newClass != s.ModeClass) {
        ClassChange(s.ModeClass, newClass);
        s.ModeClass = newClass;
    }
    if (s.RadioMode == 6 || s.RadioMode == 9) {
        s.DataSubMode = DigitAt(r, 35, 0);
        f.lbMode.SetCaption(DataSubModeName(s.DataSubMode));
    } else {
        f.lbMode.SetCaption(ModeName(app_.Settings.RadioModel, s.RadioMode, s.DataSubMode));
    }
    SelectLogMode();
}

void ReplyParser::SelectLogMode() {
    TfrmMain& f = *app_.frmMain;
    f.cbMode.SetItemIndex(f.cbMode.IndexOf(f.lbMode.Caption()));
}

void ReplyParser::ClassChange(int from, int to) {
    TfrmMain& f = *app_.frmMain;
    const app::Settings& st = app_.Settings;
    std::string wanted;
    if (to == 2) {
        if (st.CwWaterfallOn) {
            f.WaterfallPanel.SetVisible(true);
            f.cbRxUpperCase.SetVisible(true);
            f.cbCWUpperCase.SetVisible(true);
            app_.StartWaterfall(Tarvo::Waterfall::CW);
        }
        if (K3Family()) {
            if (!st.CwWaterfallOn) f.btnSpot.SetVisible(true);
            f.cbRxUpperCase.SetVisible(true);
            f.cbCWUpperCase.SetVisible(true);
        }
        wanted = app_.Config.ConfigGetString("Settings", "CW_Macros", app_.CurrentMacroFile());
    }
    if (from == 2 && to != 2) {
        if (st.CwWaterfallOn) {
            app_.CloseWaterfall(Tarvo::Waterfall::CW);
            f.WaterfallPanel.SetVisible(to == 3 && st.PskWaterfallOn);
            f.cbRxUpperCase.SetVisible(false);
            f.cbCWUpperCase.SetVisible(false);
            f.RxPanel.Clear();
        }
        if (K3Family()) {
            f.btnSpot.SetVisible(false);
            f.cbRxUpperCase.SetVisible(false);
            f.cbCWUpperCase.SetVisible(false);
        }
    }
    app_.UI.ProcessMessages();
    if (to == 3) {
        if (K3Family() && !st.Use_Fldigi) {
            if (st.PskWaterfallOn) {
                f.WaterfallPanel.SetVisible(true);
                app_.StartWaterfall(Tarvo::Waterfall::PSK);
            } else {
                f.btnSpot.SetVisible(true);
            }
        }
        wanted = app_.Config.ConfigGetString("Settings", "Data_Macros", app_.CurrentMacroFile());
    }
    if (from == 3 && to != 3 && K3Family()) {
        if (st.PskWaterfallOn) {
            app_.StopWaterfall(Tarvo::Waterfall::PSK);
            f.WaterfallPanel.SetVisible(to == 2 && st.CwWaterfallOn);
        } else {
            f.btnSpot.SetVisible(false);
        }
    }
    for (ui::Edit* e : {&f.edRSTs, &f.edRSTr}) {
        if (e->Text().empty()) continue;
        std::string rep = e->Text().substr(0, 2);
        if (to != 1) rep += "9";
        e->SetText(rep);
    }
    app_.SelectMacroSetForMode(to, wanted);
    app_.shell().LayoutStatusButtons();
}

void ReplyParser::HandleBG(const std::string& r) {
    TfrmMain& f = *app_.frmMain;
    RadioState& s = app_.Radio;
    int bars = NumberAt(r, 3, 4, 0);
    if (app_.Settings.RadioModel == 0) {
        if (bars >= 12) bars -= 12;
        bars *= 2;
    }
    s.MeterBars = bars;
    if (!app_.Settings.Contest_mode && app_.Settings.Real_Reports && f.edRSTs.Text().size() >= 2) {
        const char strength = static_cast<char>(std::min('0' + bars, static_cast<int>('9')));
        std::string rep = f.edRSTs.Text();
        if (strength > rep[1]) {
            rep[1] = strength;
            f.edRSTs.SetText(rep);
        }
    }
    const int width = std::min(bars * 6 + 1, 96);
    if (width != s.MeterWidth) {
        s.MeterWidth = width;
        f.imgMeterFg.SetWidth(width);
    }
}

void ReplyParser::HandleKY(const std::string& r) {
    const int d = DigitAt(r, 3, -1);
    if (d < 0 || d == app_.Radio.RadioBufferState) return;
    app_.Radio.RadioBufferState = d;
    static const char* const kTexts[] = {"Transmit buffer not full", "Transmit buffer full",
                                         "Transmit buffer empty"};
    if (d <= 2) app_.frmMain->StatusBar.SetCaption(kTexts[d]);
}

void ReplyParser::HandleTQ(const std::string& r) {
    const int d = DigitAt(r, 3, -1);
    if (d < 0) return;
    if ((d == 1) == app_.Radio.Transmitting) return;
    SetTransmitting(d == 1);
    app_.Terminal.ParseWindow.clear();
}

void ReplyParser::HandlePC(const std::string& r) {
    int watts = NumberAt(r, 3, 5, 0);
    if (DigitAt(r, 6, 0) == 0) watts /= 10;
    app_.Radio.PowerWatts = watts;
}

void ReplyParser::HandleDB(const std::string& r) { app_.frmMain->StatusBar.SetCaption(r.substr(2)); }

void ReplyParser::HandleDS(const std::string& r) {
    FrontPanel fp;
    const int model = app_.Settings.RadioModel;
    if (!DecodeFrontPanel(r, model, fp)) return;
    RadioState& s = app_.Radio;
    s.RadioDisplayText = fp.Text;
    TfrmMain& f = *app_.frmMain;
    if (fp.ShowsFrequency) {
        const bool k3 = K3Family();
        const double highest = model == 0 ? 30000 : 54000;
        const bool inRange = s.FrequencyKHz > 1800 && s.FrequencyKHz < highest && model >= 0;
        auto bit = [](unsigned char b, int n) { return (b >> n) & 1; };
        std::string t;
        if (model == 0) t += bit(fp.A, 2) ? "VFO B    " : "VFO A    ";
        s.Antenna = bit(fp.A, 5) ? 2 : 1;
        if (inRange)
            t += fmt::format("ANT {} ({})    ", s.Antenna, app_.Settings.AntennaNames[static_cast<size_t>(s.Antenna)]);
        if (k3) {
            t += bit(fp.F, 4) ? "ATU on    " : "ATU byp    ";
            if (bit(fp.F, 6)) t += "SUB on    ";
            if (bit(fp.F, 5)) t += "RXANT on    ";
        }
        if (bit(fp.A, 4)) t += "PRE on    ";
        if (bit(fp.A, 3)) t += "ATT on    ";
        if (bit(fp.A, 6)) t += "NB on    ";
        static const char* const kAgc[] = {"off", "fast", "slow"};
        t += std::string("AGC ") + kAgc[std::clamp(s.AgcIndex, 0, 2)] + "    ";
        if (k3) {
            if (bit(fp.F, 2)) t += "NR on    ";
            if (bit(fp.F, 0) || bit(fp.F, 1)) t += "NTCH on    ";
        }
        if (inRange) t += fmt::format("PWR {}w    ", s.PowerWatts);
        if (s.ModeClass == 2 && s.CwSpeedWpm > 0) t += fmt::format("SPD {}wpm    ", s.CwSpeedWpm);
        if (app_.Link.StatusHold < 1) f.StatusBar.SetCaption(Trim(t));
        app_.Link.StatusHold = 15;
    } else {
        f.StatusBar.SetCaption(Trim(s.RadioDisplayText));
        app_.Link.StatusHold = 4;
        // Asked again once the parse is over, however many of these came.
        display_again_ = true;
    }
}

void ReplyParser::HandleGT(const std::string& r) {
    if (r.size() != 6) return;
    app_.Radio.AgcIndex = r[5] == '0' ? 0 : (r[4] == '2' ? 1 : 2);
}

void ReplyParser::HandleDT(const std::string& r) {
    RadioState& s = app_.Radio;
    s.DataSubMode = DigitAt(r, 3, 0);
    if (s.ModeClass != 3) return;
    if (s.DataSubMode == 2 || s.DataSubMode == 3) {
        app_.frmMain->lbMode.SetCaption(s.DataSubMode == 2 ? "RTTY" : "BPSK31");
        SelectLogMode();
    }
}

void ReplyParser::HandleKS(const std::string& r) { app_.Radio.CwSpeedWpm = NumberAt(r, 3, 5, 0); }

void ReplyParser::HandleTB(const std::string& r) {
    if (r.size() <= 5) return;
    std::string text = r.substr(5);
    if (app_.Radio.ModeClass == 2) {
        if (app_.Radio.Transmitting) return;
        if (!app_.frmMain->cbRxUpperCase.Checked())
            for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    app_.Terminal.RxPending += text;
}

}  // namespace radio
