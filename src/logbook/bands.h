// The amateur bands by frequency: the one table that turns a frequency into a
// band, for the worked-before check, the statistics rows and the spot filter.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace logbook {

struct BandRange {
    std::string_view Label;
    double FromMHz, ToMHz;  // both included
};

// 60 m reaches 5.45 MHz: the band button tunes 5.4035 MHz and national
// allocations go up to 5.4065 MHz.
inline constexpr std::array<BandRange, 17> kBandTable = {{
    {"2190m", 0.136, 0.137},
    {"160m", 1.8, 2.0},
    {"80m", 3.5, 4.0},
    {"60m", 5.25, 5.45},
    {"40m", 7.0, 7.3},
    {"30m", 10.0, 10.15},
    {"20m", 14.0, 14.35},
    {"17m", 18.0, 18.168},
    {"15m", 21.0, 21.45},
    {"12m", 24.0, 24.99},
    {"10m", 28.0, 29.7},
    {"6m", 50, 54},
    {"4m", 70, 71},
    {"2m", 144, 148},
    {"1.25m", 222, 225},
    {"70cm", 420, 450},
    {"23cm", 1240, 1300},
}};

// 1 + the position in kBandTable of the first band that holds the frequency
// (Hz as text); 0 outside every band or for a text that is not a number.
std::size_t BandIndexOfFreq(std::string_view hzText);

// The label of a band index of BandIndexOfFreq; empty for 0.
std::string_view BandLabel(std::size_t bandIndex);

}  // namespace logbook
