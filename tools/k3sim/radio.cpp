#include "k3sim/radio.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "k3sim/canned_contact.h"

namespace k3sim {

namespace {

// The longest command kept while waiting for its ";" ("KY" carries at most 24
// characters); anything longer is dropped up to the next ";".
constexpr std::size_t kMaxCommand = 128;
// "TB" reports at most 40 received characters at a time.
constexpr std::size_t kMaxDecoded = 40;
// The record of received commands is trimmed so a long demo run stays small.
constexpr std::size_t kMaxReceived = 20000;
// "UPn;" / "DNn;" steps in Hz, by n.
constexpr int kSteps[10] = {1, 10, 20, 50, 1000, 2000, 3000, 5000, 100, 200};
constexpr long long kMaxFrequency = 99999999999LL;

bool AllDigits(const std::string& s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

std::string Pad(long long v, int width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*lld", width, v);
    std::string s = buf;
    if (static_cast<int>(s.size()) > width) s = s.substr(s.size() - width);
    return s;
}

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

Clock::duration Period(double perSecond) {
    if (perSecond <= 0) return std::chrono::hours(24 * 365);
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(1.0 / perSecond));
}

Clock::duration Seconds(double s) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
}

bool ValidMode(Model m, int mode) {
    if (m == Model::K2)
        return mode == 1 || mode == 2 || mode == 3 || mode == 6 || mode == 7 || mode == 9;
    return (mode >= 1 && mode <= 7) || mode == 9;
}

}  // namespace

Radio::Radio(Options o, Clock::time_point now) : o_(std::move(o)), now_(now) {
    vfoA_ = std::clamp(o_.frequencyHz, 0LL, kMaxFrequency);
    vfoB_ = vfoA_;
    mode_ = ValidMode(o_.model, o_.mode) ? o_.mode : 2;
    dataSubMode_ = std::clamp(o_.dataSubMode, 0, 3);
    wpm_ = o_.keyerSpeedWpm;
    powerWatts_ = o_.powerWatts >= 0 ? o_.powerWatts : (o_.model == Model::K3 ? 50 : 5);
    if (o_.kyBufferSize == 0) o_.kyBufferSize = 1;
    for (const auto& t : o_.decodedText) script_.push_back({0, t});
    nextKyAt_ = now;
    nextDecodeAt_ = now;
    lastIf_ = IfReply();
}

void Radio::Receive(std::string_view bytes, Clock::time_point now) {
    Advance(now);
    for (char c : bytes) {
        if (discarding_) {
            if (c == ';') {
                discarding_ = false;
                if (powerOn_) Reply("?;");
            }
            continue;
        }
        // Line ends and blanks between commands, as a terminal program sends them.
        if (line_.empty() && (c == ' ' || c == '\r' || c == '\n' || c == '\t' || c == '\0'))
            continue;
        line_ += c;
        if (c == ';') {
            std::string command;
            command.swap(line_);
            if (received_.size() >= kMaxReceived) {
                received_.erase(received_.begin(), received_.begin() + kMaxReceived / 2);
            }
            received_.push_back(command);
            if (powerOn_) Handle(command);
            ReportChanges();
        } else if (line_.size() > kMaxCommand) {
            line_.clear();
            discarding_ = true;
        }
    }
}

bool Radio::DecodeRunning() const {
    const bool textMode = mode_ == 3 || mode_ == 7 || mode_ == 6 || mode_ == 9;
    return powerOn_ && !script_.empty() && textMode && !Transmitting() &&
           decoded_.size() < kMaxDecoded;
}

