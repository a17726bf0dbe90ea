#include "platform/code_pages.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace platform {
namespace {

struct ReceiveCase {
    int page;
    std::string bytes;
    std::string utf8;
};

TEST(CodePagesTest, ReceivedBytesBecomeTheirCharacters) {
    const ReceiveCase cases[] = {
        {0, "A\x80\xC1\xFFz", "Az"},                       // ASCII drops every high byte
        {1, "\x80\xAF\xEC", "\xD0\x90\xD0\xBF\xD1\x8C"},   // CP866: А п ь
        {2, "\xA1\x81\xDB", "\xE0\xB8\x81"},               // CP874: ก, two undefined bytes
        {3, "\x8A\x81\xE8", "\xC5\xA0\xC4\x8D"},           // CP1250: Š (0x81 undefined) č
        {4, "\xC0\x98\xFF", "\xD0\x90\xD1\x8F"},           // CP1251: А (0x98 undefined) я
        {5, "\x80\x81\xE9", "\xE2\x82\xAC\xC3\xA9"},       // CP1252: € (0x81 undefined) é
        {6, "\xC1\xAA\xF9", "\xCE\x91\xCF\x89"},           // CP1253: Α (0xAA undefined) ω
        {7, "\xD0\xFD", "\xC4\x9E\xC4\xB1"},               // CP1254: Ğ ı
        {8, "\xE0\xD9\xFA", "\xD7\x90\xD7\xAA"},           // CP1255: א (0xD9 undefined) ת
        {9, "\xC7\x81", "\xD8\xA7\xD9\xBE"},               // CP1256: ا پ
        {10, "\xC0\xA1\xFE", "\xC4\x84\xC5\xBE"},          // CP1257: Ą (0xA1 undefined) ž
        {11, "a\xC3\xEC", "a\xC4\x82\xCC\x81"},            // CP1258: Ă and a combining acute
        {12, "\x80\xE9\xFF", "\xC2\x80\xC3\xA9\xC3\xBF"},  // ISO-8859-1: all 256 defined
        {13, "\xC1\xE1\xA3", "\xD0\xB0\xD0\x90\xD1\x91"},  // KOI8-R: а А ё
        {14, "x\xE9", "x"},                                // outside 0..13: like ASCII
        {-1, "x\xE9", "x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::CodePageToUtf8(c.bytes, c.page), c.utf8) << "page " << c.page;
    }
}

TEST(CodePagesTest, ControlAndAsciiBytesPassUnchanged) {
    const std::string ascii("\0\x01\x08\r\n AZaz~\x7F", 13);
    for (int page = -1; page <= platform::kCodePageCount; ++page) {
        EXPECT_EQ(platform::CodePageToUtf8(ascii, page), ascii) << "page " << page;
        EXPECT_EQ(platform::Utf8ToCodePage(ascii, page), ascii) << "page " << page;
    }
}

TEST(CodePagesTest, EveryDefinedByteRoundTripsAndMatchesTheSingleByteForm) {
    for (int page = 1; page < platform::kCodePageCount; ++page) {
        int defined = 0;
        for (int b = 0; b < 256; ++b) {
            const std::string byte(1, static_cast<char>(b));
            const std::string text = platform::CodePageToUtf8(byte, page);
            EXPECT_EQ(text, platform::CodePageByteToUtf8(static_cast<unsigned char>(b), page))
                << "page " << page << " byte " << b;
            if (text.empty()) continue;
            ++defined;
            EXPECT_EQ(platform::Utf8ToCodePage(text, page), byte)
                << "page " << page << " byte " << b;
        }
        EXPECT_GE(defined, 200) << "page " << page;  // the mapping was found at all
    }
}

TEST(CodePagesTest, TransmitDropsWhatThePageCannotHold) {
    struct Case {
        int page;
        std::string utf8;
        std::string bytes;
    };
    const Case cases[] = {
        {12, "A\xD0\xB6\xE2\x82\xAC\xC3\xA9", "A\xE9"},  // Aж€é: only A and é fit Latin-1
        {4, "\xD0\x96\xC3\xA9!", "\xC6!"},               // Жé!: é is not Cyrillic
        {13, "\xD0\x96\xCE\xA9", "\xF6"},                // ЖΩ in KOI8-R
        {0, "\xC3\xA9\xE2\x82\xAC", "\xE9\x80"},         // ASCII transmits as Windows-1252
        {42, "\xC3\xA9\xE2\x82\xAC", "\xE9\x80"},        // and so does an unknown page
        {5, "\xF0\x9F\x93\xBB", ""},                     // a character outside the BMP
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::Utf8ToCodePage(c.utf8, c.page), c.bytes) << "page " << c.page;
    }
}

TEST(CodePagesTest, MalformedUtf8FailsAsAQuestionMark) {
    const std::string bad[] = {
        "ab\xC3",           // truncated
        "\xC0\x80",         // overlong NUL
        "\xED\xA0\x80",     // surrogate
        "x\xFFy",           // not a lead byte
        "\xE2\x82",         // truncated three-byte form
        "\xF4\x90\x80\x80"  // beyond U+10FFFF
    };
    for (const auto& s : bad) EXPECT_EQ(platform::Utf8ToCodePage(s, 5), "?");
}

TEST(CodePagesTest, SystemCharsetFromTheLocale) {
    struct Case {
        std::map<std::string, std::string> env;
        int page;
    };
    const Case cases[] = {
        {{}, 12},
        {{{"LANG", "C"}}, 12},
        {{{"LANG", "en_US.UTF-8"}}, 12},
        {{{"LC_ALL", "ru_RU.KOI8-R"}}, 12},  // becomes koi8r, which is no page name
        {{{"LANG", "xx_XX.KOI8"}}, 13},
        {{{"LANG", "ru_RU.cp866"}}, 1},
        {{{"LANG", "th_TH.CP874"}}, 2},
        {{{"LANG", "el_GR.CP-1253"}}, 6},
        {{{"LANG", "tr_TR.Cp_1254@euro"}}, 12},
        {{{"LANG", "de_DE.ISO-8859-1"}}, 12},
        {{{"LANG", "tr_TR.Cp_1254"}}, 7},
        {{{"LANG", "a.b.CP1251"}}, 12},  // only the first '.' counts
        {{{"LC_ALL", ""}, {"LC_MESSAGES", "ru_RU.CP1251"}, {"LANG", "pl_PL.CP1250"}}, 4},
        {{{"LC_ALL", "pl_PL.CP1250"}, {"LANG", "ru_RU.CP1251"}}, 3},
        {{{"LC_ALL", "ru_RU"}, {"LANG", "ru_RU.CP1251"}}, 12},  // no '.': "ansi"
    };
    for (const auto& c : cases) {
        const auto lookup = [&](const std::string& name) {
            const auto it = c.env.find(name);
            return it == c.env.end() ? std::string() : it->second;
        };
        std::string shown;
        for (const auto& [k, v] : c.env) shown += k + "=" + v + " ";
        EXPECT_EQ(platform::SystemCharset(lookup), c.page) << shown;
    }
}

TEST(CodePagesTest, MenuCaptions) {
    EXPECT_EQ(platform::CodePageCaption(0), "ASCII (7 bit)");
    EXPECT_EQ(platform::CodePageCaption(5), "CP1252 (US, W. Europe)");
    EXPECT_EQ(platform::CodePageCaption(13), "KOI8 (Cyrillic)");
    EXPECT_EQ(platform::CodePageCaption(14), "");
    EXPECT_EQ(CodePageCaptions().size(), 14u);
}

}  // namespace
}  // namespace platform
