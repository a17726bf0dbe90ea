// What the benchmarks of the log share: the shipped country data and a pool
// of calls of many countries, with repeats as a real log has them.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "log/country_data.h"

namespace bench {

inline const logbook::CountryData& Countries() {
    static const logbook::CountryData data = logbook::LoadCountryData(TARVO_BINARY_DIR "/");
    return data;
}

inline std::vector<std::string> CallPool(std::mt19937& rng) {
    static const char* const prefixes[] = {"DL", "DK", "G",   "M",  "F",  "I",  "EA", "OH", "SM",
                                           "LA", "OK", "SP",  "UA", "UR", "YO", "LZ", "9A", "S5",
                                           "HA", "OE", "HB9", "ON", "PA", "K",  "W",  "N",  "VE",
                                           "JA", "VK", "ZL",  "PY", "LU", "ZS", "4X", "VU"};
    std::vector<std::string> calls;
    for (int i = 0; i < 30000; ++i) {
        std::string c = prefixes[rng() % std::size(prefixes)];
        c += static_cast<char>('0' + rng() % 10);
        for (int k = 0, n = 1 + static_cast<int>(rng() % 3); k < n; ++k)
            c += static_cast<char>('A' + rng() % 26);
        calls.push_back(c);
    }
    return calls;
}

}  // namespace bench
