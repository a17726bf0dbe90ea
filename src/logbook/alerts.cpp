#include "logbook/alerts.h"

#include <cstdint>
#include <vector>

#include <fmt/printf.h>

namespace logbook {

namespace {

// Is-new flags of one group: over all records, on the band, or on the band
// and mode.
struct NewFlags {
    bool Continent = true, Country = true, Prefix = true, CqZone = true, ItuZone = true;
    bool AnyLeft() const { return Continent || Country || Prefix || CqZone || ItuZone; }
};

// The looked-up call and everything the scan builds up.
struct Scan {
    CountryInfo Info;
    bool NewChecks = false;
    std::string K, KP;  // continent;country; and K + prefix;
    LatLon Pos;
    PathResult Path;
    bool Matched = false;
    NewFlags A, B, C;
    CheckCallResult Result;
};

// How a record's country keys compare with the call's: bit 0 the continent,
// bit 1 the continent and country, bit 2 all three.
enum : std::uint8_t { kSameContinent = 1, kSameCountry = 2, kSamePrefix = 4 };

std::uint8_t CompareKeys(std::string_view keys, const Scan& s) {
    std::uint8_t r = 0;
    if (keys.substr(0, 2) == s.Info.Continent) {
        r |= kSameContinent;
        if (keys.starts_with(s.K)) {
            r |= kSameCountry;
            if (keys == s.KP) r |= kSamePrefix;
        }
    }
    return r;
}

void ClearFlags(NewFlags& f, std::uint8_t keys, bool sameCq, bool sameItu) {
    if (keys & kSameContinent) f.Continent = false;
    if (keys & kSameCountry) f.Country = false;
    if (keys & kSamePrefix) f.Prefix = false;
    if (sameCq) f.CqZone = false;
    if (sameItu) f.ItuZone = false;
}

Scan Begin(const CheckInput& in, std::string_view call, std::string_view band,
           std::string_view mode) {
    Scan s;
    const bool loaded = in.Countries && in.Countries->CountryDataLoaded();
    if (loaded) s.Info = LookupCountry(*in.Countries, call);
    s.NewChecks = !band.empty() && !mode.empty() && s.Info.Found;
    s.Result.CountryText = UnknownCountryLine(call);
    if (s.Info.Found) {
        s.Pos = LatLon{s.Info.Latitude, s.Info.Longitude};
        s.Path = GreatCircle(false, in.Own, s.Pos);
    }
    s.K = s.Info.Continent + ";" + s.Info.Country + ";";
    s.KP = s.K + s.Info.Prefix + ";";
    return s;
}

bool IsMatch(const CheckSettings& cs, bool sameCall, bool sameBand, bool sameMode) {
    if (!cs.Contest_mode) return sameCall;
    switch (cs.Duplicate_check) {
        case 0: return sameCall;
        case 1: return sameCall && sameBand;
        case 2: return sameCall && sameBand && sameMode;
        default: return false;
    }
}

void TakeMatch(const CheckInput& in, Scan& s, std::size_t record, std::string_view recordBand,
               std::string_view recordMode, std::string_view stamp) {
    s.Matched = true;
    const std::string date = FormatLogDate(stamp);
    const std::string time = FormatLogTime(stamp);
    if (in.Settings.Contest_mode)
        s.Result.WorkedText = fmt::sprintf("Worked on %s %s (%s %s)", std::string(recordBand),
                                           std::string(recordMode), date, time);
    else
        s.Result.WorkedText = fmt::sprintf("Last QSO on %s at %s on %s %s.", date, time,
                                           std::string(recordBand), std::string(recordMode));
    const TLogItems items = SplitLogLine(in.Lines[record]);
    s.Result.PrevName = items[field::Name];
    s.Result.PrevQth = items[field::Qth];
    if (!items[field::Grid].empty()) {
        s.Result.PrevGrid = items[field::Grid];
        // A locator that gives no position (a wrong length) keeps the
        // country's position rather than wiping out the country line.
        const LatLon grid = LocatorToLatLon(items[field::Grid]);
        if (grid.Latitude != 0 && grid.Longitude != 0) {
            s.Pos = grid;
            s.Path = GreatCircle(false, in.Own, s.Pos);
        }
    }
}

void AppendLine(std::string& out, bool alert, bool isNew, const char* what,
                const std::string& where) {
    if (alert && isNew) out += fmt::sprintf("New %s%s. ", what, where);
}

std::string BuildAlerts(const CheckSettings& cs, const Scan& s, std::string_view band,
                        std::string_view mode) {
    std::string out;
    const std::string onBand = fmt::sprintf(" on %s", std::string(band));
    const std::string onBandMode = fmt::sprintf(" on %s %s", std::string(band), std::string(mode));
    const NewFlags& a = s.A;
    const NewFlags& b = s.B;
    const NewFlags& c = s.C;
    if (cs.Contest_mode) {
        AppendLine(out, cs.Alert_0, a.CqZone, "CQ zone", "");
        AppendLine(out, cs.Alert_1, a.ItuZone, "ITU zone", "");
        AppendLine(out, cs.Alert_2, a.Country, "country", "");
        AppendLine(out, cs.Alert_3, a.Prefix, "WPX", "");
        AppendLine(out, cs.Alert_0, b.CqZone && !a.CqZone, "CQ zone", onBand);
        AppendLine(out, cs.Alert_1, b.ItuZone && !a.ItuZone, "ITU zone", onBand);
        AppendLine(out, cs.Alert_2, b.Country && !a.Country, "country", onBand);
        AppendLine(out, cs.Alert_3, b.Prefix && !a.Prefix, "WPX", onBand);
        AppendLine(out, cs.Alert_0, c.CqZone && !a.CqZone && !b.CqZone, "CQ zone", onBandMode);
        AppendLine(out, cs.Alert_1, c.ItuZone && !a.ItuZone && !b.ItuZone, "ITU zone", onBandMode);
        AppendLine(out, cs.Alert_2, c.Country && !a.Country && !b.Country, "country", onBandMode);
        AppendLine(out, cs.Alert_3, c.Prefix && !a.Prefix && !b.Prefix, "WPX", onBandMode);
        return out;
    }
    // Outside contest mode: the widest news of each line only.
    auto first = [&](bool cont, bool country, bool prefix, const std::string& where) {
        if (cont) out += "New continent" + where + ". ";
        else if (country) out += "New country" + where + ". ";
        else if (prefix) out += "New WPX" + where + ". ";
    };
    first(a.Continent, a.Country, a.Prefix, "");
    first(b.Continent && !a.Continent, b.Country && !a.Country, b.Prefix && !a.Prefix, onBand);
    first(c.Continent && !a.Continent && !b.Continent, c.Country && !a.Country && !b.Country,
          c.Prefix && !a.Prefix && !b.Prefix, onBandMode);
    return out;
}

CheckCallResult Finish(const CheckInput& in, Scan& s, std::string_view band,
                       std::string_view mode) {
    if (s.Pos.Latitude != 0) {
        CountryInfo shown;
        if (s.Info.Found) shown = s.Info;
        s.Result.CountryText = CountryLine(shown, s.Path.DistanceKm, s.Path.BearingDeg);
    }
    if (s.NewChecks) s.Result.AlertText = BuildAlerts(in.Settings, s, band, mode);
    return std::move(s.Result);
}

}  // namespace

CheckCallResult CheckCall(const CheckInput& in, std::string_view call, std::string_view band,
                          std::string_view mode) {
    Scan s = Begin(in, call, band, mode);
    const LogIndex& index = in.Index;
    const StringPool& texts = index.Texts();
    // A text no record holds compares equal to no record.
    constexpr std::uint64_t kNone = UINT64_MAX;
    auto idOf = [&](std::string_view t) -> std::uint64_t {
        const auto id = texts.Find(t);
        return id ? *id : kNone;
    };
    const std::uint64_t callId = idOf(call), bandId = idOf(band), modeId = idOf(mode);
    const std::uint64_t cqId = s.NewChecks ? idOf(s.Info.CqZone) : kNone;
    const std::uint64_t ituId = s.NewChecks ? idOf(s.Info.ItuZone) : kNone;
    // Each distinct country key is compared once per check.
    std::vector<std::uint8_t> keyMemo;
    constexpr std::uint8_t kUnset = 0x80;
    if (s.NewChecks) keyMemo.assign(index.Keys().Size(), kUnset);

    const CheckSettings& cs = in.Settings;
    const auto& entries = index.Entries();
    const std::size_t n = std::min(entries.size(), in.Lines.size());
    // The is-new flags as bit masks while the scan runs: the key bits of
    // CompareKeys, then the CQ and the ITU zone.
    constexpr std::uint8_t kCq = 8, kItu = 16, kAll = 31;
    std::uint8_t a = kAll, b = kAll, c = kAll;
    const bool contest = cs.Contest_mode, newChecks = s.NewChecks;
    for (std::size_t i = n; i-- > 0;) {
        const LogIndex::Entry& e = entries[i];
        if (!e.Loaded) continue;
        // A contest's records are those that start in it, wherever they
        // stand: an import appends older contacts behind them.
        if (contest && e.Stamp < cs.ContestStart) continue;
        const bool sameBand = e.Band == bandId;
        const bool sameMode = e.Mode == modeId;
        if (!s.Matched && e.Call == callId && IsMatch(cs, true, sameBand, sameMode))
            TakeMatch(in, s, i, texts.At(e.Band), texts.At(e.Mode), e.Stamp);
        if (newChecks && e.HasCountry) {
            std::uint8_t& k = keyMemo[e.Keys];
            if (k == kUnset) k = CompareKeys(index.Keys().At(e.Keys), s);
            const std::uint8_t same = static_cast<std::uint8_t>(k | (e.CqZone == cqId ? kCq : 0) |
                                                                (e.ItuZone == ituId ? kItu : 0));
            a &= static_cast<std::uint8_t>(~same);
            if (sameBand) {
                b &= static_cast<std::uint8_t>(~same);
                if (sameMode) c &= static_cast<std::uint8_t>(~same);
            }
        }
        // Nothing further can change the answer.
        if (s.Matched && (!newChecks || (a | b | c) == 0)) break;
    }
    auto flags = [](std::uint8_t m) {
        NewFlags f;
        f.Continent = m & kSameContinent;
        f.Country = m & kSameCountry;
        f.Prefix = m & kSamePrefix;
        f.CqZone = m & kCq;
        f.ItuZone = m & kItu;
        return f;
    };
    s.A = flags(a);
    s.B = flags(b);
    s.C = flags(c);
    return Finish(in, s, band, mode);
}

CheckCallResult CheckCallPlain(const CheckInput& in, std::string_view call, std::string_view band,
                               std::string_view mode) {
    Scan s = Begin(in, call, band, mode);
    const CheckSettings& cs = in.Settings;
    const std::size_t n = std::min(in.Index.Size(), in.Lines.size());
    for (std::size_t i = n; i-- > 0;) {
        if (!in.Index.At(i).Loaded) continue;
        const TLogItems items = SplitLogLine(in.Lines[i]);
        if (cs.Contest_mode && items[field::QsoDateTime] < cs.ContestStart) continue;
        const std::string recordBand = BandOfFreq(items[field::Freq]);
        const std::string& recordMode = items[field::Mode];
        if (!s.Matched &&
            IsMatch(cs, items[field::Call] == call, recordBand == band, recordMode == mode))
            TakeMatch(in, s, i, recordBand, recordMode, items[field::QsoDateTime]);
        if (!s.NewChecks) continue;
        const std::optional<CountryCacheEntry> cache = in.Index.CountryOf(i);
        if (!cache) continue;
        const std::uint8_t k = CompareKeys(cache->CountryKeys, s);
        const bool sameCq = cache->CqZone == s.Info.CqZone,
                   sameItu = cache->ItuZone == s.Info.ItuZone;
        ClearFlags(s.A, k, sameCq, sameItu);
        if (recordBand != band) continue;
        ClearFlags(s.B, k, sameCq, sameItu);
        if (recordMode != mode) continue;
        ClearFlags(s.C, k, sameCq, sameItu);
    }
    return Finish(in, s, band, mode);
}

WorkedState CheckWorked(const CheckInput& in, std::string_view call, std::string_view band,
                        std::string_view mode) {
    const Scan s = Begin(in, call, band, mode);
    WorkedState w;
    w.CountryKnown = s.NewChecks;
    const LogIndex& index = in.Index;
    const StringPool& texts = index.Texts();
    constexpr std::uint64_t kNone = UINT64_MAX;
    auto idOf = [&](std::string_view t) -> std::uint64_t {
        const auto id = texts.Find(t);
        return id ? *id : kNone;
    };
    const std::uint64_t callId = idOf(call), bandId = idOf(band), modeId = idOf(mode);
    std::vector<std::uint8_t> keyMemo;
    constexpr std::uint8_t kUnset = 0x80;
    if (s.NewChecks) keyMemo.assign(index.Keys().Size(), kUnset);
    const CheckSettings& cs = in.Settings;
    const auto& entries = index.Entries();
    const std::size_t n = std::min(entries.size(), in.Lines.size());
    bool country = false, bandCountry = false;
    for (std::size_t i = n; i-- > 0;) {
        const LogIndex::Entry& e = entries[i];
        if (!e.Loaded) continue;
        if (cs.Contest_mode && e.Stamp < cs.ContestStart) break;
        const bool sameBand = e.Band == bandId;
        const bool sameMode = e.Mode == modeId;
        if (e.Call == callId) {
            if (sameBand && sameMode) w.Worked = true;
            if (cs.Contest_mode && IsMatch(cs, true, sameBand, sameMode)) w.Dupe = true;
        }
        if (s.NewChecks && e.HasCountry && !bandCountry) {
            std::uint8_t& k = keyMemo[e.Keys];
            if (k == kUnset) k = CompareKeys(index.Keys().At(e.Keys), s);
            if (k & kSameCountry) {
                country = true;
                bandCountry = sameBand;
            }
        }
        // A contact on the band and mode matches every duplicate rule that
        // matches at all, so once it is found the call is settled.
        const bool callSettled = callId == kNone || w.Worked;
        if (callSettled && (!s.NewChecks || bandCountry)) break;
    }
    w.NewCountry = s.NewChecks && !country;
    w.NewBandCountry = s.NewChecks && !bandCountry;
    return w;
}

WorkedState CheckWorkedPlain(const CheckInput& in, std::string_view call, std::string_view band,
                             std::string_view mode) {
    const Scan s = Begin(in, call, band, mode);
    WorkedState w;
    w.CountryKnown = s.NewChecks;
    w.NewCountry = w.NewBandCountry = s.NewChecks;
    const CheckSettings& cs = in.Settings;
    const std::size_t n = std::min(in.Index.Size(), in.Lines.size());
    for (std::size_t i = n; i-- > 0;) {
        if (!in.Index.At(i).Loaded) continue;
        const TLogItems items = SplitLogLine(in.Lines[i]);
        if (cs.Contest_mode && items[field::QsoDateTime] < cs.ContestStart) break;
        const bool sameBand = BandOfFreq(items[field::Freq]) == band;
        const bool sameMode = items[field::Mode] == mode;
        if (items[field::Call] == call) {
            if (sameBand && sameMode) w.Worked = true;
            if (cs.Contest_mode && IsMatch(cs, true, sameBand, sameMode)) w.Dupe = true;
        }
        if (!s.NewChecks) continue;
        const std::optional<CountryCacheEntry> cache = in.Index.CountryOf(i);
        if (!cache || !(CompareKeys(cache->CountryKeys, s) & kSameCountry)) continue;
        w.NewCountry = false;
        if (sameBand) w.NewBandCountry = false;
    }
    return w;
}

}  // namespace logbook
