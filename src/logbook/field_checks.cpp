/*
 * Checks log field texts by their length, fixed separator positions and number ranges. The date,
 * time and report checks cut out their number texts and pass them to TextToInt with a fallback
 * outside the accepted range, so text that is no number fails the same range test as a wrong
 * number. IsValidCall raises the call to capitals, removes one portable suffix and tests what is
 * left with HasCallStructure; the country lookup takes its prefix from the part it hands back.
 */
#include "logbook/field_checks.h"

#include <charconv>
#include <chrono>
#include <cmath>

namespace logbook {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
char ToUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// from_chars takes a '-' but no '+'; a '+' must be followed by the number.
bool StripPlusSign(std::string_view& s) {
    if (s.starts_with('+')) {
        s.remove_prefix(1);
        // A second sign is refused here, since from_chars would accept the '-' of "+-5".
        if (s.empty() || s.front() == '-' || s.front() == '+') return false;
    }
    return !s.empty();
}

// Letters, then digits, then letters, each run at least one long; a leading
// digit is allowed when a letter follows it and the part ends in a letter.
bool HasCallStructure(std::string_view s) {
    if (s.size() < 3) return false;
    if (IsDigit(s.front())) {
        // The digit is then dropped, so "4X1AB" is tested as "X1AB": X, 1, AB.
        if (!IsUpper(s[1]) || !IsUpper(s.back())) return false;
        s.remove_prefix(1);
    }
    std::size_t i = 0;
    auto run = [&](bool (*pred)(char)) {
        std::size_t start = i;
        while (i < s.size() && pred(s[i])) ++i;
        return i > start;
    };
    // The runs share i, so their order is the pattern; the last test refuses leftovers, as in
    // "DL1ABC2".
    return run(IsUpper) && run(IsDigit) && run(IsUpper) && i == s.size();
}

}  // namespace

long long TextToInt(std::string_view text, long long fallback) {
    if (!StripPlusSign(text)) return fallback;
    long long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that does not fit, so "12a" is caught by the end
    // test and overflow by ec.
    if (ec != std::errc() || end != text.data() + text.size()) return fallback;
    return value;
}

int CurrentUtcYear() {
    using namespace std::chrono;
    const year_month_day ymd{floor<days>(system_clock::now())};
    return static_cast<int>(ymd.year());
}

bool IsValidDate(std::string_view text, int currentUtcYear) {
    if (text.size() != 10 || text[4] != kDateSeparator || text[7] != kDateSeparator) return false;
    return InRange(TextToInt(text.substr(0, 4), -1), 1950, currentUtcYear + 1) &&
           InRange(TextToInt(text.substr(5, 2), -1), 1, 12) &&
           InRange(TextToInt(text.substr(8, 2), -1), 1, 31);
}

bool IsValidTime(std::string_view text) {
    if (text.size() != 5 || text[2] != kTimeSeparator) return false;
    return InRange(TextToInt(text.substr(0, 2), -1), 0, 23) &&
           InRange(TextToInt(text.substr(3, 2), -1), 0, 59);
}

bool IsValidReport(std::string_view report, std::string_view mode) {
    if (mode == "JT65" || mode == "ROS" || mode == "OPERA")
        return InRange(TextToInt(report, -99), -30, 50);
    if (report.size() == 2) return InRange(TextToInt(report, -1), 11, 59);
    if (report.size() == 3) return InRange(TextToInt(report, -1), 111, 599);
    return false;
}

bool IsValidLocator(std::string_view text) {
    if (text.size() != 4 && text.size() != 6) return false;
    // The 18 fields of longitude and of latitude are A to R.
    auto isField = [](char c) {
        const char u = ToUpper(c);
        return u >= 'A' && u <= 'R';
    };
    if (!isField(text[0]) || !isField(text[1]) || !IsDigit(text[2]) || !IsDigit(text[3]))
        return false;
    if (text.size() == 6) {
        for (char c : text.substr(4)) {
            const char u = ToUpper(c);
            if (u < 'A' || u > 'X') return false;
        }
    }
    return true;
}

bool IsValidCall(std::string_view call, std::string& countryPart) {
    // Written before call is read, so call must not be a view of countryPart.
    countryPart.assign(1, '-');  // not = "-": g++ 12 warns wrongly (-Wrestrict)
    if (call.size() < 3 || call.size() > 16) return false;
    std::string s;
    s.reserve(call.size());
    for (char c : call) {
        const char u = ToUpper(c);
        if (u != '/' && !IsDigit(u) && !IsUpper(u)) return false;
        s += u;
    }
    if (s.front() == '/') return false;

    // Portable suffixes: /digit, /A, /M, /P, /MM, /AM and /QRP.
    const std::size_t n = s.size();
    // The length test above makes n at least 3, which covers s[n - 3]; the QRP case needs its own
    // n > 3. One suffix at most is removed: "F/DL1ABC/P" goes on as "F/DL1ABC".
    if (s[n - 2] == '/') {
        const char last = s[n - 1];
        if (!IsDigit(last) && last != 'A' && last != 'M' && last != 'P') return false;
        s.resize(n - 2);
    } else if (s[n - 3] == '/' && (s.ends_with("MM") || s.ends_with("AM"))) {
        s.resize(n - 3);
    } else if (n > 3 && s[n - 4] == '/' && s.ends_with("QRP")) {
        s.resize(n - 4);
    }

    const std::size_t slash = s.find('/');
    if (slash == std::string::npos) {
        if (!HasCallStructure(s)) return false;
        countryPart = s;
        return true;
    }
    const std::string_view whole = s;
    const std::string_view left = whole.substr(0, slash);
    const std::string_view right = whole.substr(slash + 1);
    // One part with the form of a call is enough, because the other may be a bare country prefix:
    // "F/DL1ABC" gives "F" and "DL1ABC/W4" gives "W4".
    if (!HasCallStructure(left) && !HasCallStructure(right)) return false;
    countryPart = std::string(right.size() < left.size() ? right : left);
    return true;
}

bool IsValidCall(std::string_view call) {
    std::string ignored;
    return IsValidCall(call, ignored);
}

}  // namespace logbook
