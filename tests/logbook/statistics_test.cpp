/*
 * Feeds small hand-written logs to the log statistics and compares the band rows, the per-band
 * lists and the extra column with values worked out by hand. In the main fixture, records become
 * log lines, a request adds the station's own call, locator, filter and extra type, and the result
 * is read either as display rows or as raw lists. Cell 0 of a row is the band label and cell n
 * counts list n - 1, so cell 7 belongs to list 6. One randomized test recounts a large log
 * independently. The last test drives the statistics window and its detail window through a
 * simulated user session.
 */
#include "logbook/statistics.h"

#include <fmt/printf.h>
#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <set>

#include "logwin/log_window_support.h"

namespace {

using namespace logbook;
using log_test::Line;
using log_test::LogWindowTest;
using log_test::Rec;

class Statistics : public ::testing::Test {
protected:
    // Runs one request over all of recs as station K1ZZ. At least one record is needed, because
    // the last index is the line count minus one and would wrap around on an empty log. The lines
    // are rebuilt on each call, so a test may call this several times without records adding up.
    StatsResult Compute(const std::vector<Rec>& recs, ExtraType extra = ExtraType::None,
                        StatsFilter filter = StatsFilter::None, const std::string& value = {}) {
        lines.clear();
        for (const Rec& r : recs) lines.push_back(Line(r));
        StatsRequest q{lines};
        q.FirstRecord = 0;
        q.LastRecord = lines.size() - 1;
        q.Countries = &countries;
        q.My_Call = "K1ZZ";  // United States, NA
        q.Own = LocatorToLatLon("FN31PR");
        q.Extra = extra;
        q.Filter = filter;
        q.FilterValue = value;
        return ComputeStatistics(q);
    }
    // The shown rows as band label and the eight cells.
    static std::vector<std::vector<std::string>> Rows(const StatsResult& r) {
        std::vector<std::vector<std::string>> out;
        for (const StatsRow& row : StatsRows(r))
            out.emplace_back(row.Cells.begin(), row.Cells.end());
        return out;
    }
    // Reads the extra column of the row with this band label. The marker text keeps a missing row
    // apart from a row whose extra cell is empty, which several tests expect.
    static std::string Extra(const StatsResult& r, const std::string& band) {
        for (const StatsRow& row : StatsRows(r))
            if (row.Cells[0] == band) return row.Cells[7];
        return "<no row>";
    }

