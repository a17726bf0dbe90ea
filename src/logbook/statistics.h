// Statistics of a range of log records, band by band: contacts, distinct
// calls, prefixes, grid squares, countries and continents, and one extra
// figure (contest points, multipliers, zones, exchanges or distances).
// Plain computation; the window is stats_form.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "logbook/country_data.h"
#include "logbook/geometry.h"
#include "logbook/log_file.h"
#include "logbook/log_index.h"

namespace logbook {

// Band rows: 0 no band, 1 .. 17 the bands of kBandTable, 18 "All".
inline constexpr std::size_t kStatsNoBand = 0;
inline constexpr std::size_t kStatsTotal = 18;
inline constexpr std::size_t kStatsBandCount = 19;
// The lists behind the columns "QSOs" .. "Extra" (grid columns 1 .. 7).
inline constexpr std::size_t kStatsListCount = 7;

// The band row of a frequency in Hz (text): 1 .. 17, or 0.
std::size_t StatsBandIndex(std::string_view hzText);
// "2190m" .. "23cm", "All" for 18, empty for 0.
std::string StatsBandLabel(std::size_t bandIndex);

// A zone as two digits ("05"); empty for anything but a number 1 .. 99.
std::string ZoneText(std::string_view text);

enum class StatsFilter { None, Call, Mode, Prefix, Grid, Country, Continent, Extra, QslReceived };

enum class ExtraType {
    None,
    CqwwDxPoints,
    CqwwDxMultipliers,
    CqwwWpxPoints,
    CqwwWpxMultipliers,
    ZonesReceived,
    IaruHfPoints,
    UniqueExchanges,
    SumOfQrbs,
    GreatestQrb,
};

// Texts in the order they were added. AddUnique adds a text only when the
// list holds none that equals it without regard to ASCII case.
class StatsList {
public:
    void Add(std::string text) { items_.push_back(std::move(text)); }
    void AddUnique(std::string text);
    // The same for a text whose case-folded form the caller has numbered
    // (one numbering per list): no hashing per call.
    void AddUnique(std::uint32_t key, const std::string& text);
    const std::vector<std::string>& Items() const { return items_; }
    std::size_t Size() const { return items_.size(); }
    bool Empty() const { return items_.empty(); }

private:
    std::vector<std::string> items_;
    std::unordered_set<std::string> keys_;  // the items upper-cased
    std::string scratch_;     // the key being looked up, without a new string each time
    std::vector<bool> seen_;  // by number, for the numbered texts
};

struct StatsBand {
    std::array<StatsList, kStatsListCount> Lists;
    long long Sum = 0;  // the extra figure: points, or the greatest distance
};

struct StatsRequest {
    explicit StatsRequest(const LogList& lines) : Lines(lines) {}
    const LogList& Lines;
    // Lines that are not loaded records (after a blank line) are left out;
    // null: every line is a record.
    const LogIndex* Index = nullptr;
    std::size_t FirstRecord = 0, LastRecord = 0;  // both included
    // Records that start before it (yyyymmddhhnnss) are left out; empty: none.
    std::string FromStamp;
    const CountryData* Countries = nullptr;
    std::string My_Call;
    LatLon Own;
    StatsFilter Filter = StatsFilter::None;
    std::string FilterValue;
    ExtraType Extra = ExtraType::None;
};

struct StatsResult {
    ExtraType Extra = ExtraType::None;
    std::array<StatsBand, kStatsBandCount> Bands;
};

StatsResult ComputeStatistics(const StatsRequest& request);

// One shown row of the statistics grid: its band and its eight cells.
struct StatsRow {
    std::size_t Band = 0;
    std::array<std::string, 1 + kStatsListCount> Cells;
};
// The rows of bands 1 .. 17 that hold anything, then "All".
std::vector<StatsRow> StatsRows(const StatsResult& result);

// The items of one list, sorted as the details list shows them: without
// regard to case, then by their bytes.
std::vector<std::string> SortedDetails(const StatsList& list);

}  // namespace logbook
