// The simulated transceiver itself, without any I/O: command bytes go in,
// reply bytes come out, and the caller passes the time in. Reply layouts follow
// the manufacturer's programmer's references for the K2 and the K3/KX3.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace k3sim {

enum class Model { K2, K3, KX3 };

using Clock = std::chrono::steady_clock;

// Front-panel indicators reported in the two flag bytes of the "DS" reply.
struct Annunciators {
    bool ant2 = false;
    bool preamp = false;
    bool attenuator = false;
    bool noiseBlanker = false;
    bool atu = false;             // K3 family only
    bool subReceiver = false;     // K3 family only
    bool rxAntenna = false;       // K3 family only
    bool noiseReduction = false;  // K3 family only
    bool notch = false;           // K3 family only
};

struct Options {
    Model model = Model::K3;
    double kyCharsPerSecond = 10;          // how fast the transmit buffer drains
    double decodeCharsPerSecond = 6;       // how fast scripted received text is "decoded"
    std::size_t kyBufferSize = 24;         // characters the transmit buffer holds
    std::vector<std::string> decodedText;  // received text, released in order
    bool cannedContact = false;  // an endless stream of believable contacts (the meter follows it)
    long long frequencyHz = 14070000;
    int mode = 2;  // the radio's mode number (1 LSB, 2 USB, 3 CW, 6 DATA ...)
    int dataSubMode = 0;
    int keyerSpeedWpm = 20;
    double powerWatts = -1;  // below 0: the model's usual setting
    int replyDelayMs = 0;    // how long the radio takes to answer
};

// One piece of a received-text script: a pause, then text at the decode rate.
struct Segment {
    double pauseSeconds = 0;
    std::string text;
};

class Radio {
public:
    explicit Radio(Options o, Clock::time_point now = Clock::now());

    // Bytes from the serial line. Complete commands are answered at once.
    void Receive(std::string_view bytes, Clock::time_point now);
    // Lets time pass: the transmit buffer drains, scripted text is decoded,
    // and with auto-info on any change of the "IF" state is reported.
    void Advance(Clock::time_point now);
    // What the radio has sent since the last call.
    std::string TakeOutput();
    // How long until something happens by itself (for the caller's poll).
    Clock::duration UntilNextEvent(Clock::time_point now) const;

    // Every complete command received, in order ("PS;", "K22;" ...).
    const std::vector<std::string>& Received() const { return received_; }
    void ClearReceived() { received_.clear(); }

    // Front-panel controls. They act at the time of the last Advance/Receive.
    void SetFrequency(long long hz);  // VFO A
    void SetFrequencyB(long long hz);
    void SetMode(int mode);
    void SetDataSubMode(int subMode);
    void SetTransmit(bool on);
    void SetMeter(int bars);
    void SetRit(bool on, int offsetHz);
    void SetXit(bool on);
    void SetSplit(bool on);
    void SetRxVfo(int vfo);
    void SetPower(double watts);
    void SetKeyerSpeed(int wpm);
    void SetAgc(bool on, bool fast);
    void SetAnnunciators(const Annunciators& a);
    // Shows text in the radio's display codes instead of the frequency; a "."
    // lights the decimal point of the character after it. Empty: frequency.
    void SetDisplay(const std::string& text);
    void SetPowerOn(bool on);
    void QueueDecodedText(const std::string& text, double pauseSeconds = 0);

    Model GetModel() const { return o_.model; }
    long long Frequency() const { return vfoA_; }
    long long FrequencyB() const { return vfoB_; }
    int Mode() const { return mode_; }
    int DataSubMode() const { return dataSubMode_; }
    int AiLevel() const { return ai_; }
    int K2Mode() const { return k2_; }
    int K3Mode() const { return k3_; }
    std::string KyBuffer() const { return kyBuffer_; }
    bool Transmitting() const { return manualTx_ || !kyBuffer_.empty(); }
    bool PoweredOn() const { return powerOn_; }
    int RxVfo() const { return rxVfo_; }
    bool Split() const { return split_; }
    double PowerWatts() const { return powerWatts_; }
    int KeyerSpeed() const { return wpm_; }
    int LastSwitchTap() const { return lastSwitch_; }  // -1 before any
    // Decoded characters waiting for the next "TB;" and script still to come.
    std::size_t DecodedWaiting() const { return decoded_.size(); }
    bool ScriptDone() const { return script_.empty(); }

    // The replies as the radio would give them now.
    std::string IfReply() const;
    std::string DsReply() const;

private:
    bool K3Family() const { return o_.model != Model::K2; }
    bool Extended() const { return k2_ >= 2; }
    void Handle(const std::string& command);
    void HandleKy(const std::string& params);
    // Commands of the dispatch table in Handle that are more than a line.
    bool HandleVfo(const std::string& code, const std::string& p);
    bool HandleDigit(const char* code, const std::string& p, int highest, int& value);
    bool HandleOnOff(const char* code, const std::string& p, bool& value);
    bool HandlePower(const std::string& p);
    bool HandleAgc(const std::string& p);
    void HandleStep(const std::string& params, bool up);
    std::string PcReply() const;
    std::string BgReply() const;
    std::string GtReply() const;
    std::string KyReply() const;
    std::string FwReply() const;
    std::string TbReply();
    bool DecodeRunning() const;
    void ReportChanges();
    void Reply(const std::string& s) { out_ += s; }

    Options o_;
    Clock::time_point now_;
    std::string line_;
    bool discarding_ = false;
    std::string out_;
    std::vector<std::string> received_;

    bool powerOn_ = true;
    long long vfoA_;
    long long vfoB_;
    int mode_;
    int dataSubMode_;
    int ai_ = 0;
    int k2_ = 0;
    int k3_ = 0;
    int tt_ = 0;
    int rxVfo_ = 0;
    bool split_ = false;
    bool rit_ = false;
    bool xit_ = false;
    int offsetHz_ = 0;
    bool manualTx_ = false;
    int meter_ = 0;
    double powerWatts_;
    int wpm_;
    bool agcOn_ = true;
    bool agcFast_ = true;
    Annunciators ann_;
    std::string display_;  // empty: the frequency is shown
    int lastSwitch_ = -1;
    int filterSlot_ = 1;       // the K2's crystal filter, 1 (widest) to 4
    int bandwidth10Hz_ = 270;  // the K3 family's passband, in tens of Hz

    std::string kyBuffer_;
    Clock::time_point nextKyAt_;
    std::deque<Segment> script_;
    std::size_t scriptPos_ = 0;  // characters of script_.front() already decoded
    bool pauseDone_ = false;     // script_.front()'s pause has passed
    int cannedIndex_ = 0;
    Clock::time_point nextDecodeAt_;
    std::string decoded_;  // decoded, waiting for "TB;"
    std::string lastIf_;
};

}  // namespace k3sim
