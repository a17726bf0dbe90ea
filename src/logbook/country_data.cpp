/*
 * Turns the two country lists into token indexes and answers call lookups from them.
 * LoadCountryData reads both files, and CountryFileLines splits a text into lines, parses the
 * headers and maps tokens to the header they stand under. LookupCountry takes the prefix from the
 * call part that IsValidCall yields, builds the search keys and asks one list after the other;
 * LookupCountryPlain walks the raw lines with the same keys. Both rest on ParseHeader,
 * PrepareSearchLine and SearchKeys, so a change there moves both answers together. The band
 * functions at the end read kBandTable and share no state with the lists.
 */
#include "logbook/country_data.h"

#include <array>
#include <cmath>
#include <filesystem>
#include <ostream>

#include <fmt/format.h>

#include "logbook/bands.h"
#include "logbook/field_checks.h"
#include "platform/atomic_file.h"

namespace logbook {

namespace {

constexpr std::size_t kNameColumns = 26;

bool IsHeaderLine(std::string_view line) {
    return !line.empty() && line.front() >= 'A' && line.front() <= 'Z';
}

// Blanks, tabs, CR, NUL and other control characters at either end.
std::string_view Trim(std::string_view s) {
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// Takes the name up to the first ':' and the other fields by position from the fixed column on. A
// header that ends early leaves the remaining fields empty instead of failing.
CountryInfo ParseHeader(std::string_view line) {
    CountryInfo info;
    info.Found = true;
    info.Country = std::string(line.substr(0, line.find(':')));
    std::string_view rest =
        line.size() > kNameColumns ? line.substr(kNameColumns) : std::string_view{};
    std::array<std::string_view, 5> fields{};
    for (std::size_t i = 0; i < fields.size() && !rest.empty(); ++i) {
        const std::size_t colon = rest.find(':');
        fields[i] = Trim(rest.substr(0, colon));
        // Without the npos test, colon + 1 would wrap to 0 and the last field would be read again
        // into the slots after it.
        rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
    }
    info.CqZone = std::string(fields[0]);
    info.ItuZone = std::string(fields[1]);
    info.Continent = std::string(fields[2]);
    if (auto lat = platform::TextToFloat(fields[3])) info.Latitude = *lat;
    if (auto lon = platform::TextToFloat(fields[4])) info.Longitude = *lon;
    return info;
}

// A prefix line as it is searched: trimmed, with a leading ',' and its first
// ';' turned into ',', so that every token sits between two commas.
void PrepareSearchLine(std::string_view line, std::string& out) {
    // "DL,DK;" becomes ",DL,DK,", so the last token of a country is closed by a comma like the
    // others.
    out.assign(1, ',');
    out.append(Trim(line));
    const std::size_t semicolon = out.find(';');
    if (semicolon != std::string::npos) out[semicolon] = ',';
}

// The characters skipped by: digits, then letters A-Z, then digits.
std::string CallPrefix(std::string_view countryPart) {
    // "DL1ABC" gives "DL1" and "4X1AB" gives "4X1"; the "-" of an invalid call stops all three
    // runs at once and gives an empty prefix.
    std::size_t i = 0;
    while (i < countryPart.size() && countryPart[i] >= '0' && countryPart[i] <= '9') ++i;
    while (i < countryPart.size() && countryPart[i] >= 'A' && countryPart[i] <= 'Z') ++i;
    while (i < countryPart.size() && countryPart[i] >= '0' && countryPart[i] <= '9') ++i;
    return std::string(countryPart.substr(0, i));
}

// The tokens a call is looked up by, in order: the call as written, then
// its prefix, shortened by one character at a time.
std::vector<std::string_view> SearchKeys(std::string_view call, std::string_view prefix) {
    // For DL1ABC the keys are DL1ABC, DL1, DL and D. They are views into the two arguments, so
    // both texts must outlive the returned vector.
    std::vector<std::string_view> keys;
    keys.reserve(prefix.size() + 1);
    // The call is compared in the case it was passed in, while the prefix comes out of IsValidCall
    // in capitals.
    keys.push_back(call);
    for (std::size_t n = prefix.size(); n > 0; --n) keys.push_back(prefix.substr(0, n));
    return keys;
}

// The prefix of a call that may be looked up, or empty when it may not.
std::string LookupPrefix(const CountryData& data, std::string_view call) {
    if (!data.CountryDataLoaded() || call.size() < 3) return {};
    std::string countryPart;
    IsValidCall(call, countryPart);  // an invalid call leaves "-", whose prefix is empty
    return CallPrefix(countryPart);
}

std::string Read(const std::filesystem::path& path) {
    std::string text;
    if (!platform::ReadFile(path.string(), text)) text.clear();
    return text;
}

}  // namespace

std::string ToString(const CountryInfo& i) {
    return fmt::format(
        "{{Found={} Prefix='{}' Country='{}' Continent='{}' CQ='{}' ITU='{}' Lat={} Lon={}}}",
        i.Found, i.Prefix, i.Country, i.Continent, i.CqZone, i.ItuZone, i.Latitude, i.Longitude);
}

void PrintTo(const CountryInfo& info, std::ostream* os) { *os << ToString(info); }

CountryFileLines::CountryFileLines(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        if (end > pos) lines_.emplace_back(text.substr(pos, end - pos));
        pos = end + 1;
        // Steps over the LF of a CR LF pair; the end > pos test would drop the empty line between
        // them in any case.
        if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++pos;
    }

