#include "fldigi/fldigi_modem.h"

namespace fldigi {

void FldigiModem::StartTransmit(radio::ModeClass mc) {
    if (Sends(mc)) link_.FldigiTransmit();
}

std::string FldigiModem::SendFrom(std::string& queue, char endMarker) {
    const std::size_t end = queue.find(endMarker);
    const std::string piece = queue.substr(0, end);
    queue.erase(0, piece.size());
    if (!piece.empty()) link_.FldigiAddTx(piece);
    return {};
}

void FldigiModem::Abort(radio::ModeClass) {
    link_.FldigiAbort();
    link_.FldigiClearTx();
    link_.FldigiReceive();
}

}  // namespace fldigi
