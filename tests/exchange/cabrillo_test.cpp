/*
 * Checks the Cabrillo export from its smallest step up to the written file. FillPlaceholder fits
 * one value into a column, ExpandQsoLine uses such columns to fill a template line from one log
 * record, BuildCabrillo runs a whole template over a range of records, and ExportCabrillo writes
 * the result and reports trouble through the ui. The later tests use the templates in the data
 * folder, so they guard those files as well as the code. Column widths matter throughout, which is
 * why expected strings spell out their padding.
 */
#include "exchange/cabrillo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange_support.h"
#include "ui/headless.h"

namespace exchange {
namespace {

namespace f = logbook::field;
using exchange_test::FileLogStore;
using exchange_test::Line;
using exchange_test::Record;

// Left pads at the end and cuts the end off; Right pads in front and keeps the last characters, so
// 1296000 in 5 becomes 96000. The Serial results equal a Right fit of the value with two zeros put
// before it: 7 becomes 007 and then " 007" in 4, 12 becomes 0012, 12345 keeps 2345, and an empty
// value leaves "  00".
TEST(Cabrillo, FillPlaceholder) {
    struct Case {
        std::string value;
        std::size_t width;
        Fit fit;
        std::string expected;
    };
    const Case cases[] = {
        {"599", 3, Fit::Left, "599"},
        {"59", 3, Fit::Left, "59 "},
        {"DL1ABCDEF", 4, Fit::Left, "DL1A"},
        {"144", 5, Fit::Right, "  144"},
        {"1296000", 5, Fit::Right, "96000"},
        {"7", 4, Fit::Serial, " 007"},
        {"12", 4, Fit::Serial, "0012"},
        {"123", 4, Fit::Serial, "0123"},
        {"12345", 4, Fit::Serial, "2345"},
        {"7", 2, Fit::Serial, "07"},
        {"", 4, Fit::Serial, "  00"},
        // Values far shorter than their field still fill it whole.
        {"", 14, Fit::Left, std::string(14, ' ')},
        {"K1A", 20, Fit::Left, "K1A" + std::string(17, ' ')},
        {"", 14, Fit::Right, std::string(14, ' ')},
        {"7", 16, Fit::Serial, std::string(13, ' ') + "007"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value + "/" + std::to_string(c.width));
        EXPECT_EQ(FillPlaceholder(c.value, c.width, c.fit), c.expected);
    }
}

TEST(Cabrillo, BandAndModeCodes) {
    // Below 50 MHz the code is the frequency in whole kHz, cut and not rounded: 49999999 gives
    // 49999. From there on it is a band name, and 54000999 still counts as the 50 band while
    // 55000000 has no code. A frequency outside the known bands, or text that is no number, gives
    // an empty code.
    const std::pair<const char*, const char*> bands[] = {
        {"14025000", "14025"},
        {"1830500", "1830"},
        {"49999999", "49999"},
        {"50000000", "50"},
        {"54000999", "50"},
        {"55000000", ""},
        {"70200000", "70"},
        {"145500000", "144"},
        {"223500000", "222"},
        {"432100000", "432"},
        {"1296000000", "1.2G"},
        {"2320000000", ""},
        {"abc", ""},
        {"", ""},
    };
    for (const auto& [hz, code] : bands) EXPECT_EQ(CabrilloBandCode(hz), code) << hz;

    // RY is also the answer for modes without a code of their own, such as FT8 or an empty mode,
    // so the column is not left blank.
    const std::pair<const char*, const char*> modes[] = {
        {"SSB", "PH"},  {"USB", "PH"},    {"LSB", "PH"}, {"AM", "PH"},  {"CW", "CW"}, {"FM", "FM"},
        {"RTTY", "RY"}, {"BPSK31", "RY"}, {"CWR", "CW"}, {"FT8", "RY"}, {"", "RY"},
    };
    for (const auto& [mode, code] : modes) EXPECT_EQ(CabrilloModeCode(mode), code) << mode;
}

TEST(Cabrillo, QsoLinePlaceholders) {
    const logbook::TLogItems cw = Record({{f::OwnCall, "OH2XX"},
                                          {f::Call, "DL1AB"},
                                          {f::QsoDateTime, "20120314201500"},
                                          {f::Freq, "14025000"},
                                          {f::Mode, "CW"},
                                          {f::RstSent, "599"},
                                          {f::RstRcvd, "599"},
                                          {f::ExchSent, "7"},
                                          {f::ExchRcvd, "12"},
                                          {f::Grid, "KP20le"}});
    // The length of a run is the column width, leading zeros included: 000x is four wide and turns
    // 7 into " 007", while gggg cuts KP20le to KP20.
    EXPECT_EQ(
        ExpandQsoLine(
            "QSO: fffff mm dddddddddd tttt yyyyyyyyyyyy sss 000x cccccccccccc rrr 000w gggggg gggg",
            cw),
        "QSO: 14025 CW 2012-03-14 2015 OH2XX        599  007 DL1AB        599 0012 KP20le KP20");
    // The same letters without leading zeros are filled from the left as plain text, so xxxxxx
    // gives 7 and five spaces. With zeros they become serial numbers of any width: 0000x gives "
    // 007" and 00w gives 012.
    EXPECT_EQ(ExpandQsoLine("QSO: ffffff xxxxxx wwwww 0000x 00w", cw),
              "QSO:  14025 7      12      007 012");

    // This time stamp has no seconds, yet tttt still finds 2015. The missing grid becomes six
    // spaces between the bars instead of leaving the letters in the output.
    const logbook::TLogItems fm =
        Record({{f::Freq, "145500000"}, {f::Mode, "FM"}, {f::QsoDateTime, "201203142015"}});
    EXPECT_EQ(ExpandQsoLine("QSO: fffff mm tttt|gggggg|", fm), "QSO:   144 FM 2015|      |");

    // A run that an earlier value brings in is replaced by its own value later.
    logbook::TLogItems odd = cw;
    // The sent exchange goes in before the grid is looked up, so xxxx first becomes gggg and then
    // KP20. Changing the order of the replacements would change this result.
    odd[f::ExchSent] = "gggg";
    EXPECT_EQ(ExpandQsoLine("QSO: xxxx", odd), "QSO: KP20");

    // An empty call in a 14-letter run keeps the columns after it in place.
    logbook::TLogItems noCall = cw;
    noCall[f::Call] = "";
    EXPECT_EQ(ExpandQsoLine("QSO: cccccccccccccc rrr", noCall),
              "QSO: " + std::string(14, ' ') + " 599");
}

TEST(Cabrillo, TemplateLines) {
    const logbook::LogList log = {Line({{f::Call, "K1AB"}, {f::Mode, "CW"}}),
                                  Line({{f::Call, "K2CD"}, {f::Mode, "CW"}}),
                                  Line({{f::Call, "K3EF"}, {f::Mode, "CW"}})};
    const std::vector<std::string> templ = {"START-OF-LOG: 3.0", "X-NOTE: cccccccccccc mm",
                                            "QSO: cccccccccccc mm",
                                            "END-OF-LOG:", "IGNORED: after the end"};
    // The record range counts from 0 and includes both ends, so 1 to 2 gives K2CD and K3EF. The
    // QSO line is repeated once per record; the X-NOTE line is copied as it stands although it
    // holds the same letter runs. Nothing after END-OF-LOG: is copied.
    CabrilloResult r = BuildCabrillo(templ, log, 1, 2);
    EXPECT_EQ(r.Text,
              "START-OF-LOG: 3.0\nX-NOTE: cccccccccccc mm\nQSO: K2CD         CW\nQSO: K3EF         "
              "CW\nEND-OF-LOG:\n");
    EXPECT_FALSE(r.InvalidLine);

    // Without END-OF-LOG the template is copied to its end.
    r = BuildCabrillo({"A: 1", "QSO: cccccccccccc", "B: 2"}, log, 0, 0);
    EXPECT_EQ(r.Text, "A: 1\nQSO: K1AB        \nB: 2\n");

    // A line without ':' stops the export there.
    r = BuildCabrillo({"A: 1", "QSO: cccccccccccc", "no colon", "END-OF-LOG:"}, log, 0, 0);
    EXPECT_EQ(r.Text, "A: 1\nQSO: K1AB        \n");
    // InvalidLine counts template lines from 1, so it can be shown to the user as it is. The lines
    // built before it stay in Text.
    EXPECT_EQ(r.InvalidLine, 3u);
}

// Fixture for the tests that go through real files. The headless ui is new for each test, so its
// message list starts empty.
class CabrilloExportTest : public ::testing::Test {
protected:
    // Reads a template from the source tree, not from a copy made for the tests. A file that can't
    // be read fails the test through EXPECT, but the caller still goes on with what was returned.
    static std::vector<std::string> Template(const std::string& name) {
        std::string text;
        EXPECT_TRUE(platform::ReadFile(TARVO_SOURCE_DIR "/data/cabrillo/" + name, text)) << name;
        return logbook::SplitFileLines(text);
    }

