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

void Radio::Handle(const std::string& command) {
    const std::string body = command.substr(0, command.size() - 1);
    if (body.size() < 2) {
        Reply("?;");
        return;
    }
    const std::string code = Upper(body.substr(0, 2));
    const std::string p = body.substr(2);
    const std::string pu = Upper(p);
    bool ok = true;
    auto flag = [&](int lo, int hi, int& target) {
        if (p.size() == 1 && p[0] >= '0' + lo && p[0] <= '0' + hi) {
            target = p[0] - '0';
        } else {
            ok = false;
        }
    };
    auto onOff = [&](bool& target) {
        int v = 0;
        flag(0, 1, v);
        if (ok) target = v == 1;
    };
    auto bit = [](bool b) { return std::string(1, b ? '1' : '0'); };

    if (code == "PS") {
        if (p.empty()) Reply("PS1;");
        else if (p == "0") SetPowerOn(false);
        else ok = p == "1";
    } else if (code == "AI") {
        if (p.empty()) {
            Reply("AI" + std::to_string(ai_) + ";");
        } else {
            flag(0, 3, ai_);
            // Turning auto-info on gives an initial report.
            if (ok && ai_ >= 1) {
                lastIf_ = IfReply();
                Reply(lastIf_);
            }
        }
    } else if (code == "FA" || code == "FB") {
        long long& vfo = code == "FA" ? vfoA_ : vfoB_;
        if (p.empty()) Reply(code + Pad(vfo, 11) + ";");
        else if (p.size() == 11 && AllDigits(p)) vfo = std::stoll(p);
        else ok = false;
    } else if (code == "FR") {
        if (p.empty()) Reply("FR" + std::to_string(rxVfo_) + ";");
        else flag(0, 1, rxVfo_);
    } else if (code == "FT") {
        if (p.empty()) Reply("FT" + bit(split_) + ";");
        else onOff(split_);
    } else if (code == "RT") {
        if (p.empty()) Reply("RT" + bit(rit_) + ";");
        else onOff(rit_);
    } else if (code == "XT") {
        if (p.empty()) Reply("XT" + bit(xit_) + ";");
        else onOff(xit_);
    } else if (code == "RC") {
        if (p.empty()) offsetHz_ = 0;
        else ok = false;
    } else if (code == "MD") {
        if (p.empty()) Reply("MD" + std::to_string(mode_) + ";");
        else if (p.size() == 1 && std::isdigit(static_cast<unsigned char>(p[0])) &&
                 ValidMode(o_.model, p[0] - '0'))
            mode_ = p[0] - '0';
        else ok = false;
    } else if (code == "DT" && K3Family()) {
        if (p.empty()) Reply("DT" + std::to_string(dataSubMode_) + ";");
        else flag(0, 3, dataSubMode_);
    } else if (code == "K2") {
        if (p.empty()) Reply("K2" + std::to_string(k2_) + ";");
        else flag(0, 3, k2_);
    } else if (code == "K3" && K3Family()) {
        if (p.empty()) Reply("K3" + std::to_string(k3_) + ";");
        else flag(0, 1, k3_);
    } else if (code == "TT" && K3Family()) {
        if (p.empty()) Reply("TT" + std::to_string(tt_) + ";");
        else flag(0, 1, tt_);
    } else if (code == "IF" && p.empty()) {
        Reply(IfReply());
    } else if (code == "TQ" && p.empty()) {
        Reply("TQ" + bit(Transmitting()) + ";");
    } else if (code == "BG" && p.empty()) {
        Reply(BgReply());
    } else if (code == "DS" && p.empty()) {
        Reply(DsReply());
    } else if (code == "ID" && p.empty()) {
        Reply("ID017;");
    } else if (code == "PC") {
        if (p.empty()) {
            Reply(PcReply());
        } else if (AllDigits(p) && p.size() == 3) {
            SetPower(std::stoi(p));
        } else if (AllDigits(p) && p.size() == 4 && (p[3] == '0' || p[3] == '1')) {
            int v = std::stoi(p.substr(0, 3));
            SetPower(p[3] == '0' ? v / 10.0 : v);
        } else {
            ok = false;
        }
    } else if (code == "GT") {
        if (p.empty()) {
            Reply(GtReply());
        } else if ((p.size() == 3 || p.size() == 4) &&
                   (p.substr(0, 3) == "002" || p.substr(0, 3) == "004")) {
            bool on = agcOn_;
            if (p.size() == 4) {
                if (p[3] != '0' && p[3] != '1') ok = false;
                on = p[3] == '1';
            }
            if (ok) SetAgc(on, p.substr(0, 3) == "002");
        } else {
            ok = false;
        }
    } else if (code == "KS") {
        if (p.empty()) Reply("KS" + Pad(wpm_, 3) + ";");
        else if (p.size() == 3 && AllDigits(p)) SetKeyerSpeed(std::stoi(p));
        else ok = false;
    } else if (code == "KY") {
        HandleKy(p);
    } else if (code == "TB" && K3Family() && p.empty()) {
        Reply(TbReply());
    } else if (code == "RX" && p.empty()) {
        manualTx_ = false;
        kyBuffer_.clear();
    } else if (code == "TX" && p.empty()) {
        manualTx_ = true;
    } else if (code == "UP" || code == "DN") {
        HandleStep(pu, code == "UP");
    } else if (code == "SW" && K3Family()) {
        // Switch emulation: "SWTnn;" taps, "SWHnn;" holds.
        const std::string n = pu.size() > 1 ? pu.substr(1) : "";
        if (!pu.empty() && (pu[0] == 'T' || pu[0] == 'H') && (n.size() == 2 || n.size() == 3) &&
            AllDigits(n))
            lastSwitch_ = std::stoi(n);
        else ok = false;
    } else {
        ok = false;
    }
    if (!ok) Reply("?;");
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
