/*
 * Keeps one small entry per log line, with repeated texts replaced by pool numbers, so that
 * comparing calls, bands or modes means comparing integers. MakeEntry serves both adding and
 * replacing, and remembers the country found for each call together with the country data it came
 * from. Position is the only link to the caller's list of lines, so entries must be added and
 * taken back in step with it.
 */
#include "logbook/log_index.h"

#include <algorithm>

namespace logbook {

StringPool::Id StringPool::Intern(std::string_view text) {
    if (auto it = ids_.find(text); it != ids_.end()) return it->second;
    // The id is the position in texts_, which is what lets At() index directly. Texts are not
    // removed one by one, so an id stays good until Clear().
    const Id id = static_cast<Id>(texts_.size());
    texts_.emplace_back(text);
    ids_.emplace(texts_.back(), id);
    return id;
}

std::optional<StringPool::Id> StringPool::Find(std::string_view text) const {
    if (auto it = ids_.find(text); it != ids_.end()) return it->second;
    return std::nullopt;
}

void StringPool::Clear() {
    texts_.clear();
    ids_.clear();
}

std::string CountryKeysOf(const CountryInfo& info) {
    if (!info.Found) return std::string(kUnknownCountryKeys);
    return info.Continent + ";" + info.Country + ";" + info.Prefix + ";";
}

void LogIndex::Clear() {
    entries_.clear();
    texts_.Clear();
    keys_.Clear();
    // The remembered countries hold ids of both pools, which start again at 0, so they must go
    // together with the pools.
    by_call_.clear();
    memo_for_ = nullptr;
    country_entries_ = 0;
    ++generation_;
}

void LogIndex::Reserve(std::size_t lines) { entries_.reserve(lines); }

LogIndex::Entry LogIndex::MakeEntry(const TLogItems& items, const CountryData* countries) {
    Entry e;
    e.Stamp = items[field::QsoDateTime];
    e.Call = texts_.Intern(items[field::Call]);
    e.Band = texts_.Intern(BandOfFreq(items[field::Freq]));
    e.Mode = texts_.Intern(items[field::Mode]);
    e.Loaded = true;
    if (countries && countries->CountryDataLoaded()) {
        // Other country data may give other answers, so the remembered ones are dropped. Only the
        // address is compared: data changed in place is looked up anew after Clear().
        if (memo_for_ != countries) {
            by_call_.clear();
            memo_for_ = countries;
        }
        auto it = by_call_.find(e.Call);
        // A call that stands in the log fifty times is looked up once; the other entries copy the
        // three ids.
        if (it == by_call_.end()) {
            const CountryInfo info = LookupCountry(*countries, items[field::Call]);
            CachedCountry c;
            c.Keys = keys_.Intern(CountryKeysOf(info));
            c.CqZone = texts_.Intern(info.Found ? std::string_view(info.CqZone) : kUnknownCqZone);
            c.ItuZone =
                texts_.Intern(info.Found ? std::string_view(info.ItuZone) : kUnknownItuZone);
            it = by_call_.emplace(e.Call, c).first;
        }
        e.Keys = it->second.Keys;
        e.CqZone = it->second.CqZone;
        e.ItuZone = it->second.ItuZone;
        e.HasCountry = true;
    }
    return e;
}

void LogIndex::AddRecord(const TLogItems& items, const CountryData* countries) {
    entries_.push_back(MakeEntry(items, countries));
    if (entries_.back().HasCountry) ++country_entries_;
}

void LogIndex::AddUnloaded() { entries_.emplace_back(); }

void LogIndex::RemoveLast() {
    if (entries_.empty()) return;
    if (entries_.back().HasCountry) --country_entries_;
    entries_.pop_back();
    // Once another record is added the size is the same as before, so only this number tells a
    // reader that the last entry is a different one.
    ++generation_;
}

void LogIndex::ReplaceRecord(std::size_t i, const TLogItems& items, const CountryData* countries) {
    if (i >= entries_.size()) return;
    const Entry old = entries_[i];
    Entry e = MakeEntry(items, countries);
    // MakeEntry marks what it builds as loaded; a line behind the first blank one has to stay out
    // of the records.
    e.Loaded = old.Loaded;
    // A line without a cache entry gets none now either: the cache keeps
    // the entries it was given at load time and for added records.
    if (!old.HasCountry) e.HasCountry = false;
    entries_[i] = std::move(e);
    ++generation_;
}

std::optional<CountryCacheEntry> LogIndex::CountryOf(std::size_t i) const {
    if (i >= entries_.size() || !entries_[i].HasCountry) return std::nullopt;
    const Entry& e = entries_[i];
    // The views point into the pools and hold until Clear(); texts added later do not move them.
    return CountryCacheEntry{keys_.At(e.Keys), texts_.At(e.CqZone), texts_.At(e.ItuZone)};
}

}  // namespace logbook
