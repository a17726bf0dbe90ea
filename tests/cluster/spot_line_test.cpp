/*
 * Checks the cluster line functions against tables of input and expected results, without a
 * window, a socket or an event loop. SpotText() lays out the lines, and ParseSpotLine() must turn
 * each into a Spot or reject it. The frequency text of a spot is what ClassifyFrequency() reads,
 * and its band and mode numbers are in turn the input of BandLabel(), ModeGroupOf() and
 * SpotModeName(). One test compares the 60 m limits with logbook::BandOfFreq(), so a change to
 * either side alone can fail here. The tests share no state and can run in any order.
 */
#include "cluster/spot_line.h"

#include <gtest/gtest.h>

#include <random>

#include <fmt/format.h>

#include "cluster/spot_lines.h"
#include "logbook/country_data.h"

namespace cluster {
namespace {

using clustertest::SpotText;

// One line and the spot it must yield. An empty want means that the parser has to reject the line;
// what only names the case in a failure trace.
struct LineCase {
    const char* what;
    std::string line;
    std::optional<Spot> want;
};

TEST(SpotLine, FieldsComeFromTheColumnsAndFromWholeWordsWhenTheColumnsShift) {
    const LineCase cases[] = {
        {"standard", SpotText("W3LPL:", "14025.5", "DL1ABC", "CQ up 2", "1234", "FN20"),
         Spot{"W3LPL", "14025.5", "DL1ABC", "CQ up 2", "1234"}},
        {"nine-character frequency from column 16",
         SpotText("W1AW:", "1296100.0", "OH2XYZ", "EME", "0001"),
         Spot{"W1AW", "1296100.0", "OH2XYZ", "EME", "0001"}},
        {"ten-character spotter pushes the line right",
         SpotText("KO7SS-7-#:", "14025.0", "K1ABC", "CW 20 dB 22 WPM CQ", "2359"),
         Spot{"KO7SS-7-#", "14025.0", "K1ABC", "CW 20 dB 22 WPM CQ", "2359"}},
        {"both at once", SpotText("KO7SS-7-#:", "1296100.0", "W5XYZ", "JT65", "0102"),
         Spot{"KO7SS-7-#", "1296100.0", "W5XYZ", "JT65", "0102"}},
        {"lower case is raised for the calls only",
         SpotText("dl1xx:", "7012.0", "ea8/dk1a", "tnx qso", "0815"),
         Spot{"DL1XX", "7012.0", "EA8/DK1A", "tnx qso", "0815"}},
        {"a twelve-character call fills its column",
         SpotText("G3XYZ:", "21295.0", "VP2E/DL1ABCD", "", "1700"),
         Spot{"G3XYZ", "21295.0", "VP2E/DL1ABCD", "", "1700"}},
        {"a comment that fills its column",
         SpotText("N2XX:", "14200.0", "W1ABC", "this comment runs on and on pa", "2000"),
         Spot{"N2XX", "14200.0", "W1ABC", "this comment runs on and on pa", "2000"}},
        {"a frequency that is not a number is kept as text",
         SpotText("N0CALL:", "abc", "K9ZZ", "", "1111"), Spot{"N0CALL", "abc", "K9ZZ", "", "1111"}},
        {"no time in its columns", SpotText("W3LPL:", "14025.5", "DL1ABC", "CQ", "    "),
         Spot{"W3LPL", "14025.5", "DL1ABC", "CQ", "    "}},
        {"a line cut before its time",
         SpotText("W3LPL:", "14025.5", "DL1ABC", "CQ", "12").substr(0, 72), std::nullopt},
        {"74 characters", SpotText("W3LPL:", "14025.5", "DL1ABC", "CQ", "1234").substr(0, 74),
         std::nullopt},
        {"a shifted line one short",
         SpotText("KO7SS-7-#:", "14025.0", "K1ABC", "", "2359").substr(0, 75), std::nullopt},
        {"noise", "DX de " + std::string(90, 'x'), std::nullopt},
        {"short noise", "DX de garbage", std::nullopt},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.what);
        SCOPED_TRACE(c.line);
        const std::optional<Spot> got = ParseSpotLine(c.line);
        ASSERT_EQ(got.has_value(), c.want.has_value());
        // Both sides are empty here, so there are no fields to compare and got must not be
        // dereferenced.
        if (!got) continue;
        EXPECT_EQ(got->Spotter, c.want->Spotter);
        EXPECT_EQ(got->Frequency, c.want->Frequency);
        EXPECT_EQ(got->DxCall, c.want->DxCall);
        EXPECT_EQ(got->Comment, c.want->Comment);
        EXPECT_EQ(got->Time, c.want->Time);
    }
}

TEST(SpotLine, AnyLineIsReadWithinItsBounds) {
    // Line noise of every length, blanks and colons where the columns are.
    std::mt19937 rng(16);
    // Blank, colon and dot are listed twice to make them more frequent, since they separate the
    // fields. The last character, \xff, is negative where char is signed, which tries the
    // character handling outside ASCII.
    const std::string alphabet = "  ::..0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-#/\t\xff";
    for (int i = 0; i < 20000; ++i) {
        std::string line = "DX de ";
        // Zero to 159 characters follow the six of "DX de ", so the lengths fall on both sides of
        // the 75 that a standard line has.
        const std::size_t n = rng() % 160;
        for (std::size_t k = 0; k < n; ++k) line += alphabet[rng() % alphabet.size()];
        const std::optional<Spot> s = ParseSpotLine(line);
        if (!s) continue;
        // The three fields are separate pieces of the line, so together they can never be longer
        // than the line itself.
        EXPECT_LE(s->Spotter.size() + s->Frequency.size() + s->DxCall.size(), line.size()) << line;
        EXPECT_LE(s->Time.size(), 4u);
        // The result is not looked at; the call only has to cope with whatever text the parser let
        // through as a frequency.
        ClassifyFrequency(s->Frequency, false);
    }
}

TEST(SpotLine, StandardLinesGiveExactlyTheFieldsOfTheColumns) {
    // The fixed columns of the layout, read literally, for lines that keep them.
    auto cols = [](const std::string& l, std::size_t a, std::size_t b) {
        // Takes columns counted from 1 with both ends included, so cols(line, 71, 74) becomes
        // substr(70, 4).
        return l.substr(a - 1, b - a + 1);
    };
    for (const char* freq : {"1820.0", "14025.5", "144300.0", "50110.0"}) {
        const std::string line = SpotText("OH2BH:", freq, "JA1XYZ", "559 nice signal", "0930");
        const auto s = ParseSpotLine(line);
        ASSERT_TRUE(s) << line;
        // SpotText() right-aligns the frequency in columns 16 to 24. The longest one used here,
        // "144300.0", has eight characters and so just fits into 17 to 24.
        EXPECT_EQ(s->Frequency, TrimLine(cols(line, 17, 24)));
        EXPECT_EQ(s->DxCall, TrimLine(cols(line, 27, 38)));
        EXPECT_EQ(s->Comment, TrimLine(cols(line, 40, 69)));
        EXPECT_EQ(s->Time, cols(line, 71, 74));
    }
}

TEST(SpotLine, TrimAndMarkers) {
    EXPECT_EQ(TrimLine("\n  DX de X \t\r"), "DX de X");
    EXPECT_TRUE(IsSpotLine("dx de W1AW"));
    // Case does not matter in the marker, but its spacing does: a second blank is enough to refuse
    // the line.
    EXPECT_FALSE(IsSpotLine("DX  de"));
    EXPECT_TRUE(IsSkimmerLine("To ALL de SKIMMER 2 : Clicked on \"DL1ABC\""));
    EXPECT_FALSE(IsSkimmerLine("To ALL de W1AW: hello"));
}

// An empty pair counts as no word at all, not as an empty word, and so does a single quote without
// its partner. Text in a second pair is ignored.
TEST(SpotLine, SkimmerWordIsTheTextBetweenTheFirstPairOfQuotes) {
    const struct {
        const char* line;
        std::optional<std::string> want;
    } cases[] = {
        {"To ALL de SKIMMER 2 : Clicked on \"DL1ABC\" at 14025.0", "DL1ABC"},
        {"To ALL de SKIMMER : \"K1ABC\" \"W2XYZ\"", "K1ABC"},
        {"To ALL de SKIMMER : no quotes here", std::nullopt},
        {"To ALL de SKIMMER : empty \"\" pair", std::nullopt},
        {"To ALL de SKIMMER : one \"quote only", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(SkimmerWord(c.line), c.want) << c.line;
}

// The pairs sit on either side of a segment limit, and the limit itself belongs to the upper
// segment: 7034.9 is still CW, 7035 is already data. Text that is not a plain number, such as
// "14,025", gives band 0 with mUSB.
TEST(ClassifyFrequency, BandsAndModesBySegment) {
    const struct {
        const char* khz;
        int band;
        int mode;
    } cases[] = {
        {"1839.9", 1, mCW},    {"1840.0", 1, mLSB},
        {"3599.9", 3, mCW},    {"3600", 3, mLSB},
        {"5351.5", 5, mUSB},   {"5366.5", 5, mUSB},
        {"7034.9", 7, mCW},    {"7035", 7, mDATA},
        {"7042.9", 7, mDATA},  {"7043", 7, mLSB},
        {"10139.9", 10, mCW},  {"10140", 10, mDATA},
        {"14025.5", 14, mCW},  {"14069.9", 14, mCW},
        {"14070", 14, mDATA},  {"14085", 14, mDATA},
        {"14100", 14, mUSB},   {"14200", 14, mUSB},
        {"18094.9", 18, mCW},  {"18095", 18, mDATA},
        {"18110", 18, mUSB},   {"21069.9", 21, mCW},
        {"21070", 21, mDATA},  {"21110", 21, mUSB},
        {"24914.9", 24, mCW},  {"24915", 24, mDATA},
        {"24930", 24, mUSB},   {"28069.9", 28, mCW},
        {"28070", 28, mDATA},  {"28100", 28, mUSB},
        {"29499.9", 28, mUSB}, {"29600", 28, mFM},
        {"50109.9", 50, mCW},  {"50110", 50, mUSB},
        {"52000", 50, mUSB},   {"54999", 50, mUSB},
        {"70200", 70, mCW},    {"144199", 144, mCW},
        {"144200", 144, mUSB}, {"146500", 144, mUSB},
        {"430000", 432, mCW},  {"432100.0", 432, mCW},
        {"432200", 432, mUSB}, {"1296100.0", 432, mUSB},
        {"2000", 2, mUSB},     {"500", 0, mUSB},
        {"5000", 0, mUSB},     {"5600", 0, mUSB},
        {"abc", 0, mUSB},      {"", 0, mUSB},
        {"14,025", 0, mUSB},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClassifyFrequency(c.khz, false), (FrequencyClass{c.band, c.mode})) << c.khz;
        // The reverse flag may only turn mCW into mCWRev; data and voice modes have to come out
        // the same with it and without it.
        const int rev = c.mode == mCW ? mCWRev : c.mode;
        EXPECT_EQ(ClassifyFrequency(c.khz, true), (FrequencyClass{c.band, rev}))
            << c.khz << " reversed";
    }
}

TEST(ClassifyFrequency, SixtyMetresEndWhereTheBandTableSays) {
    // The log, the statistics and the cluster must agree on what is 60 m.
    int inside = 0;
    // Counting whole tenths from 5000.0 to 5600.0 kHz keeps rounding errors from adding up over
    // the 6001 steps.
    for (int tenths = 50000; tenths <= 56000; ++tenths) {
        const double khz = tenths / 10.0;
        const std::string text = fmt::format("{:.1f}", khz);
        // BandOfFreq() is given hertz as text, so 5351.5 kHz is passed as "5351500".
        const bool table = logbook::BandOfFreq(fmt::format("{:.0f}", khz * 1000)) == "60m";
        EXPECT_EQ(ClassifyFrequency(text, false).Band == 5, table) << text;
        inside += table;
    }
    // If neither side ever reported 60 m, every comparison above would still pass. More than 1000
    // steps of 0.1 kHz demand over 100 kHz on which both say yes.
    EXPECT_GT(inside, 1000);
}

TEST(SpotLine, BandLabelsModeGroupsAndLogModeNames) {
    const struct {
        int band;
        const char* label;
    } labels[] = {{1, "160m"}, {3, "80m"},    {5, "60m"},  {7, "40m"},  {10, "30m"}, {14, "20m"},
                  {18, "17m"}, {21, "15m"},   {24, "12m"}, {28, "10m"}, {50, "6m"},  {70, "4m"},
                  {144, "2m"}, {432, "70cm"}, {0, ""},     {2, ""},     {222, ""}};
    // Band numbers without a label, such as 0 for an unknown frequency, must give an empty text.
    for (const auto& l : labels) EXPECT_EQ(BandLabel(l.band), l.label) << l.band;

    EXPECT_EQ(ModeGroupOf(mCWRev), ModeGroup::CW);
    EXPECT_EQ(ModeGroupOf(mDATARev), ModeGroup::Data);
    EXPECT_EQ(ModeGroupOf(mFM), ModeGroup::Phone);
    EXPECT_EQ(ModeGroupOf(mLSB), ModeGroup::Phone);

    // Names for modes 1 to 9, with mode m at index m - 1. The first argument 0 uses k2, while 1
    // and 2 both use k3; the tables differ only at modes 4 and 5, where k2 has no name for FM and
    // AM. Mode 8 has no name in either.
    const char* k2[] = {"SSB", "SSB", "CW", "", "", "BPSK31", "CW", "", "BPSK31"};
    const char* k3[] = {"SSB", "SSB", "CW", "FM", "AM", "BPSK31", "CW", "", "BPSK31"};
    for (int m = 1; m <= 9; ++m) {
        EXPECT_EQ(SpotModeName(0, m), k2[m - 1]) << m;
        EXPECT_EQ(SpotModeName(1, m), k3[m - 1]) << m;
        EXPECT_EQ(SpotModeName(2, m), k3[m - 1]) << m;
    }
}

// The digits are kept as text, so "14025.0" becomes "14.0250" with its last zero. Too few digits
// are filled up with zeros, "14.5" giving "0.0145", and text without a decimal point gives no
// result.
TEST(SpotLine, FrequencyForTuningMovesTheDecimalPointThreePlacesLeft) {
    const struct {
        const char* khz;
        std::optional<std::string> mhz;
    } cases[] = {{"14025.0", "14.0250"},     {"7025.0", "7.0250"}, {"432100.0", "432.1000"},
                 {"1296100.0", "1296.1000"}, {"14.5", "0.0145"},   {"14025", std::nullopt},
                 {"", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(SpotFrequencyMHz(c.khz), c.mhz) << c.khz;
}

}  // namespace
}  // namespace cluster
