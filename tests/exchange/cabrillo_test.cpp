/*
 * Pins the Cabrillo export from the inside out. The first tests cover the pieces: fitting one
 * value to a column, choosing band and mode codes, expanding a QSO line and filling header lines.
 * BuildCabrillo is then run on in-memory log lines, and ExportCabrillo last, with a log store, a
 * headless UI that records messages and a real output file. Expected texts are compared with their
 * padding, because column positions are part of what is being tested.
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

// Left pads on the right and cuts the tail, while Right pads on the left and keeps the last
// characters, so 1296000 in five columns becomes 96000. The Serial rows all fit one rule: put 00
// before the value, then fit it like Right. So 7 gives 007 and one blank in width 4, 12 gives
// 0012, and 12345 becomes 0012345, of which 2345 remains.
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
    // Below 50 MHz the code is the frequency in whole kHz, cut and not rounded: 1830500 gives
    // 1830. From 50 MHz up it is a band name. 54000999 still counts as 50 although it lies past 54
    // MHz, so the upper edge is not exact to the hertz. Frequencies outside the known bands, and
    // text that is no number, give an empty code.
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

    // RY is the fallback: FT8 and even an empty mode end up there, so a new phone or CW mode name
    // needs its own mapping.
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
    // The template's letter runs set both the source and the width. Zeros before x or w ask for
    // the serial form, so 000x turns 7 into a blank and 007. The same grid appears twice to show
    // that gggg cuts KP20le to KP20.
    EXPECT_EQ(
        ExpandQsoLine(
            "QSO: fffff mm dddddddddd tttt yyyyyyyyyyyy sss 000x cccccccccccc rrr 000w gggggg gggg",
            cw),
        "QSO: 14025 CW 2012-03-14 2015 OH2XX        599  007 DL1AB        599 0012 KP20le KP20");
    // Other widths for the same fields: a run without zeros is left-aligned, and 00w keeps the
    // last three digits of 0012, giving 012.
    EXPECT_EQ(ExpandQsoLine("QSO: ffffff xxxxxx wwwww 0000x 00w", cw),
              "QSO:  14025 7      12      007 012");

    // This record has no grid and a stamp without seconds. The bars are literal template text and
    // make the six blanks of the missing grid visible.
    const logbook::TLogItems fm =
        Record({{f::Freq, "145500000"}, {f::Mode, "FM"}, {f::QsoDateTime, "201203142015"}});
    EXPECT_EQ(ExpandQsoLine("QSO: fffff mm tttt|gggggg|", fm), "QSO:   144 FM 2015|      |");

    // A run that a value brings in is no placeholder: the value stays.
    logbook::TLogItems odd = cw;
    // The sent exchange now spells the grid placeholder. Replacing field after field in the same
    // string would turn it into KP20 as well.
    odd[f::ExchSent] = "gggg";
    EXPECT_EQ(ExpandQsoLine("QSO: xxxx gggg", odd), "QSO: gggg KP20");

    // An empty call in a 14-letter run keeps the columns after it in place.
    logbook::TLogItems noCall = cw;
    noCall[f::Call] = "";
    EXPECT_EQ(ExpandQsoLine("QSO: cccccccccccccc rrr", noCall),
              "QSO: " + std::string(14, ' ') + " 599");
}

// Values made of placeholder letters come back whole, each in its own
// column: the template alone says where a value goes.
TEST(Cabrillo, ValuesThatLookLikePlaceholdersStayInTheirColumns) {
    const std::string tpl =
        "QSO: fffff mm dddddddddd tttt yyyyyyyyyyyy sss xxxxxx cccccccccccc rrr wwwwww gggg";
    // Each row fills fields with runs that belong to other fields, such as an own call of twelve
    // c's, which a second pass would overwrite with the other station's call.
    struct Case {
        const char *own, *call, *rstS, *exchS, *rstR, *exchR, *grid;
    } cases[] = {
        {"OH2XX", "WWWW", "599", "rrr", "599", "gggg", "KP20"},
        {"cccccccccccc", "rrr", "sss", "wwwwww", "xxx", "yyyy", "gggg"},
        {"ffffff", "mm", "tttt", "dddddd", "ggg", "000w", "wwww"},
    };
    for (const Case& c : cases) {
        const logbook::TLogItems r = Record({{f::OwnCall, c.own},
                                             {f::Call, c.call},
                                             {f::QsoDateTime, "20120314201500"},
                                             {f::Freq, "14025000"},
                                             {f::Mode, "CW"},
                                             {f::RstSent, c.rstS},
                                             {f::ExchSent, c.exchS},
                                             {f::RstRcvd, c.rstR},
                                             {f::ExchRcvd, c.exchR},
                                             {f::Grid, c.grid}});
        // Padding and cutting are taken from FillPlaceholder, which has its own test, so a failure
        // here points to a value in the wrong column.
        const std::string want =
            "QSO: 14025 CW 2012-03-14 2015 " + FillPlaceholder(c.own, 12, Fit::Left) + " " +
            FillPlaceholder(c.rstS, 3, Fit::Left) + " " + FillPlaceholder(c.exchS, 6, Fit::Left) +
            " " + FillPlaceholder(c.call, 12, Fit::Left) + " " +
            FillPlaceholder(c.rstR, 3, Fit::Left) + " " + FillPlaceholder(c.exchR, 6, Fit::Left) +
            " " + FillPlaceholder(c.grid, 4, Fit::Left);
        EXPECT_EQ(ExpandQsoLine(tpl, r), want) << c.call;
    }
}

TEST(Cabrillo, TheHeaderTakesWhatTheSettingsKnow) {
    // CALLSIGN has no blank after its colon and GRID-LOCATOR has one. A filled line gets exactly
    // one blank either way, and a line with nothing to fill comes back unchanged, trailing blank
    // included.
    const std::vector<std::string> tpl = {"START-OF-LOG: 3.0", "CALLSIGN:", "GRID-LOCATOR: ",
                                          "CATEGORY-POWER:",   "NAME: Jan", "QSO: cccccccccccc",
                                          "END-OF-LOG:"};
    struct Case {
        CabrilloStation station;
        const char *call, *grid, *power;
    } cases[] = {
        {{"OH2XX", "KP20le", 5}, "CALLSIGN: OH2XX", "GRID-LOCATOR: KP20le", "CATEGORY-POWER: QRP"},
        {{"OH2XX", "", 100}, "CALLSIGN: OH2XX", "GRID-LOCATOR: ", "CATEGORY-POWER: LOW"},
        {{"", "KP20", 1500}, "CALLSIGN:", "GRID-LOCATOR: KP20", "CATEGORY-POWER: HIGH"},
        {{}, "CALLSIGN:", "GRID-LOCATOR: ", "CATEGORY-POWER:"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> out = FillCabrilloHeader(tpl, c.station);
        EXPECT_EQ(out, (std::vector<std::string>{"START-OF-LOG: 3.0", c.call, c.grid, c.power,
                                                 "NAME: Jan", "QSO: cccccccccccc", "END-OF-LOG:"}));
    }
    // A value the template holds stays.
    EXPECT_EQ(FillCabrilloHeader({"CALLSIGN: K1ZZ"}, {"OH2XX", "", 0})[0], "CALLSIGN: K1ZZ");
    // NAME holds only blanks and counts as empty. CLUB is empty but not required, and
    // CLAIMED-SCORE is not reported because the scan ends at END-OF-LOG.
    EXPECT_EQ(EmptyRequiredHeaders({"CONTEST: CQ-WW-SSB", "CALLSIGN:", "CLUB:", "NAME:  ",
                                    "EMAIL: a@b.example", "END-OF-LOG:", "CLAIMED-SCORE:"}),
              (std::vector<std::string>{"CALLSIGN", "NAME"}));
}

TEST(Cabrillo, TemplateLines) {
    const logbook::LogList log = {Line({{f::Call, "K1AB"}, {f::Mode, "CW"}}),
                                  Line({{f::Call, "K2CD"}, {f::Mode, "CW"}}),
                                  Line({{f::Call, "K3EF"}, {f::Mode, "CW"}})};
    const std::vector<std::string> templ = {"START-OF-LOG: 3.0", "X-NOTE: cccccccccccc mm",
                                            "QSO: cccccccccccc mm",
                                            "END-OF-LOG:", "IGNORED: after the end"};
    // The range is zero-based and includes both ends, so 1 to 2 skips K1AB. Only the QSO line is
    // expanded, once per contact; X-NOTE keeps its letter runs, and nothing after END-OF-LOG is
    // copied.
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
    // The number counts template lines from 1, not lines of output.
    EXPECT_EQ(r.InvalidLine, 3u);
}

class CabrilloExportTest : public ::testing::Test {
protected:
    static std::vector<std::string> Template(const std::string& name) {
        std::string text;
        // ASSERT_TRUE can't be used here, since it needs a function that returns void.
        EXPECT_TRUE(platform::ReadFile(TARVO_SOURCE_DIR "/data/cabrillo/" + name, text)) << name;
        return logbook::SplitFileLines(text);
    }

    // Gives one log line without a line break: callers add it when they build file text, and leave
    // it out for a LogList entry.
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

    // The member shares its name with the namespace. Inside the tests ui::ModalResult still finds
    // the namespace, because a lookup before :: ignores variables. Each test gets a new fixture,
    // so its message list starts empty.
    ui::HeadlessApplication ui;
};

TEST_F(CabrilloExportTest, TheShippedTemplateGivesTheSponsorsColumns) {
    FileLogStore log(Contact("20231028000130", "14205000", "SSB", "K1AB", "59", "05") + "\n" +
                     Contact("20231028001500", "21295500", "USB", "JA1XYZ", "57", "25") + "\n" +
                     Contact("20231028002000", "3799000", "LSB", "VP2V/W1ABC", "59", "08") + "\n" +
                     Contact("202310280031", "28450000", "SSB", "LU1ABCDEFGHIJ", "59", "13") +
                     "\n");
    const std::string out = log.Dir().File("OH2XX.cbr");
    // Without a call in the settings the header would go out with an empty
    // CALLSIGN: the question comes first, and No (its default) writes nothing.
    ExportCabrillo(ui, log, Template("cqww_ssb.txt"), 0, 3, out);
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Text,
              "The Cabrillo header leaves CALLSIGN, CLAIMED-SCORE, NAME, EMAIL empty; contest "
              "robots may refuse the log. Export anyway?");
    EXPECT_EQ(ui.Messages[0].Answer, ui::ModalResult::No);
    EXPECT_FALSE(platform::FileExists(out));

    ui.Messages.clear();
    // Scripts the reply to the next question; without one the headless UI answered No above.
    ui.MessageAnswers = {ui::ModalResult::Yes};
    ExportCabrillo(ui, log, Template("cqww_ssb.txt"), 0, 3, out, {}, {"OH2XX", "", 0});
    ASSERT_EQ(ui.Messages.size(), 1u);
    // Finding the text at position 0 makes this a prefix check: with a call in the station,
    // CALLSIGN has left the list.
    EXPECT_EQ(ui.Messages[0].Text.rfind("The Cabrillo header leaves CLAIMED-SCORE, NAME, EMAIL", 0),
              0u);
    std::string expected;
    ASSERT_TRUE(platform::ReadFile(
        TARVO_SOURCE_DIR "/tests/fixtures/cabrillo/cqww_ssb_expected.cbr", expected));
    // The whole file is compared, so a change to the shipped template or to the column layout also
    // needs a new fixture file.
    EXPECT_EQ(log.Dir().Read("OH2XX.cbr"), expected);
}

TEST_F(CabrilloExportTest, EveryShippedTemplateIsComplete) {
    for (const char* name :
         {"cqww_ssb.txt", "cqww_cw.txt", "cqwpx_ssb.txt", "cqwpx_cw.txt", "iaru_hf.txt"}) {
        SCOPED_TRACE(name);
        const std::vector<std::string> t = Template(name);
        // Must stop the test on failure, since front and back on an empty vector are undefined.
        ASSERT_GT(t.size(), 4u);
        EXPECT_EQ(t.front(), "START-OF-LOG: 3.0");
        EXPECT_EQ(t.back(), "END-OF-LOG:");
        // A line without a colon would end the export at that point.
        for (const std::string& l : t) EXPECT_NE(l.find(':'), std::string::npos) << l;
        const logbook::LogList one = {
            Contact("20231028000130", "7025000", "CW", "K1AB", "599", "05")};
        const CabrilloResult r = BuildCabrillo(t, one, 0, 0);
        EXPECT_FALSE(r.InvalidLine);
        // The line breaks at both ends pin the full line, including the blank before 7025 and the
        // four after 05. The CW contact goes through the SSB templates too: the mode column comes
        // from the contact.
        EXPECT_NE(r.Text.find("\nQSO:  7025 CW 2023-10-28 0001 OH2XX         59  15     K1AB       "
                              "   599 05    \n"),
                  std::string::npos);
    }
}

TEST_F(CabrilloExportTest, ABadTemplateLineKeepsWhatWasWrittenAndSaysWhere) {
    FileLogStore log(Contact("20231028000130", "14205000", "SSB", "K1AB", "59", "05") + "\n");
    const std::string out = log.Dir().File("x.cbr");
    ExportCabrillo(ui, log, {"START-OF-LOG: 3.0", "CALLSIGN OH2XX", "END-OF-LOG:"}, 0, 0, out);
    EXPECT_EQ(log.Dir().Read("x.cbr"), "START-OF-LOG: 3.0\n");
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Text, "Invalid line in template: line 2");
    EXPECT_EQ(ui.Messages[0].Caption, "Export");
    EXPECT_EQ(ui.Messages[0].Type, ui::MsgType::Warning);

    ui.Messages.clear();
    // The directory is never created, so opening the output fails, which is reported as an Error
    // and not as a template Warning.
    ExportCabrillo(ui, log, {"END-OF-LOG:"}, 0, 0, log.Dir().File("missing/x.cbr"));
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Type, ui::MsgType::Error);

    // A huge QSO line would be copied once per contact: it ends the export.
    ui.Messages.clear();
    // The prefix QSO: and its blank put this line five characters over the limit.
    ExportCabrillo(
        ui, log,
        {"START-OF-LOG: 3.0", "QSO: " + std::string(kMaxTemplateLineBytes, 'c'), "END-OF-LOG:"}, 0,
        0, out);
    EXPECT_EQ(log.Dir().Read("x.cbr"), "START-OF-LOG: 3.0\n");
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Text, "Template line 2 is longer than 1024 characters");
}

}  // namespace
}  // namespace exchange
