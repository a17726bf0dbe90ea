/*
 * Checks how a call is turned into a country, and a frequency into a band. Country data comes from
 * two texts, a prefix list and a country file, and a lookup tries the keys of a call in the first
 * before the second. Small fixture files pin down exact answers, while broken, random and
 * generated input is used to compare the indexed lookup with a plain line-by-line search. Tests on
 * the shipped country file are skipped when the build folder has none.
 */
#include "logbook/country_data.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/atomic_file.h"

namespace logbook {

namespace {

const std::string kFixtureDir = TARVO_SOURCE_DIR "/tests/fixtures/country";
const std::string kShippedCountryFile = TARVO_BINARY_DIR "/wf1b.dat";

// The read result is not passed on; callers that can do without the file test for empty text.
std::string ReadText(const std::string& path) {
    std::string text;
    platform::ReadFile(path, text);
    return text;
}

CountryData FixtureWithoutPrefixFile() {
    return CountryData("", ReadText(kFixtureDir + "/wf1b.dat"));
}

// The prefix is looked at only when a country is expected.
struct Expect {
    const char* call;
    const char* country;  // nullptr: not found
    const char* prefix;
};

// Expected hits are also compared in full with the plain search, which covers the zones and
// coordinates that the table does not list.
void ExpectLookups(const CountryData& data, std::initializer_list<Expect> cases) {
    for (const Expect& c : cases) {
        const CountryInfo info = LookupCountry(data, c.call);
        if (c.country == nullptr) {
            EXPECT_FALSE(info.Found) << c.call << " gave " << ToString(info);
            continue;
        }
        EXPECT_TRUE(info.Found) << c.call;
        EXPECT_EQ(info.Country, c.country) << c.call;
        EXPECT_EQ(info.Prefix, c.prefix) << c.call;
        EXPECT_EQ(LookupCountryPlain(data, c.call), info) << c.call;
    }
}

TEST(CountryData, LookupTriesTheWholeCallThenEverShorterPrefixes) {
    const CountryData data = FixtureWithoutPrefixFile();
    // Stops here if nothing was loaded, as each lookup below would then fail for the same reason.
    ASSERT_TRUE(data.CountryDataLoaded());
    // The third column is the prefix of the call itself, not the key that matched: DL1ABC is found
    // under DL but gives DL1, and KH0AA is found under K but gives KH0. A listed token is not
    // enough on its own, since "DL" is no complete call and finds nothing.
    ExpectLookups(
        data,
        {
            {"DL1ABC", "Fed. Rep. of Germany", "DL1"},
            {"dl1abc", "Fed. Rep. of Germany", "DL1"},
            {"G4ABC", "England", "G4"},
            {"GM4ABC", "Scotland", "GM4"},
            {"GM4ZZZ", "Scotland", "GM4"},  // "=GM4ZZZ" under England is marked
            {"2M0ABC", "Scotland", "2M0"},
            {"G4XYZ/P", "Scotland", "G4"},  // whole call with its '/', on Scotland's second line
            {"G4XYZ", "England", "G4"},
            {"K6HI", "Hawaii", "K6"},         // whole call beats the prefix K of another country
            {"W6HI", "United States", "W6"},  // marked whole call never matches
            {"KH6ABC", "Hawaii", "KH6"},
            {"KH0AA", "United States", "KH0"},  // KH0, KH: no; K: yes
            {"KH6/DL1ABC", "Hawaii", "KH6"},    // the country part is the short prefix
            {"DL/G4ABC", "Fed. Rep. of Germany", "DL"},
            {"G4ABC/DL", "Fed. Rep. of Germany", "DL"},
            {"9A1AA", "Croatia", "9A1"},
            {"ZX1AB", "Marked Land", "ZX1"},
            {"ZZ1AB", nullptr, ""},  // "ZZ(5)[6]" and "<ZY>" carry markers
            {"ZY1AB", nullptr, ""},
            {"F5ABC", nullptr, ""},
            {"DL", nullptr, ""},
            {"DLX", nullptr, ""},  // invalid call
            {"G4ABC/X", nullptr, ""},
        });
}

TEST(CountryData, HeaderFieldsAreTakenAfterTheNameColumns) {
    const CountryData data = FixtureWithoutPrefixFile();
    const CountryInfo de = LookupCountry(data, "DL1ABC");
    // The members are found, prefix, country, continent, CQ zone, ITU zone, latitude and
    // longitude. Zones are text, which keeps the leading zero of "05" for the United States below.
    EXPECT_EQ(de,
              (CountryInfo{true, "DL1", "Fed. Rep. of Germany", "EU", "14", "28", 51.0, -10.0}));
    const CountryInfo us = LookupCountry(data, "W1AW");
    EXPECT_EQ(us, (CountryInfo{true, "W1", "United States", "NA", "05", "08", 37.53, 91.67}));
    // A number that does not parse leaves 0 and the country is still found.
    const CountryInfo marked = LookupCountry(data, "ZX1AB");
    // Only the latitude is lost: the longitude that follows it is still read as 9.5.
    EXPECT_EQ(marked, (CountryInfo{true, "ZX1", "Marked Land", "AF", "33", "37", 0.0, 9.5}));
}

TEST(CountryData, PrefixFileIsSearchedFirstWithEveryKey) {
    // Given a folder, the loader takes prefix.dat and wf1b.dat from it.
    const CountryData data = LoadCountryData(kFixtureDir);
    ASSERT_TRUE(data.CountryDataLoaded());
    ASSERT_FALSE(data.PrefixList().Empty());
    // The country file is asked only after each key of the call, down to the shortest, has failed
    // in prefix.dat. So a short key in the first list beats a longer one in the second, and
    // DR2ABC, absent from the first, falls through to Germany.
    ExpectLookups(data, {
                            {"DL0SE", "Special Event Station", "DL0"},
                            {"DR1ABC", "Special Event Station", "DR1"},
                            {"DR2ABC", "Fed. Rep. of Germany", "DR2"},
                            {"KH6ABC", "Special Event Station",
                             "KH6"},  // KH in prefix.dat before KH6 in wf1b.dat
                            {"G4ABC", "England", "G4"},
                        });
}

// Gives each test an empty folder of its own, in which it can add the data files one at a time.
class CountryFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep test runs at the same time out of each other's
        // folder.
        dir_ = std::filesystem::temp_directory_path() /
               ("tarvo_country_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    // gtest calls this after a failed assertion too, so the folder does not stay behind.
    void TearDown() override { std::filesystem::remove_all(dir_); }
    void Write(const char* name, const std::string& text) {
        // Binary mode keeps line ends as given. The stream is a temporary that closes at the end
        // of the statement, so the file is complete before the next load.
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }
    std::filesystem::path dir_;
};

TEST_F(CountryFolder, NothingIsFoundWithoutTheCountryFile) {
    CountryData data = LoadCountryData(dir_.string());
    EXPECT_FALSE(data.CountryDataLoaded());
    EXPECT_FALSE(LookupCountry(data, "DL1ABC").Found);

    // prefix.dat alone does not make the data loaded.
    Write("prefix.dat", ReadText(kFixtureDir + "/prefix.dat"));
    // Loaded data does not follow the folder, so each change on disk needs a new load.
    data = LoadCountryData(dir_.string());
    EXPECT_FALSE(data.CountryDataLoaded());
    // The call is listed in prefix.dat, but without a country file the lookup does not use that
    // list.
    EXPECT_FALSE(LookupCountry(data, "DL0SE").Found);

    // Nor does a country file of empty lines.
    Write("wf1b.dat", "\n\r\n\n");
    EXPECT_FALSE(LoadCountryData(dir_.string()).CountryDataLoaded());

    Write("wf1b.dat", ReadText(kFixtureDir + "/wf1b.dat"));
    data = LoadCountryData(dir_.string());
    EXPECT_TRUE(data.CountryDataLoaded());
    // Answered from the prefix.dat written earlier in this test, which counts now that a country
    // file is present.
    EXPECT_EQ(LookupCountry(data, "DL0SE").Country, "Special Event Station");
}

TEST(CountryData, MalformedFilesLoadWhatTheyCan) {
    const std::string fixture = ReadText(kFixtureDir + "/wf1b.dat");
    std::string crlf, cr;
    for (char c : fixture) {
        // Both branches must have one type, hence the string made of a single character.
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        // A lone CR must end a line as well; otherwise the whole file would be one header line and
        // K6HI would not be found.
        cr += c == '\n' ? '\r' : c;
    }
    // A token of 1,048,576 letters stands before LL, so LL is found only if a very long line is
    // read to its end.
    const std::string longLine = "Long Land:                1: 2: EU: 1.5: 2.5:\n    " +
                                 std::string(1 << 20, 'Q') + ",LL;\n";
    using namespace std::string_literals;
    // The s suffix keeps the text behind the zero byte; as a plain literal it would end after the
    // N, and NB would never reach the parser.
    const std::string nul = "Nul Land:  1: 2: EU: 1: 2:\n    N\0A,NB;\n"s;
    // The last two cases use the same text: OA is closed by a comma and counts, while OB has
    // neither comma nor semicolon after it and is not listed.
    struct Case {
        const char* name;
        std::string text;
        const char* call;
        const char* country;  // nullptr: not found
    } const cases[] = {
        {"CR LF", crlf, "GM4ABC", "Scotland"},
        {"CR", cr, "K6HI", "Hawaii"},
        {"no headers", "    DL,DA;\n    G;\n", "DL1ABC", nullptr},
        {"prefixes above the first header", "    DL;\nEngland:  1: 2:\n    G;\n", "DL1ABC",
         nullptr},
        {"header without fields", "Nowhere\n    NW;\n", "NW1AB", "Nowhere"},
        {"short header", "Shortland: 5\n    SH;\n", "SH1AB", "Shortland"},
        {"long line", longLine, "LL1AB", "Long Land"},
        {"NUL bytes", nul, "NB1AB", "Nul Land"},
        {"no final semicolon", "Open Land:  1: 2: EU: 1: 2:\n    OA,OB", "OA1AB", "Open Land"},
        {"last token without comma", "Open Land:  1: 2: EU: 1: 2:\n    OA,OB", "OB1AB", nullptr},
    };
    for (const Case& c : cases) {
        const CountryData data("", c.text);
        const CountryInfo info = LookupCountry(data, c.call);
        // Compared for the misses too, so both searches must agree on what a damaged file does not
        // contain.
        EXPECT_EQ(info, LookupCountryPlain(data, c.call)) << c.name;
        if (c.country == nullptr) {
            EXPECT_FALSE(info.Found) << c.name;
        } else {
            EXPECT_EQ(info.Country, c.country) << c.name;
        }
    }
    const CountryData nowhere("", "Nowhere\n    NW;\n");
    // With no fields in the header, the texts stay empty and the coordinates 0, but the country is
    // found.
    EXPECT_EQ(LookupCountry(nowhere, "NW1AB"),
              (CountryInfo{true, "NW1", "Nowhere", "", "", "", 0, 0}));
}

TEST(CountryData, GarbageNeverBreaksALookup) {
    std::mt19937 rng(7);
    std::string garbage;
    for (int i = 0; i < 200000; ++i) {
        // Separators are made common, 3 in 16 bytes a comma and 1 in 16 each a line end, colon and
        // semicolon, so that the noise breaks up into many short lines and tokens instead of a few
        // long ones.
        const int r = static_cast<int>(rng() % 16);
        garbage += r < 3   ? ','
                   : r < 4 ? '\n'
                   : r < 5 ? ':'
                   : r < 6 ? ';'
                           : static_cast<char>(rng() % 256);
    }
    // No answer is known for random data, so the test only asks that both searches return the same
    // one.
    const CountryData data(garbage, garbage);
    for (const char* call : {"DL1ABC", "G4ABC/P", "KH6/DL1ABC", "A1A", "Q1Q"})
        EXPECT_EQ(LookupCountry(data, call), LookupCountryPlain(data, call)) << call;
}

// Tokens of the data, markers stripped, to build calls that reach every kind
// of line: plain prefixes, marked whole calls, zone overrides.
std::vector<std::string> CallStems(const CountryData& data) {
    // The set drops repeated tokens and gives a fixed order, which the seeded choice of calls
    // depends on.
    std::set<std::string> stems;
    for (const std::string& line : data.CountryList().Lines()) {
        // A capital letter in the first column marks a country header; lines with tokens are
        // indented.
        if (!line.empty() && line[0] >= 'A' && line[0] <= 'Z') continue;
        std::string token;
        // The added comma closes the last token of a line that does not end in a separator.
        for (char c : line + ",") {
            if (c == ',' || c == ';') {
                if (!token.empty()) stems.insert(token);
                token.clear();
            } else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/') {
                // Characters that match no branch, such as blanks, "=" and closing brackets, are
                // dropped, so "=GM4ZZZ" becomes GM4ZZZ.
                token += c;
            } else if (c == '(' || c == '[' || c == '<' || c == '{' || c == '~') {
                // what follows is an override, not part of the call
                token += '\x01';
            }
        }
    }
    std::vector<std::string> out;
    for (std::string s : stems) {
        // Cuts at the first override mark, or keeps the whole token if there is none. "ZZ(5)[6]"
        // was collected as ZZ, mark, 5, mark, 6 and leaves ZZ; "<ZY>" starts with a mark and
        // leaves nothing, so it is dropped. Different tokens can end up as the same stem.
        s = s.substr(0, s.find('\x01'));
        if (!s.empty()) out.push_back(s);
    }
    return out;
}

// Needs data with at least one usable token, because a stem is picked by a remainder of the list's
// size.
std::vector<std::string> GeneratedCalls(const CountryData& data, std::size_t count) {
    const std::vector<std::string> stems = CallStems(data);
    std::mt19937 rng(1238);
    auto pick = [&](const auto& v) -> const auto& { return v[rng() % v.size()]; };
    // The empty suffix stands three times, so about a third of the picks add nothing.
    const std::vector<std::string> suffixes = {"",    "",     "",   "/P", "/MM",
                                               "/AM", "/QRP", "/5", "/X", "/KH"};
    const std::vector<std::string> tails = {"ABC", "1ABC", "2XY", "0A", "9ZZ", "", "1", "ZZ"};
    const std::vector<std::string> garbage = {
        "", "A", "ZZ", "1", "/", "//", "Q0Q", "XX9XX", "-", "G4 ABC", "g4abc", "\x01\x02", "12345"};
    std::vector<std::string> calls;
    calls.reserve(count);
    while (calls.size() < count) {
        const std::string& stem = pick(stems);
        // Five special forms get one draw in eight each, and the remaining three go to ordinary
        // calls: the stem DL with "1ABC" and "/P" gives DL1ABC/P.
        switch (rng() % 8) {
            case 0: calls.push_back(stem); break;  // the token itself, often a whole call
            case 1: calls.push_back(stem + "/P"); break;
            case 2: calls.push_back(stem + "/G4ABC" + pick(suffixes)); break;
            case 3: calls.push_back("G4ABC/" + stem); break;
            case 4: calls.push_back(pick(garbage) + pick(tails)); break;
            default: calls.push_back(stem + pick(tails) + pick(suffixes)); break;
        }
    }
    return calls;
}

TEST(CountryData, IndexAnswersAsTheLineByLineSearch) {
    const std::string shipped = ReadText(kShippedCountryFile);
    if (shipped.empty()) GTEST_SKIP() << "no " << kShippedCountryFile;
    // prefix.dat made of the country file's second half, so both lists and
    // the fall-through from one to the other are exercised; the country file
    // followed by a renamed copy of itself, so every token is listed twice
    // and only the first may answer.
    std::string renamed;
    for (std::size_t pos = 0; pos < shipped.size();) {
        // Without a final line end, find returns npos and the minimum turns that into the end of
        // the text, so the last line is copied too.
        const std::size_t end = std::min(shipped.find('\n', pos), shipped.size());
        const std::string line = shipped.substr(pos, end - pos);
        // Only headers are renamed. The tokens under them stay the same, so an answer taken from
        // the second copy shows up by its country name.
        renamed +=
            (!line.empty() && line[0] >= 'A' && line[0] <= 'Z' ? "Copy of " : "") + line + "\n";
        pos = end + 1;
    }
    // The prefix list starts at the Japan header. If that header were absent, npos + 1 would wrap
    // to 0 and the list would be the whole file.
    const CountryData data(shipped.substr(shipped.find("\nJapan:") + 1), shipped + renamed);
    std::size_t found = 0, mismatches = 0;
    for (const std::string& call : GeneratedCalls(data, 2000)) {
        const CountryInfo fast = LookupCountry(data, call);
        const CountryInfo plain = LookupCountryPlain(data, call);
        found += fast.Found;
        // The counter rises only on a mismatch. The first ten are printed and the rest just
        // counted, which keeps the output readable if the index is badly wrong.
        if (fast != plain && ++mismatches <= 10)
            ADD_FAILURE() << call << ": index " << ToString(fast) << " plain " << ToString(plain);
    }
    EXPECT_EQ(mismatches, 0u);
    EXPECT_GT(found, 700u);  // the mix must reach the data, not only miss it
}

TEST(CountryData, ShippedCountryFile) {
    const std::string shipped = ReadText(kShippedCountryFile);
    if (shipped.empty()) GTEST_SKIP() << "no " << kShippedCountryFile;
    const CountryData data("", shipped);
    ExpectLookups(data, {
                            {"DL1ABC", "Fed. Rep. of Germany", "DL1"},
                            {"G4ABC", "England", "G4"},
                            {"GM4ABC", "Scotland", "GM4"},
                            {"W1AW", "United States of America", "W1"},
                            {"JA1XYZ", "Japan", "JA1"},
                            {"KH6/DL1ABC", "Hawaii", "KH6"},
                            {"9A1AA", "Croatia", "9A1"},
                            {"VK2ABC/P", "Australia", "VK2"},
                        });
    const CountryInfo de = LookupCountry(data, "DL1ABC");
    EXPECT_EQ(de.Continent, "EU");
    EXPECT_EQ(de.CqZone, "14");
    EXPECT_EQ(de.ItuZone, "28");
    EXPECT_DOUBLE_EQ(de.Latitude, 51.0);
    EXPECT_DOUBLE_EQ(de.Longitude, -10.0);  // east of Greenwich is negative

    // Our prefix.dat gives the calls that wf1b.dat lists only as marked ones.
    const CountryData withSpecials = LoadCountryData(TARVO_BINARY_DIR);
    // The checks above need only the country file and have already run; just the special calls
    // depend on prefix.dat.
    if (withSpecials.PrefixList().Empty()) GTEST_SKIP() << "no prefix.dat in " << TARVO_BINARY_DIR;
    ExpectLookups(withSpecials, {
                                    {"4U1UN", "United Nations HQ", "4U1"},
                                    {"4U1ITU", "ITU HQ", "4U1"},
                                    {"DL1ABC", "Fed. Rep. of Germany", "DL1"},
                                });
    EXPECT_EQ(LookupCountry(data, "4U1UN").Country, "Italy");  // without it: the prefix 4
}

TEST(CountryData, BandOfFreq) {
    // Frequencies are text in hertz and both band edges belong to the band: 7300000 is 40m,
    // 7300001 is nothing. A fraction is accepted, but "14.070" is read as about 14 Hz and not as
    // megahertz.
    const std::pair<const char*, const char*> cases[] = {
        {"136000", "2190m"},
        {"137001", ""},
        {"1800000", "160m"},
        {"2000000", "160m"},
        {"3500000", "80m"},
        {"5250000", "60m"},
        {"7000000", "40m"},
        {"7300000", "40m"},
        {"7300001", ""},
        {"10150000", "30m"},
        {"14000000", "20m"},
        {"14350000", "20m"},
        {"14350001", ""},
        {"18168000", "17m"},
        {"21450000", "15m"},
        {"24990000", "12m"},
        {"29700000", "10m"},
        {"50000000", "6m"},
        {"70500000", "4m"},
        {"146000000", "2m"},
        {"223500000", "1.25m"},
        {"432100000", "70cm"},
        {"1296000000", "23cm"},
        {"13999999", ""},
        {"14070000.5", "20m"},
        {"", ""},
        {"14.070", ""},
        {"abc", ""},
        {"-14070000", ""},
        // 60 m: the band button's 5.4035 MHz and the top of national allocations.
        {"5403500", "60m"},
        {"5406500", "60m"},
        {"5450000", "60m"},
        {"5450001", ""},
    };
    for (const auto& [hz, band] : cases) EXPECT_EQ(BandOfFreq(hz), band) << hz;
}

TEST(CountryData, BandLowerEdgeIsTheFirstFrequencyOfTheBand) {
    for (const char* label : {"2190m", "160m", "80m", "60m", "40m", "30m", "20m", "17m", "15m",
                              "12m", "10m", "6m", "4m", "2m", "1.25m", "70cm", "23cm"}) {
        SCOPED_TRACE(label);
        const auto edge = BandLowerEdgeHz(label);
        // Must stop the test when there is no value, since the next lines dereference it.
        ASSERT_TRUE(edge);
        EXPECT_EQ(BandOfFreq(std::to_string(*edge)), label);
        // One hertz lower must be outside, which pins the edge exactly: for 20m, 14000000 is in
        // and 13999999 is in no band. It also relies on no two bands touching.
        EXPECT_EQ(BandOfFreq(std::to_string(*edge - 1)), "");
    }
    // Labels are matched without regard to case; an unknown or empty label gives no value instead
    // of 0.
    EXPECT_EQ(BandLowerEdgeHz("20M"), 14000000);
    EXPECT_EQ(BandLowerEdgeHz("70CM"), 420000000);
    EXPECT_EQ(BandLowerEdgeHz("630m"), std::nullopt);
    EXPECT_EQ(BandLowerEdgeHz(""), std::nullopt);
}

}  // namespace
}  // namespace logbook
