// What the program knows of the radio and of its link to it.
#pragma once

#include <climits>
#include <ostream>
#include <string>

namespace radio {

constexpr int kHoldForever = INT_MAX;

struct LinkState {
    bool Connected = false;
    bool Disconnecting = false;
    bool PollingDisabled = false;
    bool ParserEnabled = false;
    std::string ReceiveBuffer;
    int StatusHold = 0;
    bool TraceOn = false;
    // Rotary-knob step index, 1 to 4.
    int KnobStep = 2;
    bool operator==(const LinkState&) const = default;
};

struct RadioState {
    bool Transmitting = false;
    int RxVfo = -1;
    int RitOn = -1, XitOn = -1, SplitOn = -1;
    std::string FrequencyText;
    long double FrequencyKHz = 0;
    double RitOffsetKHz = 0;
    std::string DisplayedFrequency;
    int ModeCode = -1;
    int RadioMode = -1;
    int ModeClass = 0;
    int DataSubMode = 0;
    int PowerWatts = 0;
    int CwSpeedWpm = 0;
    int Antenna = 1;
    int AgcIndex = 1;
    int MeterBars = 0;
    int MeterWidth = 1;
    int RadioBufferState = -1;
    std::string RadioDisplayText;
    bool operator==(const RadioState&) const = default;
};

// Mode class of a radio mode number: 1 voice, 2 CW, 3 data, 0 none.
inline int ModeClassOf(int mode) {
    switch (mode) {
        case 1: case 2: case 4: case 5: return 1;
        case 3: case 7: return 2;
        case 6: case 9: return 3;
        default: return 0;
    }
}

std::ostream& operator<<(std::ostream& os, const LinkState& s);
std::ostream& operator<<(std::ostream& os, const RadioState& s);

}  // namespace radio
