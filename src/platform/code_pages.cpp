/*
 * Converts text between UTF-8 and fourteen single-byte pages, and picks a page from the locale
 * variables. The first conversion asks iconv about each high byte of pages 1 to 13 and stores the
 * answers in one static set of tables, which later calls only read. Receiving indexes a page's
 * table by byte, while transmitting decodes a character and searches the same page's list sorted
 * by code point. The arrays of captions, iconv names and locale names run in parallel, so a page
 * added to one must be added to the others at the same position.
 */
#include "platform/code_pages.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <iconv.h>
#include <utility>
#include <vector>

namespace platform {

namespace {

constexpr std::array<std::string_view, kCodePageCount> kCaptions = {
    "ASCII (7 bit)",         "CP866 (Cyrillic)",       "CP874 (Thai)",    "CP1250 (E. Europe)",
    "CP1251 (Cyrillic)",     "CP1252 (US, W. Europe)", "CP1253 (Greek)",  "CP1254 (Turkish)",
    "CP1255 (Hebrew)",       "CP1256 (Arabic)",        "CP1257 (Baltic)", "CP1258 (Vietnamese)",
    "ISO-8859-1 (European)", "KOI8 (Cyrillic)",
};

// iconv's names of pages 1..13; page 0 needs no mapping.
constexpr std::array<const char*, kCodePageCount> kIconvNames = {
    nullptr,  "CP866",  "CP874",  "CP1250", "CP1251", "CP1252",     "CP1253",
    "CP1254", "CP1255", "CP1256", "CP1257", "CP1258", "ISO-8859-1", "KOI8-R",
};

// Locale code set names, in page order 1..13.
constexpr std::array<std::string_view, kCodePageCount - 1> kLocaleNames = {
    "cp866",  "cp874",  "cp1250", "cp1251", "cp1252",   "cp1253", "cp1254",
    "cp1255", "cp1256", "cp1257", "cp1258", "iso88591", "koi8",
};

// The index of CP1252 in the arrays above; it must move if the pages are reordered.
constexpr int kWindows1252 = 5;
constexpr std::string_view kFailed = "?";

// One character stored in place, at most four bytes. A len of 0 marks a byte the page leaves
// undefined, and its empty view makes that byte vanish from converted text.
struct Utf8Char {
    std::uint8_t len = 0;
    char bytes[4] = {};
    std::string_view view() const { return {bytes, len}; }
};

// Both directions of one page. When ok is false the ASCII half of toUtf8 is still filled, so plain
// text converts even without a mapping.
struct PageTable {
    bool ok = false;
    std::array<Utf8Char, 256> toUtf8{};
    // Characters of 0x80 and above, sorted by code point, with their byte.
    std::vector<std::pair<char32_t, unsigned char>> fromUnicode;
};

using Tables = std::array<PageTable, kCodePageCount>;

// Decodes one UTF-8 character at s[i]; false for anything malformed
// (truncated, overlong, surrogate, beyond U+10FFFF).
bool DecodeUtf8(std::string_view s, size_t& i, char32_t& cp) {
    // The caller must make sure that i < s.size(), as this byte is read unchecked.
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        cp = b0;
        ++i;
        return true;
    }
    // n counts the continuation bytes and min is the smallest code point that needs this length.
    // For D0 96, n is 1 and cp starts as 0x10; the second byte adds 0x16, giving (0x10 << 6) |
    // 0x16 = 0x416.
    size_t n;
    char32_t min;
    if ((b0 & 0xE0) == 0xC0) {
        n = 1, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        n = 2, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        n = 3, cp = b0 & 0x07, min = 0x10000;
    } else {
        return false;
    }
    // The character takes n + 1 bytes, so exactly n remaining bytes is still one too few.
    if (s.size() - i <= n) return false;
    for (size_t k = 1; k <= n; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return false;
        cp = (cp << 6) | (b & 0x3F);
    }
    // The min test catches overlong forms: C0 80 decodes to 0, below 0x80. i moves only after this
    // check, so a failed call leaves it at the start of the bad character.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n + 1;
    return true;
}

PageTable BuildAsciiTable() {
    PageTable t;
    t.ok = true;
    for (int b = 0; b < 0x80; ++b) {
        t.toUtf8[b].len = 1;
        t.toUtf8[b].bytes[0] = static_cast<char>(b);
    }
    return t;
}

// Starts from the ASCII table and asks iconv only about 0x80 to 0xFF, one byte at a time, so that
// an undefined byte spoils its own entry and no other.
PageTable BuildTable(const char* iconvName) {
    PageTable t = BuildAsciiTable();
    iconv_t cd = ::iconv_open("UTF-8", iconvName);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        t.ok = false;
        return t;
    }
    for (int b = 0x80; b < 0x100; ++b) {
        char in = static_cast<char>(b);
        char* inp = &in;
        size_t inLeft = 1;
        char out[16];
        char* outp = out;
        size_t outLeft = sizeof out;
        const size_t r = ::iconv(cd, &inp, &inLeft, &outp, &outLeft);
        // Pages that combine characters hold the last one back until flushed.
        const size_t f = ::iconv(cd, nullptr, nullptr, &outp, &outLeft);
        ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
        // The error is tested only after the flush and reset calls, so a refused byte leaves no
        // conversion state behind for the next one.
        if (r == static_cast<size_t>(-1) || f == static_cast<size_t>(-1)) continue;  // undefined
        const std::string_view got(out, static_cast<size_t>(outp - out));
        size_t pos = 0;
        char32_t cp = 0;
        // Exactly one character is expected; anything else leaves the byte undefined.
        if (got.empty() || got.size() > 4 || !DecodeUtf8(got, pos, cp) || pos != got.size()) {
            continue;
        }
        Utf8Char& e = t.toUtf8[b];
        e.len = static_cast<std::uint8_t>(got.size());
        std::copy(got.begin(), got.end(), e.bytes);
        // A high byte that maps to an ASCII character is left out of the reverse list, since
        // transmitting copies ASCII straight through without a search.
        if (cp >= 0x80) t.fromUnicode.emplace_back(cp, static_cast<unsigned char>(b));
    }
    ::iconv_close(cd);
    // Stable, so that a character two bytes share transmits as the lower byte.
    std::stable_sort(t.fromUnicode.begin(), t.fromUnicode.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return t;
}

// Initialisation of a function-local static runs once even when several threads arrive together;
// the others wait until the tables are complete. The first caller pays for all pages, not just its
// own.
const Tables& GetTables() {
    static const Tables tables = [] {
        Tables t;
        t[0] = BuildAsciiTable();
        for (int p = 1; p < kCodePageCount; ++p) t[p] = BuildTable(kIconvNames[p]);
        return t;
    }();
    return tables;
}

// Both table selectors fold bad page numbers into a valid index, so callers need no range check.
// They differ on page 0: receiving uses the ASCII table, transmitting uses CP1252.
const PageTable& ReceiveTable(int page) {
    if (page < 0 || page >= kCodePageCount) page = 0;
    return GetTables()[page];
}

const PageTable& TransmitTable(int page) {
    if (page < 1 || page >= kCodePageCount) page = kWindows1252;
    return GetTables()[page];
}

}  // namespace

