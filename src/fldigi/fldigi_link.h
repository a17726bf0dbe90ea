// The link to fldigi: its operations over XML-RPC, the poll that notices
// fldigi starting and stopping and follows its transmit state, frequency and
// modem, and the reading of its received text. The link owns the fldigi side
// of things; what the rest of the program does about it is told through the
// events and read through the Host queries.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fldigi/xmlrpc.h"
#include "radio/radio_model.h"

namespace ui {
class Timer;
}

namespace fldigi {

inline constexpr const char* kFldigiUrl = "http://127.0.0.1:7362/RPC2";
// fldigi's address when its XML-RPC server listens on the port (a port
// outside 1-65535 gives fldigi's default, kFldigiUrl).
std::string FldigiUrl(int port);

// The poll's intervals, which are also the link state.
inline constexpr unsigned kWaitingInterval = 1200;  // not answered yet
inline constexpr unsigned kAnsweringInterval = 1000;
inline constexpr unsigned kStoppedInterval = 10000;  // stopped answering

// The most received text one tick reads; the rest follows on the next ticks.
inline constexpr int kMaxRxPiece = 64 * 1024;

// --- the pure part

// The modem name sent for a mode of the data-mode menu ("MFSK-16" gives
// "MFSK16", "Olivia 8/250" gives "OLIVIA", anything unknown "CW").
std::string FldigiModemFor(std::string_view mode);
// A name fldigi does not know, replaced by the one it knows without the "-"
// ("MFSK-8" gives "MFSK8" when only that is among known); else the name itself.
std::string KnownModemName(const std::string& name, const std::vector<std::string>& known);
struct OliviaSettings {
    int Tones = 32;
    int Bandwidth = 1000;
};
// "Olivia 16/500" gives 16 tones and 500 Hz; missing parts take 32 and 1000.
OliviaSettings OliviaSettingsFor(std::string_view mode);
// fldigi's modem name as the mode display shows it: without "-" and "_".
std::string DisplayModemName(std::string_view name);

// How the main window shows fldigi's dial frequency.
struct FrequencyDisplay {
    std::string FrequencyText;  // whole hertz, eleven digits with leading zeros
    long double FrequencyKHz = 0;
    std::string DisplayText;  // MHz with six decimals, trimmed
    std::string Freq;         // all but the last three characters
    std::string Freq2;        // the last three characters
};
FrequencyDisplay FrequencyDisplayFor(double hz);

// The "Fldigi" setting: the program file and its arguments. A text holding
// ".EXE" (any case) ends the file there and the arguments start after one
// more character. Otherwise the whole text is the file, unless no such file
// exists: then the file ends at the first space ("/usr/bin/fldigi --wfall-only").
std::pair<std::string, std::string> SplitFldigiCommand(
    const std::string& text, const std::function<bool(const std::string&)>& fileExists);

// --- the link

class FldigiLink {
public:
    // What the poll reads of the rest of the program at each tick.
    struct Host {
        std::function<bool()> Connected;     // the radio link is up
        std::function<bool()> UseFldigi;     // the setting Use_Fldigi
        std::function<bool()> Transmitting;  // the program's transmit state
        std::function<radio::ModeClass()> ModeClass;
        std::function<std::string()> FrequencyText;  // the frequency shown now
    };

    // flTimer is the poll's timer; its interval is the link state.
    FldigiLink(RpcClient& rpc, ui::Timer& flTimer, Host host, std::string url = kFldigiUrl);

    // --- operations
    bool FldigiRunning();
    std::string FldigiGetVersion();
    double FldigiGetFrequency();
    void FldigiSetFrequency(double hz);
    double FldigiGetLogFrequency();
    int FldigiGetCarrier();
    std::string FldigiGetModemName();
    void SetFldigiMode(const std::string& mode);
    void FldigiClearRx();
    std::string FldigiGetRx();
    void FldigiTransmit();
    void FldigiReceive();
    void FldigiAbort();
    bool FldigiIsTransmitting();
    void FldigiClearTx();
    void FldigiAddTx(const std::string& text);

    // --- state
    bool FldigiActive() const { return active_; }
    const std::string& FldigiVersion() const { return version_; }
    int FldigiRxPos() const { return rxPos_; }
    const std::vector<std::string>& ModemNames() const { return modemNames_; }
    RpcClient& Rpc() { return rpc_; }
    // Where the calls go from the next one on; a running fldigi elsewhere is
    // then lost at the next poll and the new address is polled for.
    void SetUrl(std::string url) { url_ = std::move(url); }
    const std::string& Url() const { return url_; }

    // fldigi was just started by the program: wait for its first answer.
    void Started();
    // One tick of the poll.
    void Fl_TimerTimer();

    // --- events of the poll, in the order of a tick
    std::function<void()> OnStopped;              // fldigi stopped answering
    std::function<void()> OnActive;               // the link became active
    std::function<void(bool)> OnTransmitChanged;  // fldigi's transmit state changed to this
    std::function<void(const FrequencyDisplay&)> OnFrequency;  // no radio: a new frequency
    std::function<void(const std::string&)> OnModemName;       // CW or data: the modem shown

private:
    unsigned Interval() const;
    void SetInterval(unsigned ms);

    RpcClient& rpc_;
    ui::Timer& timer_;
    Host host_;
    std::string url_;
    bool active_ = false;
    std::string version_;
    int rxPos_ = 0;
    std::vector<std::string> modemNames_;
};

}  // namespace fldigi
