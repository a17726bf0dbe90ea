/*
 * Copies the shipped node list into the data folder once, cuts a list's text into lines and takes
 * host and port out of one line. Only InstallClusterList touches files; the other functions work
 * on text handed to them. Quotes are dealt with in two steps: NextComma respects them while the
 * fields are separated, Unquoted removes them afterwards.
 */
#include "cluster/cluster_list.h"

#include "platform/atomic_file.h"

namespace cluster {

namespace {

// Where the next comma outside double quotes is, from `from`; npos if none.
std::size_t NextComma(std::string_view s, std::size_t from) {
    // The scan starts outside quotes, so from must be 0 or just past a separating comma. An
    // unclosed quote hides the commas after it.
    bool quoted = false;
    for (std::size_t i = from; i < s.size(); ++i) {
        if (s[i] == '"') quoted = !quoted;
        else if (s[i] == ',' && !quoted) return i;
    }
    return std::string_view::npos;
}

std::string Unquoted(std::string_view s) {
    std::string out;
    for (char c : s)
        if (c != '"') out += c;
    return out;
}

std::string InFolder(std::string folder, const char* name) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder + name;
}

}  // namespace

bool InstallClusterList(const std::string& shippedFolder, const std::string& dataFolder,
                        std::string& error) {
    const std::string target = InFolder(dataFolder, kClusterListFileName);
    if (platform::FileExists(target)) return true;
    std::string text;
    if (!platform::ReadFile(InFolder(shippedFolder, kClusterListFileName), text))
        return true;  // none shipped
    const platform::WriteResult r = platform::WriteFileAtomically(target, text, 0644);
    if (!r.ok) error = r.error;
    return r.ok;
}

std::vector<std::string> ClusterListLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The test allows start == size, which is where a text ending in a line break leaves it; the
    // empty line found there is dropped below.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.find_first_not_of(" \t") != std::string_view::npos) lines.emplace_back(line);
        start = end + 1;
    }
    return lines;
}

NodeAddress SplitClusterLine(std::string_view line) {
    NodeAddress a;
    const std::size_t first = NextComma(line, 0);
    if (first == std::string_view::npos) return a;
    const std::size_t second = NextComma(line, first + 1);
    if (second == std::string_view::npos) {
        a.Host = Unquoted(line.substr(first + 1));
        return a;
    }
    // For "A, B",node,7300,x the commas found are at 6, 11 and 16, which gives node and 7300.
    a.Host = Unquoted(line.substr(first + 1, second - first - 1));
    const std::size_t third = NextComma(line, second + 1);
    if (third != std::string_view::npos)
        a.Port = Unquoted(line.substr(second + 1, third - second - 1));
    return a;
}

}  // namespace cluster