const std::array<std::string_view, kCodePageCount>& CodePageCaptions() { return kCaptions; }

std::string_view CodePageCaption(int page) {
    if (page < 0 || page >= kCodePageCount) return {};
    return kCaptions[page];
}

std::string_view CodePageByteToUtf8(unsigned char byte, int page) {
    const PageTable& t = ReceiveTable(page);
    // A low byte skips this test because its entry is valid even when the page could not be
    // loaded.
    if (!t.ok && byte >= 0x80) return kFailed;
    return t.toUtf8[byte].view();
}

std::string CodePageToUtf8(std::string_view bytes, int page) {
    const PageTable& t = ReceiveTable(page);
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out.push_back(c);
        } else if (!t.ok) {
            // Gives up the whole text, including what was already converted; pure ASCII text never
            // gets here.
            return std::string(kFailed);
        } else {
            out.append(t.toUtf8[b].view());
        }
    }
    return out;
}

std::string Utf8ToCodePage(std::string_view utf8, int page) {
    const PageTable& t = TransmitTable(page);
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        const auto b0 = static_cast<unsigned char>(utf8[i]);
        if (b0 < 0x80) {
            out.push_back(static_cast<char>(b0));
            ++i;
            continue;
        }
        char32_t cp = 0;
        // Malformed input discards all output so far, unlike a valid character that the page
        // lacks, which is skipped below. A successful decode has already moved i past the
        // character.
        if (!t.ok || !DecodeUtf8(utf8, i, cp)) return std::string(kFailed);
        // lower_bound needs the code point order set up by the stable sort, and it finds the first
        // of equal entries, which holds the lowest byte.
        const auto it = std::lower_bound(
            t.fromUnicode.begin(), t.fromUnicode.end(), cp,
            [](const std::pair<char32_t, unsigned char>& e, char32_t c) { return e.first < c; });
        if (it != t.fromUnicode.end() && it->first == cp) {
            out.push_back(static_cast<char>(it->second));
        }
    }
    return out;
}

// Takes the environment as a function, so the choice can be exercised with made-up values.
// "ru_RU.CP1251" becomes "cp1251", found at k = 3 and returned as page 4.
int SystemCharset(const EnvLookup& getEnv) {
    std::string value;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        value = getEnv(name);
        if (!value.empty()) break;
    }
    // A value without a dot, such as "C", keeps this word, which matches no page name and so ends
    // in the ISO-8859-1 default.
    std::string set = "ansi";
    if (const size_t dot = value.find('.'); dot != std::string::npos) set = value.substr(dot + 1);
    std::string key;
    // Lower-cases by hand, for ASCII letters only, so the result does not depend on the locale the
    // process has set.
    for (const char c : set) {
        if (c == '-' || c == '_') continue;
        key.push_back((c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c);
    }
    // The locale names leave out page 0, hence the + 1.
    for (size_t k = 0; k < kLocaleNames.size(); ++k) {
        if (key == kLocaleNames[k]) return static_cast<int>(k) + 1;
    }
    return kCodePageIso88591;
}

int SystemCharset() {
    return SystemCharset([](const std::string& name) {
        const char* v = std::getenv(name.c_str());
        return v ? std::string(v) : std::string();
    });
}

}  // namespace platform
