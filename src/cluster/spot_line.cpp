/*
 * Cuts a cluster node's text line into a spot and works out band, mode and tuning text from its
 * kHz string. ParseSpotLine finds the frequency first, since the spotter's end, the DX call's
 * start and the shift of the later columns all depend on where that word lies. ClassifyFrequency
 * works on the frequency text alone and gives the numbers that BandLabel, ModeGroupOf and
 * SpotModeName turn into names and groups.
 */
#include "cluster/spot_line.h"

#include <cmath>
#include <cstddef>

#include <fmt/format.h>

#include "logbook/country_data.h"
#include "platform/text.h"

namespace cluster {

namespace {

// Bytes from 128 up count as text, so accented letters at either end survive the trimming; the
// unsigned parameter keeps them from comparing as negative.
bool IsBlankOrControl(unsigned char c) { return c <= ' ' || c == 127; }

std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Columns count from 1; a range past the end of the line is cut short.
std::string_view Columns(std::string_view line, std::size_t from, std::size_t to) {
    // The first column must be at least 1, because from - 1 would wrap round at 0. Columns 71 to
    // 74 of a long enough line become substr(70, 4).
    if (from > line.size() || to < from) return {};
    return line.substr(from - 1, std::min(to, line.size()) - from + 1);
}

// Only the line is upper-cased, so the prefix has to be passed in capitals.
bool StartsUpper(std::string_view line, std::string_view prefix) {
    if (line.size() < prefix.size()) return false;
    return Upper(std::string(line.substr(0, prefix.size()))) == prefix;
}

// The word (a run of non-blank characters) that covers 0-based index i.
struct Word {
    std::size_t Begin = 0, End = 0;  // [Begin, End)
    bool Empty() const { return Begin == End; }
};

// Gives an empty word at i when i is past the end or on a blank. Only the space separates words; a
// tab counts as part of one.
Word WordAt(std::string_view line, std::size_t i) {
    Word w{i, i};
    if (i >= line.size() || line[i] == ' ') return w;
    while (w.Begin > 0 && line[w.Begin - 1] != ' ') --w.Begin;
    while (w.End < line.size() && line[w.End] != ' ') ++w.End;
    return w;
}

}  // namespace

std::string TrimLine(std::string_view line) {
    std::size_t b = 0, e = line.size();
    while (b < e && IsBlankOrControl(static_cast<unsigned char>(line[b]))) ++b;
    while (e > b && IsBlankOrControl(static_cast<unsigned char>(line[e - 1]))) --e;
    return std::string(line.substr(b, e - b));
}

bool IsSpotLine(std::string_view line) { return StartsUpper(line, "DX DE"); }

std::optional<Spot> ParseSpotLine(std::string_view line) {
    constexpr std::size_t kMinLength = 75;
    if (line.size() < kMinLength) return std::nullopt;

    // The frequency: the word that reaches into columns 17-24 from the right
    // end of that range (it is right-aligned), or any word inside the range.
    Word freq;
    // Starting at column 24 takes the word nearest the right edge. WordAt then widens it both
    // ways, so 1296100.0 in columns 16-24 is read whole although the search covers only 17-24.
    for (std::size_t col = 24; col >= 17 && freq.Empty(); --col) freq = WordAt(line, col - 1);
    // A spotter glued to the frequency by its ':' stays the spotter's.
    if (!freq.Empty()) {
        const std::size_t colon = line.substr(freq.Begin, freq.End - freq.Begin).rfind(':');
        if (colon != std::string_view::npos) freq.Begin += colon + 1;
        if (freq.Begin < 6) freq.Begin = 6;
        // Nothing is left when the word ended with its colon; the fixed columns then apply.
        if (freq.Begin >= freq.End) freq = Word{};
    }
    // How far the rest of the line is pushed right.
    const std::size_t shift = (!freq.Empty() && freq.End > 24) ? freq.End - 24 : 0;
    // A shifted line must be longer by the same amount: a frequency ending in column 25 gives
    // shift 1, needs 76 characters and puts the time in 72-75.
    if (line.size() < kMinLength + shift) return std::nullopt;

    Spot s;
    // Begin counts from 0, so as a column number it names the one just before the frequency: for
    // 1296100.0 starting at index 15 the spotter ends in column 15.
    const std::size_t spotterEnd = freq.Empty() ? 16 : freq.Begin;  // 1-based last column
    s.Spotter = Upper(TrimLine(Columns(line, 7, spotterEnd)));
    if (const std::size_t colon = s.Spotter.find(':'); colon != std::string::npos)
        s.Spotter.erase(colon, 1);
    if (!freq.Empty()) s.Frequency = std::string(line.substr(freq.Begin, freq.End - freq.Begin));

    // The DX call: the whole word that starts in its columns.
    std::size_t i = std::max<std::size_t>(freq.End, 24 + shift);  // 0-based: column 25 on
    const std::size_t last = 38 + shift;
    while (i < last && i < line.size() && line[i] == ' ') ++i;
    if (i < last && i < line.size()) {
        // From its first character on: a word reaching back into the
        // frequency's columns is not the frequency's to lend.
        const Word dx = WordAt(line, i);
        s.DxCall = Upper(std::string(line.substr(i, dx.End - i)));
    }
    s.Comment = TrimLine(Columns(line, 40 + shift, 69 + shift));
    s.Time = std::string(Columns(line, 71 + shift, 74 + shift));
    return s;
}

FrequencyClass ClassifyFrequency(std::string_view kHzText, bool cwRev) {
    FrequencyClass r;
    const auto khz = platform::TextToFloat(kHzText);
    if (!khz) return r;
    const double f = *khz / 1000;
    const double whole = std::trunc(f);
    // Casting a NaN or a value outside int's range is undefined, so these become band 0 before the
    // cast.
    int band = (whole > -1e6 && whole < 1e6) ? static_cast<int>(whole) : 0;
    // 29600 kHz becomes band 28 here and gets FM below, being past the 29.5 limit.
    if (band == 29) band = 28;
    else if (band >= 51 && band <= 54) band = 50;
    else if (band >= 145 && band <= 148) band = 144;
    else if (band >= 430) band = 432;
    // Near 5 MHz only the 60 m allocation counts as a band; its limits are
    // the band table's, shared with the log and the statistics.
    if (band == 5 && logbook::BandOfFreq(fmt::format("{:.0f}", *khz * 1000)) != "60m") band = 0;
    r.Band = band;

    // Limits are in MHz, exclusive, and must rise, because the first one above f wins: 7040 kHz is
    // 7.04, not below 7.035 but below 7.043, so data; 7100 kHz passes both and gets LSB.
    auto pick = [f](std::initializer_list<std::pair<double, int>> below, int otherwise) {
        for (const auto& [limit, mode] : below)
            if (f < limit) return mode;
        return otherwise;
    };
    switch (band) {
        case 1: r.Mode = pick({{1.84, mCW}}, mLSB); break;
        case 3: r.Mode = pick({{3.6, mCW}}, mLSB); break;
        case 5: r.Mode = mUSB; break;
        case 7: r.Mode = pick({{7.035, mCW}, {7.043, mDATA}}, mLSB); break;
        case 10: r.Mode = pick({{10.14, mCW}}, mDATA); break;
        case 14: r.Mode = pick({{14.07, mCW}, {14.1, mDATA}}, mUSB); break;
        case 18: r.Mode = pick({{18.095, mCW}, {18.11, mDATA}}, mUSB); break;
        case 21: r.Mode = pick({{21.07, mCW}, {21.11, mDATA}}, mUSB); break;
        case 24: r.Mode = pick({{24.915, mCW}, {24.93, mDATA}}, mUSB); break;
        case 28: r.Mode = pick({{28.07, mCW}, {28.1, mDATA}, {29.5, mUSB}}, mFM); break;
        case 50: r.Mode = pick({{50.11, mCW}}, mUSB); break;
        case 70: r.Mode = mCW; break;
        case 144: r.Mode = pick({{144.2, mCW}}, mUSB); break;
        case 432: r.Mode = pick({{432.2, mCW}}, mUSB); break;
        default: r.Mode = mUSB; break;
    }
    if (r.Mode == mCW && cwRev) r.Mode = mCWRev;
    return r;
}

std::string BandLabel(int band) {
    switch (band) {
        case 1: return "160m";
        case 3: return "80m";
        case 5: return "60m";
        case 7: return "40m";
        case 10: return "30m";
        case 14: return "20m";
        case 18: return "17m";
        case 21: return "15m";
        case 24: return "12m";
        case 28: return "10m";
        case 50: return "6m";
        case 70: return "4m";
        case 144: return "2m";
        case 432: return "70cm";
        default: return {};
    }
}

ModeGroup ModeGroupOf(int radioMode) {
    if (radioMode == mCW || radioMode == mCWRev) return ModeGroup::CW;
    if (radioMode == mDATA || radioMode == mDATARev) return ModeGroup::Data;
    return ModeGroup::Phone;
}

std::string SpotModeName(int radioModel, int radioMode) {
    switch (radioMode) {
        case mLSB:
        case mUSB: return "SSB";
        case mCW:
        case mCWRev: return "CW";
        case mDATA:
        case mDATARev: return "BPSK31";
        case mFM: return radioModel == 0 ? "" : "FM";
        case mAM: return radioModel == 0 ? "" : "AM";
        default: return {};
    }
}

bool IsSkimmerLine(std::string_view line) { return StartsUpper(line, "TO ALL DE SKIMMER"); }

std::optional<std::string> SkimmerWord(std::string_view line) {
    // Only the first two quotes count; an empty first pair gives nothing even if a filled one
    // follows.
    const std::size_t open = line.find('"');
    if (open == std::string_view::npos) return std::nullopt;
    const std::string_view rest = line.substr(open + 1);
    const std::size_t close = rest.find('"');
    if (close == std::string_view::npos || close == 0) return std::nullopt;
    return std::string(rest.substr(0, close));
}

std::optional<std::string> SpotFrequencyMHz(std::string_view kHzText) {
    const std::size_t dot = kHzText.find('.');
    if (dot == std::string_view::npos) return std::nullopt;
    std::string digits(kHzText.substr(0, dot));
    digits += kHzText.substr(dot + 1);
    // Signed, since a dot at position 3 or less leaves no whole digits: 14025.0 has its dot at 5
    // and splits after 2 digits into 14.0250, while 50.0 gives -1, hence one extra zero and
    // 0.0500.
    const long at = static_cast<long>(dot) - 3;
    if (at <= 0) return "0." + std::string(static_cast<std::size_t>(-at), '0') + digits;
    return digits.substr(0, static_cast<std::size_t>(at)) + "." +
           digits.substr(static_cast<std::size_t>(at));
}

}  // namespace cluster
