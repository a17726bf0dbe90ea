// fldigi as the program's modem in the data modes: the transmit queue's text
// goes to fldigi's transmit buffer, fldigi's received text comes back into
// the receive pane (in CW too, where the radio keys and fldigi decodes).
// fldigi echoes what it sends into its own received text, so nothing is
// echoed here, and the end of a transmission is fldigi's return to receive,
// which the link's poll reports.
#pragma once

#include <string>

#include "fldigi/fldigi_link.h"
#include "radio/modem.h"

namespace fldigi {

class FldigiModem : public radio::Modem {
public:
    explicit FldigiModem(FldigiLink& link) : link_(link) {}

    bool Ready() const override { return link_.FldigiActive(); }
    bool Sends(radio::ModeClass mc) const override { return mc == radio::ModeClass::Data; }
    void StartTransmit(radio::ModeClass mc) override;
    // Everything before the end marker, in one piece.
    std::string SendFrom(std::string& queue, char endMarker) override;
    bool SentAll() override { return false; }
    // "^r" makes fldigi end its transmission once the text before it is sent.
    std::string EndBytes(radio::ModeClass) const override { return "^r"; }
    void Abort(radio::ModeClass) override;
    std::string TakeReceivedText() override { return link_.FldigiGetRx(); }
    void ReceivedTextCleared() override { link_.FldigiClearRx(); }

private:
    FldigiLink& link_;
};

}  // namespace fldigi
