// The radio's serial input through framing and the reply handlers, for each
// model (the first byte picks it), as the receive step hands it over.
#include <cstddef>
#include <cstdint>
#include <string>

#include "radio/reply_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const config::Model models[] = {config::Model::K2, config::Model::K3, config::Model::KX3,
                                           config::Model::None};
    config::Settings settings;
    settings.RadioModel = models[data[0] % 4];
    settings.Use_K3_DSP = data[0] & 4;
    radio::RadioState state;
    radio::LinkState link;
    link.ParserEnabled = true;
    link.Connected = data[0] & 8;
    radio::ReplyParser parser(state, link, settings);
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    // In two pieces, as two reads of the port would give it.
    const std::size_t cut = input.size() / 2;
    link.ReceiveBuffer = input.substr(0, cut);
    parser.ParseReplies();
    link.ReceiveBuffer += input.substr(cut);
    parser.ParseReplies();
    // What a frame is does not depend on the handlers.
    for (bool counted : {false, true}) {
        const std::size_t n = radio::FrameLength(input, counted);
        if (n > input.size()) std::abort();
    }
    return 0;
}
