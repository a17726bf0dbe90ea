// What each radio model and mode class can do, asked in one place.
#pragma once

#include <string>

#include "config/settings.h"

namespace radio {

using config::Model;

// The class of the radio's mode: what the terminal does in it.
enum class ModeClass { None = 0, Voice = 1, CW = 2, Data = 3 };

// Mode class of a radio mode number (the "MD" and "IF" mode digit).
inline ModeClass ModeClassOf(int mode) {
    switch (mode) {
        case 1:
        case 2:
        case 4:
        case 5: return ModeClass::Voice;
        case 3:
        case 7: return ModeClass::CW;
        case 6:
        case 9: return ModeClass::Data;
        default: return ModeClass::None;
    }
}

// The K3 and the KX3 share their command set and reply formats.
inline bool IsK3Family(Model m) { return m == Model::K3 || m == Model::KX3; }

// Whether the radio itself sends the text of the transmit queue ("KY"): CW
// on every model, data on a K3 or KX3 with its own modem in use.
inline bool RadioSends(Model m, ModeClass mc, bool useK3Dsp) {
    return mc == ModeClass::CW || (mc == ModeClass::Data && IsK3Family(m) && useK3Dsp);
}

// Whether the radio decodes received text itself ("TB"): CW on a K3 or KX3,
// and data with its own modem in use.
inline bool RadioDecodes(Model m, ModeClass mc, bool useK3Dsp) {
    return IsK3Family(m) && (mc == ModeClass::CW || (mc == ModeClass::Data && useK3Dsp));
}

// Sent once the radio has answered, and at disconnect.
inline std::string InitString(Model m) {
    switch (m) {
        case Model::K2: return "K22;AI1;";
        case Model::K3:
        case Model::KX3: return "TT0;K22;K31;AI1;";
        default: return "";
    }
}
inline std::string ShutdownString(Model m) {
    switch (m) {
        case Model::K2: return "RX;AI0;";
        case Model::K3:
        case Model::KX3: return "RX;AI0;TT0;";
        default: return "";
    }
}

}  // namespace radio
