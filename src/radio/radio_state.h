// What the program knows of the radio and of its link to it.
#pragma once

#include <ostream>
#include <string>

#include "radio/radio_model.h"

namespace radio {

struct LinkState {
    bool Connected = false;
    bool Disconnecting = false;
    bool PollingDisabled = false;
    bool ParserEnabled = false;
    std::string ReceiveBuffer;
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
    radio::ModeClass ModeClass = radio::ModeClass::None;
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

std::ostream& operator<<(std::ostream& os, const LinkState& s);
std::ostream& operator<<(std::ostream& os, const RadioState& s);

}  // namespace radio