void Radio::Advance(Clock::time_point now) {
    if (now < now_) now = now_;
    now_ = now;
    if (!powerOn_) return;

    const auto kyPeriod = Period(o_.kyCharsPerSecond);
    while (!kyBuffer_.empty() && nextKyAt_ <= now) {
        kyBuffer_.erase(0, 1);
        nextKyAt_ += kyPeriod;
    }
    // The first character of new text takes a whole character time.
    if (kyBuffer_.empty()) nextKyAt_ = now + kyPeriod;

    if (script_.empty() && o_.cannedContact) {
        for (auto& s : CannedContact(cannedIndex_++)) script_.push_back(std::move(s));
    }
    const auto decodePeriod = Period(o_.decodeCharsPerSecond);
    if (!DecodeRunning()) {
        nextDecodeAt_ = now + decodePeriod;
    } else {
        while (DecodeRunning() && nextDecodeAt_ <= now) {
            Segment& seg = script_.front();
            if (!pauseDone_) {
                pauseDone_ = true;
                if (seg.pauseSeconds > 0) {
                    nextDecodeAt_ += Seconds(seg.pauseSeconds);
                    continue;
                }
            }
            if (scriptPos_ < seg.text.size()) {
                decoded_ += seg.text[scriptPos_++];
                nextDecodeAt_ += decodePeriod;
            }
            if (scriptPos_ >= seg.text.size()) {
                script_.pop_front();
                scriptPos_ = 0;
                pauseDone_ = false;
                if (script_.empty() && o_.cannedContact) {
                    for (auto& s : CannedContact(cannedIndex_++)) script_.push_back(std::move(s));
                }
            }
        }
    }
    if (o_.cannedContact) {
        // The meter follows the band: each calling station has its own strength
        // while its text comes in, band noise in the pauses.
        const bool hearing = DecodeRunning() && pauseDone_ && scriptPos_ > 0;
        meter_ = hearing ? 3 + static_cast<int>((cannedIndex_ * 5) % 7) : 1;
    }
    ReportChanges();
}

Clock::duration Radio::UntilNextEvent(Clock::time_point now) const {
    Clock::duration next = std::chrono::milliseconds(100);
    if (powerOn_ && !kyBuffer_.empty()) next = std::min(next, nextKyAt_ - now);
    if (DecodeRunning()) next = std::min(next, nextDecodeAt_ - now);
    return std::max(next, Clock::duration::zero());
}

std::string Radio::TakeOutput() {
    std::string s;
    s.swap(out_);
    return s;
}

void Radio::ReportChanges() {
    std::string current = IfReply();
    if (current == lastIf_) return;
    lastIf_ = current;
    if (powerOn_ && ai_ >= 1) Reply(current);
}

namespace {

// A one-digit parameter from lo to hi into target; false for anything else.
bool SetDigit(const std::string& p, int lo, int hi, int& target) {
    if (p.size() != 1 || p[0] < '0' + lo || p[0] > '0' + hi) return false;
    target = p[0] - '0';
    return true;
}

bool SetOnOff(const std::string& p, bool& target) {
    int v = 0;
    if (!SetDigit(p, 0, 1, v)) return false;
    target = v == 1;
    return true;
}

std::string Bit(bool b) { return std::string(1, b ? '1' : '0'); }

}  // namespace

