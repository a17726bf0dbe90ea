// The propagation and version service: its request address, the reply
// split into twelve fields, and how the fields are shown.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace prop {

// Positions of the reply's fields.
enum Field : std::size_t {
    Version = 0,
    Date = 2,
    Sunspots = 3,
    SolarFlux = 4,
    AIndex = 5,
    KIndex = 6,
    HighBand = 7,
    MidBand = 8,
    LowBand = 9,
    Condition = 10,
    Forecast = 11,
};
using PropFields = std::array<std::string, 12>;

// Replies are a few hundred bytes; what comes past this is not read.
inline constexpr std::size_t kReplyCap = 64 * 1024;

// Control bytes, the blank, bytes from 127 up and "%<>[]\^_`{|}~ become
// "%XX"; everything else stays.
std::string PropUrlEncode(std::string_view text);
// "http://HOST/tarvo_chk.php?call=...&rig=...&platform=Linux&version=...".
std::string PropRequestUrl(const std::string& host, const std::string& call, const std::string& rig,
                           const std::string& version);
// Every run from "<" to the next ">" removed; a "<" without a ">" after it
// is removed alone.
std::string StripTags(std::string_view text);
// Fills the positions the reply holds as "|"-ended fields, at most twelve,
// and keeps the others; gives how many were filled.
int SplitReply(const std::string& body, PropFields& fields);
// 0 for "^" at the end, 2 for "v", else 1.
int TrendPicture(std::string_view text);
// Byte-wise: "10.0" is older than "2.03", "2.03a" newer.
bool IsNewerVersion(std::string_view reported, std::string_view current);

// The button's hint for the fields.
std::string PropHint(const PropFields& f);
// The sun picture of the condition code ("S" 0, "D" 1, "B" 2), or -1 to keep it.
int ConditionPicture(std::string_view condition);
// The forecast's colour for the condition code; false to keep it.
bool ForecastColour(std::string_view condition, std::uint32_t& rgb);

// A band condition: its name and colour ("Normal" in black when not a
// number; outside 0 to 5 the nearest end of the table).
struct BandCondition {
    std::string Name;
    std::uint32_t Colour;
};
BandCondition BandConditionOf(std::string_view field);

}  // namespace prop
