/*
 * Reads and writes the text that ties log records to their network identities, and hashes a log
 * line so that its record can be recognised by content. Parsing splits each line into views of the
 * input, checks them and files the entry under keeper and sequence number. Formatting walks that
 * map, so rewritten text is sorted and has one line per identity.
 */
#include "stationnet/identity_file.h"

#include <charconv>

namespace stationnet {

std::uint64_t Fingerprint(std::string_view line) {
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (unsigned char c : line) h = (h ^ c) * 1099511628211ull;
    // 0 stays free to mean "no fingerprint": the parser refuses an R line that carries it.
    return h == 0 ? 1 : h;
}

std::string IdentityFileName(const std::string& logFile) { return logFile + ".net"; }

namespace {

std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> out;
    // Empty fields count: "a;;b" gives three, so the parser can test for exact field counts.
    while (true) {
        const std::size_t semi = line.find(';');
        out.push_back(line.substr(0, semi));
        if (semi == std::string_view::npos) return out;
        line.remove_prefix(semi + 1);
    }
}

bool Number(std::string_view t, std::uint64_t& v, int base = 10) {
    if (t.empty()) return false;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v, base);
    // The whole text must be used up: "12x" fails, though v may then already hold 12.
    return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

}  // namespace

IdentityFileData ParseIdentityFile(std::string_view text) {
    IdentityFileData d;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        const std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        const auto f = Fields(line);
        if (f.size() == 2 && f[0] == "S") {
            std::uint64_t n = 0;
            // The largest S line wins, whatever their order.
            if (Number(f[1], n)) d.HighestIssued = std::max(d.HighestIssued, n);
            continue;
        }
        IdentityEntry e;
        if (f.size() == 5 && f[0] == "R") {
            if (!Number(f[4], e.Print, 16) || e.Print == 0) continue;
        } else if (f.size() == 4 && f[0] == "T") {
            e.Deleted = true;
        } else {
            continue;
        }
        // Sequence number 0 is refused, while version 0 passes here.
        if (!ValidName(f[1]) || !Number(f[2], e.Id.Seq) || !Number(f[3], e.Id.Version) ||
            e.Id.Seq == 0)
            continue;
        e.Id.Keeper = std::string(f[1]);
        d.Entries[{e.Id.Keeper, e.Id.Seq}] = e;
    }
    return d;
}

std::string IdentityLine(const IdentityEntry& e) {
    // 64 bits take at most 16 hex digits, plus the closing zero.
    char print[17];
    auto r = std::to_chars(print, print + sizeof print - 1, e.Print, 16);
    *r.ptr = 0;
    std::string out = e.Deleted ? "T;" : "R;";
    out += e.Id.Keeper + ";" + std::to_string(e.Id.Seq) + ";" + std::to_string(e.Id.Version);
    if (!e.Deleted) out += std::string(";") + print;
    return out;
}

std::string FormatIdentityFile(const IdentityFileData& d) {
    std::string out;
    for (const auto& [key, e] : d.Entries) out += IdentityLine(e) + "\n";
    // Left out at 0, which is what the parser starts from.
    if (d.HighestIssued > 0) out += "S;" + std::to_string(d.HighestIssued) + "\n";
    return out;
}

}  // namespace stationnet
