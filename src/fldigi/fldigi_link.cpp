#include "fldigi/fldigi_link.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include <fmt/printf.h>

#include "ui/form.h"

namespace fldigi {

namespace {

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string_view FromFirstDigit(std::string_view s) {
    const std::size_t at = s.find_first_of("0123456789");
    return at == std::string_view::npos ? std::string_view() : s.substr(at);
}

// The leading integer of a text, as the number settings use; nullopt when none.
std::optional<int> LeadingNumber(std::string_view s) {
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

std::string Trim(const std::string& s) {
    const std::size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

}  // namespace

std::string FldigiModemFor(std::string_view mode) {
    static constexpr std::string_view kKeys = "CWRTBPQPMFOLMTDO";
    const std::size_t at = kKeys.find(Upper(mode.substr(0, 2)));
    const std::size_t entry = at == std::string_view::npos || mode.size() < 2 ? 0 : (at + 1) / 2;
    switch (entry) {
        case 1: return "RTTY";
        case 2: return "BPSK" + std::string(FromFirstDigit(mode));
        case 3: return "QPSK" + std::string(FromFirstDigit(mode));
        case 4: {
            const std::string_view d = FromFirstDigit(mode);
            return d == "16" ? std::string("MFSK16") : "MFSK-" + std::string(d);
        }
        case 5: return "OLIVIA";
        default: return "CW";
    }
}

std::string KnownModemName(const std::string& name, const std::vector<std::string>& known) {
    if (known.empty() || std::find(known.begin(), known.end(), name) != known.end()) return name;
    std::string plain = name;
    plain.erase(std::remove(plain.begin(), plain.end(), '-'), plain.end());
    if (plain != name && std::find(known.begin(), known.end(), plain) != known.end()) return plain;
    return name;
}

OliviaSettings OliviaSettingsFor(std::string_view mode) {
    OliviaSettings s;
    const std::size_t space = mode.find(' ');
    const std::string_view rest =
        space == std::string_view::npos ? std::string_view() : mode.substr(space + 1);
    const std::size_t slash = rest.find('/');
    if (auto t = LeadingNumber(rest.substr(0, slash))) s.Tones = *t;
    if (slash != std::string_view::npos) {
        if (auto b = LeadingNumber(rest.substr(slash + 1, 4))) s.Bandwidth = *b;
    }
    return s;
}

std::string DisplayModemName(std::string_view name) {
    std::string out;
    for (char c : name) {
        if (c != '-' && c != '_') out += c;
    }
    return out;
}

FrequencyDisplay FrequencyDisplayFor(double hz) {
    FrequencyDisplay d;
    const long long whole = static_cast<long long>(std::trunc(hz));
    d.FrequencyText = fmt::sprintf("%.11lld", whole);
    d.FrequencyKHz = static_cast<long double>(whole) / 1000;
    d.DisplayText = Trim(fmt::sprintf("%11.6Lf", d.FrequencyKHz / 1000));
    const std::size_t cut = d.DisplayText.size() > 3 ? d.DisplayText.size() - 3 : 0;
    d.Freq = d.DisplayText.substr(0, cut);
    d.Freq2 = d.DisplayText.substr(cut);
    return d;
}

std::pair<std::string, std::string> SplitFldigiCommand(
    const std::string& text, const std::function<bool(const std::string&)>& fileExists) {
    const std::size_t at = Upper(text).find(".EXE");
    if (at == std::string::npos) {
        const std::size_t space = text.find(' ');
        if (space == std::string::npos || fileExists(text)) return {text, {}};
        return {text.substr(0, space), text.substr(space + 1)};
    }
    const std::size_t end = at + 4;
    return {text.substr(0, end), end + 1 < text.size() ? text.substr(end + 1) : std::string()};
}

std::string FldigiUrl(int port) {
    if (port < 1 || port > 65535) return kFldigiUrl;
    return "http://127.0.0.1:" + std::to_string(port) + "/RPC2";
}

FldigiLink::FldigiLink(RpcClient& rpc, ui::Timer& flTimer, Host host, std::string url)
    : rpc_(rpc), timer_(flTimer), host_(std::move(host)), url_(std::move(url)) {}

bool FldigiLink::FldigiRunning() { return !rpc_.RpcCallString(url_, "fldigi.version").empty(); }

std::string FldigiLink::FldigiGetVersion() { return rpc_.RpcCallString(url_, "fldigi.version"); }

double FldigiLink::FldigiGetFrequency() { return rpc_.RpcCallDouble(url_, "main.get_frequency"); }

void FldigiLink::FldigiSetFrequency(double hz) {
    rpc_.RpcCallDoubleParam(url_, "main.set_frequency", hz);
}

double FldigiLink::FldigiGetLogFrequency() {
    const std::string text = rpc_.RpcCallString(url_, "log.get_frequency");
    std::string_view t = text;
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    double v = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || ec != std::errc() || p != t.data() + t.size() || !std::isfinite(v)) return 0;
    return v;
}

int FldigiLink::FldigiGetCarrier() { return rpc_.RpcCallInt(url_, "modem.get_carrier"); }

std::string FldigiLink::FldigiGetModemName() {
    return DisplayModemName(rpc_.RpcCallString(url_, "modem.get_name"));
}

void FldigiLink::SetFldigiMode(const std::string& mode) {
    const std::string modem = FldigiModemFor(mode);
    rpc_.RpcCallStringParam(url_, "modem.set_by_name", KnownModemName(modem, modemNames_), {},
                            false);
    if (modem == "OLIVIA") {
        const OliviaSettings s = OliviaSettingsFor(mode);
        rpc_.RpcCallIntParam(url_, "modem.olivia.set_tones", s.Tones);
        rpc_.RpcCallIntParam(url_, "modem.olivia.set_bandwidth", s.Bandwidth);
    }
}

void FldigiLink::FldigiClearRx() {
    rpc_.RpcCallString(url_, "text.clear_rx");
    rxPos_ = 0;
}

std::string FldigiLink::FldigiGetRx() {
    const int n = rpc_.RpcCallInt(url_, "text.get_rx_length");
    if (n < rxPos_) rxPos_ = 0;
    if (rxPos_ >= n) return {};
    // A huge jump is read over several ticks, so no tick holds the window long.
    const int length = std::min(n - rxPos_, kMaxRxPiece);
    std::string text = rpc_.RpcCallIntInt(url_, "text.get_rx", rxPos_, length);
    // A failed read is tried again next time rather than skipped.
    if (rpc_.RpcFault) return {};
    rxPos_ += length;
    // fldigi answers a request beyond its text with one NUL byte.
    text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
    return text;
}

void FldigiLink::FldigiTransmit() { rpc_.RpcCallString(url_, "main.tx"); }
void FldigiLink::FldigiReceive() { rpc_.RpcCallString(url_, "main.rx"); }
void FldigiLink::FldigiAbort() { rpc_.RpcCallString(url_, "main.abort"); }

bool FldigiLink::FldigiIsTransmitting() {
    return rpc_.RpcCallString(url_, "main.get_trx_status") == "tx";
}

void FldigiLink::FldigiClearTx() { rpc_.RpcCallString(url_, "text.clear_tx"); }

void FldigiLink::FldigiAddTx(const std::string& text) {
    rpc_.RpcCallStringParam(url_, "text.add_tx", text, {}, false);
}

unsigned FldigiLink::Interval() const { return timer_.Interval(); }
void FldigiLink::SetInterval(unsigned ms) { timer_.SetInterval(ms); }

void FldigiLink::Started() { SetInterval(kWaitingInterval); }

// The timer never fires inside its own handler, so a hand-over that waits
// with Delay (ending a contact) sees no second poll.
void FldigiLink::Fl_TimerTimer() {
    if (!FldigiRunning()) {
        if (Interval() == kAnsweringInterval) {
            SetInterval(kStoppedInterval);
            active_ = false;
            if (OnStopped) OnStopped();
        }
        return;
    }
    if (Interval() > kAnsweringInterval) {
        SetInterval(kAnsweringInterval);
        active_ = host_.UseFldigi();
        if (active_) {
            version_ = FldigiGetVersion();
            // Asked once per start: the names this fldigi knows for set_by_name.
            modemNames_ = rpc_.RpcCallStringArray(url_, "modem.get_names")
                              .value_or(std::vector<std::string>{});
            if (OnActive) OnActive();
        }
    }
    if (!active_) return;

    const bool t = FldigiIsTransmitting();
    if (t != host_.Transmitting() && OnTransmitChanged) OnTransmitChanged(t);

    if (!host_.Connected()) {
        const double hz = FldigiGetFrequency();
        // A failed call changes nothing (it would show -1 Hz).
        if (!rpc_.RpcFault) {
            FrequencyDisplay d = FrequencyDisplayFor(hz);
            if (d.FrequencyText != host_.FrequencyText() && OnFrequency) OnFrequency(d);
        }
    }
    const radio::ModeClass mc = host_.ModeClass();
    if (mc == radio::ModeClass::CW || mc == radio::ModeClass::Data) {
        const std::string name = FldigiGetModemName();
        if (!rpc_.RpcFault && OnModemName) OnModemName(name);
    }
}

}  // namespace fldigi
