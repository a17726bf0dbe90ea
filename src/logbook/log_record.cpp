/*
 * Converts a contact between its line and an array of fields, and turns the raw stamp and
 * frequency into texts for the grid. Splitting accepts short and overlong lines and joining writes
 * every field, so a line that went through both has exactly 26 separators. The formatters cut by
 * position and do not check for digits, so odd input gives odd text but no read past its end.
 * LogGridRowOf brings them together, with the cells in the order of the grid headers.
 */
#include "logbook/log_record.h"
#include "platform/text.h"

namespace logbook {

namespace {

// Without the cast a byte above 127 would be negative where char is signed, and would count as
// blank.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Pascal-style Copy with 1-based start: never reads outside the text.
std::string_view Part(std::string_view s, std::size_t start1, std::size_t count) {
    // substr throws for a start beyond the end, so that case is caught here; a count that is too
    // long is simply cut.
    if (start1 == 0 || start1 > s.size()) return {};
    return s.substr(start1 - 1, count);
}

}  // namespace

TLogItems SplitLogLine(std::string_view line) {
    TLogItems items;
    std::size_t pos = 0;
    for (std::size_t k = 0; k < kLogFieldCount && pos < line.size(); ++k) {
        const std::size_t end = line.find(';', pos);
        if (end == std::string_view::npos) {
            items[k].assign(line.substr(pos));
            break;
        }
        items[k].assign(line.substr(pos, end - pos));
        pos = end + 1;
    }
    return items;
}

std::string JoinLogItems(const TLogItems& items) {
    std::size_t size = kLogFieldCount;
    for (const auto& v : items) size += v.size();
    std::string line;
    line.reserve(size);
    for (const auto& v : items) {
        for (const char c : v) {
            if (c == ';') continue;
            // Skip white space until the line holds something.
            if (line.empty() && IsBlank(c)) continue;
            line.push_back(c == '\r' || c == '\n' ? ' ' : c);
        }
        // From the first ';' on the line is not empty, so only the first field loses leading white
        // space: " A" there becomes "A;", while " B" in the second field keeps its blank.
        line.push_back(';');
    }
    return line;
}

std::string StripChar(char ch, std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c != ch) out.push_back(c);
    }
    return out;
}

std::string CleanField(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c != ';' && c != '<' && c != '>') out.push_back(c);
    }
    // Trimming comes last, so that blanks next to a removed character go too: "< A>" gives "A".
    return std::string(platform::TrimView(out, platform::Blank::Control));
}

std::string FormatLogDate(std::string_view stamp) {
    if (stamp.empty()) return {};
    std::string out;
    out.reserve(10);
    // Both dashes are written even when the stamp is short: "2024" gives "2024--".
    out.append(Part(stamp, 1, 4))
        .append("-")
        .append(Part(stamp, 5, 2))
        .append("-")
        .append(Part(stamp, 7, 2));
    return out;
}

std::string FormatLogTime(std::string_view stamp) {
    // Eight characters are a date alone. "20240101123045" gives "12:30"; the seconds are not
    // shown.
    if (stamp.size() <= 8) return {};
    std::string out;
    out.reserve(5);
    out.append(Part(stamp, 9, 2)).append(":").append(Part(stamp, 11, 2));
    return out;
}

std::string FormatLogFreq(std::string_view hz, FreqUnit unit) {
    if (hz.empty()) return {};
    const std::size_t shift = unit == FreqUnit::MHz ? 6 : 3;
    const std::size_t decimals = unit == FreqUnit::MHz ? 3 : 1;
    std::string digits;
    // Zeros are added until one digit stands before the point: "500" in MHz becomes "0000500" and
    // shows as "0.000". Further digits are cut, not rounded, so 14070999 gives "14.070".
    if (hz.size() <= shift) digits.assign(shift + 1 - hz.size(), '0');
    digits.append(hz);
    const std::size_t whole = digits.size() - shift;
    std::string out;
    out.reserve(whole + 1 + decimals);
    out.append(digits, 0, whole).append(".").append(digits, whole, decimals);
    return out;
}

LogGridRow LogGridRowOf(const TLogItems& items) {
    // Trimming removes the joining space when one side is empty: "599" without an exchange stays
    // "599".
    const auto joined = [&](std::size_t a, std::size_t b) {
        std::string s;
        s.reserve(items[a].size() + 1 + items[b].size());
        s.append(items[a]).append(" ").append(items[b]);
        return std::string(platform::TrimView(s, platform::Blank::Control));
    };
    return {
        FormatLogDate(items[field::QsoDateTime]),
        FormatLogTime(items[field::QsoDateTime]),
        FormatLogFreq(items[field::Freq], FreqUnit::MHz),
        items[field::Mode],
        items[field::Call],
        joined(field::RstSent, field::ExchSent),
        joined(field::RstRcvd, field::ExchRcvd),
        items[field::Name],
        items[field::Qth],
        items[field::Notes],
    };
}

}  // namespace logbook
