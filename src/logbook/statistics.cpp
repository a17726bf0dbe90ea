/*
 * Works out log statistics in one pass over a range of records and turns the result into grid rows
 * and sorted details. ComputeStatistics splits each line, looks up the country once per distinct
 * call, lets ExtraOf derive the contest figure, asks Passes whether the record counts, and books
 * it both under its band and under the total. ExtraOf has to run before Passes, because a filter
 * can test the derived figure. Accumulate alone fills the seventh list and Sum, whose meaning
 * depends on the extra type, and ExtraCell reads them back by that same type.
 */
#include "logbook/statistics.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include <fmt/printf.h>

#include "logbook/bands.h"
#include "logbook/field_checks.h"
#include "logbook/log_record.h"
#include "platform/text.h"

namespace logbook {

namespace {

// Changes only the letters a to z, so the bytes of UTF-8 texts and the result of comparisons do
// not depend on the locale.
std::string UpperAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

// Records with their zone and points as the extra types work them out.
struct Extra {
    // The text that the extra filter compares and that the extra list may show. For zones,
    // exchanges and distances an empty one means the record adds nothing to the list.
    std::string Item;
    long long Points = 0;
};

struct Own {
    CountryInfo Country;
    std::string ItuZone;
};

// Works out the points and the item of one record without touching any totals. Types that only
// list things leave Points at 0.
Extra ExtraOf(ExtraType type, const TLogItems& r, const CountryInfo& c, std::size_t band,
              const Own& own, LatLon ownPos) {
    Extra x;
    const bool sameCountry = c.Country == own.Country.Country;
    const bool sameContinent = c.Continent == own.Country.Continent;
    switch (type) {
        case ExtraType::None: break;
        case ExtraType::CqwwDxPoints:
            // The order of the tests matters: the own country is ruled out first, so the continent
            // tests see foreign stations only. With an own station in NA, another NA country gives
            // 2 points and a European one 3; between two European countries it is 1.
            if (sameCountry) x.Points = 0;
            else if (!sameContinent) x.Points = 3;
            else if (own.Country.Continent == "NA") x.Points = 2;
            else x.Points = 1;
            x.Item = std::to_string(x.Points);
            break;
        case ExtraType::CqwwDxMultipliers:
        case ExtraType::ZonesReceived: x.Item = ZoneText(r[field::ExchRcvd]); break;
        case ExtraType::CqwwWpxPoints: {
            const bool low = band < 7;  // below 20 m
            if (sameCountry) x.Points = 1;
            else if (sameContinent) x.Points = low ? 2 : 1;
            else x.Points = low ? 6 : 3;
            x.Item = std::to_string(x.Points);
            break;
        }
        case ExtraType::CqwwWpxMultipliers: x.Item = c.Prefix; break;
        case ExtraType::IaruHfPoints: {
            // Only the first two characters of the exchange count. ZoneText brings them to the
            // same two-digit form as the own zone, so that "5" and "05" compare equal.
            const std::string zone = ZoneText(platform::TrimView(
                std::string_view(r[field::ExchRcvd])
                    .substr(0, std::min<std::size_t>(2, r[field::ExchRcvd].size())),
                platform::Blank::Control));
            // The zone is tested before the continent: a station in the own zone gives 1 point
            // even when it is on another continent.
            if (zone == own.ItuZone) x.Points = 1;
            else if (sameContinent) x.Points = 3;
            else x.Points = 5;
            x.Item = std::to_string(x.Points);
            break;
        }
        case ExtraType::UniqueExchanges: x.Item = UpperAscii(r[field::ExchRcvd]); break;
        case ExtraType::SumOfQrbs:
        case ExtraType::GreatestQrb: {
            const std::string& grid = r[field::Grid];
            // Only a valid six-character locator gives a distance. Otherwise Points stays 0 and
            // Item empty, and the record adds nothing to the sum or the greatest distance.
            if (grid.size() == 6 && IsValidLocator(grid)) {
                const PathResult p = GreatCircle(false, ownPos, LocatorToLatLon(grid));
                // The fraction is dropped for each contact, before any adding up: 1234.9 km counts
                // as 1234.
                x.Points = static_cast<long long>(std::trunc(p.DistanceKm));
                x.Item = r[field::Call];
            }
            break;
        }
    }
    return x;
}

// The value arrives upper-cased from ComputeStatistics. Only the country name is folded here to
// meet it; the other fields are compared as they stand.
bool Passes(StatsFilter filter, const std::string& value, const TLogItems& r, const CountryInfo& c,
            const Extra& x) {
    switch (filter) {
        case StatsFilter::None: return true;
        case StatsFilter::Call: return r[field::Call] == value;
        case StatsFilter::Mode: return r[field::Mode] == value;
        case StatsFilter::Prefix: return c.Prefix == value;
        // Compares the four-character square, so a record with JO62QM passes for the value JO62.
        case StatsFilter::Grid: return r[field::Grid].substr(0, 4) == value;
        case StatsFilter::Country: return UpperAscii(c.Country) == value;
        case StatsFilter::Continent: return c.Continent == value;
        // What this matches follows the extra type: "3" keeps the contacts worth three points, and
        // a zone has to be given with two digits, as in "05".
        case StatsFilter::Extra: return x.Item == value;
        case StatsFilter::QslReceived: return !r[field::QslRcvd].empty();
    }
    return true;
}

// Books one record that passed the filter into the extra list and Sum of its band and of the
// total.
void Accumulate(ExtraType type, const Extra& x, const CountryInfo& c, std::size_t b,
                StatsBand& band, StatsBand& total) {
    StatsList& bandList = band.Lists[6];
    StatsList& totalList = total.Lists[6];
    const std::string label = StatsBandLabel(b);
    switch (type) {
        case ExtraType::None: break;
        case ExtraType::CqwwDxPoints:
        case ExtraType::CqwwWpxPoints:
        case ExtraType::IaruHfPoints:
        case ExtraType::SumOfQrbs:
            band.Sum += x.Points;
            total.Sum += x.Points;
            break;
        case ExtraType::CqwwDxMultipliers:
            bandList.AddUnique(c.Country);
            // The band label makes the same country count once per band in the total. Worked on
            // two bands, it is one entry in each band's list and two in the total's. Zones follow
            // the same rule and share the list.
            totalList.AddUnique(fmt::sprintf("%s (%s)", c.Country, label));
            if (!x.Item.empty()) {
                bandList.AddUnique(x.Item);
                totalList.AddUnique(fmt::sprintf("%s (%s)", x.Item, label));
            }
            break;
        // A prefix counts once over all bands, so only the total gets it and the band rows keep an
        // empty extra cell.
        case ExtraType::CqwwWpxMultipliers: totalList.AddUnique(x.Item); break;
        case ExtraType::ZonesReceived:
            if (!x.Item.empty()) {
                bandList.AddUnique(x.Item);
                totalList.AddUnique(fmt::sprintf("%s (%s)", x.Item, label));
            }
            break;
        case ExtraType::UniqueExchanges:
            if (!x.Item.empty()) {
                bandList.AddUnique(x.Item);
                // Without a band label an exchange heard on several bands is one entry here, so
                // the total can be smaller than the bands added together.
                totalList.AddUnique(x.Item);
            }
            break;
        case ExtraType::GreatestQrb:
            if (!x.Item.empty()) {
                // For this type Sum holds a maximum, not a sum.
                band.Sum = std::max(band.Sum, x.Points);
                // The padding to five places lets a plain text sort order the entries by distance:
                // a space sorts before a digit, so "  950 km" comes before " 1234 km".
                bandList.AddUnique(fmt::sprintf("%5d km %s", x.Points, x.Item));
                total.Sum = std::max(total.Sum, x.Points);
                totalList.AddUnique(fmt::sprintf("%5d km %s (%s)", x.Points, x.Item, label));
            }
            break;
    }
}

std::string ExtraCell(ExtraType type, const StatsBand& band) {
    switch (type) {
        case ExtraType::None: return {};
        case ExtraType::CqwwDxPoints:
        case ExtraType::CqwwWpxPoints:
        case ExtraType::IaruHfPoints:
        case ExtraType::SumOfQrbs: return std::to_string(band.Sum);
        case ExtraType::GreatestQrb:
            return band.Sum > 0 ? std::to_string(band.Sum) + " km" : std::string();
        // The remaining types are counts: the cell shows how many entries the extra list holds.
        default:
            return band.Lists[6].Empty() ? std::string() : std::to_string(band.Lists[6].Size());
    }
}

// Case-folded texts, each numbered once.
class FoldedKeys {
public:
    // Numbers run from 0 without gaps, since a new text gets the count of those before it.
    // StatsList relies on this when it uses the number as a position in a bit vector.
    std::uint32_t Of(std::string_view text) {
        scratch_.assign(text);
        for (char& c : scratch_)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        auto it = ids_.find(scratch_);
        if (it == ids_.end())
            it = ids_.emplace(scratch_, static_cast<std::uint32_t>(ids_.size())).first;
        return it->second;
    }

private:
    std::unordered_map<std::string, std::uint32_t> ids_;
    std::string scratch_;
};

// What the statistics need of one call, worked out once per distinct call.
struct CallFacts {
    CountryInfo Country;
    std::uint32_t Call = 0, Prefix = 0, CountryName = 0, Continent = 0;
};

}  // namespace

// Grows the bit vector at least twofold, so that rising keys do not resize it each time. The key
// is not entered in keys_, so a list must be filled through one overload only, or duplicates slip
// through.
void StatsList::AddUnique(std::uint32_t key, const std::string& text) {
    if (key >= seen_.size()) seen_.resize(std::max<std::size_t>(key + 1, seen_.size() * 2));
    if (seen_[key]) return;
    seen_[key] = true;
    items_.push_back(text);
}

// The first spelling added is the one kept; later ones that differ only in case are dropped.
void StatsList::AddUnique(std::string text) {
    scratch_.assign(text);
    for (char& c : scratch_)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (keys_.find(scratch_) != keys_.end()) return;
    keys_.insert(scratch_);
    items_.push_back(std::move(text));
}

std::size_t StatsBandIndex(std::string_view hzText) { return BandIndexOfFreq(hzText); }

std::string StatsBandLabel(std::size_t bandIndex) {
    if (bandIndex == kStatsTotal) return "All";
    return std::string(BandLabel(bandIndex));
}

std::string ZoneText(std::string_view text) {
    const long long zone = TextToInt(text, 0);
    // Callers take the empty text as "no zone", so out-of-range numbers never reach a list.
    if (zone < 1 || zone > 99) return {};
    return fmt::sprintf("%.2d", zone);
}

StatsResult ComputeStatistics(const StatsRequest& q) {
    StatsResult result;
    result.Extra = q.Extra;
    // The test for an empty list also keeps the size() - 1 below from wrapping around.
    if (q.Lines.empty() || q.FirstRecord > q.LastRecord) return result;
    const std::size_t last = std::min(q.LastRecord, q.Lines.size() - 1);
    const std::string filterValue = UpperAscii(q.FilterValue);
    const bool haveCountries = q.Countries && q.Countries->CountryDataLoaded();

    // A log holds each station many times: each call is looked up and its
    // texts numbered once.
    std::unordered_map<std::string, CallFacts> facts;
    // One numbering serves calls, prefixes, countries, continents and squares. A list sees only
    // some of the numbers, which does no harm, as equal numbers still mean equal folded texts.
    FoldedKeys keys;
    Own own;
    bool first = true;
    for (std::size_t i = q.FirstRecord; i <= last; ++i) {
        const TLogItems r = SplitLogLine(q.Lines[i]);
        // Both stamps are fixed-width digits with the year first, so comparing them as text
        // compares the times.
        if (!q.FromStamp.empty() && r[field::QsoDateTime] < q.FromStamp) continue;
        // The own zone comes from the exchange sent in the first record that the time limit lets
        // through. This stands before the tests below, so that record sets it even if it is not
        // counted itself.
        if (first) {
            first = false;
            if (haveCountries) own.Country = LookupCountry(*q.Countries, q.My_Call);
            own.ItuZone = ZoneText(r[field::ExchSent]);
        }
        if (q.Index && (i >= q.Index->Size() || !q.Index->At(i).Loaded)) continue;
        if (!haveCountries) continue;
        const std::size_t b = StatsBandIndex(r[field::Freq]);
        auto it = facts.find(r[field::Call]);
        // A call without a country is kept here too, so it is looked up only once and its later
        // records are skipped by the Found test.
        if (it == facts.end()) {
            CallFacts f;
            f.Country = LookupCountry(*q.Countries, r[field::Call]);
            f.Call = keys.Of(r[field::Call]);
            f.Prefix = keys.Of(f.Country.Prefix);
            f.CountryName = keys.Of(f.Country.Country);
            f.Continent = keys.Of(f.Country.Continent);
            it = facts.emplace(r[field::Call], std::move(f)).first;
        }
        const CallFacts& f = it->second;
        const CountryInfo& c = f.Country;
        if (!c.Found) continue;

        const Extra x = ExtraOf(q.Extra, r, c, b, own, q.Own);
        if (!Passes(q.Filter, filterValue, r, c, x)) continue;

        StatsBand& band = result.Bands[b];
        StatsBand& total = result.Bands[kStatsTotal];
        const bool hasSquare = r[field::Grid].size() >= 4;
        const std::string square = hasSquare ? r[field::Grid].substr(0, 4) : std::string();
        const std::uint32_t squareKey = hasSquare ? keys.Of(square) : 0;
        for (StatsBand* s : {&band, &total}) {
            // Added without a check for repeats, as this list counts contacts: one station worked
            // twice on a band gives 2 here and 1 in the list of calls.
            s->Lists[0].Add(r[field::Call]);
            s->Lists[1].AddUnique(f.Call, r[field::Call]);
            s->Lists[2].AddUnique(f.Prefix, c.Prefix);
            if (hasSquare) s->Lists[3].AddUnique(squareKey, square);
            s->Lists[4].AddUnique(f.CountryName, c.Country);
            s->Lists[5].AddUnique(f.Continent, c.Continent);
        }
        Accumulate(q.Extra, x, c, b, band, total);
    }
    return result;
}

std::vector<StatsRow> StatsRows(const StatsResult& result) {
    std::vector<StatsRow> rows;
    // Starts after the row for no band. Contacts whose frequency fits no band therefore have no
    // row of their own, but are still part of "All".
    for (std::size_t b = 1; b < kStatsBandCount; ++b) {
        const StatsBand& band = result.Bands[b];
        const bool any = band.Sum > 0 || std::any_of(band.Lists.begin(), band.Lists.end(),
                                                     [](const StatsList& l) { return !l.Empty(); });
        if (!any && b != kStatsTotal) continue;
        StatsRow row;
        row.Band = b;
        row.Cells[0] = StatsBandLabel(b);
        // List c belongs in cell c + 1, behind the band label. The seventh list is left to
        // ExtraCell, because its cell may be a sum or a distance instead of a count.
        for (std::size_t c = 0; c < 6; ++c)
            if (!band.Lists[c].Empty()) row.Cells[c + 1] = std::to_string(band.Lists[c].Size());
        // Nothing counted (no country data, or a filter that passed
        // nothing): the total row stays empty.
        if (!band.Lists[0].Empty() || band.Sum > 0) row.Cells[7] = ExtraCell(result.Extra, band);
        rows.push_back(std::move(row));
    }
    return rows;
}

// Sorts pairs of folded and original text, so the original decides only between entries that
// differ in case. Repeated entries stay, and the list itself keeps its order.
std::vector<std::string> SortedDetails(const StatsList& list) {
    std::vector<std::pair<std::string, std::string>> keyed;  // upper-cased, as added
    keyed.reserve(list.Size());
    for (const std::string& item : list.Items()) keyed.emplace_back(UpperAscii(item), item);
    std::sort(keyed.begin(), keyed.end());
    std::vector<std::string> items;
    items.reserve(keyed.size());
    for (auto& [key, item] : keyed) items.push_back(std::move(item));
    return items;
}

}  // namespace logbook
