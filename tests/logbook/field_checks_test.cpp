#include "logbook/field_checks.h"

#include <chrono>

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace logbook {
namespace {

struct TextCase {
    const char* text;
    bool valid;
};

TEST(FieldChecks, DateAcceptsYears1950ToNextYear) {
    constexpr int kYear = 2025;
    const TextCase cases[] = {
        {"2012-02-30", true},  // the day is not checked against the month
        {"1950-01-01", true},  {"1949-12-31", false}, {"2021-06-01", true},  {"2025-12-31", true},
        {"2026-12-31", true},  {"2027-01-01", false}, {"2012-13-01", false}, {"2012-00-10", false},
        {"2012-01-32", false}, {"2012-01-00", false}, {"2012/01/01", false}, {"2012-1-01", false},
        {"20120101", false},   {"abcd-01-01", false}, {"2012-0a-01", false}, {"2012-01-01 ", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsValidDate(c.text, kYear), c.valid) << c.text;
}

TEST(FieldChecks, DateWindowFollowsTheClockByDefault) {
    using namespace std::chrono;
    const year_month_day today{floor<days>(system_clock::now())};
    const std::string text =
        fmt::format("{:04}-{:02}-{:02}", static_cast<int>(today.year()),
                    static_cast<unsigned>(today.month()), static_cast<unsigned>(today.day()));
    EXPECT_TRUE(IsValidDate(text)) << text;
    EXPECT_FALSE(IsValidDate(fmt::format("{:04}-01-01", static_cast<int>(today.year()) + 2)));
}

TEST(FieldChecks, Time) {
    const TextCase cases[] = {
        {"00:00", true}, {"23:59", true}, {"24:00", false}, {"12:60", false}, {"12.00", false},
        {"1200", false}, {"9:30", false}, {"ab:cd", false}, {"-1:30", false}, {"12:345", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsValidTime(c.text), c.valid) << c.text;
}

TEST(FieldChecks, Frequency) {
    struct Case {
        const char* text;
        std::size_t minLength;
        bool valid;
    } const cases[] = {
        {"14.070", 5, true}, {"14070", 5, false},   {"0.05", 3, false}, {"0.1", 3, false},
        {"0.11", 3, true},   {"7.0", 5, false},     {"7.0", 3, true},   {"abc.d", 5, false},
        {"1.2.3", 5, false}, {"-14.070", 5, false}, {"", 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::IsValidFreq(c.text, c.minLength), c.valid)
            << c.text << " min " << c.minLength;
}

TEST(FieldChecks, Report) {
    struct Case {
        const char* report;
        const char* mode;
        bool valid;
    } const cases[] = {
        {"599", "CW", true},   {"59", "SSB", true},    {"5NN", "CW", false},
        {"-15", "JT65", true}, {"-15", "ROS", true},   {"-15", "OPERA", true},
        {"-15", "CW", false},  {"-31", "JT65", false}, {"50", "JT65", true},
        {"51", "JT65", false}, {"xx", "JT65", false},  {"10", "SSB", false},
        {"11", "SSB", true},   {"60", "SSB", false},   {"110", "CW", false},
        {"111", "CW", true},   {"600", "CW", false},   {"5", "CW", false},
        {"5999", "CW", false}, {"", "CW", false},      {"599", "jt65", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsValidReport(c.report, c.mode), c.valid) << c.report << " " << c.mode;
}

TEST(FieldChecks, Locator) {
    const TextCase cases[] = {
        {"JO62", true},
        {"jo62qm", true},
        {"JO62QX", true},
        {"JO62QY", false},
        {"RR99XX", true},
        {"rr00aa", true},
        {"AA00", true},
        {"J062", false},
        {"JO6", false},
        {"JO62Q", false},
        {"JO62QM1", false},
        {"JOA2", false},
        {"JO62Q1", false},
        {"", false},
        // Fields run from A to R only.
        {"TH35", false},
        {"ZZ99", false},
        {"SA00", false},
        {"AS00", false},
        {"ZZ00AA", false},
        {"js62", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsValidLocator(c.text), c.valid) << c.text;
}

TEST(FieldChecks, CallAndCountryPart) {
    struct Case {
        const char* call;
        bool valid;
        const char* countryPart;
    } const cases[] = {
        {"G4ABC", true, "G4ABC"},
        {"g4abc", true, "G4ABC"},
        {"K1A", true, "K1A"},
        {"9A1AA", true, "9A1AA"},
        {"2E0ABC", true, "2E0ABC"},
        {"G4ABC/P", true, "G4ABC"},
        {"G4ABC/A", true, "G4ABC"},
        {"G4ABC/M", true, "G4ABC"},
        {"G4ABC/5", true, "G4ABC"},
        {"G4ABC/X", false, "-"},
        {"G4ABC/MM", true, "G4ABC"},
        {"G4ABC/AM", true, "G4ABC"},
        {"G4ABC/QRP", true, "G4ABC"},
        {"G4ABC/KH", true, "KH"},  // other two-letter suffixes are a second part
        {"KH6/DL1ABC", true, "KH6"},
        {"DL/G4ABC", true, "DL"},  // the left part need not be a call itself
        {"DL/G4ABC/P", true, "DL"},
        {"DL1AB/G4ABC", true, "DL1AB"},  // equal length: the left part
        {"AB1CDEFGHIJKLMNO", true, "AB1CDEFGHIJKLMNO"},
        {"AB1CDEFGHIJKLMNOP", false, "-"},  // 17 characters
        {"ABC", false, "-"},
        {"AB", false, "-"},
        {"1AB", false, "-"},
        {"22ABC", false, "-"},
        {"G4ABC1", false, "-"},
        {"/G4ABC", false, "-"},
        {"G4-ABC", false, "-"},
        {"G4ABC ", false, "-"},
        {"DL//G4ABC", false, "-"},
        {"AB/P", false, "-"},
        {"", false, "-"},
    };
    for (const auto& c : cases) {
        std::string part = "unchanged";
        EXPECT_EQ(IsValidCall(c.call, part), c.valid) << c.call;
        EXPECT_EQ(part, c.countryPart) << c.call;
        EXPECT_EQ(IsValidCall(c.call), c.valid) << c.call;
    }
}

TEST(FieldChecks, NumberReading) {
    EXPECT_EQ(TextToInt("42", -1), 42);
    EXPECT_EQ(TextToInt("+42", -1), 42);
    EXPECT_EQ(TextToInt("-7", -1), -7);
    for (const char* bad : {"", "+", "+-5", " 4", "4 ", "4a", "99999999999999999999"})
        EXPECT_EQ(TextToInt(bad, -99), -99) << bad;
    EXPECT_EQ(platform::TextToFloat(" 14.070 "), 14.07);
    EXPECT_EQ(platform::TextToFloat("+1e3"), 1000);
    for (const char* bad : {"", ".", "1,5", "1.2.3", "inf", "nan", "+-1", "0x10"})
        EXPECT_FALSE(platform::TextToFloat(bad).has_value()) << bad;
}

}  // namespace
}  // namespace logbook
