// Text rules for turning received words into log-entry values: the keyword
// search of the automatic parser, word capitalisation, report, locator and
// name shapes, and finding the word under the caret. Plain functions, text in
// and values out; the widget-facing work is in receive_text.h.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace logbook {

// The parser keeps only this many of the most recent received bytes.
inline constexpr std::size_t kParseWindowBytes = 32;

// Appends received bytes to the parser's window: bytes of 0x80 or more as
// their character in the code page, other bytes of 32 or more as they are,
// control bytes dropped; then keeps only the last kParseWindowBytes bytes.
void AppendToParseWindow(std::string& window, std::string_view bytes, int codePage);

// Finds the word after a keyword (or its alternative) in text, skipping one
// skip word (or its alternative) if it follows. Words are runs of letters,
// digits, '/' and non-ASCII characters; anything else separates them. The
// keyword needs a separator before it; the value must be followed by a
// further word (the window's last word may still be incomplete), must be at
// least three bytes long and, with repetition, must occur once more later.
// Empty alternative or skip words are not searched. Sets value only when it
// gives true.
bool ParseKeyword(std::string_view keyword, std::string_view altKeyword, std::string_view skipWord,
                  std::string_view altSkipWord, std::string_view text, std::string& value,
                  bool repetition);

// Lower-cases the text and upper-cases each word's first character, looking
// only at the characters 1 to length-2, so a one- or two-letter word at the
// very end stays lower case.
std::string CapitaliseWords(std::string_view text);

// Case conversion of UTF-8 text; bytes that are not valid UTF-8 get only the
// ASCII rule.
std::string Utf8Upper(std::string_view text);
std::string Utf8Lower(std::string_view text);
// count characters of UTF-8 text from character `from` (both 0-based).
std::string Utf8Sub(std::string_view text, std::size_t from, std::size_t count);

bool HasDigit(std::string_view text);
// A letter 'A'-'Z' once upper-cased.
bool HasLetter(std::string_view text);
// Holds a digit and nothing but digits, 'N' and 'T' (599, 5NN): a report.
bool IsReportWord(std::string_view upper);
// The report a report word stands for: cut numbers written out ('N' is 9,
// 'T' is 0), so 5NN gives 599 and T12 gives 012.
std::string ReportValueOf(std::string_view upper);
// 4 or 6 characters with digits in positions 3 and 4: a locator.
bool IsLocatorShape(std::string_view word);
// A locator as the entry shows it: JO01ab.
std::string GridValueOf(std::string_view upper, std::string_view lower);
// A name as the entry shows it: John (at most 32 characters).
std::string NameValueOf(std::string_view upper, std::string_view lower);
// A QTH as the entry shows it: capitalised words, with "Nr " as "nr ".
std::string QthValueOf(std::string_view text);

// The word ('/', '0'-'9', 'A'-'Z', 'a'-'z') around a caret given in
// characters of UTF-8 text (a caret outside the text stands at its end):
// the run of word characters that ends at the caret or starts there.
std::string WordAtCaret(std::string_view text, int caret);

// A selection as the receive menu uses it: trimmed, then one character that
// is not a letter or digit removed from its start and one from its end.
std::string MenuSelection(std::string_view selection);

}  // namespace logbook
