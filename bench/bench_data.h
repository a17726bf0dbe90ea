// What the benchmarks of the log share: the shipped country data, a pool of
// calls of many countries with repeats as a real log has them, the plain
// fields of a generated contact, and a small fixed random sequence.
#pragma once

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "logbook/country_data.h"
#include "logbook/log_record.h"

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

// Contact i of a generated log (40 a day from 2005 on) with the call, the
// frequency in Hz and the mode the caller drew.
inline logbook::TLogItems PlainRecord(int i, std::string call, const char* hz, const char* mode) {
    logbook::TLogItems r;
    r[logbook::field::OwnCall] = "ZZ9ZZ";
    r[logbook::field::Call] = std::move(call);
    char stamp[16];
    const int day = i / 40;
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d00", 2005 + day / 336,
                  1 + day / 28 % 12, 1 + day % 28, i % 24, i % 60);
    r[logbook::field::QsoDateTime] = stamp;
    r[logbook::field::Duration] = "0";
    r[logbook::field::Freq] = hz;
    r[logbook::field::RxFreq] = "0";
    r[logbook::field::Mode] = mode;
    r[logbook::field::RstSent] = "599";
    r[logbook::field::RstRcvd] = "579";
    return r;
}

// The same sequence on every run and every machine.
class Rng {
public:
    std::uint32_t Next() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(state_ >> 33);
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint32_t>(n)); }
    template <typename T, std::size_t N>
    const T& Pick(const T (&a)[N]) {
        return a[Below(static_cast<int>(N))];
    }

private:
    std::uint64_t state_ = 0x2013040514300042ULL;
};

}  // namespace bench
