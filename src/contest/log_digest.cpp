/*
 * Condenses the log index into lookup tables that answer whether a call or country was worked and
 * how fast contacts come in. Follow must run first: it reads the index entries past covered_, or
 * rebuilds everything when the index is no longer the one it knew. Each entry goes through Read,
 * which files its latest time under three keys of growing detail, its country, and its place in
 * the sorted times_. Worked, Marks and RatesAt then answer from these tables without touching the
 * index.
 */
#include "contest/log_digest.h"

#include <algorithm>
#include <fmt/format.h>
#include <limits>

namespace contest {

namespace {

// Marks a contact whose stamp cannot be read. As the lowest value it gives way to any real time in
// KeepLatest.
constexpr long long kNoTime = std::numeric_limits<long long>::min();

// Reads n digits from position at without a bounds check, so the caller must have checked the
// length.
bool Digits(std::string_view s, std::size_t at, std::size_t n, int& out) {
    out = 0;
    for (std::size_t i = at; i < at + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
long long DaysFromCivil(int y, int m, int d) {
    // The year is taken to start in March, which puts the leap day at its end. For 1970-01-01, y
    // becomes 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 is 0.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153LL * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The tabs stay even when a part is empty, so a call alone and a call with a band make different
// keys, and neighbouring parts cannot run together.
std::string Key(std::string_view a, std::string_view b = {}, std::string_view c = {}) {
    std::string k(a);
    k += '\t';
    k += b;
    k += '\t';
    k += c;
    return k;
}

template <typename Map>
void KeepLatest(Map& into, std::string key, long long t) {
    auto [it, added] = into.try_emplace(std::move(key), t);
    if (!added) it->second = std::max(it->second, t);
}

}  // namespace

std::optional<long long> StampSeconds(std::string_view stamp) {
    if (stamp.size() != 14 && stamp.size() != 12) return std::nullopt;
    int y, mo, d, h, mi, s = 0;
    if (!Digits(stamp, 0, 4, y) || !Digits(stamp, 4, 2, mo) || !Digits(stamp, 6, 2, d) ||
        !Digits(stamp, 8, 2, h) || !Digits(stamp, 10, 2, mi))
        return std::nullopt;
    // A 12-digit stamp has no seconds, and s keeps its 0.
    if (stamp.size() == 14 && !Digits(stamp, 12, 2, s)) return std::nullopt;
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59) return std::nullopt;
    return DaysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s;
}

WorkRule WorkRuleOf(bool contestMode, int duplicateCheck, const std::string& contestStart) {
    WorkRule r;
    r.ContestMode = contestMode;
    r.DuplicateCheck = duplicateCheck;
    // An unreadable start becomes the highest value, which no contact time reaches, so in contest
    // mode nothing counts as worked.
    r.ContestStart = StampSeconds(contestStart).value_or(std::numeric_limits<long long>::max());
    return r;
}

std::string CountryKeyOf(const logbook::CountryInfo& info) {
    if (!info.Found) return {};
    // Must keep the same form as the key Read cuts from the index, or Marks would find no country.
    return info.Continent + ";" + info.Country + ";";
}

std::string MarksText(const SpotMarks& m) {
    if (m.Worked) return "dupe";
    if (m.NewCountry) return "new country";
    if (m.NewOnBand) return "new on band";
    return {};
}

std::string RateText(const Rates& r) {
    return fmt::format("Rate 10: {}/h  60: {}/h", r.Last10, r.Last60);
}

void LogDigest::Follow(const logbook::LogIndex& index) {
    // A different index, a new generation or fewer entries than already read means the tables may
    // hold contacts that are gone; adding to them would not remove those.
    if (from_ != &index || generation_ != index.Generation() || index.Size() < covered_) {
        Rebuild(index);
        return;
    }
    for (; covered_ < index.Size(); ++covered_) {
        const std::string_view call = Read(index, covered_);
        if (!call.empty()) calls_.Add(call);
    }
}

void LogDigest::Rebuild(const logbook::LogIndex& index) {
    from_ = &index;
    generation_ = index.Generation();
    covered_ = 0;
    by_call_.clear();
    by_band_.clear();
    by_mode_.clear();
    countries_.clear();
    country_bands_.clear();
    times_.clear();
    std::vector<std::string> calls;
    for (; covered_ < index.Size(); ++covered_) {
        const std::string_view call = Read(index, covered_);
        if (!call.empty()) calls.emplace_back(call);
    }
    // The calls are gathered and handed over in one go here, while Follow adds them singly.
    calls_.Build(std::move(calls));
}

std::string_view LogDigest::Read(const logbook::LogIndex& index, std::size_t i) {
    const logbook::LogIndex::Entry& e = index.At(i);
    if (!e.Loaded) return {};
    const logbook::StringPool& texts = index.Texts();
    const std::string_view call = texts.At(e.Call), band = texts.At(e.Band),
                           mode = texts.At(e.Mode);
    if (call.empty()) return {};
    const std::optional<long long> t = StampSeconds(e.Stamp);
    const long long when = t.value_or(kNoTime);
    KeepLatest(by_call_, Key(call), when);
    KeepLatest(by_band_, Key(call, band), when);
    KeepLatest(by_mode_, Key(call, band, mode), when);
    // Inserting at the upper bound keeps times_ ascending, which the binary searches of
    // CountBetween need. Contacts without a readable stamp stay out of the rate.
    if (t) times_.insert(std::upper_bound(times_.begin(), times_.end(), *t), *t);
    if (const auto country = index.CountryOf(i)) {
        // "continent;country;prefix;": the country is what comes before the prefix.
        const std::string_view keys = country->CountryKeys;
        // For "EU;Germany;DL;" the semicolons are at 2 and 10, and the key is "EU;Germany;". Text
        // starting with ";;" has its second at 1 and is passed over as no country.
        const std::size_t first = keys.find(';');
        const std::size_t second =
            first == std::string_view::npos ? first : keys.find(';', first + 1);
        if (second != std::string_view::npos && second > 1) {
            const std::string_view key = keys.substr(0, second + 1);
            countries_.emplace(key);
            country_bands_.emplace(Key(key, band));
        }
    }
    return call;
}

bool LogDigest::Worked(std::string_view call, std::string_view band, std::string_view mode,
                       const WorkRule& rule) const {
    auto latest = [](const Latest& map, const std::string& key) -> std::optional<long long> {
        const auto it = map.find(key);
        if (it == map.end()) return std::nullopt;
        return it->second;
    };
    // Outside contest mode the time is not looked at, so a contact with an unreadable stamp counts
    // as worked too.
    if (!rule.ContestMode) return latest(by_mode_, Key(call, band, mode)).has_value();
    std::optional<long long> t;
    switch (rule.DuplicateCheck) {
        case 0: t = latest(by_call_, Key(call)); break;
        case 1: t = latest(by_band_, Key(call, band)); break;
        case 2: t = latest(by_mode_, Key(call, band, mode)); break;
        default: return false;
    }
    // In contest mode a contact without a readable time cannot be placed after the start and does
    // not count.
    return t && *t != kNoTime && *t >= rule.ContestStart;
}

SpotMarks LogDigest::Marks(std::string_view call, std::string_view band, std::string_view mode,
                           std::string_view countryKey, const WorkRule& rule) const {
    SpotMarks m;
    m.Worked = Worked(call, band, mode, rule);
    if (!countryKey.empty()) {
        m.NewCountry = countries_.find(countryKey) == countries_.end();
        m.NewOnBand =
            !m.NewCountry && country_bands_.find(Key(countryKey, band)) == country_bands_.end();
    }
    return m;
}

std::size_t LogDigest::CountBetween(long long from, long long to) const {
    if (to <= from) return 0;
    // Two upper bounds leave out from and include to: with times 100, 200 and 300, the span from
    // 100 to 300 counts 2.
    return static_cast<std::size_t>(std::upper_bound(times_.begin(), times_.end(), to) -
                                    std::upper_bound(times_.begin(), times_.end(), from));
}

Rates LogDigest::RatesAt(long long now, long long contestStart) const {
    // Contacts at the start itself count, so the window opens just before it.
    const long long opened = contestStart - 1;
    Rates r;
    // Ten minutes times 6 makes an hour: 20 contacts give 120. The factor is the same early in the
    // contest, so 5 contacts in its first two minutes show as 30. Before the start the window is
    // empty and gives 0.
    r.Last10 = static_cast<int>(CountBetween(std::max(now - 600, opened), now)) * 6;
    r.Last60 = static_cast<int>(CountBetween(std::max(now - 3600, opened), now));
    return r;
}

}  // namespace contest