void Radio::Handle(const std::string& command) {
    const std::string body = command.substr(0, command.size() - 1);
    if (body.size() < 2) {
        Reply("?;");
        return;
    }
    // What one command does with its parameter text (p, and pu upper-cased);
    // false makes the radio answer "?;".
    struct Args {
        const std::string& code;
        const std::string& p;
        const std::string& pu;
    };
    using Fn = bool (*)(Radio & r, const Args& a);
    struct Command {
        const char* code;
        bool k3Only;     // the K2 does not know it
        bool queryOnly;  // takes no parameter
        Fn run;
    };
    static const Command kCommands[] = {
        {"PS", false, false,
         [](Radio& r, const Args& a) {
             if (a.p.empty()) r.Reply("PS1;");
             else if (a.p == "0") r.SetPowerOn(false);
             else return a.p == "1";
             return true;
         }},
        {"AI", false, false,
         [](Radio& r, const Args& a) {
             if (a.p.empty()) {
                 r.Reply("AI" + std::to_string(r.ai_) + ";");
                 return true;
             }
             if (!SetDigit(a.p, 0, 3, r.ai_)) return false;
             // Turning auto-info on gives an initial report.
             if (r.ai_ >= 1) {
                 r.lastIf_ = r.IfReply();
                 r.Reply(r.lastIf_);
             }
             return true;
         }},
        {"FA", false, false, [](Radio& r, const Args& a) { return r.HandleVfo(a.code, a.p); }},
        {"FB", false, false, [](Radio& r, const Args& a) { return r.HandleVfo(a.code, a.p); }},
        {"FR", false, false,
         [](Radio& r, const Args& a) {
             if (!a.p.empty()) return SetDigit(a.p, 0, 1, r.rxVfo_);
             r.Reply("FR" + std::to_string(r.rxVfo_) + ";");
             return true;
         }},
        {"FT", false, false,
         [](Radio& r, const Args& a) { return r.HandleOnOff("FT", a.p, r.split_); }},
        {"RT", false, false,
         [](Radio& r, const Args& a) { return r.HandleOnOff("RT", a.p, r.rit_); }},
        {"XT", false, false,
         [](Radio& r, const Args& a) { return r.HandleOnOff("XT", a.p, r.xit_); }},
        {"RC", false, true,
         [](Radio& r, const Args&) {
             r.offsetHz_ = 0;
             return true;
         }},
        {"MD", false, false,
         [](Radio& r, const Args& a) {
             if (a.p.empty()) {
                 r.Reply("MD" + std::to_string(r.mode_) + ";");
                 return true;
             }
             if (a.p.size() != 1 || !std::isdigit(static_cast<unsigned char>(a.p[0])) ||
                 !ValidMode(r.o_.model, a.p[0] - '0'))
                 return false;
             r.mode_ = a.p[0] - '0';
             return true;
         }},
        {"DT", true, false,
         [](Radio& r, const Args& a) { return r.HandleDigit("DT", a.p, 3, r.dataSubMode_); }},
        {"K2", false, false,
         [](Radio& r, const Args& a) { return r.HandleDigit("K2", a.p, 3, r.k2_); }},
        {"K3", true, false,
         [](Radio& r, const Args& a) { return r.HandleDigit("K3", a.p, 1, r.k3_); }},
        {"TT", true, false,
         [](Radio& r, const Args& a) { return r.HandleDigit("TT", a.p, 1, r.tt_); }},
        {"IF", false, true,
         [](Radio& r, const Args&) {
             r.Reply(r.IfReply());
             return true;
         }},
        {"TQ", false, true,
         [](Radio& r, const Args&) {
             r.Reply("TQ" + Bit(r.Transmitting()) + ";");
             return true;
         }},
        {"BG", false, true,
         [](Radio& r, const Args&) {
             r.Reply(r.BgReply());
             return true;
         }},
        {"DS", false, true,
         [](Radio& r, const Args&) {
             r.Reply(r.DsReply());
             return true;
         }},
        {"ID", false, true,
         [](Radio& r, const Args&) {
             r.Reply("ID017;");
             return true;
         }},
        // The option modules: a K3 with its ATU and 100 W amplifier, a KX3 with
        // its ATU; the last two places name the KX3 ("02").
        {"OM", true, true,
         [](Radio& r, const Args&) {
             r.Reply(r.o_.model == Model::KX3 ? "OM A---------02;" : "OM AP----------;");
             return true;
         }},
        // Firmware revisions: "RVM;" the main processor, "RVD;" the DSP.
        {"RV", true, false,
         [](Radio& r, const Args& a) {
             if (a.pu == "M") r.Reply("RVM05.67;");
             else if (a.pu == "D") r.Reply("RVD03.18;");
             else return false;
             return true;
         }},
        // The K2's filter: "FW0000n;" picks crystal filter n; the answer
        // carries its width in Hz (and, after "K22;", the audio filter).
        {"FW", false, false,
         [](Radio& r, const Args& a) {
             if (r.K3Family()) return false;
             if (a.p.empty()) {
                 r.Reply(r.FwReply());
                 return true;
             }
             if ((a.p.size() != 5 && a.p.size() != 6) || !AllDigits(a.p) || a.p[4] < '1' ||
                 a.p[4] > '4')
                 return false;
             r.filterSlot_ = a.p[4] - '0';
             return true;
         }},
        // The K3 family's passband in tens of Hz.
        {"BW", true, false,
         [](Radio& r, const Args& a) {
             if (a.p.empty()) {
                 r.Reply("BW" + Pad(r.bandwidth10Hz_, 4) + ";");
                 return true;
             }
             if (a.p.size() != 4 || !AllDigits(a.p)) return false;
             r.bandwidth10Hz_ = std::stoi(a.p);
             return true;
         }},
        {"PC", false, false, [](Radio& r, const Args& a) { return r.HandlePower(a.p); }},
        {"GT", false, false, [](Radio& r, const Args& a) { return r.HandleAgc(a.p); }},
        {"KS", false, false,
         [](Radio& r, const Args& a) {
             if (a.p.empty()) r.Reply("KS" + Pad(r.wpm_, 3) + ";");
             else if (a.p.size() == 3 && AllDigits(a.p)) r.SetKeyerSpeed(std::stoi(a.p));
             else return false;
             return true;
         }},
        {"KY", false, false,
         [](Radio& r, const Args& a) {
             r.HandleKy(a.p);
             return true;
         }},
        {"TB", true, true,
         [](Radio& r, const Args&) {
             r.Reply(r.TbReply());
             return true;
         }},
        {"RX", false, true,
         [](Radio& r, const Args&) {
             r.manualTx_ = false;
             r.kyBuffer_.clear();
             return true;
         }},
        {"TX", false, true,
         [](Radio& r, const Args&) {
             r.manualTx_ = true;
             return true;
         }},
        {"UP", false, false,
         [](Radio& r, const Args& a) {
             r.HandleStep(a.pu, true);
             return true;
         }},
        {"DN", false, false,
         [](Radio& r, const Args& a) {
             r.HandleStep(a.pu, false);
             return true;
         }},
        {"SW", true, false,
         [](Radio& r, const Args& a) {
             // Switch emulation: "SWTnn;" taps, "SWHnn;" holds.
             const std::string n = a.pu.size() > 1 ? a.pu.substr(1) : "";
             if (a.pu.empty() || (a.pu[0] != 'T' && a.pu[0] != 'H') ||
                 (n.size() != 2 && n.size() != 3) || !AllDigits(n))
                 return false;
             r.lastSwitch_ = std::stoi(n);
             return true;
         }},
    };

    const std::string code = Upper(body.substr(0, 2));
    const std::string p = body.substr(2);
    const std::string pu = Upper(p);
    bool ok = false;
    for (const Command& c : kCommands) {
        if (code != c.code) continue;
        if ((!c.k3Only || K3Family()) && (!c.queryOnly || p.empty()))
            ok = c.run(*this, Args{code, p, pu});
        break;
    }
    if (!ok) Reply("?;");
}

