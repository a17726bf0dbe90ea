// What the "Log" window shows: which records pass its filter and in which
// order, and the texts of one record's row. The file's order is never
// changed; the view is a list of record indexes.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "logbook/log_file.h"
#include "logbook/log_index.h"

namespace logbook {

// The main grid's columns, then band, country and the QSL marks.
inline constexpr std::size_t kLogViewColumns = 18;
inline constexpr std::array<std::string_view, kLogViewColumns> kLogViewHeaders = {
    "Date",     "Time",     "Freq",      "Mode",      "Call",      "RSTS",
    "RSTR",     "Name",     "QTH",       "Notes",     "Band",      "Country",
    "QSL sent", "QSL rcvd", "eQSL sent", "eQSL rcvd", "LoTW sent", "LoTW rcvd"};
inline constexpr std::array<int, kLogViewColumns> kLogViewColumnWidths = {
    76, 48, 60, 50, 80, 44, 44, 80, 80, 200, 50, 130, 70, 70, 70, 70, 70, 70};
inline constexpr int kLogViewBandColumn = 10;
inline constexpr int kLogViewCountryColumn = 11;

enum class Confirmation { Any, Confirmed, NotConfirmed };

struct LogFilter {
    std::string CallContains;      // any case
    std::string Band;              // a band label, "20m"; empty: every band
    std::string Mode;              // any case; empty: every mode
    std::string DateFrom, DateTo;  // "yyyy-mm-dd" or "yyyymmdd", both included; empty: open
    std::string CountryContains;   // any case, in the country's name
    Confirmation Confirmed = Confirmation::Any;
    bool operator==(const LogFilter&) const = default;
};

struct LogOrder {
    int Column = -1;  // -1: the file's order
    bool Descending = false;
    bool operator==(const LogOrder&) const = default;
};

// Field k of a record line as a view into it (log_record.h's rule).
std::string_view LogFieldView(std::string_view line, std::size_t k);

// Whether a record counts as confirmed: a paper or an eQSL card received, or
// a LoTW match.
bool IsConfirmed(std::string_view line);

// The country name of a country cache entry's keys; empty when not found.
std::string_view CountryNameOfKeys(std::string_view keys);

// The loaded records that pass the filter, in the order asked for; records
// that compare equal keep the file's order, in both directions.
std::vector<std::size_t> LogViewRows(const LogList& lines, const LogIndex& index,
                                     const LogFilter& filter, LogOrder order);

// The texts of record i's row, one per column.
void LogViewCells(const LogList& lines, const LogIndex& index, std::size_t i,
                  std::vector<std::string>& cells);

}  // namespace logbook
