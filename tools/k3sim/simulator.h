// A simulated K3 (or K2, KX3) on a pseudo-terminal. The program opens
// DevicePath() as its serial port; a service thread answers like the radio.
// Every control and getter is thread-safe, so a test or the demo can turn the
// VFO knob, change the mode or feed received text while the program runs.
#pragma once

#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "k3sim/radio.h"

namespace k3sim {

class Simulator {
public:
    explicit Simulator(Options o = {});
    ~Simulator();  // stops the thread and closes the pseudo-terminal
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Opens a raw pseudo-terminal and starts answering on it.
    bool Start();
    // Stops answering and closes the terminal: the program's port hangs up.
    void Stop();
    bool Running() const { return thread_.joinable(); }
    std::string DevicePath() const { return path_; }
    std::string LastError() const { return error_; }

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
    // Text in the radio's display codes ("." lights the next character's
    // decimal point) instead of the frequency; empty shows the frequency.
    void SetDisplay(const std::string& text);
    // A radio that is off answers nothing at all.
    void SetPowerOn(bool on);
    void QueueDecodedText(const std::string& text, double pauseSeconds = 0);

    // Every complete command received, in order ("PS;", "K22;" ...).
    std::vector<std::string> Received() const;
    void ClearReceived();

    long long Frequency() const;
    long long FrequencyB() const;
    int Mode() const;
    int DataSubMode() const;
    int AiLevel() const;
    int K2Mode() const;
    int K3Mode() const;
    std::string KyBuffer() const;
    bool Transmitting() const;
    bool PoweredOn() const;
    int RxVfo() const;
    bool Split() const;
    double PowerWatts() const;
    int KeyerSpeed() const;
    int LastSwitchTap() const;
    std::size_t DecodedWaiting() const;
    bool ScriptDone() const;

private:
    template <class F>
    void Control(F f);
    template <class F>
    auto Read(F f) const;
    void Run();
    void Wake();
    void CloseAll();

    Options options_;
    mutable std::mutex mu_;
    Radio radio_;
    std::deque<std::pair<Clock::time_point, std::string>> pending_;  // replies not yet written
    std::thread thread_;
    std::atomic<bool> stop_{false};
    int master_ = -1;
    int slave_ = -1;  // held open so the terminal stays up between the program's opens
    int wake_[2] = {-1, -1};
    std::string path_;
    std::string error_;
};

}  // namespace k3sim