    // Builds one full log line. Own call, sent report 59 and sent exchange 15 are fixed, so they
    // show up in the expected columns of each contact, CW ones too.
    static std::string Contact(const char* stamp, const char* hz, const char* mode,
                               const char* call, const char* rstR, const char* exchR) {
        return Line({{f::OwnCall, "OH2XX"},
                     {f::Call, call},
                     {f::QsoDateTime, stamp},
                     {f::Duration, "0"},
                     {f::Freq, hz},
                     {f::RxFreq, "0"},
                     {f::Mode, mode},
                     {f::RstSent, "59"},
                     {f::RstRcvd, rstR},
                     {f::ExchSent, "15"},
                     {f::ExchRcvd, exchR}});
    }

    ui::HeadlessApplication ui;
};

TEST_F(CabrilloExportTest, TheShippedTemplateGivesTheSponsorsColumns) {
    // The four contacts strain the columns in different ways: a frequency that isn't a whole kHz,
    // a four-digit kHz value, a call with a slash, a stamp without seconds and a 13-letter call.
    FileLogStore log(Contact("20231028000130", "14205000", "SSB", "K1AB", "59", "05") + "\n" +
                     Contact("20231028001500", "21295500", "USB", "JA1XYZ", "57", "25") + "\n" +
                     Contact("20231028002000", "3799000", "LSB", "VP2V/W1ABC", "59", "08") + "\n" +
                     Contact("202310280031", "28450000", "SSB", "LU1ABCDEFGHIJ", "59", "13") +
                     "\n");
    const std::string out = log.Dir().File("OH2XX.cbr");
    ExportCabrillo(ui, log, Template("cqww_ssb.txt"), 0, 3, out);
    EXPECT_TRUE(ui.Messages.empty());
    std::string expected;
    ASSERT_TRUE(platform::ReadFile(
        TARVO_SOURCE_DIR "/tests/fixtures/cabrillo/cqww_ssb_expected.cbr", expected));
    // The file is read back and compared as a whole, so a single shifted column or a different
    // line end fails the test.
    EXPECT_EQ(log.Dir().Read("OH2XX.cbr"), expected);
}

TEST_F(CabrilloExportTest, EveryShippedTemplateIsComplete) {
    for (const char* name :
         {"cqww_ssb.txt", "cqww_cw.txt", "cqwpx_ssb.txt", "cqwpx_cw.txt", "iaru_hf.txt"}) {
        SCOPED_TRACE(name);
        const std::vector<std::string> t = Template(name);
        // ASSERT is needed here because front and back below must not be called on an empty
        // vector. More than four lines is also what the export window's tests need before its
        // Cabrillo button is enabled.
        ASSERT_GT(t.size(), 4u);
        EXPECT_EQ(t.front(), "START-OF-LOG: 3.0");
        EXPECT_EQ(t.back(), "END-OF-LOG:");
        // A line without ':' would stop BuildCabrillo at that point, so even one blank line in a
        // template would cut the export short.
        for (const std::string& l : t) EXPECT_NE(l.find(':'), std::string::npos) << l;
        const logbook::LogList one = {
            Contact("20231028000130", "7025000", "CW", "K1AB", "599", "05")};
        const CabrilloResult r = BuildCabrillo(t, one, 0, 0);
        EXPECT_FALSE(r.InvalidLine);
        // The line ends at both sides of the searched text pin the complete QSO line. The contact
        // is CW for the SSB templates too, since only the column layout is under test.
        EXPECT_NE(r.Text.find("\nQSO:  7025 CW 2023-10-28 0001 OH2XX         59  15     K1AB       "
                              "   599 05    \n"),
                  std::string::npos);
    }
}

TEST_F(CabrilloExportTest, ABadTemplateLineKeepsWhatWasWrittenAndSaysWhere) {
    FileLogStore log(Contact("20231028000130", "14205000", "SSB", "K1AB", "59", "05") + "\n");
    const std::string out = log.Dir().File("x.cbr");
    // The second line has no ':', so the export stops there. What was built before it is still
    // written to the file, and the user gets a warning with the template line.
    ExportCabrillo(ui, log, {"START-OF-LOG: 3.0", "CALLSIGN OH2XX", "END-OF-LOG:"}, 0, 0, out);
    EXPECT_EQ(log.Dir().Read("x.cbr"), "START-OF-LOG: 3.0\n");
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Text, "Invalid line in template: line 2");
    EXPECT_EQ(ui.Messages[0].Caption, "Export");
    EXPECT_EQ(ui.Messages[0].Type, ui::MsgType::Warning);

    ui.Messages.clear();
    // The folder does not exist, so the file can't be created. That is reported as an error, while
    // a bad template line is only a warning.
    ExportCabrillo(ui, log, {"END-OF-LOG:"}, 0, 0, log.Dir().File("missing/x.cbr"));
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Type, ui::MsgType::Error);
}

}  // namespace
}  // namespace exchange
