// What a cluster node sends: telnet bytes with option requests, taken apart
// by the telnet client into lines, each line read as a spot (fields, band and
// mode, the frequency for tuning) or a skimmer line, and the node list's
// comma rule on the same lines.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cluster/cluster_list.h"
#include "cluster/spot_line.h"
#include "cluster/telnet_codec.h"
#include "fuzz_support.h"

namespace {

void ReadLine(const std::string& raw) {
    const std::string line = cluster::TrimLine(raw);
    if (cluster::IsSpotLine(line)) {
        if (const auto spot = cluster::ParseSpotLine(line)) {
            if (spot->Spotter.size() + spot->Frequency.size() + spot->DxCall.size() > line.size())
                fuzz::Mismatch("spot fields longer than their line");
            cluster::ClassifyFrequency(spot->Frequency, raw.size() & 1);
            cluster::SpotFrequencyMHz(spot->Frequency);
        }
    } else if (cluster::IsSkimmerLine(line)) {
        cluster::SkimmerWord(line);
    }
    cluster::SplitClusterLine(line);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    cluster::TelnetCodec codec("dumb");
    codec.Receive(std::string_view(reinterpret_cast<const char*>(data), size));
    while (auto line = codec.Take("\r")) ReadLine(*line);
    if (codec.Text().size() > cluster::TelnetCodec::kMaxLine)
        fuzz::Mismatch("unfinished line over its cap");
    return 0;
}
