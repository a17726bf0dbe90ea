#include "radio/radio_modem.h"

namespace radio {

void RadioModem::StartTransmit(ModeClass mc) {
    if (mc == ModeClass::Data && !settings_.Use_K3_DSP) link_.SendCommand("TX;");
}

std::string RadioModem::SendFrom(std::string& queue, char endMarker) {
    int& buffer = radio_.RadioBufferState;
    // Not full: six bytes; empty: twenty-four; full or unknown: ask.
    const size_t n = buffer == 0 ? 6 : buffer == 2 ? 24 : 0;
    if (n == 0) {
        link_.SendCommand("KY;");
        return {};
    }
    std::string piece = queue.substr(0, n);
    piece = piece.substr(0, piece.find(endMarker));
    link_.SendCommand("KY " + piece + ";");
    // The radio's next buffer report decides about the following piece.
    buffer = 1;
    queue.erase(0, piece.size());
    return piece;
}

bool RadioModem::SentAll() {
    if (radio_.RadioBufferState == 2) return true;
    link_.SendCommand("KY;");
    return false;
}

std::string RadioModem::EndBytes(ModeClass mc) const {
    return mc == ModeClass::Data && settings_.Use_K3_DSP ? "\x04" : "";
}

void RadioModem::Abort(ModeClass mc) {
    if (Sends(mc))
        link_.SendCommand(mc == ModeClass::CW ? std::string("KY @;RX;")
                                              : std::string("KY \x03;RX;"));
    else if (link_state_.Connected) link_.SendCommand("RX;");
}

}  // namespace radio
