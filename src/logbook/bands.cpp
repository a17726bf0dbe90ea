/*
 * Maps a frequency text in Hz to a 1-based band index and that index to its label, with 0 for no
 * band: "14074000" gives 7, then "20m".
 */
#include "logbook/bands.h"

#include "platform/text.h"

namespace logbook {

std::size_t BandIndexOfFreq(std::string_view hzText) {
    const auto hz = platform::TextToFloat(hzText);
    if (!hz) return 0;
    const double mhz = *hz / 1000000;
    for (std::size_t i = 0; i < kBandTable.size(); ++i)
        if (mhz >= kBandTable[i].FromMHz && mhz <= kBandTable[i].ToMHz) return i + 1;
    return 0;
}

std::string_view BandLabel(std::size_t bandIndex) {
    if (bandIndex == 0 || bandIndex > kBandTable.size()) return {};
    return kBandTable[bandIndex - 1].Label;
}

}  // namespace logbook
