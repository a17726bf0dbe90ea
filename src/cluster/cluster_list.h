// The list of known cluster nodes, "dxclusters.dat": one node a line, fields
// separated by commas, any field optionally in double quotes: a description,
// the host, the port and remarks.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cluster {

inline constexpr const char kClusterListFileName[] = "dxclusters.dat";

// The non-empty lines of the file, as the chooser shows them.
std::vector<std::string> ClusterListLines(std::string_view text);

struct NodeAddress {
    std::optional<std::string> Host;  // nothing: leave the host field alone
    std::optional<std::string> Port;  // nothing: leave the port field alone
    bool operator==(const NodeAddress&) const = default;
};

// Puts the list shipped with the program into the data folder when the data
// folder has none yet; an existing list is the operator's and stays. False
// only when a copy was needed and failed (error says why).
bool InstallClusterList(const std::string& shippedFolder, const std::string& dataFolder,
                        std::string& error);

// The description is dropped up to its comma; the host is the next field and
// the port the field after it, each without its double quotes. The port is
// taken only when a comma follows it; a line without a comma gives nothing.
// A comma inside double quotes belongs to its field.
NodeAddress SplitClusterLine(std::string_view line);

}  // namespace cluster
