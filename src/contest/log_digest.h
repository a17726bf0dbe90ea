// What the contest aids ask of the log, kept beside the log's index and
// brought up to date from it: which calls were worked on which band and mode
// and when, which countries were worked overall and on each band, the
// contact times in order (for the rate) and the log's calls for the partial
// search. Only the records added since the last look are read, unless the
// index changed otherwise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "contest/call_index.h"
#include "logbook/country_data.h"
#include "logbook/log_index.h"

namespace contest {

// Seconds since 1970 (UTC) of a log stamp "yyyymmddhhnnss" or "yyyymmddhhnn";
// nothing for any other text.
std::optional<long long> StampSeconds(std::string_view stamp);

// When a call counts as worked: in contest mode by the duplicate rule (0 on
// any band, 1 on the band, 2 on the band and mode; other values never) and
// only from the contest start; otherwise worked on the band and mode at any
// time.
struct WorkRule {
    bool ContestMode = false;
    int DuplicateCheck = 0;
    long long ContestStart = 0;  // seconds; a start that is no stamp counts nothing
};
WorkRule WorkRuleOf(bool contestMode, int duplicateCheck, const std::string& contestStart);

// The country as the log's country cache names it ("EU;Germany;"), empty
// for a call that was not found.
std::string CountryKeyOf(const logbook::CountryInfo& info);

struct SpotMarks {
    bool Worked = false;      // a dupe by the rule
    bool NewCountry = false;  // the country is not in the log
    bool NewOnBand = false;   // the country is in the log, not on this band
    bool operator==(const SpotMarks&) const = default;
};
// "dupe", "new country", "new on band" or empty, in that order of weight.
std::string MarksText(const SpotMarks& m);

struct Rates {
    int Last10 = 0;  // contacts an hour over the last 10 minutes
    int Last60 = 0;  // contacts of the last 60 minutes
    bool operator==(const Rates&) const = default;
};
// "Rate 10: 120/h  60: 95/h"
std::string RateText(const Rates& r);

class LogDigest {
public:
    // Brings the digest up to the index.
    void Follow(const logbook::LogIndex& index);

    bool Worked(std::string_view call, std::string_view band, std::string_view mode,
                const WorkRule& rule) const;
    // countryKey as CountryKeyOf gives it; empty: no country marks.
    SpotMarks Marks(std::string_view call, std::string_view band, std::string_view mode,
                    std::string_view countryKey, const WorkRule& rule) const;
    // The contacts of the hour and of the ten minutes up to now (seconds),
    // none before the contest start (seconds).
    Rates RatesAt(long long now, long long contestStart) const;
    // Contacts with from < time <= to.
    std::size_t CountBetween(long long from, long long to) const;

    // The log's calls, for the partial and one-off search.
    const CallIndex& Calls() const { return calls_; }
    // How many lines of the index have been read.
    std::size_t Covered() const { return covered_; }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };
    using Latest = std::unordered_map<std::string, long long, Hash, std::equal_to<>>;
    using Set = std::unordered_set<std::string, Hash, std::equal_to<>>;

    void Rebuild(const logbook::LogIndex& index);
    // Reads line i; the record's call, or empty for a line that is none.
    std::string_view Read(const logbook::LogIndex& index, std::size_t i);

    const logbook::LogIndex* from_ = nullptr;
    std::uint64_t generation_ = 0;
    std::size_t covered_ = 0;
    // The latest time (seconds; the lowest value for a stamp that is none)
    // of each call, call and band, call, band and mode.
    Latest by_call_, by_band_, by_mode_;
    Set countries_, country_bands_;
    std::vector<long long> times_;  // ascending
    CallIndex calls_;
};

}  // namespace contest
