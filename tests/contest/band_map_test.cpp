// The band map's spots and rows: one spot a call on each band, respots that
// move, old spots dropped, the radio's row where its frequency falls.
#include <gtest/gtest.h>

#include "contest/band_map.h"

namespace {

using contest::BandMap;
using contest::BandSpot;

// Builds spots by hand and checks which of them the map keeps, which leave by age or by number,
// and how the rows for display come out. Spot takes the band from the frequency and cuts the
// printed kHz after one decimal, so 14030 becomes "14030.0"; Calls lists one band as
// "call@frequency" in the order the map gives. Times are plain milliseconds passed in, so no test
// waits on a clock.
BandSpot Spot(const std::string& call, double khz, std::uint64_t seenMs) {
    BandSpot s;
    s.Call = call;
    s.KHz = khz;
    s.Frequency = std::to_string(khz).substr(0, std::to_string(khz).find('.') + 2);
    s.Band = contest::BandOfKHz(khz);
    s.Mode = "CW";
    s.SeenMs = seenMs;
    return s;
}

std::vector<std::string> Calls(const BandMap& map, const char* band) {
    std::vector<std::string> out;
    for (const BandSpot* s : map.SpotsOf(band)) out.push_back(s->Call + "@" + s->Frequency);
    return out;
}

TEST(BandOfKHz, TheLogsBandTable) {
    EXPECT_EQ(contest::BandOfKHz(14025.5), "20m");
    EXPECT_EQ(contest::BandOfKHz(1296100), "23cm");
    EXPECT_EQ(contest::BandOfKHz(5403.5), "60m");
    EXPECT_EQ(contest::BandOfKHz(12000), "");
}

TEST(BandMap, KeepsOneSpotACallOnEachBandInFrequencyOrder) {
    BandMap map;
    map.Add(Spot("K3LR", 14030.0, 0));
    map.Add(Spot("W1AW", 14010.0, 1));
    map.Add(Spot("DL1ABC", 14020.0, 2));
    map.Add(Spot("K3LR", 7005.0, 3));    // another band: a spot of its own
    map.Add(Spot("W1AW", 14045.0, 4));   // a respot moves it
    map.Add(Spot("G4XYZ", 12000.0, 5));  // outside every band
    EXPECT_EQ(Calls(map, "20m"),
              (std::vector<std::string>{"DL1ABC@14020.0", "K3LR@14030.0", "W1AW@14045.0"}));
    EXPECT_EQ(Calls(map, "40m"), std::vector<std::string>{"K3LR@7005.0"});
    // Three spots on 20m and K3LR's second one on 40m; the 12000 kHz spot has an empty band and is
    // not kept.
    EXPECT_EQ(map.Size(), 4u);
}

TEST(BandMap, OldSpotsGoAndARespotIsNewAgain) {
    BandMap map;
    const std::uint64_t min = 60000;
    map.Add(Spot("K3LR", 14030.0, 0));
    map.Add(Spot("W1AW", 14010.0, 10 * min));
    map.Add(Spot("DL1ABC", 7020.0, 5 * min));
    map.Add(Spot("K3LR", 14030.0, 20 * min));  // spotted again
    const std::uint64_t before = map.Revision();
    // The limit is minute 36 - 30 = 6. W1AW from minute 10 stays, and K3LR stays only because its
    // respot replaced the time 0 with minute 20.
    EXPECT_EQ(map.DropOlderThan(36 * min, 30 * min), 1u);  // DL1ABC, 31 minutes old
    EXPECT_NE(map.Revision(), before);
    EXPECT_EQ(Calls(map, "20m"), (std::vector<std::string>{"W1AW@14010.0", "K3LR@14030.0"}));
    EXPECT_EQ(map.DropOlderThan(40 * min, 30 * min), 0u);  // exactly 30 minutes stays
    // One millisecond more and W1AW goes: a spot must be older than the limit, not just as old.
    EXPECT_EQ(map.DropOlderThan(40 * min + 1, 30 * min), 1u);
    EXPECT_EQ(Calls(map, "20m"), std::vector<std::string>{"K3LR@14030.0"});
}

TEST(BandMap, AFullBandLosesItsOldestSpot) {
    BandMap map(3);
    // i is both the kHz offset and the time seen, so the fourth and fifth spots push out K0AA and
    // K1AA, seen at 0 and 1 ms.
    for (int i = 0; i < 5; ++i) map.Add(Spot("K" + std::to_string(i) + "AA", 14000.0 + i, i));
    EXPECT_EQ(Calls(map, "20m"),
              (std::vector<std::string>{"K2AA@14002.0", "K3AA@14003.0", "K4AA@14004.0"}));
}

TEST(MakeBandMapView, TheRadiosRowFallsBetweenTheSpots) {
    BandMap map;
    map.Add(Spot("W1AW", 14010.0, 0));
    map.Add(Spot("K3LR", 14030.0, 125000));
    const auto spots = map.SpotsOf("20m");
    auto marks = [](const BandSpot& s) {
        return contest::SpotMarks{s.Call == "K3LR", false, s.Call == "W1AW"};
    };
    const struct {
        std::optional<double> radio;
        // Counts rows from 0 with the radio's own row included; -1 when no frequency is known, and
        // then no such row is added.
        int radioRow;
        std::vector<std::string> calls;
    } cases[] = {
        {14020.0, 1, {"W1AW", "<<< radio", "K3LR"}},
        {14010.0, 1, {"W1AW", "<<< radio", "K3LR"}},  // on a spot: after it
        {14000.0, 0, {"<<< radio", "W1AW", "K3LR"}},
        {14100.0, 2, {"W1AW", "K3LR", "<<< radio"}},
        {std::nullopt, -1, {"W1AW", "K3LR"}},
    };
    for (const auto& c : cases) {
        // With the time at 185000 ms, W1AW is 185 s old and shows "3m"; K3LR, seen at 125000, is
        // 60 s old and shows "1m".
        const contest::BandMapView v = contest::MakeBandMapView(spots, c.radio, 185000, marks);
        std::vector<std::string> calls;
        for (const auto& r : v.Rows) calls.push_back(r.Call);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(v.RadioRow, c.radioRow);
    }
    const contest::BandMapView v = contest::MakeBandMapView(spots, 14020.04, 185000, marks);
    EXPECT_EQ(v.Rows[0],
              (contest::BandMapRow{"14010.0", "W1AW", "3m", "new on band", false, "14010.0"}));
    EXPECT_EQ(v.Rows[1].KHz, "14020.0");
    EXPECT_TRUE(v.Rows[1].IsRadio);
    EXPECT_EQ(v.Rows[2], (contest::BandMapRow{"14030.0", "K3LR", "1m", "dupe", false, "14030.0"}));
}

// The top is the row less half the visible rows, 50 - 5 = 45, held between 0 and the last full
// page, 100 - 10 = 90. Eight rows fit into ten, so the top stays 0.
TEST(TopRowFor, KeepsTheRowInTheMiddle) {
    EXPECT_EQ(contest::TopRowFor(50, 10, 100), 45);
    EXPECT_EQ(contest::TopRowFor(2, 10, 100), 0);
    EXPECT_EQ(contest::TopRowFor(98, 10, 100), 90);
    EXPECT_EQ(contest::TopRowFor(5, 10, 8), 0);
}

}  // namespace
