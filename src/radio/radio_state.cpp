#include "radio/radio_state.h"

namespace radio {

std::ostream& operator<<(std::ostream& os, const LinkState& s) {
    return os << "{Connected=" << s.Connected << " Disconnecting=" << s.Disconnecting
              << " PollingDisabled=" << s.PollingDisabled << " ParserEnabled=" << s.ParserEnabled
              << " ReceiveBuffer=\"" << s.ReceiveBuffer << "\""
              << " TraceOn=" << s.TraceOn << " KnobStep=" << s.KnobStep << "}";
}

std::ostream& operator<<(std::ostream& os, const RadioState& s) {
    return os << "{Transmitting=" << s.Transmitting << " RxVfo=" << s.RxVfo << " RIT=" << s.RitOn
              << " XIT=" << s.XitOn << " Split=" << s.SplitOn << " Freq=\"" << s.FrequencyText
              << "\" kHz=" << static_cast<double>(s.FrequencyKHz) << " RitOffset=" << s.RitOffsetKHz
              << " Displayed=\"" << s.DisplayedFrequency << "\" ModeCode=" << s.ModeCode
              << " RadioMode=" << s.RadioMode << " ModeClass=" << static_cast<int>(s.ModeClass)
              << " DataSubMode=" << s.DataSubMode << " PowerWatts=" << s.PowerWatts
              << " Wpm=" << s.CwSpeedWpm << " Antenna=" << s.Antenna << " Agc=" << s.AgcIndex
              << " Meter=" << s.MeterBars << "/" << s.MeterWidth << " Buffer=" << s.RadioBufferState
              << " Display=\"" << s.RadioDisplayText << "\"}";
}

}  // namespace radio
