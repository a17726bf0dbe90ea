// The radio's own modem: text goes out with "KY" in pieces the radio's
// transmit buffer can take, and comes in with "TB" (through the reply
// parser's OnReceivedText, so TakeReceivedText has nothing of its own).
#pragma once

#include "config/settings.h"
#include "radio/modem.h"
#include "radio/radio_link.h"
#include "radio/radio_state.h"

namespace radio {

class RadioModem : public Modem {
public:
    RadioModem(RadioLink& link, const LinkState& linkState, RadioState& radio,
               const config::Settings& settings)
        : link_(link), link_state_(linkState), radio_(radio), settings_(settings) {}

    bool Ready() const override { return link_state_.Connected && !link_state_.Disconnecting; }
    bool Sends(ModeClass mc) const override {
        return RadioSends(settings_.RadioModel, mc, settings_.Use_K3_DSP);
    }
    // In data without the radio's modem the radio is keyed for the audio of
    // the operator's modem program.
    void StartTransmit(ModeClass mc) override;
    std::string SendFrom(std::string& queue, char endMarker) override;
    bool SentAll() override;
    std::string EndBytes(ModeClass mc) const override;
    // Clears the radio's buffer when it sends itself; back to receive always.
    void Abort(ModeClass mc) override;
    std::string TakeReceivedText() override { return {}; }
    void ReceivedTextCleared() override {}

private:
    RadioLink& link_;
    const LinkState& link_state_;
    RadioState& radio_;
    const config::Settings& settings_;
};

}  // namespace radio
