#include "logbook/log_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace logbook {
namespace {

// A contact as the entry saves it.
TLogItems EntryRecord() {
    TLogItems r;
    r[field::OwnCall] = "ZZ9ZZ";
    r[field::Call] = "AB1CD";
    r[field::QsoDateTime] = "20130405143000";
    r[field::Duration] = "0";
    r[field::Freq] = "14070000";
    r[field::RxFreq] = "0";
    r[field::Mode] = "BPSK31";
    r[field::RstSent] = "599";
    r[field::RstRcvd] = "579";
    r[field::Name] = "John";
    r[field::Qth] = "Leeds";
    r[field::Notes] = "first QSO";
    r[field::Grid] = "IO93fs";
    r[field::Custom] = "QRB: 1234km";
    return r;
}

const char* const kEntryLine =
    "ZZ9ZZ;AB1CD;20130405143000;0;;;14070000;0;;BPSK31;599;579;;;John;Leeds;first QSO;;;;;"
    "IO93fs;;;;QRB: 1234km;";

TEST(LogRecordTest, EntryRecordRoundTripsThroughItsLine) {
    const std::string line = JoinLogItems(EntryRecord());
    EXPECT_EQ(line, kEntryLine);
    EXPECT_EQ(std::count(line.begin(), line.end(), ';'), 26);
    EXPECT_EQ(SplitLogLine(line), EntryRecord());
}

TEST(LogRecordTest, SplitReadsLinesOfEveryShape) {
    struct Case {
        std::string line;
        std::size_t field;
        std::string value;
    };
    const std::string manySemis(300, ';');
    const std::string longText(100000, 'x');
    const Case cases[] = {
        {"", 0, ""},
        {"no separators at all", 0, "no separators at all"},
        {"no separators at all", 1, ""},
        {"a;b;c", 2, "c"},  // a line without its final ';' keeps its last field
        {"a;b;c", 3, ""},   // missing trailing fields are empty
        {manySemis, 25, ""},
        {std::string(25, ';') + "last;after;more", 25, "last"},  // text after the 26th ';'
        {std::string(25, ';') + "last", 25, "last"},
        {"x;" + longText + ";y", 1, longText},
        {std::string("a\0b;c", 5), 0, std::string("a\0b", 3)},
        {" lead ; mid ;", 1, " mid "},  // fields are not trimmed
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitLogLine(c.line)[c.field], c.value)
            << "line of " << c.line.size() << " bytes, field " << c.field;
    }
}

TEST(LogRecordTest, JoinKeepsTheLineFormatWhateverTheValuesHold) {
    TLogItems r;
    r[field::OwnCall] = "  \tZZ9ZZ";  // leading white space of the line goes
    r[field::Call] = " AB;1CD ";      // ';' goes, inner white space stays
    r[field::Notes] = "two\r\nlines\nhere";
    r[field::Custom] = ";;;";
    const std::string line = JoinLogItems(r);
    EXPECT_EQ(line,
              "ZZ9ZZ; AB1CD ;" + std::string(14, ';') + "two  lines here;" + std::string(9, ';'));
    EXPECT_EQ(std::count(line.begin(), line.end(), ';'), 26);

    TLogItems blank;
    blank[field::OwnCall] = "   ";
    blank[field::Call] = " X";
    EXPECT_EQ(JoinLogItems(blank), "; X;" + std::string(24, ';'));
}

TEST(LogRecordTest, CleanFieldAndStripChar) {
    EXPECT_EQ(CleanField("  <b>Bob; Smith</b>\t "), "bBob Smith/b");
    EXPECT_EQ(CleanField(" ; "), "");
    EXPECT_EQ(CleanField("\xC3\xA9t\xC3\xA9"), "\xC3\xA9t\xC3\xA9");  // UTF-8 is kept
    EXPECT_EQ(StripChar('.', "14.070.5"), "140705");
    EXPECT_EQ(StripChar(':', "no colon"), "no colon");
}

TEST(LogRecordTest, DisplayFormats) {
    struct Case {
        std::string stamp, date, time;
    };
    const Case stamps[] = {
        {"20130405143000", "2013-04-05", "14:30"},
        {"201304051430", "2013-04-05", "14:30"},  // ADIF import: no seconds
        {"20130405", "2013-04-05", ""},
        {"2013", "2013--", ""},
        {"", "", ""},
    };
    for (const auto& c : stamps) {
        EXPECT_EQ(FormatLogDate(c.stamp), c.date) << c.stamp;
        EXPECT_EQ(FormatLogTime(c.stamp), c.time) << c.stamp;
    }

    struct FreqCase {
        std::string hz, mhz, khz;
    };
    const FreqCase freqs[] = {
        {"14070000", "14.070", "14070.0"},
        {"7030000", "7.030", "7030.0"},
        {"1296123456", "1296.123", "1296123.4"},  // cut, not rounded
        {"500000", "0.500", "500.0"},
        {"0", "0.000", "0.0"},
        {"", "", ""},
    };
    for (const auto& c : freqs) {
        EXPECT_EQ(FormatLogFreq(c.hz, FreqUnit::MHz), c.mhz) << c.hz;
        EXPECT_EQ(FormatLogFreq(c.hz, FreqUnit::kHz), c.khz) << c.hz;
    }
}

TEST(LogRecordTest, GridRowShowsTheTenColumns) {
    TLogItems r = EntryRecord();
    r[field::ExchSent] = "001";
    const LogGridRow row = LogGridRowOf(r);
    const LogGridRow expected = {"2013-04-05", "14:30", "14.070", "BPSK31", "AB1CD",
                                 "599 001",    "579",   "John",   "Leeds",  "first QSO"};
    EXPECT_EQ(row, expected);

    const LogGridRow empty = LogGridRowOf(SplitLogLine("garbage without fields"));
    EXPECT_EQ(empty[5], "");
    EXPECT_EQ(empty[0], "");
    EXPECT_EQ(kLogGridHeaders[5], "RSTS");
}

}  // namespace
}  // namespace logbook
