/*
 * Checks what a call means to the log: the country line, the news, the last contact or contest
 * duplicate, and the short state of a station heard. The fixture holds a log as text lines
 * together with an index built from them, and a test loads records, adjusts the settings and asks
 * about a call, band and mode. Its query helpers put the same question to a plain reference scan
 * and expect an equal answer, so even a query whose result is dropped is a test. The last two
 * tests use this on random logs.
 */
#include "logbook/alerts.h"

#include <random>

#include <gtest/gtest.h>

#include "platform/atomic_file.h"

namespace logbook {

namespace {

const std::string kCountryFile = TARVO_SOURCE_DIR "/tests/fixtures/country/wf1b.dat";

// The first argument is the prefix list, left empty here, so only the country file answers in
// these tests.
CountryData Countries() {
    std::string text;
    platform::ReadFile(kCountryFile, text);
    return CountryData("", text);
}

// Everything is text, as in the log. The stamp is year, month, day, hour, minute and, if given,
// seconds; hz is in hertz. The tables below fill the members by position, so their order matters.
struct Rec {
    std::string call, stamp, hz, mode, name, qth, grid;
};

std::string Line(const Rec& r) {
    TLogItems items;
    items[field::OwnCall] = "ZZ9ZZ";
    items[field::Call] = r.call;
    items[field::QsoDateTime] = r.stamp;
    items[field::Freq] = r.hz;
    items[field::Mode] = r.mode;
    items[field::Name] = r.name;
    items[field::Qth] = r.qth;
    items[field::Grid] = r.grid;
    return JoinLogItems(items);
}

// A small log, oldest first.
const std::vector<Rec> kLog = {
    {"DL1ABC", "20120101100000", "14070000", "CW", "Hans", "Berlin", "JO62qm"},
    {"G4XYZ", "20120102100000", "7030000", "SSB", "John", "Leeds", "IO93fs"},
    {"XX1XX", "20120103090000", "14070000", "CW", "", "", ""},  // no country
    {"DL1ABC", "201201031000", "7030000", "BPSK31", "Hans", "Bonn", ""},
};

class CheckCallTest : public ::testing::Test {
protected:
    // Replaces the whole log. Lines and index are filled in the same loop because record i of the
    // index must describe line i; a line added to one alone would shift the records after it.
    void Load(const std::vector<Rec>& recs) {
        lines.clear();
        index.Clear();
        for (const Rec& r : recs) {
            lines.push_back(Line(r));
            index.AddRecord(SplitLogLine(lines.back()), &countries);
        }
    }
    // Runs the indexed search and the reference search on the same input. The comparison does not
    // end the test when it fails, so the result still goes back to the caller for its own checks.
    CheckCallResult Check(std::string_view call, std::string_view band, std::string_view mode) {
        // Built anew for each query, so a change to the settings or the log between two queries
        // takes effect without reloading.
        const CheckInput in{lines, index, &countries, own, settings};
        CheckCallResult r = CheckCall(in, call, band, mode);
        EXPECT_EQ(r, CheckCallPlain(in, call, band, mode)) << call << " " << band << " " << mode;
        return r;
    }
    WorkedState Worked(std::string_view call, std::string_view band, std::string_view mode) {
        const CheckInput in{lines, index, &countries, own, settings};
        WorkedState w = CheckWorked(in, call, band, mode);
        EXPECT_EQ(w, CheckWorkedPlain(in, call, band, mode)) << call << " " << band << " " << mode;
        return w;
    }

