// The cluster node's lines as values: spot lines cut into their fields, the
// band and mode of a spot's frequency, the skimmer lines' quoted word. Plain
// functions without state.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cluster {

// Blanks and control characters removed from both ends.
std::string TrimLine(std::string_view line);

// Upper-cased first five characters are "DX DE".
bool IsSpotLine(std::string_view line);

struct Spot {
    std::string Spotter;    // upper case, the first ':' removed
    std::string Frequency;  // kHz as the node wrote it, e.g. "14025.5"
    std::string DxCall;     // upper case
    std::string Comment;
    std::string Time;  // "hhmm" as written
    bool operator==(const Spot&) const = default;
};

// A spot line is laid out in columns: spotter from 7, the frequency
// right-aligned in 17-24, the DX call from 27, the comment in 40-69 and the
// time in 71-74. Real nodes break the columns in two ways: a nine-character
// frequency (1296100.0) starts in column 16, and a ten-character spotter
// ("KO7SS-7-#:") pushes the rest of the line right by one. So the frequency
// and the DX call are read as the whole words found around their columns, and
// the columns after them move by as much as the frequency ends past column 24;
// a standard line gives exactly the fields of the columns. Nothing for a line
// shorter than 75 characters (plus that shift).
std::optional<Spot> ParseSpotLine(std::string_view line);

// Radio mode numbers of the radio link.
enum RadioModeNumber {
    mLSB = 1,
    mUSB = 2,
    mCW = 3,
    mFM = 4,
    mAM = 5,
    mDATA = 6,
    mCWRev = 7,
    mDATARev = 9
};

struct FrequencyClass {
    int Band = 0;     // 1, 3, 5, 7, 10, ... 432; 0 for text that is not a number
    int Mode = mUSB;  // a radio mode number
    bool operator==(const FrequencyClass&) const = default;
};

// The band number is the frequency in whole MHz with 29 taken as 28, 51-54 as
// 50, 145-148 as 144 and 430 upwards as 432; 5 only inside the band table's
// 60 m limits (anything else near 5 MHz is band 0). The mode follows the band
// plan's CW, data and phone segments; CW becomes CW reversed when cwRev is set.
FrequencyClass ClassifyFrequency(std::string_view kHzText, bool cwRev);

// "160m" ... "70cm" for the bands that have a filter box, empty for others.
std::string BandLabel(int band);
// Every band that has a label, in the order of the filter boxes.
inline constexpr int kFilterBands[] = {1, 3, 5, 7, 10, 14, 18, 21, 24, 28, 50, 70, 144, 432};

enum class ModeGroup { CW, Data, Phone };
ModeGroup ModeGroupOf(int radioMode);

// The mode name a spot is looked up under in the log, by radio model (0 K2,
// 1 K3, 2 KX3) and radio mode number; empty where there is none.
std::string SpotModeName(int radioModel, int radioMode);

// The quoted word of a "To ALL de SKIMMER" line; nothing when the line has no
// pair of double quotes or the pair is empty.
std::optional<std::string> SkimmerWord(std::string_view line);
bool IsSkimmerLine(std::string_view line);

// A spot's kHz text as MHz text for tuning: the decimal point taken out and
// put back three places further left ("14025.0" gives "14.0250"). Nothing when
// the text holds no decimal point.
std::optional<std::string> SpotFrequencyMHz(std::string_view kHzText);

}  // namespace cluster
