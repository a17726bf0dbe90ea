#include "radio/reply_parser.h"
#include "platform/text.h"

#include <algorithm>
#include <cctype>
#include <fmt/format.h>
#include <fmt/printf.h>

namespace radio {

namespace {

const char kCodes[] = "PSIFBGKYTQPCDBDSGTDTKSTB";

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

bool DecodeFrontPanel(const std::string& reply, Model model, FrontPanel& out) {
    if (reply.size() != 12) return false;
    FrontPanel fp;
    int pointAt = 0;  // 1-based display character carrying the first decimal point
    for (int i = 1; i <= 8; ++i) {
        unsigned char c = static_cast<unsigned char>(reply[static_cast<size_t>(i) + 1]);
        if (c & 0x80) {
            fp.Text += '.';
            c &= 0x7F;
            if (model == Model::K2 ? i == 6 : (i == 3 || i == 4)) {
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
            const char c = static_cast<char>(
                static_cast<unsigned char>(reply[static_cast<size_t>(i) + 1]) & 0x7F);
            const bool ok = (c >= '0' && c <= '9') || c == '@' || (model == Model::K2 && c == ' ');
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

std::string ModeName(Model radioModel, int radioMode, int dataSubMode) {
    if (radioMode == 6 || radioMode == 9) return DataSubModeName(dataSubMode);
    static const char* const k2[] = {"", "SSB", "SSB", "CW", "", "", "", "CW", ""};
    // Without a model the K3 names serve: they name every mode the radios have.
    static const char* const k3[] = {"BPSK31", "SSB", "SSB", "CW", "FM", "AM", "", "CW", ""};
    if (radioMode < 0 || radioMode > 8) return "";
    return radioModel == Model::K2 ? k2[radioMode] : k3[radioMode];
}

// ---------------------------------------------------------------------------

bool ReplyParser::K3Family() const { return IsK3Family(settings_.RadioModel); }

void ReplyParser::ParseReplies() {
    std::string& buf = link_.ReceiveBuffer;
    if (buf.size() < 3) return;
    // Frames are consumed by moving an offset; the buffer is trimmed once at
    // the end, so a long burst costs no repeated moves of what remains.
    size_t pos = 0;
    for (;;) {
        const bool counted =
            RadioDecodes(settings_.RadioModel, radio_.ModeClass, settings_.Use_K3_DSP);
        const size_t len = FrameLength(std::string_view(buf).substr(pos), counted);
        if (len == 0) break;
        const std::string reply = buf.substr(pos, len - 1);
        pos += len;
        if (reply.size() >= 2) {
            try {
                Handle(reply);
            } catch (const std::exception& e) {
                // A reply that cannot be handled is dropped; the link goes on.
                Events.OnReplyDropped(reply, e.what());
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

void ReplyParser::HandlePS() { Events.OnConnected(); }

void ReplyParser::SetTransmitting(bool tx, bool polled) {
    radio_.Transmitting = tx;
    Events.OnTransmitChanged(tx, polled);
}

void ReplyParser::HandleIF(const std::string& r) {
    RadioState& s = radio_;

    const int tx = DigitAt(r, 29, 0);
    if ((tx == 1) != s.Transmitting) SetTransmitting(tx == 1, false);

    s.RxVfo = DigitAt(r, 31, -1);

    const int rit = DigitAt(r, 24, 0);
    if (rit != s.RitOn) {
        s.RitOn = rit;
        Events.OnRitChanged();
    }
    const int xit = DigitAt(r, 25, 0);
    if (xit != s.XitOn) {
        s.XitOn = xit;
        Events.OnXitChanged();
    }
    const int split = DigitAt(r, 33, 0);
    if (split != s.SplitOn) {
        s.SplitOn = split;
        Events.OnSplitChanged();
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

    const std::string shown = platform::Trim(
        fmt::sprintf("%11.6f", static_cast<double>((s.FrequencyKHz + s.RitOffsetKHz) / 1000)),
        platform::Blank::Space);
    if (shown != s.DisplayedFrequency) {
        s.DisplayedFrequency = shown;
        Events.OnFrequencyChanged(shown);
    }

    int code = DigitAt(r, 30, 0);
    if (K3Family()) code += 100 * DigitAt(r, 35, 0);
    if (code == s.ModeCode) return;
    s.ModeCode = code;
    s.RadioMode = code % 100;
    const ModeClass newClass = ModeClassOf(s.RadioMode);
    if (newClass != s.ModeClass) {
        Events.OnModeClassChanged(s.ModeClass, newClass);
        s.ModeClass = newClass;
    }
    if (s.RadioMode == 6 || s.RadioMode == 9) {
        s.DataSubMode = DigitAt(r, 35, 0);
        Events.OnModeNameChanged(DataSubModeName(s.DataSubMode));
    } else {
        Events.OnModeNameChanged(ModeName(settings_.RadioModel, s.RadioMode, s.DataSubMode));
    }
}

void ReplyParser::HandleBG(const std::string& r) {
    RadioState& s = radio_;
    int bars = NumberAt(r, 3, 4, 0);
    if (settings_.RadioModel == Model::K2) {
        if (bars >= 12) bars -= 12;
        bars *= 2;
    }
    s.MeterBars = bars;
    Events.OnSignal(bars);
    const int width = std::min(bars * 6 + 1, 96);
    if (width != s.MeterWidth) {
        s.MeterWidth = width;
        Events.OnMeterChanged(width);
    }
}

void ReplyParser::HandleKY(const std::string& r) {
    const int d = DigitAt(r, 3, -1);
    if (d < 0 || d == radio_.RadioBufferState) return;
    radio_.RadioBufferState = d;
    Events.OnBufferStateChanged(d);
}

void ReplyParser::HandleTQ(const std::string& r) {
    const int d = DigitAt(r, 3, -1);
    if (d < 0) return;
    if ((d == 1) == radio_.Transmitting) return;
    SetTransmitting(d == 1, true);
}

void ReplyParser::HandlePC(const std::string& r) {
    int watts = NumberAt(r, 3, 5, 0);
    if (DigitAt(r, 6, 0) == 0) watts /= 10;
    radio_.PowerWatts = watts;
}

void ReplyParser::HandleDB(const std::string& r) { Events.OnDebugText(r.substr(2)); }

void ReplyParser::HandleDS(const std::string& r) {
    FrontPanel fp;
    if (!DecodeFrontPanel(r, settings_.RadioModel, fp)) return;
    radio_.RadioDisplayText = fp.Text;
    if (fp.ShowsFrequency) radio_.Antenna = (fp.A >> 5) & 1 ? 2 : 1;
    Events.OnFrontPanel(fp);
}

void ReplyParser::HandleGT(const std::string& r) {
    if (r.size() != 6) return;
    radio_.AgcIndex = r[5] == '0' ? 0 : (r[4] == '2' ? 1 : 2);
}

void ReplyParser::HandleDT(const std::string& r) {
    RadioState& s = radio_;
    s.DataSubMode = DigitAt(r, 3, 0);
    if (s.ModeClass != ModeClass::Data) return;
    if (s.DataSubMode == 2 || s.DataSubMode == 3)
        Events.OnModeNameChanged(s.DataSubMode == 2 ? "RTTY" : "BPSK31");
}

void ReplyParser::HandleKS(const std::string& r) { radio_.CwSpeedWpm = NumberAt(r, 3, 5, 0); }

void ReplyParser::HandleTB(const std::string& r) {
    if (r.size() <= 5) return;
    if (radio_.ModeClass == ModeClass::CW && radio_.Transmitting) return;
    Events.OnReceivedText(r.substr(5));
}

}  // namespace radio