    CountryData countries = Countries();
    LatLon own = LocatorToLatLon("JO31");
    // gtest makes a new fixture object for each test, so settings start from their defaults and a
    // change made in one test does not reach the next.
    CheckSettings settings;
    LogList lines;
    LogIndex index;
};

TEST_F(CheckCallTest, OutsideContestTheNewestEarlierContactIsTheOneShown) {
    Load(kLog);
    // Two records have this call. The older one matches the band and mode asked for, yet the newer
    // one, on 40m BPSK31, is shown: outside a contest, band and mode play no part in the choice.
    const CheckCallResult r = Check("DL1ABC", "20m", "CW");
    EXPECT_EQ(r.WorkedText, "Last QSO on 2012-01-03 at 10:00 on 40m BPSK31.");
    EXPECT_EQ(r.PrevName, "Hans");
    EXPECT_EQ(r.PrevQth, "Bonn");
    // The fields come from one record and are not merged: the newest has no locator, so the JO62qm
    // of the older contact is not used, neither here nor for the distance below.
    EXPECT_EQ(r.PrevGrid, "");
    EXPECT_EQ(r.AlertText, "");
    EXPECT_EQ(r.CountryText, CountryLine(LookupCountry(countries, "DL1ABC"), own));

    // The record's locator gives the distance.
    const CheckCallResult g = Check("G4XYZ", "40m", "SSB");
    EXPECT_EQ(g.PrevGrid, "IO93fs");
    const PathResult path = GreatCircle(false, own, LocatorToLatLon("IO93fs"));
    EXPECT_EQ(g.CountryText,
              CountryLine(LookupCountry(countries, "G4XYZ"), path.DistanceKm, path.BearingDeg));
    // Shows that the locator changed the text; if both positions gave the same line, the check
    // above would prove nothing.
    EXPECT_NE(g.CountryText, CountryLine(LookupCountry(countries, "G4XYZ"), own));
}

TEST_F(CheckCallTest, NewOnesOverallOnTheBandAndOnBandAndMode) {
    Load(kLog);
    struct Case {
        const char *call, *band, *mode, *alerts;
    };
    // Outside a contest the widest news hides the narrower. KH6AB also has a new prefix and
    // country, but only the continent is named. G3AAA is on a continent already worked on 20m CW,
    // by DL1ABC, so the search goes on to its prefix, G3, and its country, which the log has on
    // 40m only. G4XYZ on 40m CW is news for the mode, as the log has 40m in SSB and BPSK31 only.
    const Case cases[] = {
        {"KH6AB", "20m", "CW", "New continent. "},
        {"DL2XYZ", "20m", "CW", "New WPX. "},
        {"G3AAA", "20m", "CW", "New WPX. New country on 20m. "},
        {"G4XYZ", "40m", "CW", "New continent on 40m CW. "},
        {"W1AW", "40m", "SSB", "New continent. "},
        {"DL1ABC", "15m", "CW", "New continent on 15m. "},
        {"DL1ABC", "", "CW", ""},    // no band: no news, but still worked before
        {"ZZ1ZZ", "20m", "CW", ""},  // not in the country data
    };
    for (const Case& c : cases) {
        const CheckCallResult r = Check(c.call, c.band, c.mode);
        EXPECT_EQ(r.AlertText, c.alerts) << c.call << " " << c.band << " " << c.mode;
    }
    EXPECT_EQ(Check("DL1ABC", "", "CW").WorkedText,
              "Last QSO on 2012-01-03 at 10:00 on 40m BPSK31.");
}

TEST_F(CheckCallTest, ACallWithoutCountryTakesItsPositionFromAnEarlierLocatorOnly) {
    Load(kLog);
    EXPECT_EQ(Check("ZZ1ZZ", "20m", "CW").CountryText, "ZZ1ZZ: <unknown>");
    // This call is in the log, but its record has no locator, so being worked before gives no
    // position.
    EXPECT_EQ(Check("XX1XX", "20m", "CW").CountryText, "XX1XX: <unknown>");
    Load({{"ZZ1ZZ", "20120101100000", "14070000", "CW", "Al", "", "FN31pr"}});
    const CheckCallResult r = Check("ZZ1ZZ", "20m", "CW");
    const PathResult path = GreatCircle(false, own, LocatorToLatLon("FN31pr"));
    // An empty CountryInfo leaves the name and zones blank; distance and bearing come from the
    // locator alone.
    EXPECT_EQ(r.CountryText, CountryLine(CountryInfo{}, path.DistanceKm, path.BearingDeg));
    EXPECT_EQ(r.AlertText, "");
    EXPECT_EQ(r.PrevName, "Al");
}

TEST_F(CheckCallTest, WithoutCountryDataOnlyTheWorkedBeforeSearchRuns) {
    // Load and Check use the fixture's country data, so this test builds the index and the input
    // itself and repeats the comparison with the reference search by hand.
    const CountryData none;
    lines.clear();
    index.Clear();
    for (const Rec& r : kLog) {
        lines.push_back(Line(r));
        index.AddRecord(SplitLogLine(lines.back()), &none);
    }
    EXPECT_EQ(index.CountryEntryCount(), 0u);
    const CheckInput in{lines, index, &none, own, settings};
    const CheckCallResult r = CheckCall(in, "DL1ABC", "20m", "CW");
    EXPECT_EQ(r.CountryText, "DL1ABC: <unknown>");
    EXPECT_EQ(r.AlertText, "");
    EXPECT_EQ(r.WorkedText, "Last QSO on 2012-01-03 at 10:00 on 40m BPSK31.");
    EXPECT_EQ(r, CheckCallPlain(in, "DL1ABC", "20m", "CW"));
    // An earlier contact's locator still gives a distance, with no country.
    EXPECT_EQ(CheckCall(in, "G4XYZ", "20m", "CW").CountryText.substr(0, 15), ":  () CQ:  ITU:");
}

TEST_F(CheckCallTest, ContestDuplicateRules) {
    Load(kLog);
    settings.Contest_mode = true;
    // Earlier than the oldest record of kLog, so the four records belong to the contest and only
    // the rule decides.
    settings.ContestStart = "20120101000000";
    struct Case {
        int rule;
        const char *call, *band, *mode, *worked;
    };
    // Rule 0 takes a contact on whatever band and mode, rule 1 needs the same band, rule 2 the
    // same band and mode. For DL1ABC on 20m CW, rule 0 gives the newest contact, on 40m BPSK31,
    // while rule 2 passes over it and reaches the one of 1 January.
    const Case cases[] = {
        {0, "DL1ABC", "20m", "CW", "Worked on 40m BPSK31 (2012-01-03 10:00)"},
        {1, "DL1ABC", "20m", "SSB", "Worked on 20m CW (2012-01-01 10:00)"},
        {1, "G4XYZ", "20m", "SSB", ""},  // worked on another band only
        {2, "DL1ABC", "20m", "CW", "Worked on 20m CW (2012-01-01 10:00)"},
        {2, "DL1ABC", "20m", "SSB", ""},
        {3, "DL1ABC", "20m", "CW", ""},  // no such rule: never a duplicate
    };
    for (const Case& c : cases) {
        settings.Duplicate_check = c.rule;
        EXPECT_EQ(Check(c.call, c.band, c.mode).WorkedText, c.worked) << c.rule << " " << c.call;
    }
}

TEST_F(CheckCallTest, ContestRecordsAreThoseThatStartInTheContestWhereverTheyStand) {
    // Out of time order, as an import of older contacts leaves the log: the
    // 2011 record is no part of the contest and hides nothing before it.
    Load({{"DL1ABC", "20120101100000", "14070000", "CW", "", "", ""},
          {"G4XYZ", "20111231100000", "7030000", "SSB", "", "", ""},
          {"W1AW", "20120102100000", "7030000", "CW", "", "", ""}});
    settings.Contest_mode = true;
    settings.ContestStart = "20120101000000";
    settings.Alert_2 = true;
    EXPECT_EQ(Check("DL1ABC", "20m", "CW").WorkedText, "Worked on 20m CW (2012-01-01 10:00)");
    // Duplicate_check keeps its default, which disregards the band: asked for on 20m, W1AW is
    // reported as worked on 40m.
    EXPECT_EQ(Check("W1AW", "20m", "CW").WorkedText, "Worked on 40m CW (2012-01-02 10:00)");
    // The older contact is neither a duplicate nor an earlier country.
    EXPECT_EQ(Check("G4XYZ", "40m", "SSB").WorkedText, "");
    // G3AAA and G4XYZ share a country, but the only contact with it is from 2011, so it counts as
    // new overall and not just on the band.
    EXPECT_EQ(Check("G3AAA", "40m", "SSB").AlertText, "New country. ");
    // The start is compared when the question is asked, not when the index is built, so moving it
    // back brings the 2011 record in without a reload.
    settings.ContestStart = "20111201000000";
    EXPECT_EQ(Check("G4XYZ", "40m", "SSB").WorkedText, "Worked on 40m SSB (2011-12-31 10:00)");
}

TEST_F(CheckCallTest, ContestAlertsFollowTheirSettings) {
    Load(kLog);
    settings.Contest_mode = true;
    settings.ContestStart = "20120101000000";
    settings.Alert_0 = settings.Alert_1 = settings.Alert_2 = settings.Alert_3 = true;
    // News that holds overall comes first, then news for the band, each group in the order CQ
    // zone, ITU zone, country, WPX. The CQ zone is missing because DL1ABC on 20m already covers
    // it.
    EXPECT_EQ(Check("G3AAA", "20m", "CW").AlertText,
              "New WPX. New ITU zone on 20m. New country on 20m. ");
    // Unlike outside a contest, one piece of news does not hide another, and the continent is not
    // mentioned.
    EXPECT_EQ(Check("KH6AB", "20m", "CW").AlertText,
              "New CQ zone. New ITU zone. New country. New WPX. ");
    EXPECT_EQ(Check("DL1ABC", "15m", "SSB").AlertText,
              "New CQ zone on 15m. New ITU zone on 15m. New country on 15m. New WPX on 15m. ");
    // G4XYZ itself is in the log on 40m, but in SSB, so the four items are new only for the band
    // with the mode.
    EXPECT_EQ(Check("G4XYZ", "40m", "CW").AlertText,
              "New CQ zone on 40m CW. New ITU zone on 40m CW. New country on 40m CW. New WPX on "
              "40m CW. ");
    settings.Alert_0 = settings.Alert_1 = settings.Alert_3 = false;
    EXPECT_EQ(Check("G3AAA", "20m", "CW").AlertText, "New country on 20m. ");
    settings.Alert_2 = false;
    EXPECT_EQ(Check("KH6AB", "20m", "CW").AlertText, "");
}

TEST_F(CheckCallTest, LinesThatWereNotLoadedAreNotRecords) {
    Load({{"G4XYZ", "20120102100000", "7030000", "SSB", "", "", ""}});
    index.AddUnloaded();
    lines.push_back("");
    // This line holds a complete record, yet the index has its position as not loaded, and that
    // decides. Positions must still be counted, or the index would no longer match the lines.
    index.AddUnloaded();
    lines.push_back(Line({"KH6AB", "20120103100000", "14070000", "CW", "", "", ""}));
    EXPECT_EQ(Check("KH6AB", "20m", "CW").WorkedText, "");
    EXPECT_EQ(Check("KH6AB", "20m", "CW").AlertText, "New continent. ");
    EXPECT_EQ(Check("G4XYZ", "20m", "CW").WorkedText,
              "Last QSO on 2012-01-02 at 10:00 on 40m SSB.");
}

// What a station heard on the air is to the log: a new country, a new one
// on the band, worked on the band and mode, a duplicate in a contest.
TEST_F(CheckCallTest, WorkedStateOfAStationHeard) {
    Load(kLog);
    struct Case {
        const char *call, *band, *mode;
        WorkedState want;  // known, new country, new on the band, worked, dupe
    };
    // Worked means this very call on this band and mode, while the two "new" flags look at the
    // country: DL2XYZ was never worked, but DL1ABC makes its country known on 20m. A new country
    // is also new on the band. A call without a country can still be worked, and without a band
    // the whole state stays false.
    const Case outside[] = {
        {"DL1ABC", "20m", "CW", {true, false, false, true, false}},
        {"DL1ABC", "20m", "SSB", {true, false, false, false, false}},
        {"DL2XYZ", "20m", "CW", {true, false, false, false, false}},
        {"DL2XYZ", "15m", "CW", {true, false, true, false, false}},
        {"W1AW", "20m", "CW", {true, true, true, false, false}},
        {"XX1XX", "20m", "CW", {false, false, false, true, false}},  // no country
        {"W1AW", "", "CW", {false, false, false, false, false}},     // no band
    };
    for (const Case& c : outside) EXPECT_EQ(Worked(c.call, c.band, c.mode), c.want) << c.call;

    settings.Contest_mode = true;
    settings.ContestStart = "20120101000000";
    settings.Duplicate_check = 1;  // once per band
    // Worked is false because the 20m contact was in CW, but the rule disregards the mode, so it
    // is a duplicate. The parentheses keep the macro from splitting its argument at the commas
    // inside the braces.
    EXPECT_EQ(Worked("DL1ABC", "20m", "SSB"), (WorkedState{true, false, false, false, true}));
    EXPECT_EQ(Worked("DL1ABC", "15m", "CW"), (WorkedState{true, false, true, false, false}));
    // Only the contest's contacts count.
    settings.ContestStart = "20120103000000";
    EXPECT_EQ(Worked("G4XYZ", "40m", "SSB"), (WorkedState{true, true, true, false, false}));
}

// The indexed scan and the reference scan that splits every record agree on
// a log with many repeats of calls, bands and modes, in and out of contest.
TEST_F(CheckCallTest, IndexedAndSplittingScansAgree) {
    // A fixed seed repeats the same log and queries on each run, so a failure can be reproduced.
    std::mt19937 rng(20120401);
    const char* const calls[] = {"DL1ABC", "DL2XYZ", "G4XYZ", "G3AAA",  "W1AW",   "K1ABC",
                                 "KH6AB",  "9A1AA",  "XX1XX", "GM4ZZZ", "N0CALL", "DA0A"};
    // The last two fall in no band, so the scans also meet records that have a call but no band.
    const char* const hz[] = {"14070000", "7030000",  "3550000", "21070000",
                              "50100000", "99999999", ""};
    const char* const modes[] = {"CW", "SSB", "BPSK31", "RTTY"};
    // The empty locator stands twice to be drawn more often; "xx" is too short to be a locator.
    const char* const grids[] = {"", "", "JO62qm", "FN31", "xx", "RR99xx"};
    auto pick = [&](auto& a) { return a[rng() % std::size(a)]; };
    std::vector<Rec> recs;
    for (int i = 0; i < 2000; ++i) {
        char stamp[32];
        // Days stop at 28 to be valid in each month. The stamps are drawn independently, so the
        // log is not in time order.
        std::snprintf(stamp, sizeof stamp, "2012%02d%02d%02d%02d00", 1 + (int)(rng() % 12),
                      1 + (int)(rng() % 28), (int)(rng() % 24), (int)(rng() % 60));
        recs.push_back({pick(calls), stamp, pick(hz), pick(modes), "n", "q", pick(grids)});
    }
    Load(recs);
    const char* const bands[] = {"20m", "40m", "80m", "15m", "6m", ""};
    // Rule 3 does not exist and is included to see that both scans treat it alike.
    for (int rule = 0; rule < 4; ++rule) {
        for (const bool contest : {false, true}) {
            settings.Contest_mode = contest;
            settings.Duplicate_check = rule;
            // Months are drawn evenly, so about five records in twelve lie before the contest and
            // must be left out.
            settings.ContestStart = "20120601000000";
            settings.Alert_0 = settings.Alert_1 = settings.Alert_2 = settings.Alert_3 = contest;
            for (int q = 0; q < 40; ++q) Check(pick(calls), pick(bands), pick(modes));
            for (int q = 0; q < 40; ++q) Worked(pick(calls), pick(bands), pick(modes));
        }
    }
}

// On a short log many stations are new on a band, so the indexed scan's
// early end is tested where it matters.
TEST_F(CheckCallTest, IndexedAndSplittingWorkedStatesAgreeOnShortLogs) {
    std::mt19937 rng(20240314);
    const char* const calls[] = {"DL1ABC", "DL2XYZ", "G4XYZ", "W1AW", "K1ABC", "KH6AB", "XX1XX"};
    const char* const hz[] = {"14074000", "7074000", "21074000", "50313000", "99999999"};
    const char* const modes[] = {"FT8", "FT4", "CW"};
    const char* const bands[] = {"20m", "40m", "15m", "6m", ""};
    auto pick = [&](auto& a) { return a[rng() % std::size(a)]; };
    for (int round = 0; round < 50; ++round) {
        std::vector<Rec> recs;
        // The length is drawn once, in the initializer, and runs from 0 to 7, so empty logs occur
        // too.
        for (int i = 0, n = static_cast<int>(rng() % 8); i < n; ++i) {
            char stamp[32];
            // The day grows with i, so these logs are in time order, and the first two records
            // fall before the contest start of 3 June.
            std::snprintf(stamp, sizeof stamp, "201206%02d%02d0000", 1 + i, (int)(rng() % 24));
            recs.push_back({pick(calls), stamp, pick(hz), pick(modes), "", "", ""});
        }
        Load(recs);
        settings.Contest_mode = rng() % 2;
        settings.Duplicate_check = static_cast<int>(rng() % 4);
        settings.ContestStart = "20120603000000";
        for (int q = 0; q < 20; ++q) Worked(pick(calls), pick(bands), pick(modes));
    }
}

}  // namespace

}  // namespace logbook