bool Radio::HandleVfo(const std::string& code, const std::string& p) {
    long long& vfo = code == "FA" ? vfoA_ : vfoB_;
    if (p.empty()) Reply(code + Pad(vfo, 11) + ";");
    else if (p.size() == 11 && AllDigits(p)) vfo = std::stoll(p);
    else return false;
    return true;
}

bool Radio::HandleDigit(const char* code, const std::string& p, int highest, int& value) {
    if (!p.empty()) return SetDigit(p, 0, highest, value);
    Reply(code + std::to_string(value) + ";");
    return true;
}

bool Radio::HandleOnOff(const char* code, const std::string& p, bool& value) {
    if (!p.empty()) return SetOnOff(p, value);
    Reply(code + Bit(value) + ";");
    return true;
}

bool Radio::HandlePower(const std::string& p) {
    if (p.empty()) {
        Reply(PcReply());
    } else if (AllDigits(p) && p.size() == 3) {
        SetPower(std::stoi(p));
    } else if (AllDigits(p) && p.size() == 4 && (p[3] == '0' || p[3] == '1')) {
        int v = std::stoi(p.substr(0, 3));
        SetPower(p[3] == '0' ? v / 10.0 : v);
    } else {
        return false;
    }
    return true;
}

bool Radio::HandleAgc(const std::string& p) {
    if (p.empty()) {
        Reply(GtReply());
        return true;
    }
    if ((p.size() != 3 && p.size() != 4) || (p.substr(0, 3) != "002" && p.substr(0, 3) != "004"))
        return false;
    bool on = agcOn_;
    if (p.size() == 4) {
        if (p[3] != '0' && p[3] != '1') return false;
        on = p[3] == '1';
    }
    SetAgc(on, p.substr(0, 3) == "002");
    return true;
}

void Radio::HandleKy(const std::string& p) {
    if (p.empty()) {
        Reply(KyReply());
        return;
    }
    const bool cw = mode_ == 3 || mode_ == 7;
    // The character after "KY" separates the text and is not sent.
    for (char c : p.substr(1)) {
        if ((c == '@' && cw) || c == '\x04') {  // "@" ends a CW message, EOT any
            kyBuffer_.clear();
            continue;
        }
        if (K3Family() && (c == '<' || c == '>')) continue;  // TX TEST on/off
        if (kyBuffer_.size() < o_.kyBufferSize) kyBuffer_ += c;
    }
}

