/*
 * Checks the functions that pick words out of received text and bring them into the form the entry
 * fields use. Incoming bytes go into a short window, ParseKeyword looks there for a value after a
 * keyword, and the ValueOf functions adjust its letters and digits. WordAtCaret and MenuSelection
 * instead serve a word the user points at or selects. The functions are tested on plain strings,
 * mostly from tables, with no program started.
 */
#include "entry/received_words.h"

#include <gtest/gtest.h>

#include <string>

namespace terminal {
namespace {

struct KeywordCase {
    const char* keyword;
    // A second keyword, empty for none. "AB1CD DE EF2GH EF2GH K" has no CQ and is found through
    // DE.
    const char* alt;
    // This word and altSkip may stand between keyword and value and are passed over, even both in
    // a row as in "CQ DX DE AB1CD".
    const char* skip;
    const char* altSkip;
    // When set, the value must come twice in succession, which guards against a garbled word: "BOB
    // JIM" gives nothing.
    bool repetition;
    const char* window;
    const char* expected;  // nullptr: nothing found
};

TEST(ParseKeywordTest, FindsTheValueAfterAKeywordOnlyWhenItIsComplete) {
    const KeywordCase cases[] = {
        {"NAME", "", "IS", "", true, "OP NAME IS JOHN JOHN K", "JOHN"},
        {"QTH", "", "IS", "NR", false, "MY QTH NR LEEDS BTU", "LEEDS"},
        {"CQ", "DE", "DE", "DX", true, "CQ CQ DE AB1CD AB1CD K", "AB1CD"},
        {"CQ", "DE", "DE", "DX", true, "AB1CD DE EF2GH EF2GH K", "EF2GH"},
        {"CQ", "DE", "DE", "DX", true, "CQ DX DE AB1CD AB1CD K", "AB1CD"},
        {"CQ", "DE", "DE", "DX", true, "tu cq cq de ab1cd ab1cd k", "AB1CD"},
        // The keyword needs a space before it.
        {"NAME", "", "IS", "", true, "NAME IS BOB BOB K", nullptr},
        {"NAME", "", "IS", "", true, "OP NAME IS BOB BOB K", "BOB"},
        // A repeated value must itself be followed by a further word.
        {"NAME", "", "IS", "", true, "OP NAME IS BOB BOB", nullptr},
        {"NAME", "", "IS", "", true, "MY NAME: JOHN JOHN K", "JOHN"},
        {"NAME", "", "IS", "", true, "OP NAME IS BOB JIM K", nullptr},
        // No repetition, but not the last word of the window.
        {"QTH", "", "IS", "NR", false, "MY QTH IS PARIS", nullptr},
        {"QTH", "", "IS", "NR", false, "MY QTH IS PARIS K", "PARIS"},
        // Words shorter than three characters are not values.
        {"NAME", "", "IS", "", true, "OP NAME IS ED ED ED K", nullptr},
        {"RST", "RSQ", "", "", true, "UR RST 599 599 K", "599"},
        {"RST", "RSQ", "", "", true, "UR RSQ 599 599 K", "599"},
        {"LOC", "LOCATOR", "", "", true, "MY LOCATOR JO01AB JO01AB K", "JO01AB"},
        // Ten bytes or fewer are never enough.
        {"RST", "", "", "", false, " RST 599 K", nullptr},
        // A non-ASCII letter is part of a word, punctuation is not.
        {"NAME", "", "IS", "", true, " NAME IS J\xC3\x96RG J\xC3\x96RG K", "J\xC3\x96RG"},
        {"NAME", "", "IS", "", true, "OP NAME IS BOB.BOB K", "BOB"},
        // A stray byte of a character cut by the window is a separator.
        {"RST", "", "", "", true, "\xA9 RST 579 579 K\x80", "579"},
    };
    for (const KeywordCase& c : cases) {
        // A search that finds nothing must leave the caller's value as it was, and this text would
        // show a change.
        std::string value = "untouched";
        const bool found = logbook::ParseKeyword(c.keyword, c.alt, c.skip, c.altSkip, c.window,
                                                 value, c.repetition);
        EXPECT_EQ(found, c.expected != nullptr) << c.window;
        EXPECT_EQ(value, c.expected ? c.expected : "untouched") << c.window;
    }
}

TEST(ParseKeywordTest, TheWindowKeepsTheLastBytesOfPrintableText) {
    using namespace std::string_literals;
    std::string w;
    // The s suffix keeps the bytes after the NUL; a plain literal would end there and lose " DE".
    logbook::AppendToParseWindow(w, "CQ\r\nCQ\0 DE"s, 12);
    EXPECT_EQ(w, "CQCQ DE");
    // The limit applies after conversion: 0xE9 becomes two bytes, so 7 + 40 + 2 = 49 bytes are cut
    // to the last 32, which are 30 x and the letter.
    logbook::AppendToParseWindow(w, std::string(40, 'x') + "\xE9", 12);  // é in ISO-8859-1
    EXPECT_EQ(w.size(), logbook::kParseWindowBytes);
    EXPECT_EQ(w, std::string(30, 'x') + "\xC3\xA9");
}

// A last word of one or two letters stays small because it may still be arriving, yet "NR" in the
// middle is capitalised.
TEST(CapitaliseWordsTest, CapitalisesWordsButNotAShortLastWord) {
    const std::pair<const char*, const char*> cases[] = {
        {"JOHN", "John"},
        {"new york", "New York"},
        {"PARIS NR LEEDS", "Paris Nr Leeds"},
        {"JOHN OF", "John of"},
        {"JOHN A", "John a"},
        {"AL", "al"},
        {"", ""},
        {"\xD0\x98\xD0\x92\xD0\x90\xD0\x9D", "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD"},  // ИВАН -> Иван
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(logbook::CapitaliseWords(in), out) << in;
    // Unlike CapitaliseWords, this keeps "nr" small between the names.
    EXPECT_EQ(logbook::QthValueOf("paris nr leeds"), "Paris nr Leeds");
}

TEST(ReceivedWordsTest, WordShapes) {
    EXPECT_TRUE(logbook::IsReportWord("5NN"));
    EXPECT_TRUE(logbook::IsReportWord("599"));
    EXPECT_FALSE(logbook::IsReportWord("NN"));
    EXPECT_FALSE(logbook::IsReportWord("5NA"));
    // In reports N is the usual short form of 9 and T that of 0.
    EXPECT_EQ(logbook::ReportValueOf("5NN"), "599");
    EXPECT_EQ(logbook::ReportValueOf("T12"), "012");
    EXPECT_TRUE(logbook::IsLocatorShape("JO01"));
    EXPECT_TRUE(logbook::IsLocatorShape("JO01AB"));
    EXPECT_FALSE(logbook::IsLocatorShape("AB1CD"));
    EXPECT_FALSE(logbook::IsLocatorShape("JOO1AB"));
    // The first argument is the word in capitals, the second the same word in small letters; the
    // result takes its letters from both.
    EXPECT_EQ(logbook::GridValueOf("JO01AB", "jo01ab"), "JO01ab");
    EXPECT_EQ(logbook::NameValueOf("JOHN", "john"), "John");
    // Names are held to 32 characters, here one capital and 31 small letters.
    EXPECT_EQ(logbook::NameValueOf(std::string(40, 'A'), std::string(40, 'a')),
              "A" + std::string(31, 'a'));
}

// The caret counts characters, not bytes: 20 is just before "5nn", which begins at byte 22. A
// caret touching either end of a word finds it, and one outside the text counts as the end.
// Accented letters end a word here, so 17 gives "t".
TEST(ReceivedWordsTest, TheWordAroundTheCaret) {
    const std::string text = "CQ DE ab1cd/p k\n\xC3\xA9t\xC3\xA9 5nn";
    const std::pair<int, const char*> cases[] = {
        {0, "CQ"}, {1, "CQ"}, {2, "CQ"}, {6, "ab1cd/p"}, {9, "ab1cd/p"}, {13, "ab1cd/p"},
        {14, "k"}, {17, "t"}, {19, ""},  {20, "5nn"},    {-1, "5nn"},    {500, "5nn"},
    };
    for (const auto& [caret, word] : cases)
        EXPECT_EQ(logbook::WordAtCaret(text, caret), word) << caret;
}

// Blanks go first, then one character at each end, so "  John,  " loses its comma as well. A
// character of several bytes counts as one, and a lone "." leaves nothing.
TEST(ReceivedWordsTest, AMenuSelectionLosesOneNonAlphanumericCharacterAtEachEnd) {
    const std::pair<const char*, const char*> cases[] = {
        {" www.example.com.", "www.example.com"},
        {"(AB1CD)", "AB1CD"},
        {"((x))", "(x)"},
        {"  John,  ", "John"},
        {"\xC2\xBFQu\xC3\xA9?", "Qu\xC3\xA9"},  // ¿Qué?
        {"\xC3\x89mile", "\xC3\x89mile"},       // Émile keeps its first letter
        {".", ""},
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(logbook::MenuSelection(in), out) << in;
}

}  // namespace
}  // namespace terminal
