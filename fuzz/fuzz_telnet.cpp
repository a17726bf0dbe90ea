// A cluster node's byte stream as the telnet side takes it: option
// negotiation, sub-negotiation and text, arriving in chunks whose sizes come
// from the input, read as the login dialogue and the spot loop read it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "cluster/telnet_codec.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::string_view stream(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t chunk = data[0] % 64 + 1;
    cluster::TelnetCodec codec("ANSI");
    std::size_t written = 0;
    bool prompt = false, welcome = false;
    for (std::size_t at = 0; at < stream.size(); at += chunk) {
        codec.Receive(stream.substr(at, std::min(chunk, stream.size() - at)));
        if (!prompt && codec.Skip("login: ")) {
            prompt = true;
            codec.Send("N0CALL\r\n");
        } else if (prompt && !welcome) {
            welcome = codec.Take(">\r\n").has_value();
        } else if (welcome) {
            while (codec.Take("\r")) {}
            // An unfinished line never grows past the cap.
            if (codec.Text().size() > cluster::TelnetCodec::kMaxLine)
                fuzz::Mismatch("unfinished line past its cap");
        }
        written += codec.Output().size();
        codec.Output().clear();
    }
    // Every request is answered with a few bytes at most: a node cannot make
    // the client send more than a small multiple of what it received.
    if (written > 3 * stream.size() + 64)
        fuzz::Mismatch("answers out of proportion to the requests");
    return 0;
}