void Radio::HandleStep(const std::string& pu, bool up) {
    std::string s = pu;
    bool onB = false;
    if (!s.empty() && s[0] == 'B') {
        onB = true;
        s.erase(0, 1);
    }
    int step = 10;  // the VFO's normal tuning rate
    if (!s.empty()) {
        if (s.size() != 1 || !std::isdigit(static_cast<unsigned char>(s[0]))) {
            Reply("?;");
            return;
        }
        step = kSteps[s[0] - '0'];
    }
    long long& f = onB ? vfoB_ : vfoA_;
    f = std::clamp(f + (up ? step : -step), 0LL, kMaxFrequency);
}

std::string Radio::KyReply() const {
    const std::size_t n = kyBuffer_.size();
    if (Extended()) {
        if (n == 0) return "KY2;";
        return n * 4 >= o_.kyBufferSize * 3 ? "KY1;" : "KY0;";
    }
    return n >= o_.kyBufferSize ? "KY1;" : "KY0;";
}

std::string Radio::FwReply() const {
    // The usual filter fit: four crystal filters for SSB, narrower ones for CW and data.
    static const int kVoice[] = {2700, 2300, 2100, 1800};
    static const int kNarrow[] = {1500, 700, 400, 250};
    const bool voice = mode_ == 1 || mode_ == 2;
    const int width = (voice ? kVoice : kNarrow)[filterSlot_ - 1];
    std::string s = "FW" + Pad(width, 4) + std::to_string(filterSlot_);
    if (Extended()) s += '0';  // no audio filter
    return s + ";";
}

std::string Radio::TbReply() {
    const std::string text = decoded_.substr(0, kMaxDecoded);
    decoded_.erase(0, text.size());
    const std::size_t tx = std::min<std::size_t>(kyBuffer_.size(), 9);
    return "TB" + std::to_string(tx) + Pad(static_cast<long long>(text.size()), 2) + text + ";";
}

std::string Radio::PcReply() const {
    if (Extended()) {
        // Up to 15 W the radio reports its low range in tenths of a watt.
        if (powerWatts_ <= 15.0) return "PC" + Pad(std::lround(powerWatts_ * 10), 3) + "0;";
        return "PC" + Pad(std::lround(powerWatts_), 3) + "1;";
    }
    return "PC" + Pad(std::lround(powerWatts_), 3) + ";";
}

std::string Radio::BgReply() const {
    std::string s = "BG" + Pad(std::clamp(meter_, 0, 99), 2);
    if (o_.model == Model::K3) s += Transmitting() ? 'T' : 'R';
    return s + ";";
}

std::string Radio::GtReply() const {
    std::string s = std::string("GT") + (agcFast_ ? "002" : "004");
    if (Extended()) s += agcOn_ ? '1' : '0';
    return s + ";";
}

std::string Radio::IfReply() const {
    std::string s = "IF";
    s += Pad(rxVfo_ == 1 ? vfoB_ : vfoA_, 11);
    s += "     ";
    s += offsetHz_ < 0 ? '-' : '+';
    s += Pad(std::abs(offsetHz_), 4);
    s += rit_ ? '1' : '0';
    s += xit_ ? '1' : '0';
    s += " 00";  // a blank and the memory channel
    s += Transmitting() ? '1' : '0';
    s += static_cast<char>('0' + mode_);
    s += static_cast<char>('0' + rxVfo_);
    s += '0';  // not scanning
    s += split_ ? '1' : '0';
    s += '0';  // not caused by a band change
    const bool subMode = K3Family() && k3_ >= 1 && (mode_ == 6 || mode_ == 9);
    s += subMode ? static_cast<char>('0' + dataSubMode_) : '0';
    s += "1 ;";
    return s;
}

