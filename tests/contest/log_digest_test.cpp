// What the contest aids read of the log: the duplicate rule against the
// worked-before check over a seeded log, the country marks, the rate over
// contacts at known times, and following the index as it grows and changes.
#include <random>

#include <gtest/gtest.h>

#include "contest/log_digest.h"
#include "logbook/alerts.h"
#include "logbook/country_data.h"
#include "logbook/log_index.h"
#include "platform/atomic_file.h"

namespace {

using logbook::TLogItems;
namespace field = logbook::field;

// Fills a log index with made-up contacts, lets the digest follow it, and compares the answers
// with the log's own check or with results worked out by hand. The index comes first in each
// digest test: the digest takes up its contacts in Follow, and after a change to the index the
// tests call Follow again before they ask. Country data from a fixture is passed along where
// country marks or the log's own check need it; the other tests pass null and look only at calls,
// bands, modes and times.
logbook::CountryData Countries() {
    std::string text;
    platform::ReadFile(TARVO_SOURCE_DIR "/tests/fixtures/country/wf1b.dat", text);
    return logbook::CountryData("", text);
}

// The stamp is year to second in 14 digits and the frequency is hertz as text. Neither is checked
// here, so a test can pass a stamp that is no time at all.
TLogItems Record(const std::string& call, const std::string& stamp, const std::string& hz,
                 const std::string& mode) {
    TLogItems r;
    r[field::OwnCall] = "ZZ9ZZ";
    r[field::Call] = call;
    r[field::QsoDateTime] = stamp;
    r[field::Freq] = hz;
    r[field::Mode] = mode;
    return r;
}

TEST(StampSeconds, LogStampsAndOtherTexts) {
    EXPECT_EQ(contest::StampSeconds("19700101000000"), 0);
    EXPECT_EQ(contest::StampSeconds("20240229235959"), 1709251199);
    // Twelve digits are read as a full minute with 0 seconds, which makes this 59 less than the
    // value above.
    EXPECT_EQ(contest::StampSeconds("202402292359"), 1709251140);
    // Too short, a month 13 and a letter among the digits all give no value, which differs from
    // the valid 0 of 1970.
    for (const char* bad : {"", "2024022923595", "20241301000000", "2024010124000a", "x"})
        EXPECT_FALSE(contest::StampSeconds(bad)) << bad;
}

// The duplicate rule of the contest, twin of the log's own check: over a
// seeded log in time order, a call counts as worked exactly when the
// worked-before check finds an earlier contact.
TEST(LogDigest, TheDuplicateRuleAgreesWithTheWorkedBeforeCheck) {
    const logbook::CountryData countries = Countries();
    // The fixed seed draws the same numbers on each run, so a failure can be repeated.
    std::mt19937 rng(11);
    const char* const calls[] = {"DL1ABC", "G4XYZ", "K1AR", "9A1A", "W6HI", "DL2XX", "M0ABC"};
    const char* const hz[] = {"7030000", "14070000", "21070000"};
    const char* const modes[] = {"CW", "SSB"};
    logbook::LogList lines;
    logbook::LogIndex index;
    for (int i = 0; i < 300; ++i) {
        char stamp[32];
        // Spreads the contacts over 1 to 5 June: i = 150 gives day 3, hour 37 % 24 = 13 and minute
        // 30, so "20240603133000".
        std::snprintf(stamp, sizeof stamp, "202406%02d%02d%02d00", 1 + i / 60, i / 4 % 24, i % 60);
        const TLogItems r = Record(calls[rng() % 7], stamp, hz[rng() % 3], modes[rng() % 2]);
        lines.push_back(logbook::JoinLogItems(r));
        // Each contact goes into the lines and the index in the same step, so both hold the same
        // records in the same order for the log's own check.
        index.AddRecord(r, &countries);
    }
    contest::LogDigest digest;
    digest.Follow(index);
    for (int rule = 0; rule <= 3; ++rule) {
        // One start lies at the beginning of the contacts and one among them. The last has a day
        // 99, which is no date, and both sides must still agree on it.
        for (const char* start : {"20240601000000", "20240603120000", "20240699000000"}) {
            logbook::CheckSettings cs;
            cs.Contest_mode = true;
            cs.Duplicate_check = rule;
            cs.ContestStart = start;
            const logbook::CheckInput in{lines, index, &countries, {}, cs};
            // Built from the same mode, rule and start as the settings above; if they differed,
            // the two checks would answer different questions. The 10m band asked for below has no
            // contact in the log.
            const contest::WorkRule wr = contest::WorkRuleOf(true, rule, start);
            for (const char* call : calls)
                for (const char* band : {"40m", "20m", "15m", "10m"})
                    for (const char* mode : modes)
                        EXPECT_EQ(digest.Worked(call, band, mode, wr),
                                  !logbook::CheckCallPlain(in, call, band, mode).WorkedText.empty())
                            << call << " " << band << " " << mode << " rule " << rule << " from "
                            << start;
        }
    }
}

TEST(LogDigest, MarksOutsideContestModeAndByCountry) {
    const logbook::CountryData countries = Countries();
    logbook::LogIndex index;
    index.AddRecord(Record("DL1ABC", "20240601100000", "14070000", "CW"), &countries);
    index.AddRecord(Record("K1AR", "20240601100100", "7030000", "SSB"), &countries);
    contest::LogDigest digest;
    digest.Follow(index);
    // Outside contest mode and with no start, so both contacts count whatever their time.
    const contest::WorkRule anyTime = contest::WorkRuleOf(false, 0, "");
    auto key = [&](const char* call) {
        return contest::CountryKeyOf(logbook::LookupCountry(countries, call));
    };
    using contest::SpotMarks;
    const struct {
        const char *call, *band, *mode;
        // In order: dupe, new country, new on band. A dupe needs the same call, band and mode; the
        // other two look at the country. DL1ABC on 40m is new on band because its country was
        // worked on 20m only, while W1AW on 40m gets no mark since K1AR already gave that country
        // there.
        SpotMarks marks;
        const char* text;
    } cases[] = {
        {"DL1ABC", "20m", "CW", {true, false, false}, "dupe"},
        {"DL1ABC", "20m", "SSB", {false, false, false}, ""},
        {"DL1ABC", "40m", "CW", {false, false, true}, "new on band"},
        {"DK9ZZ", "20m", "CW", {false, false, false}, ""},
        {"9A1A", "20m", "CW", {false, true, false}, "new country"},
        {"W1AW", "40m", "CW", {false, false, false}, ""},
        {"G4ABC", "40m", "CW", {false, true, false}, "new country"},
        {"XX9XX", "20m", "CW", {false, false, false}, ""},  // no country: no country marks
    };
    for (const auto& c : cases) {
        // The country is passed in as a key, looked up by the caller from the spot's call.
        const SpotMarks m = digest.Marks(c.call, c.band, c.mode, key(c.call), anyTime);
        EXPECT_EQ(m, c.marks) << c.call << " " << c.band;
        EXPECT_EQ(contest::MarksText(m), c.text) << c.call << " " << c.band;
    }
}

TEST(LogDigest, RatesOverContactsAtKnownTimes) {
    logbook::LogIndex index;
    // 12 contacts from 12:00 to 12:55, one every 5 minutes, and 7 from
    // 12:51:30 to 12:57:30; one more with a stamp that is none.
    for (int m = 0; m < 60; m += 5)
        index.AddRecord(Record("K1AR", "2024060112" + std::to_string(100 + m).substr(1) + "00",
                               "14000000", "CW"),
                        nullptr);
    for (int m = 51; m <= 57; ++m)
        index.AddRecord(Record("W1AW", "2024060112" + std::to_string(m) + "30", "14000000", "CW"),
                        nullptr);
    // Has no readable time, so it must appear in none of the counts below.
    index.AddRecord(Record("N1MM", "yesterday", "14000000", "CW"), nullptr);
    contest::LogDigest digest;
    digest.Follow(index);
    const long long at1300 = *contest::StampSeconds("20240601130000");
    const long long start = *contest::StampSeconds("20240601000000");
    const struct {
        long long now, start;
        // First the contacts of the last 10 minutes times 6, then those of the last 60 as they
        // are. At 12:55 the short span holds 12:50 and 12:55 plus four of the half-minute ones, so
        // 6 * 6 = 36 an hour; contacts later than the given time are left out.
        contest::Rates rates;
    } cases[] = {
        {at1300, start, {(1 + 7) * 6, 11 + 7}},        // 12:50:00 and 12:00:00 are just out
        {at1300 - 300, start, {(2 + 4) * 6, 12 + 4}},  // at 12:55:00
        {at1300 + 3600, start, {0, 0}},                // an hour later
        {at1300, at1300 - 210, {2 * 6, 2}},            // from 12:56:30 on, that one included
        {at1300 - 3600, start, {6, 1}},                // at 12:00:00, that one included
    };
    for (const auto& c : cases) EXPECT_EQ(digest.RatesAt(c.now, c.start), c.rates) << c.now;
    EXPECT_EQ(contest::RateText({120, 95}), "Rate 10: 120/h  60: 95/h");
}

TEST(LogDigest, FollowsTheIndexAsItGrowsAndChanges) {
    logbook::LogIndex index;
    index.AddRecord(Record("K1AR", "20240601120000", "14000000", "CW"), nullptr);
    contest::LogDigest digest;
    digest.Follow(index);
    const contest::WorkRule any = contest::WorkRuleOf(false, 0, "");
    EXPECT_TRUE(digest.Worked("K1AR", "20m", "CW", any));
    EXPECT_TRUE(digest.Calls().Contains("K1AR"));

    index.AddRecord(Record("W1AW", "20240601120100", "7000000", "SSB"), nullptr);
    index.AddUnloaded();
    digest.Follow(index);
    // Two records and the unloaded one: a record without contents still counts as covered, which
    // keeps the digest's position in step with the index.
    EXPECT_EQ(digest.Covered(), 3u);
    EXPECT_TRUE(digest.Worked("W1AW", "40m", "SSB", any));
    EXPECT_EQ(digest.Calls().Partial("W1", 5).Calls, std::vector<std::string>{"W1AW"});

    // An edited record: what it said before no longer counts.
    index.ReplaceRecord(0, Record("K3LR", "20240601120000", "14000000", "CW"), nullptr);
    // Record 0 was replaced in place, so the number of records is still three and the change
    // cannot be seen from the count alone.
    digest.Follow(index);
    EXPECT_FALSE(digest.Worked("K1AR", "20m", "CW", any));
    EXPECT_TRUE(digest.Worked("K3LR", "20m", "CW", any));
    // The list of calls must forget the old call too, not only the worked check.
    EXPECT_FALSE(digest.Calls().Contains("K1AR"));

    index.Clear();
    digest.Follow(index);
    EXPECT_FALSE(digest.Worked("W1AW", "40m", "SSB", any));
    // From 1970 to a second far beyond the 2024 stamps, about 1.7 billion, so a single contact
    // left over would show. The LL is needed because a shift by 40 does not fit a 32-bit int.
    EXPECT_EQ(digest.CountBetween(0, 1LL << 40), 0u);
}

}  // namespace
