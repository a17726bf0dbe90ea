/*
 * Picks words out of received text and shapes them into values for the entry's fields. Received
 * bytes are gathered as UTF-8 in a bounded window, which the keyword search reduces to upper-case
 * words parted by blanks before it takes the word after a keyword. Other functions take a word
 * from a caret position or a selection, test what a word looks like, or set its case for a name,
 * place, locator or report. Nothing is kept between calls: the window belongs to the caller. Text
 * is handled by whole characters while it is valid UTF-8, and mostly byte by byte when it is not.
 */
#include "entry/received_words.h"
#include "platform/text.h"

#include <glib.h>

#include "platform/code_pages.h"

namespace logbook {

namespace {

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAsciiUpper(char c) { return c >= 'A' && c <= 'Z'; }
// The slash belongs to a word so that a call sign with a suffix such as /P stays in one piece.
bool IsWordChar(char c) {
    return c == '/' || IsAsciiDigit(c) || IsAsciiUpper(c) || (c >= 'a' && c <= 'z');
}

// With a length given, GLib also calls text with a NUL byte in it invalid, so such text takes the
// bytewise paths.
bool ValidUtf8(std::string_view s) {
    return g_utf8_validate(s.data(), static_cast<gssize>(s.size()), nullptr);
}

template <class Fn>
std::string AsciiMap(std::string_view s, Fn fn) {
    std::string out(s);
    for (char& c : out) c = fn(c);
    return out;
}

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
char AsciiLower(char c) { return IsAsciiUpper(c) ? static_cast<char>(c + 32) : c; }

std::string Utf8Case(std::string_view text, bool upper) {
    // An empty view may hold a null pointer, which the GLib calls below do not accept.
    if (text.empty()) return {};
    // In invalid text only the ASCII letters change case; the other bytes pass through untouched.
    if (!ValidUtf8(text)) return AsciiMap(text, upper ? AsciiUpper : AsciiLower);
    // The result can differ in length from the input: "ß" becomes "SS". Byte offsets into one case
    // are therefore not valid in the other.
    gchar* r = upper ? g_utf8_strup(text.data(), static_cast<gssize>(text.size()))
                     : g_utf8_strdown(text.data(), static_cast<gssize>(text.size()));
    std::string out(r);
    g_free(r);
    return out;
}

// Length of the UTF-8 sequence a lead byte starts when the bytes that follow
// complete it; 1 for a byte that starts no valid sequence.
std::size_t SequenceAt(std::string_view s, std::size_t i) {
    const auto b = static_cast<unsigned char>(s[i]);
    // A continuation byte counts as 1 here, and so does a character cut off by the end of the
    // text. The result is never 0, so loops that step by it always move on.
    std::size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    if (n == 1 || i + n > s.size()) return 1;
    return ValidUtf8(s.substr(i, n)) ? n : 1;
}

// Position of " word " in t at or after `from`, npos when absent.
std::size_t FindWord(const std::string& t, std::string_view word) {
    // An empty word would otherwise search for two blanks and match any gap.
    if (word.empty()) return std::string::npos;
    std::string needle;
    needle.reserve(word.size() + 2);
    needle.append(" ").append(word).append(" ");
    return t.find(needle);
}

// Deletes everything up to and including " word" when it is found; the text
// then starts with the space after the word.
bool CutThrough(std::string& t, std::string_view word) {
    const std::size_t p = FindWord(t, word);
    if (p == std::string::npos) return false;
    // The space after the word stays because FindWord needs one in front of the next word: cutting
    // " MY NAME IS JOHN " through "NAME" removes 3 + 1 + 4 = 8 bytes and leaves " IS JOHN ".
    t.erase(0, p + 1 + word.size());
    return true;
}

}  // namespace

void AppendToParseWindow(std::string& window, std::string_view bytes, int codePage) {
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x80) window += platform::CodePageByteToUtf8(b, codePage);
        else if (b >= 32) window += c;
    }
    // The oldest bytes go first. The cut counts bytes and can split a character, whose remains
    // ParseKeyword turns into blanks.
    if (window.size() > kParseWindowBytes) window.erase(0, window.size() - kParseWindowBytes);
}