std::string Radio::DsReply() const {
    // The K3 family shows a blank as "@"; the K2 sends spaces.
    const char blank = K3Family() ? '@' : ' ';
    std::string chars;
    std::vector<bool> point;
    if (!display_.empty()) {
        bool pending = false;
        for (char c : display_) {
            if (c == '.') {
                pending = true;
                continue;
            }
            chars += c == ' ' ? blank : c;
            point.push_back(pending);
            pending = false;
        }
    } else if (K3Family()) {
        // "14.070.00": MHz, kHz and tens of Hz, points before characters 4 and 7.
        std::string d = std::to_string(vfoA_ / 10);
        if (d.size() > 8) d = d.substr(d.size() - 8);
        chars = std::string(8 - d.size(), blank) + d;
        point.assign(8, false);
        point[3] = point[6] = true;
    } else {
        // "14070.00 ": kHz and tens of Hz, the point before character 6.
        std::string khz = std::to_string(vfoA_ / 1000);
        if (khz.size() > 5) khz = khz.substr(khz.size() - 5);
        chars = std::string(5 - khz.size(), blank) + khz + Pad((vfoA_ % 1000) / 10, 2) + blank;
        point.assign(8, false);
        point[5] = true;
    }
    chars.resize(8, blank);
    point.resize(8, false);
    std::string s = "DS";
    for (int i = 0; i < 8; ++i) {
        unsigned char c = static_cast<unsigned char>(chars[i]) & 0x7F;
        if (point[i]) c |= 0x80;
        s += static_cast<char>(c);
    }
    unsigned a = 0x80;
    if (ann_.noiseBlanker) a |= 1u << 6;
    if (ann_.ant2) a |= 1u << 5;
    if (ann_.preamp) a |= 1u << 4;
    if (ann_.attenuator) a |= 1u << 3;
    if (rxVfo_ == 1) a |= 1u << 2;
    if (rit_) a |= 1u << 1;
    if (xit_) a |= 1u << 0;
    unsigned f = 0x80;  // without the K3 extensions: no flashing icons
    if (K3Family() && k3_ >= 1) {
        if (ann_.subReceiver) f |= 1u << 6;
        if (ann_.rxAntenna) f |= 1u << 5;
        if (ann_.atu) f |= 1u << 4;
        if (ann_.noiseReduction) f |= 1u << 2;
        if (ann_.notch) f |= 1u << 1;
    }
    s += static_cast<char>(a);
    s += static_cast<char>(f);
    return s + ";";
}

void Radio::SetFrequency(long long hz) { vfoA_ = std::clamp(hz, 0LL, kMaxFrequency); }
void Radio::SetFrequencyB(long long hz) { vfoB_ = std::clamp(hz, 0LL, kMaxFrequency); }
void Radio::SetMode(int mode) {
    if (ValidMode(o_.model, mode)) mode_ = mode;
}
void Radio::SetDataSubMode(int subMode) { dataSubMode_ = std::clamp(subMode, 0, 3); }
void Radio::SetTransmit(bool on) { manualTx_ = on; }
void Radio::SetMeter(int bars) { meter_ = std::clamp(bars, 0, 99); }
void Radio::SetRit(bool on, int offsetHz) {
    rit_ = on;
    offsetHz_ = std::clamp(offsetHz, -9999, 9999);
}
void Radio::SetXit(bool on) { xit_ = on; }
void Radio::SetSplit(bool on) { split_ = on; }
void Radio::SetRxVfo(int vfo) { rxVfo_ = vfo == 1 ? 1 : 0; }
void Radio::SetPower(double watts) {
    const double max = o_.model == Model::KX3 ? 15.0 : 110.0;
    powerWatts_ = std::clamp(watts, 0.0, max);
}
void Radio::SetKeyerSpeed(int wpm) {
    wpm_ = o_.model == Model::K2 ? std::clamp(wpm, 9, 50) : std::clamp(wpm, 8, 100);
}
void Radio::SetAgc(bool on, bool fast) {
    agcOn_ = on;
    agcFast_ = fast;
}
void Radio::SetAnnunciators(const Annunciators& a) { ann_ = a; }
void Radio::SetDisplay(const std::string& text) { display_ = text; }
void Radio::SetPowerOn(bool on) {
    if (on == powerOn_) return;
    powerOn_ = on;
    if (!on) {
        kyBuffer_.clear();
        manualTx_ = false;
        line_.clear();
        discarding_ = false;
    } else {
        // Nothing is reported for what changed while the radio was off.
        lastIf_ = IfReply();
        nextKyAt_ = now_;
        nextDecodeAt_ = now_;
    }
}
void Radio::QueueDecodedText(const std::string& text, double pauseSeconds) {
    script_.push_back({pauseSeconds, text});
}

}  // namespace k3sim