    CountryData countries{"", log_test::kStatsCountries};
    LogList lines;
};

// A single digit is padded to two, while 0, 100, signs, decimals and trailing text give an empty
// string. The empty result is how callers recognize that an exchange is not a zone.
TEST(StatsZones, ZoneTextIsTwoDigitsForOneToNinetyNine) {
    const std::pair<const char*, const char*> cases[] = {
        {"5", "05"}, {"05", "05"},  {"99", "99"}, {"1", "01"}, {"0", ""},   {"100", ""},
        {"-3", ""},  {"05 DL", ""}, {"DL", ""},   {"", ""},    {"5.0", ""},
    };
    for (const auto& [text, zone] : cases) EXPECT_EQ(ZoneText(text), zone) << text;
}

TEST_F(Statistics, BandRowsCountContactsAndDistinctValuesAndTheTotalRow) {
    const StatsResult r = Compute({
        {.call = "DL1ABC", .grid = "JO62QM"},
        {.call = "dl1abc", .grid = "jo62"},                 // the same station, another case
        {.call = "G4XYZ", .hz = "7030000", .grid = "IO9"},  // a locator too short to count
        {.call = "W1AW", .hz = "5403500"},                  // 60 m as the band button tunes it
        {.call = "JA1XYZ", .hz = "not a number"},           // no band: the total only
        {.call = "ZZ9ZZ"},                                  // not in the country data: left out
        {.call = "", .hz = ""},                             // a record with missing fields
    });
    // On 20 m the two spellings of DL1ABC make 2 contacts but 1 call, and JO62QM and jo62 share
    // one four-character square. The total has 5 contacts, because JA1XYZ joins the four with a
    // band, and 3 continents. A count of zero is shown as an empty cell.
    EXPECT_EQ(Rows(r), (std::vector<std::vector<std::string>>{
                           {"60m", "1", "1", "1", "", "1", "1", ""},
                           {"40m", "1", "1", "1", "", "1", "1", ""},
                           {"20m", "2", "1", "1", "1", "1", "1", ""},
                           {"All", "5", "4", "4", "1", "4", "3", ""},
                       }));
    // Contacts whose frequency gives no band are kept in a bucket of their own. It gets no row,
    // yet it feeds the total.
    EXPECT_EQ(r.Bands[kStatsNoBand].Lists[0].Items(), (std::vector<std::string>{"JA1XYZ"}));
}

TEST_F(Statistics, CqwwDxPointsByCountryAndContinent) {
    // Own country United States in NA: another NA country 2, Europe 3, own 0.
    const StatsResult r = Compute({{.call = "VE3ABC"},
                                   {.call = "DL1ABC"},
                                   {.call = "W1AW"},
                                   {.call = "JA1XYZ", .hz = "7030000"}},
                                  ExtraType::CqwwDxPoints);
    // VE3ABC 2 + DL1ABC 3 + W1AW 0 = 5; JA1XYZ on 40 m adds 3, which makes 8 in all.
    EXPECT_EQ(Extra(r, "20m"), "5");
    EXPECT_EQ(Extra(r, "40m"), "3");
    EXPECT_EQ(Extra(r, "All"), "8");
    // The points are the record's extra item: a filter on them.
    const StatsResult two = Compute({{.call = "VE3ABC"}, {.call = "DL1ABC"}},
                                    ExtraType::CqwwDxPoints, StatsFilter::Extra, "2");
    // Only VE3ABC is worth 2 points, so DL1ABC drops out of the other columns as well, not just
    // out of the extra one.
    EXPECT_EQ(Rows(two).back(),
              (std::vector<std::string>{"All", "1", "1", "1", "", "1", "1", "2"}));
}

TEST_F(Statistics, CqwwDxPointsWithAnOwnContinentOtherThanNorthAmerica) {
    // The request is built by hand because Compute fixes the own call to a United States station.
    // From Germany, another country on the same continent is worth 1 point here, where the North
    // American case above gives 2.
    lines = {Line({.call = "G4XYZ"}), Line({.call = "DL1ABC"}), Line({.call = "W1AW"})};
    StatsRequest q{lines};
    q.LastRecord = 2;
    q.Countries = &countries;
    q.My_Call = "DL9ZZ";
    q.Extra = ExtraType::CqwwDxPoints;
    EXPECT_EQ(StatsRows(ComputeStatistics(q)).back().Cells[7], "4");  // 1 + 0 + 3
}

TEST_F(Statistics, CqwwWpxPointsDoubleBelowTwentyMetres) {
    struct Case {
        const char* call;
        const char* hz;
        const char* points;
    } cases[] = {
        {"DL1ABC", "7030000", "6"}, {"DL1ABC", "14070000", "3"},
        {"VE3ABC", "7030000", "2"}, {"VE3ABC", "21070000", "1"},
        {"W1AW", "3530000", "1"},   {"JA1XYZ", "nonsense", "6"},  // no band is below 20 m
    };
    for (const Case& c : cases) {
        // Each case is a log of one contact, so the total equals that contact's points. The total
        // row is read because a contact without a band has no row of its own.
        const StatsResult r = Compute({{.call = c.call, .hz = c.hz}}, ExtraType::CqwwWpxPoints);
        EXPECT_EQ(Extra(r, "All"), c.points) << c.call << " " << c.hz;
    }
}

TEST_F(Statistics, CqwwDxMultipliersCountCountriesAndZonesPerBand) {
    const StatsResult r = Compute({{.call = "DL1ABC", .exchRcvd = "14"},
                                   {.call = "DL2XYZ", .exchRcvd = "14"},
                                   {.call = "DL1ABC", .hz = "7030000", .exchRcvd = "14"},
                                   {.call = "W1AW", .exchRcvd = "5"},
                                   {.call = "VE3ABC", .exchRcvd = "05 DL"}},
                                  ExtraType::CqwwDxMultipliers);
    // Each contact offers its country and its zone, and repeats within the band are dropped, so
    // DL2XYZ adds nothing. The exchange "5" is stored as "05", while "05 DL" is no zone and leaves
    // VE3ABC with Canada alone.
    EXPECT_EQ(
        r.Bands[7].Lists[6].Items(),
        (std::vector<std::string>{"Fed. Rep. of Germany", "14", "United States", "05", "Canada"}));
    EXPECT_EQ(Extra(r, "20m"), "5");
    EXPECT_EQ(Extra(r, "40m"), "2");
    // In the total each entry carries its band, so Germany and zone 14 appear once for 20 m and
    // once for 40 m: 5 + 2 = 7 entries.
    EXPECT_EQ(SortedDetails(r.Bands[kStatsTotal].Lists[6]),
              (std::vector<std::string>{"05 (20m)", "14 (20m)", "14 (40m)", "Canada (20m)",
                                        "Fed. Rep. of Germany (20m)", "Fed. Rep. of Germany (40m)",
                                        "United States (20m)"}));
}

TEST_F(Statistics, WpxMultipliersZonesAndExchangesAsLists) {
    const std::vector<Rec> recs = {{.call = "DL1ABC", .exchRcvd = "14"},
                                   {.call = "DL1XYZ", .hz = "7030000", .exchRcvd = "0"},
                                   {.call = "W1AW", .exchRcvd = "100"},
                                   {.call = "VE3ABC", .hz = "7030000", .exchRcvd = "ab"},
                                   {.call = "G4XYZ", .exchRcvd = "AB"}};
    StatsResult r = Compute(recs, ExtraType::CqwwWpxMultipliers);
    // Unlike the country and zone multipliers, prefixes count once for the whole log. DL1XYZ on 40
    // m therefore adds nothing to DL1, and the band rows leave the extra cell empty.
    EXPECT_EQ(r.Bands[kStatsTotal].Lists[6].Items(),
              (std::vector<std::string>{"DL1", "W1", "VE3", "G4"}));
    EXPECT_EQ(Extra(r, "20m"), "");
    EXPECT_EQ(Extra(r, "All"), "4");

    r = Compute(recs, ExtraType::ZonesReceived);
    // Of the five exchanges only "14" passes as a zone; "0", "100" and the letters are dropped.
    EXPECT_EQ(r.Bands[kStatsTotal].Lists[6].Items(), (std::vector<std::string>{"14 (20m)"}));
    EXPECT_EQ(Extra(r, "40m"), "");

    r = Compute(recs, ExtraType::UniqueExchanges);
    // Any text counts as an exchange here, including those that are no zone. "ab" comes first in
    // the log but is listed as "AB", so exchanges are put in capitals, whereas calls keep their
    // first spelling. The 40 m row holds "0" and "AB".
    EXPECT_EQ(r.Bands[kStatsTotal].Lists[6].Items(),
              (std::vector<std::string>{"14", "0", "100", "AB"}));
    EXPECT_EQ(Extra(r, "40m"), "2");
}

TEST_F(Statistics, IaruPointsFromTheReceivedZone) {
    // The own ITU zone is the first record's sent exchange.
    const StatsResult r =
        Compute({{.call = "W1AW", .exchRcvd = "08", .exchSent = "8"},  // own zone: 1
                 {.call = "VE3ABC", .exchRcvd = "09"},                 // same continent: 3
                 {.call = "DL1ABC", .exchRcvd = "08 DL"},              // zone 08: 1
                 {.call = "G4XYZ", .exchRcvd = "27"}},                 // other continent: 5
                ExtraType::IaruHfPoints);
    // 1 + 3 + 1 + 5 = 10. The sent "8" must match the received "08", and "08 DL" still counts as
    // zone 8, although the zone multipliers reject such text. DL1ABC gets 1 despite its other
    // continent, so the zone is decided before the continent.
    EXPECT_EQ(Extra(r, "All"), "10");
}

TEST_F(Statistics, DistancesFromSixCharacterLocators) {
    const LatLon own = LocatorToLatLon("FN31PR");
    // Cuts the distance to whole kilometres. The expected sum below adds distances that are
    // already cut, not one rounded total.
    const auto km = [&](const char* grid) {
        return static_cast<long long>(GreatCircle(false, own, LocatorToLatLon(grid)).DistanceKm);
    };
    const std::vector<Rec> recs = {
        {.call = "DL1ABC", .grid = "JO62QM"},
        {.call = "G4XYZ", .grid = "IO91WM"},
        {.call = "W1AW", .grid = "FN31"},                        // 4 characters: none
        {.call = "VE3ABC", .hz = "7030000", .grid = "ZZ99ZZ"}};  // not a locator
    StatsResult r = Compute(recs, ExtraType::SumOfQrbs);
    EXPECT_EQ(Extra(r, "20m"), std::to_string(km("JO62QM") + km("IO91WM")));
    // With no usable locator on the band the sum reads "0", while the greatest distance below
    // stays empty.
    EXPECT_EQ(Extra(r, "40m"), "0");

    r = Compute(recs, ExtraType::GreatestQrb);
    EXPECT_EQ(Extra(r, "20m"), std::to_string(km("JO62QM")) + " km");
    EXPECT_EQ(Extra(r, "40m"), "");
    // The distance is padded to five places so that sorting the entries as text also sorts them by
    // number; without the padding, 10000 would come before 900.
    EXPECT_EQ(SortedDetails(r.Bands[kStatsTotal].Lists[6]),
              (std::vector<std::string>{fmt::sprintf("%5d km G4XYZ (20m)", km("IO91WM")),
                                        fmt::sprintf("%5d km DL1ABC (20m)", km("JO62QM"))}));
}

TEST_F(Statistics, FiltersCompareWithTheValueInCapitals) {
    const std::vector<Rec> recs = {{.call = "DL1ABC", .grid = "JO62QM", .qslRcvd = "20120101"},
                                   {.call = "DL2XYZ", .mode = "SSB", .grid = "jo62"},
                                   {.call = "W1AW", .hz = "7030000"}};
    struct Case {
        StatsFilter filter;
        const char* value;
        const char* qsos;
    } cases[] = {
        {StatsFilter::Country, "fed. rep. of GERMANY", "2"},
        {StatsFilter::Call, "dl1abc", "1"},
        {StatsFilter::Mode, "ssb", "1"},
        {StatsFilter::Prefix, "W1", "1"},
        {StatsFilter::Grid, "JO62", "1"},
        {StatsFilter::Continent, "eu", "2"},
        {StatsFilter::QslReceived, "", "1"},
        {StatsFilter::Country, "Germany", ""},
    };
    // The total row exists even when nothing matches, so back() is valid and its contact cell is
    // empty. "Germany" finds nothing because the whole country name must match, and "QSL received"
    // works with an empty value.
    for (const Case& c : cases)
        EXPECT_EQ(Rows(Compute(recs, ExtraType::None, c.filter, c.value)).back()[1], c.qsos)
            << c.value;
}

TEST_F(Statistics, DistinctCountsMatchAPlainCountOverAMixedCaseLog) {
    // Calls and locators in either case over several bands: every distinct
    // column holds each case-folded text once, first spelling kept.
    std::mt19937 rng(11);
    const char* const prefixes[] = {"DL", "dl", "G", "g", "W", "w", "VE", "ve", "JA", "ZZ"};
    const char* const hz[] = {"7030000", "14070000", "21070000", "5403500", "bad"};
    std::vector<Rec> recs;
    for (int i = 0; i < 2000; ++i) {
        Rec r;
        // Ignoring case there are at most 6 prefixes x 10 digits x 3 letters = 180 calls, so 2000
        // records are sure to repeat calls, often in another case.
        r.call = std::string(prefixes[rng() % std::size(prefixes)]) + std::to_string(rng() % 10) +
                 static_cast<char>((rng() % 2 ? 'a' : 'A') + rng() % 3);
        r.hz = hz[rng() % std::size(hz)];
        if (rng() % 3)
            r.grid = std::string(rng() % 2 ? "jo" : "JO") + std::to_string(10 + rng() % 5) + "qm";
        recs.push_back(r);
    }
    const StatsResult result = Compute(recs);
    const auto upper = [](std::string s) {
        // toupper is undefined for negative values other than EOF, so the char goes through
        // unsigned char first.
        for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return s;
    };
    for (std::size_t b : {std::size_t{5}, std::size_t{7}, kStatsTotal}) {
        std::vector<std::string> calls, squares, names;
        std::set<std::string> seenCalls, seenSquares, seenNames;
        std::size_t contacts = 0;
        for (const Rec& r : recs) {
            const CountryInfo c = LookupCountry(countries, r.call);
            // Contacts with an unknown country are skipped even for the total, while a bad
            // frequency only keeps a contact out of the band passes.
            if (!c.Found || (b != kStatsTotal && StatsBandIndex(r.hz) != b)) continue;
            ++contacts;
            // insert reports true only for the first sighting of the folded text, so the list
            // keeps log order and the original spelling.
            if (seenCalls.insert(upper(r.call)).second) calls.push_back(r.call);
            // The length test must come first: it keeps short locators out and substr within
            // range.
            if (r.grid.size() >= 4 && seenSquares.insert(upper(r.grid.substr(0, 4))).second)
                squares.push_back(r.grid.substr(0, 4));
            if (seenNames.insert(c.Country).second) names.push_back(c.Country);
        }
        const StatsBand& band = result.Bands[b];
        EXPECT_EQ(band.Lists[0].Size(), contacts) << b;
        EXPECT_EQ(band.Lists[1].Items(), calls) << b;
        EXPECT_EQ(band.Lists[3].Items(), squares) << b;
        EXPECT_EQ(band.Lists[4].Items(), names) << b;
    }
}

TEST_F(Statistics, WithoutCountryDataOnlyAnEmptyTotalRow) {
    lines = {Line({.call = "DL1ABC"})};
    StatsRequest q{lines};
    q.Extra = ExtraType::CqwwDxPoints;
    const CountryData none;
    q.Countries = &none;
    // Without country data no contact can be assigned, so the total row is all that remains, and
    // its points cell is empty rather than "0".
    EXPECT_EQ(Rows(ComputeStatistics(q)),
              (std::vector<std::vector<std::string>>{{"All", "", "", "", "", "", "", ""}}));
}

class StatsWindow : public LogWindowTest {};

TEST_F(StatsWindow, TheRangeTheFilterSwitchAndTheSortedDetailsOnTheClipboard) {
    Load({Line({.call = "W1AW"}), Line({.call = "DL1ABC"}), Line({.call = "g4xyz"}),
          Line({.call = "DL1ABC"}), Line({.call = "AA1AA"}),
          Line({.call = "VE3ABC", .hz = "7030000"})});
    // Each filter choice enables "is" and the value, but "<none>" and "QSL received".
    for (int i = 0; i < stats.cbFilterType.Count(); ++i) {
        stats.cbFilterType.PeerSelect(i);
        EXPECT_EQ(stats.edFilterValue.Enabled(), i != 0 && i != 8) << i;
        EXPECT_EQ(stats.lbIs.Enabled(), stats.edFilterValue.Enabled());
    }
    stats.cbFilterType.PeerSelect(0);

    std::vector<std::string> details;
    std::string label;
    // The handler runs for each modal window. The double-click on the statistics grid opens the
    // detail window while the first call is still active, so the handler is entered again for it.
    // The copy button has to be clicked there, before Cancel closes the window.
    OnModal([&](ui::Form& f) {
        if (&f == &stats) {
            label = stats.Label1.Caption();
            stats.sgStats.SetSelectedRow(1);  // 20m
            // The mouse position picks the column and the selected row picks the band; the
            // double-click needs both to find its cell.
            stats.sgStatsMouseDown(130);      // the third column: "Calls"
            stats.sgStatsDblClick();
        } else if (&f == &detail) {
            details = detail.lbDetails.Items();
            detail.btnCopy.Click();
        }
        return ui::ModalResult::Cancel;
    });
    // Row 0 is the header, so grid row n shows record n - 1. The selection leaves out W1AW at the
    // start and VE3ABC at the end.
    main.sgLog.SetSelection(2, 5);  // records 1 .. 4
    // The popup handler must run before the click, as it would for a user, because the menu item's
    // enabled state is checked next.
    window.LogPopupMenuPopup();
    ASSERT_TRUE(window.mnuStats1->Enabled);
    window.mnuStats1Click();
    EXPECT_EQ(label, "Double-click a cell for more information");
    EXPECT_EQ(stats.FirstRecord, 1u);
    EXPECT_EQ(stats.LastRecord, 4u);
    EXPECT_EQ(ui.ModalForms, (std::vector<std::string>{"frmStats", "frmDetail"}));
    // DL1ABC was worked twice but is listed once, and the entries are sorted rather than in log
    // order.
    EXPECT_EQ(details, (std::vector<std::string>{"AA1AA", "DL1ABC", "g4xyz"}));
    EXPECT_EQ(ui.Clipboard, "AA1AA\nDL1ABC\ng4xyz\n");
    EXPECT_EQ(stats.sgStats.RowCount(), 3);  // the header, 20m and All: VE3ABC is outside the range
    EXPECT_EQ(stats.sgStats.Cell(1, 1), "4");

    // "Refresh" takes the extra type chosen meanwhile.
    OnModal(nullptr);
    stats.cbExtraType.PeerSelect(static_cast<int>(ExtraType::CqwwDxPoints));
    stats.btnRefresh.Click();
    EXPECT_EQ(stats.sgStats.Cell(7, 1), "9");  // DL1ABC twice and G4XYZ 3 each; AA1AA 0
}

}  // namespace