    std::string search;
    bool haveHeader = false;
    for (const std::string& line : lines_) {
        if (IsHeaderLine(line)) {
            headers_.push_back(ParseHeader(line));
            haveHeader = true;
            continue;
        }
        // A prefix line above the first header belongs to no country.
        if (!haveHeader) continue;
        // An index, not a pointer, because headers_ may still grow and move its elements.
        const auto header = static_cast<std::uint32_t>(headers_.size() - 1);
        PrepareSearchLine(line, search);
        // Tokens are the texts between two consecutive commas; the text after
        // the last comma has no comma behind it and is no token.
        std::size_t start = 1;
        for (std::size_t comma = search.find(',', start); comma != std::string::npos;
             comma = search.find(',', start)) {
            const std::string_view token = std::string_view(search).substr(start, comma - start);
            // The first header that lists a token keeps it, as in the plain scan, which stops at
            // the first matching line. The key is copied because the token is a view into search,
            // which the next line overwrites.
            if (!token.empty() && firstHeader_.find(token) == firstHeader_.end())
                firstHeader_.emplace(std::string(token), header);
            start = comma + 1;
        }
    }
}

const CountryInfo* CountryFileLines::FindToken(std::string_view token) const {
    // The transparent hash and comparison let the map be searched with a string_view, without
    // building a string. The result points into headers_ and is valid only as long as this object
    // holds them.
    const auto it = firstHeader_.find(token);
    return it == firstHeader_.end() ? nullptr : &headers_[it->second];
}

CountryData::CountryData(std::string_view prefixText, std::string_view countryText)
    : prefixList_(prefixText), countryList_(countryText) {}

CountryData LoadCountryData(const std::string& programFolder) {
    const std::filesystem::path folder(programFolder);
    return CountryData(Read(folder / kPrefixFileName), Read(folder / kCountryFileName));
}

CountryInfo LookupCountry(const CountryData& data, std::string_view call) {
    const std::string prefix = LookupPrefix(data, call);
    if (prefix.empty()) return {};
    const std::vector<std::string_view> keys = SearchKeys(call, prefix);
    // The list is the outer loop, so a one-letter key found in prefix.dat wins over the whole call
    // in wf1b.dat. Swapping the loops would change answers.
    for (const CountryFileLines* list : {&data.PrefixList(), &data.CountryList()}) {
        for (std::string_view key : keys) {
            if (const CountryInfo* header = list->FindToken(key)) {
                CountryInfo info = *header;
                // The copy gets the full prefix even when a shorter key matched: DL1ABC found
                // through "DL" still reports "DL1". The stored header is shared by its tokens and
                // stays unchanged.
                info.Prefix = prefix;
                return info;
            }
        }
    }
    return {};
}

CountryInfo LookupCountryPlain(const CountryData& data, std::string_view call) {
    const std::string prefix = LookupPrefix(data, call);
    if (prefix.empty()) return {};
    std::string search;
    for (const CountryFileLines* list : {&data.PrefixList(), &data.CountryList()}) {
        for (std::string_view token : SearchKeys(call, prefix)) {
            // The commas on both sides make the match a whole token: ",DL," is not found in
            // ",DL1,".
            const std::string key = "," + std::string(token) + ",";
            const std::string* header = nullptr;
            for (const std::string& line : list->Lines()) {
                if (IsHeaderLine(line)) {
                    header = &line;
                    continue;
                }
                if (header == nullptr) continue;
                PrepareSearchLine(line, search);
                if (search.find(key) != std::string::npos) {
                    CountryInfo info = ParseHeader(*header);
                    info.Prefix = prefix;
                    return info;
                }
            }
        }
    }
    return {};
}

std::string BandOfFreq(std::string_view hzText) {
    return std::string(BandLabel(BandIndexOfFreq(hzText)));
}

std::optional<long long> BandLowerEdgeHz(std::string_view label) {
    for (const BandRange& band : kBandTable) {
        const std::string_view name = band.Label;
        // Equal lengths keep label[i] in range below and stop "2m" from matching the start of a
        // longer label.
        if (name.size() != label.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < name.size() && same; ++i) {
            // Only the argument is lowered; the comparison relies on the labels in kBandTable
            // being in lower case.
            const char c = label[i] >= 'A' && label[i] <= 'Z'
                               ? static_cast<char>(label[i] - 'A' + 'a')
                               : label[i];
            same = c == name[i];
        }
        // Rounded, not cut off, because a fraction such as 0.136 has no exact double and its
        // product may fall just below the whole number.
        if (same) return std::llround(band.FromMHz * 1000000);
    }
    return std::nullopt;
}

}  // namespace logbook
