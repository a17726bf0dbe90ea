// The list of cluster nodes, dxclusters.dat, as the chooser shows it and
// takes a node's host and port from a chosen line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "cluster/cluster_list.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const std::string& line : cluster::ClusterListLines(text)) {
        if (line.empty()) fuzz::Mismatch("an empty line in the chooser");
        const cluster::NodeAddress a = cluster::SplitClusterLine(line);
        if (a.Port && !a.Host) fuzz::Mismatch("a port without a host");
    }
    cluster::SplitClusterLine(text);
    return 0;
}
