// What arrives on the station network's topics: the first line of the input
// is the topic, the rest the payload. Every reader takes it or refuses it;
// what a reader takes, written again, reads back the same. The identity
// file beside the log is read from the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "stationnet/identity_file.h"
#include "stationnet/net_message.h"

namespace {

template <class T, class Read>
void RoundTrip(const std::optional<T>& m, Read read) {
    if (m && read(stationnet::Encode(*m)) != m) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace stationnet;
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    const std::size_t nl = in.find('\n');
    const std::string_view topic = in.substr(0, nl);
    const std::string_view payload =
        nl == std::string_view::npos ? std::string_view() : in.substr(nl + 1);
    static const Topics topics("FD-2027");
    const TopicParts parts = ParseTopic(topics, topic);
    if (parts.Kind != TopicKind::Unknown && !parts.Station.empty() && !ValidName(parts.Station))
        std::abort();

    RoundTrip(ReadContact(parts, payload),
              [&](const std::string& p) { return ReadContact(parts, p); });
    RoundTrip(ReadPosition(parts, payload),
              [&](const std::string& p) { return ReadPosition(parts, p); });
    RoundTrip(ReadSerialRequest(payload),
              [](const std::string& p) { return ReadSerialRequest(p); });
    RoundTrip(ReadSerialAnswer(payload), [](const std::string& p) { return ReadSerialAnswer(p); });
    RoundTrip(ReadChat(payload), [](const std::string& p) { return ReadChat(p); });
    RoundTrip(ReadSpot(payload), [](const std::string& p) { return ReadSpot(p); });
    RoundTrip(ReadPass(payload), [](const std::string& p) { return ReadPass(p); });

    const IdentityFileData d = ParseIdentityFile(in);
    if (ParseIdentityFile(FormatIdentityFile(d)).Entries.size() != d.Entries.size()) std::abort();
    return 0;
}
