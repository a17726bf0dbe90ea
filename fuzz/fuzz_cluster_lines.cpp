// What a cluster node sends: telnet bytes with option requests, taken apart
// by the telnet client into lines, each line read as a spot (fields, band and
// mode, the frequency for tuning) or a skimmer line, and the node list's
// comma rule on the same lines.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "cluster/cluster_list.h"
#include "cluster/spot_line.h"
#include "cluster/telnet_client.h"
#include "fuzz_support.h"

namespace {

// The node's bytes arrive in one read; whatever the client answers is dropped.
class InputSocket : public platform::TcpSocket {
public:
    explicit InputSocket(std::string bytes) : bytes_(std::move(bytes)) {}
    bool IsOpen() const override { return true; }
    int LastErrorCode() const override { return 0; }
    std::string ReadAvailable(std::size_t) override { return std::exchange(bytes_, std::string()); }
    bool Write(std::string_view, unsigned) override { return true; }

private:
    std::string bytes_;
};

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
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::uint64_t now = 0;
    cluster::TelnetClient client({[&now] { return now; }, [&now](unsigned ms) { now += ms; }},
                                 std::make_unique<InputSocket>(bytes));
    client.TermType = "dumb";
    if (client.WaitingData() > cluster::TelnetClient::kMaxPending)
        fuzz::Mismatch("pending text over its cap");
    while (auto line = client.NextLine('\r')) ReadLine(*line);
    return 0;
}
