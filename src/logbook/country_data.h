// Country and prefix data: turns a call sign into its country, continent,
// zones and position, from two text files beside the program.
//
// File layout (both files): a line that begins with a capital A-Z is a
// country header, "Name:" padded to 26 characters, then the fields CQ zone,
// ITU zone, continent, latitude and longitude (west positive), each ended by
// ':'. Other non-empty lines belong to the header above them and hold
// prefixes or whole calls separated by ',', the country's last one ended by
// ';'. Tokens are compared whole: "=G4ABC" never matches G4ABC.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace logbook {

struct CountryInfo {
    bool Found = false;
    std::string Prefix;  // the call's prefix, e.g. "DL1" for DL1ABC
    std::string Country;
    std::string Continent;  // "EU", "NA", ...
    std::string CqZone;
    std::string ItuZone;
    double Latitude = 0;   // degrees, north positive; 0 when the file's number does not parse
    double Longitude = 0;  // degrees, WEST positive; 0 when the file's number does not parse

    bool operator==(const CountryInfo&) const = default;
};

// Printers for test failures.
std::string ToString(const CountryInfo& info);
void PrintTo(const CountryInfo& info, std::ostream* os);

// One file's lines, with an index from each token to the first header that
// lists it, built once when the data is loaded.
class CountryFileLines {
public:
    CountryFileLines() = default;
    // Splits at LF, CR LF or CR and drops empty lines.
    explicit CountryFileLines(std::string_view text);

    const std::vector<std::string>& Lines() const { return lines_; }
    bool Empty() const { return lines_.empty(); }

    // The country of the first prefix line that holds `token` as a whole
    // token, or nullptr. The result has Found set and no Prefix.
    const CountryInfo* FindToken(std::string_view token) const;

private:
    struct TokenHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };
    std::vector<std::string> lines_;
    std::vector<CountryInfo> headers_;  // parsed once, in file order
    std::unordered_map<std::string, std::uint32_t, TokenHash, std::equal_to<>> firstHeader_;
};

// The two lists; owned by the application object, filled once at start-up.
class CountryData {
public:
    CountryData() = default;
    CountryData(std::string_view prefixText, std::string_view countryText);

    const CountryFileLines& PrefixList() const { return prefixList_; }
    const CountryFileLines& CountryList() const { return countryList_; }
    // True when the country file gave at least one line; lookups find
    // nothing while it is false.
    bool CountryDataLoaded() const { return !countryList_.Empty(); }

private:
    CountryFileLines prefixList_;
    CountryFileLines countryList_;
};

inline constexpr const char* kPrefixFileName = "prefix.dat";
inline constexpr const char* kCountryFileName = "wf1b.dat";

// Reads "prefix.dat" (optional, searched first) and "wf1b.dat" from the
// program folder; a missing or unreadable file leaves its list empty.
CountryData LoadCountryData(const std::string& programFolder);

// The country of a call: the whole call as written is tried first, then its
// prefix and ever shorter beginnings of it, in prefix.dat and then in
// wf1b.dat. Invalid calls and calls shorter than 3 characters are never found.
CountryInfo LookupCountry(const CountryData& data, std::string_view call);

// The same answers as LookupCountry, found by reading the lists line by line
// for every key. Kept as the reference the index is checked against.
CountryInfo LookupCountryPlain(const CountryData& data, std::string_view call);

// The band label ("20m", "70cm", ...) of a frequency given in Hz as text;
// empty outside the band table or for a text that is not a number.
std::string BandOfFreq(std::string_view hzText);

// The lower edge in Hz of the band with that label ("20m", any case), from
// the same table; nothing for a label the table does not hold.
std::optional<long long> BandLowerEdgeHz(std::string_view label);

}  // namespace logbook
