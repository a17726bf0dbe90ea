// Lines a rig-sharing client sends, run against a radio with a state that
// the input also picks.
#include <cstddef>
#include <cstdint>
#include <string>

#include "rigserver/rigctl_commands.h"

namespace {

struct Rig : rigserver::Rig {
    radio::RadioState state;
    int model = 1;
    bool connected = true, ownTx = false;
    std::string sent;
    bool Connected() const override { return connected; }
    const radio::RadioState& State() const override { return state; }
    int Model() const override { return model; }
    void Send(const std::string& c) override { sent += c; }
    bool OwnTransmission() const override { return ownTx; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    Rig rig;
    rig.model = data[0] % 4 - 1;
    rig.connected = data[0] & 4;
    rig.ownTx = data[0] & 8;
    rig.state.RadioMode = data[1] % 10;
    rig.state.DataSubMode = (data[1] >> 4) % 4;
    rig.state.FrequencyText = (data[0] & 16) ? "00014070000" : "";
    rig.state.MeterBars = data[1] % 40 - 5;
    rig.state.RxVfo = (data[0] >> 5) % 3 - 1;
    rigserver::Session session;
    const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string answer = rigserver::Execute(
            rigserver::ParseCommand(text.substr(start, end - start)), rig, session);
        if (answer.empty() || answer.back() != '\n') std::abort();
        start = end + 1;
    }
    // Whatever the client sent, what reaches the radio is whole commands.
    if (!rig.sent.empty() && rig.sent.back() != ';') std::abort();
    return 0;
}
