// The worked-before and new-one check: earlier contacts with a station, and
// whether its continent, country, prefix and zones would be new overall, on
// the band and on the band and mode.
#pragma once

#include <string>
#include <string_view>

#include "logbook/country_data.h"
#include "logbook/geometry.h"
#include "logbook/log_file.h"
#include "logbook/log_index.h"

namespace logbook {

// The contest settings the check reads.
struct CheckSettings {
    bool Contest_mode = false;
    int Duplicate_check = 0;   // 0 once only, 1 once per band, 2 once per band and mode
    std::string ContestStart;  // yyyymmddhhnnss
    bool Alert_0 = false;      // new CQ zone
    bool Alert_1 = false;      // new ITU zone
    bool Alert_2 = false;      // new country
    bool Alert_3 = false;      // new prefix
};

struct CheckCallResult {
    std::string CountryText;
    std::string AlertText;
    std::string WorkedText;  // empty when no earlier contact counts
    std::string PrevName, PrevQth, PrevGrid;

    bool operator==(const CheckCallResult&) const = default;
};

// What the check reads of the logbook.
struct CheckInput {
    const LogList& Lines;
    const LogIndex& Index;         // one entry per line
    const CountryData* Countries;  // may be null
    LatLon Own;
    const CheckSettings& Settings;
};

// Scans the loaded records from the newest; in contest mode only those that
// start at or after the contest start count, wherever they stand in the log. The record fields it compares
// come from the index, so the check splits only the record that matched.
CheckCallResult CheckCall(const CheckInput& in, std::string_view call, std::string_view band,
                          std::string_view mode);

// The same answers, found by splitting every record and comparing the cache
// texts. Kept as the reference the indexed check is tested against.
CheckCallResult CheckCallPlain(const CheckInput& in, std::string_view call, std::string_view band,
                               std::string_view mode);

}  // namespace logbook
