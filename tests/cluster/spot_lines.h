// Spot lines laid out as real nodes write them: "DX de ", the spotter with
// its ':' padded to nine characters, the frequency right-aligned in nine, two
// blanks, the DX call in twelve, the comment in thirty, the time and "Z". A
// longer spotter or frequency pushes the rest right, as on the air.
#pragma once

#include <string>

namespace clustertest {

inline std::string Pad(std::string s, std::size_t n) {
    if (s.size() < n) s.append(n - s.size(), ' ');
    return s;
}

inline std::string Right(const std::string& s, std::size_t n) {
    return s.size() < n ? std::string(n - s.size(), ' ') + s : s;
}

inline std::string SpotText(const std::string& spotter, const std::string& freq,
                            const std::string& dx, const std::string& comment,
                            const std::string& time, const std::string& locator = "") {
    std::string line = "DX de " + Pad(spotter, 9) + Right(freq, 9) + "  " + Pad(dx, 12) + " " +
                       Pad(comment, 30) + " " + time + "Z";
    if (!locator.empty()) line += " " + locator;
    return line;
}

}  // namespace clustertest