bool ParseKeyword(std::string_view keyword, std::string_view altKeyword, std::string_view skipWord,
                  std::string_view altSkipWord, std::string_view text, std::string& value,
                  bool repetition) {
    if (text.size() <= 10) return false;
    // The added blank lets a keyword at the very end of the text match, as FindWord wants a space
    // on both sides.
    const std::string upper = Utf8Upper(text) + ' ';
    // Everything but the word characters becomes a space; a whole non-ASCII
    // character counts as a letter, a stray byte of a cut one does not.
    std::string t;
    t.reserve(upper.size());
    for (std::size_t i = 0; i < upper.size();) {
        const char c = upper[i];
        if (static_cast<unsigned char>(c) < 0x80) {
            t += (IsAsciiUpper(c) || IsAsciiDigit(c) || c == '/') ? c : ' ';
            ++i;
            continue;
        }
        const std::size_t n = SequenceAt(upper, i);
        if (n > 1) t.append(upper, i, n);
        else t += ' ';
        i += n;
    }

    // A failed CutThrough leaves t as it was, so the alternative keyword searches the same text.
    if (!CutThrough(t, keyword) && !CutThrough(t, altKeyword)) return false;
    // Skip words are optional: when neither is found the search goes on right after the keyword.
    // When one is found, everything before it goes too.
    if (!skipWord.empty() && !CutThrough(t, skipWord)) CutThrough(t, altSkipWord);

    t = platform::Trim(t, platform::Blank::Control);
    // The blank added at the end is trimmed off as well, so a space found here shows that more
    // text followed and the word is not still being received.
    const std::size_t space = t.find(' ');
    // The word must be at least three long and not the window's last word.
    if (space == std::string::npos || space < 3) return false;
    std::string word = t.substr(0, space);
    t.erase(0, space);
    // t now starts with the space after the word, so only a second occurrence can match. It too
    // must have something after it: "JOHN JOHN K" passes, "JOHN JOHN" does not.
    if (repetition && FindWord(t, word) == std::string::npos) return false;
    value = std::move(word);
    return true;
}

std::string Utf8Upper(std::string_view text) { return Utf8Case(text, true); }
std::string Utf8Lower(std::string_view text) { return Utf8Case(text, false); }

// Counts from and count in characters for valid UTF-8 and in bytes otherwise. A start past the end
// gives an empty string, and a count that is too large stops at the end.
std::string Utf8Sub(std::string_view text, std::size_t from, std::size_t count) {
    if (!ValidUtf8(text))
        return std::string(from < text.size() ? text.substr(from, count) : std::string_view());
    std::size_t i = 0, ch = 0;
    while (i < text.size() && ch < from) {
        i += SequenceAt(text, i);
        ++ch;
    }
    std::size_t j = i;
    for (std::size_t k = 0; j < text.size() && k < count; ++k) j += SequenceAt(text, j);
    return std::string(text.substr(i, j - i));
}

std::string CapitaliseWords(std::string_view text) {
    const std::string lower = Utf8Lower(text);
    const std::size_t n = platform::Utf8Length(lower);
    std::string out;
    out.reserve(lower.size());
    const bool valid = ValidUtf8(lower);
    std::size_t i = 0;
    bool afterSpace = true;  // the first character starts a word
    for (std::size_t ch = 0; ch < n && i < lower.size(); ++ch) {
        const std::size_t len = valid ? SequenceAt(lower, i) : 1;
        std::string_view c(lower.data() + i, len);
        // A word start is raised only when at least two more characters follow in the whole text,
        // so "ab c" becomes "Ab c". Only a space starts a new word: "baden-baden" gives
        // "Baden-baden".
        if (afterSpace && ch + 2 < n) out += Utf8Upper(c);
        else out += c;
        afterSpace = c == " ";
        i += len;
    }
    return out;
}

bool HasDigit(std::string_view text) {
    for (const char c : text)
        if (IsAsciiDigit(c)) return true;
    return false;
}

