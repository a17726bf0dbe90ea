/*
 * Feeds ADIF text straight into ReadAdif and compares the records, their line numbers and the
 * error with what each text should give. Most tests are tables: one struct per case, a loop, and a
 * trace label that names the failing case. The result has two parts that are checked together: the
 * records completed so far and an optional error, and after a fault both are present. Good input,
 * broken input, tagless text and pseudo-random bytes each have their own test, so a change to the
 * reader's tolerance usually shows up in more than one of them.
 */
#include "exchange/adif_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace exchange {
namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// Copies names and values into owned strings, so a whole record can be compared with a literal
// list in one step. As the list is a vector, field order counts, and so would an extra or repeated
// field.
Fields FieldsOf(const AdifRecord& r) {
    Fields out;
    for (const AdifField& f : r.Fields) out.emplace_back(std::string(f.Name), std::string(f.Value));
    return out;
}

TEST(AdifReader, TakesEachValueByItsLength) {
    struct Case {
        const char* what;
        std::string text;
        Fields fields;
    };
    const std::string longValue(300, 'n');
    // The declared length decides where a value ends, so '<', line breaks and even <EOR> may stand
    // inside one: "see <EOR> here" is 14 bytes. The exception is a length counted in characters.
    // In the <NAME:5> case the name has 5 characters but 7 bytes, and taking 5 bytes would cut off
    // the last letter, yet the whole name is expected.
    const Case cases[] = {
        {"our own export",
         "Data exported by Tarvo 2.03\n<ADIF_VER:4>2.00\n<LOG_PGM:5>Tarvo\n<EOH>\n"
         "<CALL:5>DL1AB<MODE:2>CW<EOR>\n",
         {{"CALL", "DL1AB"}, {"MODE", "CW"}}},
        {"a '<' inside a value",
         "<CALL:4>K1AB<NOTES:7>a<b>c<d<EOR>",
         {{"CALL", "K1AB"}, {"NOTES", "a<b>c<d"}}},
        {"a value past 255 characters",
         "<NOTES:300>" + longValue + "<CALL:4>K1AB<EOR>",
         {{"NOTES", longValue}, {"CALL", "K1AB"}}},
        {"a type indicator",
         "<QSO_DATE:8:D>20230101<CALL:4:s>K1AB<EOR>",
         {{"QSO_DATE", "20230101"}, {"CALL", "K1AB"}}},
        {"text after a value is not part of it",
         "<CALL:4>K1ABjunk <MODE:2>CW trailing\n<EOR>",
         {{"CALL", "K1AB"}, {"MODE", "CW"}}},
        {"line breaks in a value", "<NOTES:6>a\r\nb\nc<EOR>", {{"NOTES", "a\r\nb\nc"}}},
        {"an empty value", "<NAME:0><CALL:4>K1AB<EOR>", {{"NAME", ""}, {"CALL", "K1AB"}}},
        {"a comment after a value holds a '<'",
         "<CALL:4>K1AB // <- the call\n<eor>",
         {{"CALL", "K1AB"}}},
        {"a tag without a length is passed over", "<CALL:4>K1AB<APP_X><EOR>", {{"CALL", "K1AB"}}},
        {"UTF-8 bytes kept", "<NAME:7>J\xc3\xb6rg\xc3\xa9<EOR>", {{"NAME", "J\xc3\xb6rg\xc3\xa9"}}},
        {"a length in UTF-8 characters",
         "<NAME:5>J\xc3\xb6rg\xc3\xa9<CALL:4>K1AB<EOR>",
         {{"NAME", "J\xc3\xb6rg\xc3\xa9"}, {"CALL", "K1AB"}}},
        {"notes that hold the text <EOR>, as our export writes them",
         "<CALL:4>K1AB<COMMENT:14>see <EOR> here<EOR>\n",
         {{"CALL", "K1AB"}, {"COMMENT", "see <EOR> here"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const AdifReadResult r = ReadAdif(c.text);
        // The text after << is evaluated only when the assertion fails, that is when Error is set,
        // so the dereference never meets an empty optional.
        ASSERT_FALSE(r.Error) << r.Error->Reason;
        ASSERT_EQ(r.Records.size(), 1u);
        EXPECT_EQ(FieldsOf(r.Records[0]), c.fields);
    }
}

TEST(AdifReader, NamesMatchWholeAndWithoutCase) {
    // The longer names stand first on purpose: freq_rx before Freq, stx_string before STX,
    // QSO_DATE_OFF before qso_date. A lookup that matched only the start of a name would return
    // 14.075 for FREQ instead of 14.074.
    const AdifReadResult r = ReadAdif(
        "<freq_rx:6>14.075<Freq:6>14.074<stx_string:3>001<STX:1>1<QSO_DATE_OFF:8>20230102"
        "<qso_date:8>20230101<eor>");
    ASSERT_EQ(r.Records.size(), 1u);
    const AdifRecord& rec = r.Records[0];
    EXPECT_EQ(rec.Get("FREQ"), "14.074");
    EXPECT_EQ(rec.Get("freq_rx"), "14.075");
    EXPECT_EQ(rec.Get("STX"), "1");
    EXPECT_EQ(rec.Get("QSO_DATE"), "20230101");
    // Get gives an empty string for an absent field, just as it would for an empty one, so Has is
    // needed to tell the two apart.
    EXPECT_EQ(rec.Get("SRX"), "");
    EXPECT_FALSE(rec.Has("SRX"));
    EXPECT_TRUE(rec.Has("Stx_String"));
}

TEST(AdifReader, RecordsEndAtTheirEndTagAndTheHeaderIsSkipped) {
    // Tags before <EoH> and the tag in the "//" line after it look like real fields but must not
    // reach a record. The last <EOR> has no fields before it and adds no record, so three are
    // expected, not four.
    const std::string text =
        "Header text with <odd> tags and <CALL:4>NONE in it\n"
        "<ADIF_VER:5>3.1.4\n"
        "<EoH>\n"
        "// a comment line <CALL:4>FAKE\n"
        "<CALL:4>K1AB\n"
        "<MODE:2>CW\n"
        "<eor>\n"
        "\n"
        "<CALL:4>K2CD<MODE:3>SSB<EOR><CALL:4>K3EF<EOR>\n"
        "<EOR>\n";
    const AdifReadResult r = ReadAdif(text);
    ASSERT_FALSE(r.Error);
    ASSERT_EQ(r.Records.size(), 3u);
    EXPECT_EQ(FieldsOf(r.Records[0]), (Fields{{"CALL", "K1AB"}, {"MODE", "CW"}}));
    EXPECT_EQ(r.Records[0].Line, 5u);
    EXPECT_EQ(FieldsOf(r.Records[1]), (Fields{{"CALL", "K2CD"}, {"MODE", "SSB"}}));
    EXPECT_EQ(r.Records[1].Line, 9u);
    EXPECT_EQ(r.Records[2].Get("CALL"), "K3EF");
}

// Here the text opens with a tag, so nothing but the later <EOH> shows that the first two fields
// belong to a header and not to a contact.
TEST(AdifReader, HeaderFieldsBeforeTheEndOfHeaderWhenTheFileOpensWithATag) {
    const AdifReadResult r =
        ReadAdif("<ADIF_VER:5>3.1.4<PROGRAMID:3>ABC<EOH>\r\n<CALL:4>K1AB<EOR>\r\n");
    ASSERT_EQ(r.Records.size(), 1u);
    EXPECT_EQ(FieldsOf(r.Records[0]), (Fields{{"CALL", "K1AB"}}));
    EXPECT_EQ(r.Records[0].Line, 2u);
}

TEST(AdifReader, LinesCountLfCrLfAndCr) {
    const AdifReadResult r = ReadAdif("<CALL:1>A<EOR>\r\n\r<CALL:1>B\n<EOR>\n\n<CALL:1>C<EOR>");
    ASSERT_EQ(r.Records.size(), 3u);
    EXPECT_EQ(r.Records[0].Line, 1u);
    EXPECT_EQ(r.Records[1].Line, 3u);
    EXPECT_EQ(r.Records[2].Line, 6u);
}

TEST(AdifReader, ABrokenFileStopsWithTheLineOfItsRecordAndKeepsTheRecordsBefore) {
    struct Case {
        const char* what;
        std::string bad;  // follows one good record on line 1
        std::size_t line;
    };
    // In the three "length reaching" and "length taking" cases the text after <NOTES:n> is
    // "abc<EOR>", a line end, then the next record. A length of 9 stops right before <CALL:4>, 21
    // right before the last <EOR>, and 20 inside K2CD. With 9 and 21 a valid tag follows, so
    // checking what comes next is not enough to notice the swallowed record end. The case above
    // the value limit carries more text than its length asks for, so it must fail on the limit and
    // not on the end of the text.
    const Case cases[] = {
        {"negative length", "\n<CALL:-4>K1AB<EOR>", 2},
        {"missing length", "\n<CALL:>K1AB<EOR>", 2},
        {"letters for a length", "\n<CALL:x4>K1AB<EOR>", 2},
        {"length past the end", "\n<CALL:4>K1AB\n<NOTES:999>short<EOR>", 2},
        {"oversized length", "\n<CALL:4>K1AB<NOTES:99999999999>x<EOR>", 2},
        {"length above the value limit", "\n<NOTES:2000000>" + std::string(2000010, 'x') + "<EOR>",
         2},
        {"length reaching into the next record",
         "\n<CALL:4>K1AB<NOTES:20>abc<EOR>\n<CALL:4>K2CD<EOR>", 2},
        {"length taking the record's end up to the next tag",
         "\n<CALL:4>K1AB<NOTES:9>abc<EOR>\n<CALL:4>K2CD<EOR>", 2},
        {"length taking a field of the next record",
         "\n<CALL:4>K1AB<NOTES:21>abc<EOR>\n<CALL:4>K2CD<EOR>", 2},
        {"tag never closed", "\n\n<CALL:4>K1AB<MODE:2", 3},
        {"tag broken by a line end", "\n<CALL:4\n>K1AB<EOR>", 2},
        {"a lone '<' between fields", "\n<CALL:4>K1AB < <EOR>", 2},
        {"last record without its end", "\n<CALL:4>K1AB\n<MODE:2>CW\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = "<CALL:4>K0XX<EOR>" + c.bad;
        const AdifReadResult r = ReadAdif(text);
        ASSERT_TRUE(r.Error);
        EXPECT_EQ(r.Error->Line, c.line);
        EXPECT_FALSE(r.Error->Reason.empty());
        // Only the completed record is kept. Fields already read from the broken one, such as its
        // CALL, are not handed out as a partial record.
        ASSERT_EQ(r.Records.size(), 1u);
        EXPECT_EQ(r.Records[0].Get("CALL"), "K0XX");
    }
}

// Text without any tag is an empty log, not an error, unlike a record that was begun and never
// ended. The million letters check that a long search for the first tag also ends normally.
TEST(AdifReader, EmptyAndTaglessTextHoldNoRecord) {
    for (const std::string& text : {std::string(), std::string("\n\n"),
                                    std::string("just some text\n"), std::string(1000000, 'A')}) {
        const AdifReadResult r = ReadAdif(text);
        EXPECT_FALSE(r.Error);
        EXPECT_TRUE(r.Records.empty());
    }
}

TEST(AdifReader, BinaryNoiseEndsWithoutCrashOrHang) {
    // A fixed start value and unsigned arithmetic, which wraps by definition, give the same 200
    // inputs on each run, so a failure can be repeated. The state carries on from round to round,
    // so the rounds differ.
    std::uint64_t state = 0x9E3779B97F4A7C15ULL;
    for (int round = 0; round < 200; ++round) {
        std::string noise(4096, '\0');
        for (char& c : noise) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            // The top byte is taken because the low bits of such a multiply-and-add sequence
            // repeat after short periods.
            c = static_cast<char>(state >> 56);
        }
        // Tag-like bytes now and then, so the reader gets past its first '<'.
        noise.replace(100, 9, "<CALL:40>");
        const AdifReadResult r = ReadAdif(noise);
        // Noise may give records or an error, and both are accepted. The one demand on the content
        // is that no value is longer than the text it came from.
        for (const AdifRecord& rec : r.Records)
            for (const AdifField& f : rec.Fields) EXPECT_LE(f.Value.size(), noise.size());
    }
}

}  // namespace
}  // namespace exchange
