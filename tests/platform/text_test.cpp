// The shared text helpers: what each kind of trimming removes, and the
// length of UTF-8 text, valid or not.
#include "platform/text.h"

#include <gtest/gtest.h>

namespace {

using platform::Blank;

TEST(Text, TrimRemovesOnlyItsKindOfBlank) {
    struct Case {
        const char* in;
        Blank blank;
        const char* out;
    };
    const Case cases[] = {
        {"  14.070000 ", Blank::Space, "14.070000"},
        {"\t ATU on \t", Blank::Space, "\t ATU on \t"},
        {"\t name \t", Blank::SpaceOrTab, "name"},
        {"\r\n name \r\n", Blank::SpaceOrTab, "\r\n name \r\n"},
        {"\r\n\x01 field \x7f", Blank::Control, "field \x7f"},
        {"   ", Blank::Space, ""},
        {"", Blank::Control, ""},
        {"a b", Blank::SpaceOrTab, "a b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::Trim(c.in, c.blank), c.out) << '"' << c.in << '"';
        EXPECT_EQ(platform::TrimView(c.in, c.blank), c.out) << '"' << c.in << '"';
    }
}

TEST(Text, Utf8LengthCountsCharactersOfValidTextAndBytesOfOther) {
    EXPECT_EQ(platform::Utf8Length(""), 0u);
    EXPECT_EQ(platform::Utf8Length("DL1ABC"), 6u);
    EXPECT_EQ(platform::Utf8Length("J\xc3\xb6rg"), 4u);     // Jörg
    EXPECT_EQ(platform::Utf8Length("\xe2\x82\xac 5"), 3u);  // € 5
    EXPECT_EQ(platform::Utf8Length("J\xf6rg"), 4u);         // Latin-1: four bytes
    EXPECT_EQ(platform::Utf8Length("\xc3\xb6\xc3"), 3u);    // cut short: its bytes
}

}  // namespace