bool HasLetter(std::string_view text) {
    for (const char c : text)
        if (IsAsciiUpper(AsciiUpper(c))) return true;
    return false;
}

// Accepts digits and the Morse short forms N for 9 and T for 0, with at least one real digit:
// "5NN" is a report, "NTN" is not. The text must already be upper case.
bool IsReportWord(std::string_view upper) {
    if (!HasDigit(upper)) return false;
    for (const char c : upper)
        if (!IsAsciiDigit(c) && c != 'N' && c != 'T') return false;
    return true;
}

std::string ReportValueOf(std::string_view upper) {
    std::string out(upper);
    for (char& c : out) {
        if (c == 'N') c = '9';
        else if (c == 'T') c = '0';
    }
    return out;
}

bool IsLocatorShape(std::string_view word) {
    return (word.size() == 4 || word.size() == 6) && IsAsciiDigit(word[2]) && IsAsciiDigit(word[3]);
}

// Both arguments must be the same text in its two cases: "JN58TD" and "jn58td" give "JN" + "58td".
// Anything after the sixth character is dropped.
std::string GridValueOf(std::string_view upper, std::string_view lower) {
    return Utf8Sub(upper, 0, 2) + Utf8Sub(lower, 2, 4);
}

std::string NameValueOf(std::string_view upper, std::string_view lower) {
    return Utf8Sub(upper, 0, 1) + Utf8Sub(lower, 1, 31);
}

std::string QthValueOf(std::string_view text) {
    std::string s = CapitaliseWords(text);
    // Lowers the word "Nr" again after the capitalising, so "MUNICH NR BONN" ends as "Munich nr
    // Bonn". The trailing space in the search keeps longer words out.
    for (std::size_t p = s.find("Nr "); p != std::string::npos; p = s.find("Nr ", p + 3))
        s[p] = 'n';
    return s;
}

std::string WordAtCaret(std::string_view text, int caret) {
    // Word characters are ASCII and every byte of a longer character is not
    // one, so the scan can run over bytes once the caret is a byte offset.
    std::size_t pos = text.size();
    // The caret counts characters; a negative one means the end of the text.
    if (caret >= 0) {
        std::size_t i = 0;
        for (int ch = 0; ch < caret && i < text.size(); ++ch) i += SequenceAt(text, i);
        pos = i;
    }
    // Goes back to the word's start, then forward from there, so a caret inside or at either edge
    // of a word finds all of it: in "DE AB/P K" caret 5 gives "AB/P". Between two blanks the
    // result is empty.
    std::size_t a = pos;
    while (a > 0 && IsWordChar(text[a - 1])) --a;
    std::size_t b = a;
    while (b < text.size() && IsWordChar(text[b])) ++b;
    return platform::Trim(text.substr(a, b - a), platform::Blank::Control);
}

std::string MenuSelection(std::string_view selection) {
    std::string s = platform::Trim(selection, platform::Blank::Control);
    auto isAlnumAt = [&](std::size_t i, std::size_t len) {
        const std::string_view c(s.data() + i, len);
        if (len == 1) return g_ascii_isalnum(c[0]) != 0;
        // Checked first because g_utf8_get_char has no defined result for invalid bytes.
        return ValidUtf8(c) && g_unichar_isalnum(g_utf8_get_char(c.data()));
    };
    // At most one character that is neither letter nor digit goes from each end: "(JOHN)," becomes
    // "JOHN)".
    if (!s.empty()) {
        const std::size_t len = SequenceAt(s, 0);
        if (!isAlnumAt(0, len)) s.erase(0, len);
    }
    // Tested again because the first step may have removed the only character.
    if (!s.empty()) {
        // Steps back over continuation bytes to the lead byte, so that a multi-byte last character
        // is judged and removed whole.
        std::size_t start = s.size() - 1;
        while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
        std::size_t len = SequenceAt(s, start);
        if (start + len != s.size()) {  // a cut character: drop its last byte alone
            start = s.size() - 1;
            len = 1;
        }
        if (!isAlnumAt(start, len)) s.erase(start);
    }
    return s;
}

}  // namespace logbook
