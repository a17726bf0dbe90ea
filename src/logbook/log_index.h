// What the logbook keeps beside its lines: for every line whether it is a
// loaded record, its country cache entry and the few fields that the
// worked-before check compares, split once when the record is loaded or
// added, so that a check never splits the whole log again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "logbook/country_data.h"
#include "logbook/log_record.h"

namespace logbook {

// Distinct texts, each stored once and named by a small number.
class StringPool {
public:
    using Id = std::uint32_t;
    Id Intern(std::string_view text);
    std::optional<Id> Find(std::string_view text) const;
    std::string_view At(Id id) const { return texts_[id]; }
    std::size_t Size() const { return texts_.size(); }
    void Clear();

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };
    std::deque<std::string> texts_;  // stable addresses: At() views stay valid
    std::unordered_map<std::string, Id, Hash, std::equal_to<>> ids_;
};

// A record's country as the cache holds it: continent, country and prefix
// each followed by ';' (";;;" when the call is not found), the CQ zone ("--")
// and the ITU zone ("---").
struct CountryCacheEntry {
    std::string_view CountryKeys;
    std::string_view CqZone;
    std::string_view ItuZone;
};

inline constexpr std::string_view kUnknownCountryKeys = ";;;";
inline constexpr std::string_view kUnknownCqZone = "--";
inline constexpr std::string_view kUnknownItuZone = "---";

class LogIndex {
public:
    // One entry per log line, in line order.
    struct Entry {
        std::string Stamp;        // field 2
        StringPool::Id Call = 0;  // field 1
        StringPool::Id Band = 0;  // BandOfFreq(field 6)
        StringPool::Id Mode = 0;  // field 9
        StringPool::Id Keys = 0;  // the country cache, when HasCountry
        StringPool::Id CqZone = 0;
        StringPool::Id ItuZone = 0;
        bool Loaded = false;      // a record shown in the grid
        bool HasCountry = false;  // a country cache entry was made
    };

    void Clear();
    void Reserve(std::size_t lines);
    // The entry of the next line: a loaded record, with a country cache entry
    // when country data is given and loaded.
    void AddRecord(const TLogItems& items, const CountryData* countries);
    // The entry of a line that is not a record (a blank line and the lines
    // after it at load time).
    void AddUnloaded();
    // Takes back the entry of the last line (a record whose write failed).
    void RemoveLast();
    // Record i was changed; it keeps its loaded state.
    void ReplaceRecord(std::size_t i, const TLogItems& items, const CountryData* countries);

    std::size_t Size() const { return entries_.size(); }
    const Entry& At(std::size_t i) const { return entries_[i]; }
    const std::vector<Entry>& Entries() const { return entries_; }
    // The country cache entry of line i; nothing when none was made.
    std::optional<CountryCacheEntry> CountryOf(std::size_t i) const;
    // The number of country cache entries made.
    std::size_t CountryEntryCount() const { return country_entries_; }
    // Counts the changes other than an entry added at the end (clearing,
    // replacing, taking back), so that a reader that follows the index can
    // add the new entries alone while it stays the same.
    std::uint64_t Generation() const { return generation_; }

    const StringPool& Texts() const { return texts_; }
    const StringPool& Keys() const { return keys_; }

private:
    Entry MakeEntry(const TLogItems& items, const CountryData* countries);
    std::vector<Entry> entries_;
    // Calls, bands, modes and zones share one pool; the country keys have
    // their own, since the check evaluates each distinct key once.
    StringPool texts_;
    StringPool keys_;
    // The country cache entry of each call seen, by the call's id: looking a
    // call up again gives the same answer.
    struct CachedCountry {
        StringPool::Id Keys, CqZone, ItuZone;
    };
    std::unordered_map<StringPool::Id, CachedCountry> by_call_;
    const CountryData* memo_for_ = nullptr;
    std::size_t country_entries_ = 0;
    std::uint64_t generation_ = 0;
};

// The cache entry texts of a lookup result.
std::string CountryKeysOf(const CountryInfo& info);

}  // namespace logbook
