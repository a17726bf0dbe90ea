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

// Where a station stands against the log, for marking it in a list of
// stations heard: whether its country would be new overall or on the band,
// and whether it was worked on the band and mode. In contest mode only the
// contacts since the contest start count, and Dupe tells whether the
// duplicate rule (Duplicate_check) matches one of them.
struct WorkedState {
    bool CountryKnown = false;  // the new-country flags hold (band, mode and country known)
    bool NewCountry = false;
    bool NewBandCountry = false;
    bool Worked = false;  // the call on the band and mode
    bool Dupe = false;

    bool operator==(const WorkedState&) const = default;
};

// Scans the index from the newest record and stops as soon as nothing
// further can change the answer.
WorkedState CheckWorked(const CheckInput& in, std::string_view call, std::string_view band,
                        std::string_view mode);
// The same by splitting every record: the reference for the indexed scan.
WorkedState CheckWorkedPlain(const CheckInput& in, std::string_view call, std::string_view band,
                             std::string_view mode);

}  // namespace logbook
