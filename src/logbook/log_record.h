// One contact of the logbook and its line in the log file: 26 text fields,
// each followed by ';'. There is no quoting, so no field ever holds a ';'.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace logbook {

inline constexpr std::size_t kLogFieldCount = 26;

using TLogItems = std::array<std::string, kLogFieldCount>;

// Field numbers of TLogItems.
namespace field {
enum : std::size_t {
    OwnCall = 0,
    Call = 1,
    QsoDateTime = 2,  // yyyymmddhhnnss, or yyyymmddhhnn from an ADIF import
    Duration = 3,
    QslSent = 4,
    QslRcvd = 5,
    Freq = 6,  // Hz, digits only
    RxFreq = 7,
    Spare8 = 8,
    LotwSent = 8,  // the date the contact was uploaded to LoTW, "yyyymmdd"
    Mode = 9,
    RstSent = 10,
    RstRcvd = 11,
    ExchSent = 12,
    ExchRcvd = 13,
    Name = 14,
    Qth = 15,
    Notes = 16,
    Domain = 17,
    QslVia = 18,
    County = 19,
    Iota = 20,
    Grid = 21,
    Spare22 = 22,
    LotwRcvd = 22,  // the date LoTW confirmed it, "yyyymmdd"
    EqslSent = 23,
    EqslRcvd = 24,
    Custom = 25,
};
}  // namespace field

// Field k is the text up to the k-th ';' (or the end of the line). Missing
// fields are empty, text after the 26th ';' is ignored.
TLogItems SplitLogLine(std::string_view line);

// The 26 values, each without ';' and followed by ';', with the leading
// white space of the whole line removed. A line break inside a value would
// split the record in two on the next load, so CR and LF become spaces.
std::string JoinLogItems(const TLogItems& items);

// Removes every ';', '<' and '>' and trims white space at both ends.
std::string CleanField(std::string_view text);

// Removes every occurrence of ch.
std::string StripChar(char ch, std::string_view text);

// "yyyy-mm-dd" from the stamp's first 8 characters; empty for an empty stamp.
std::string FormatLogDate(std::string_view stamp);

// "hh:nn" from the stamp's characters 9 to 12; empty when the stamp holds
// no time.
std::string FormatLogTime(std::string_view stamp);

enum class FreqUnit { MHz, kHz };

// Hz digits as MHz with 3 decimals (14070000 gives "14.070") or as kHz with
// one decimal ("14070.0"). Values shorter than the unit get leading zeros
// (500000 gives "0.500"); an empty field stays empty.
std::string FormatLogFreq(std::string_view hz, FreqUnit unit);

// The log grid: its columns, and the cells of one record's row.
inline constexpr std::size_t kLogGridColumns = 10;
inline constexpr std::array<std::string_view, kLogGridColumns> kLogGridHeaders = {
    "Date", "Time", "Freq", "Mode", "Call", "RSTS", "RSTR", "Name", "QTH", "Notes"};
// The report columns hold a report and a contest exchange ("599 1234").
inline constexpr std::array<int, kLogGridColumns> kLogGridColumnWidths = {76, 48, 53, 50, 75,
                                                                          62, 62, 68, 73, 253};
inline constexpr int kLogGridRowHeight = 18;

using LogGridRow = std::array<std::string, kLogGridColumns>;

LogGridRow LogGridRowOf(const TLogItems& items);

}  // namespace logbook
