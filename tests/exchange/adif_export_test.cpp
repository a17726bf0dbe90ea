/*
 * Checks how log records become ADIF text and what an export does to the log afterwards. The first
 * tests call the free functions for a tag, a mode, an end time, a record line and the exclusions,
 * and compare exact results. The later ones run an AdifExporter with a fixed clock over a
 * four-line log and look at the output file, the messages and the log in memory and on disk. The
 * sent date ties them together: it goes into the log after the output is written, for records that
 * are in it.
 */
#include "exchange/adif_export.h"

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

TEST(AdifExportFields, AddADIFFieldWritesByteLengthsAndNothingForEmpty) {
    std::string line = "x";
    // The declared length counts bytes: the second letter takes two in UTF-8, so four letters give
    // 5. The angle brackets in the last value stay as they are, because a reader takes 4 bytes by
    // count and does not look for the next tag.
    AddADIFField(line, "NAME", "J\xc3\xb6rg");
    AddADIFField(line, "QTH", "");
    AddADIFField(line, "NOTES", "a<b>");
    EXPECT_EQ(line, "x<NAME:5>J\xc3\xb6rg<NOTES:4>a<b>");
}

TEST(AdifExportFields, ModeMapping) {
    struct Case {
        const char* mode;
        std::optional<AdifMode> expected;
    };
    const auto m = [](const char* mode, const char* sub = "") {
        return std::optional<AdifMode>(AdifMode{mode, sub});
    };
    // Several logged modes share one ADIF name: USB and LSB become SSB, CWR becomes CW, and FT4
    // becomes MFSK with FT4 as submode. The blank before CW is dropped. SB and T are pieces of
    // names in the table and must give nothing, so a lookup by part of a name would fail here.
    const Case cases[] = {
        {"SSB", m("SSB")},       {"USB", m("SSB")},        {"LSB", m("SSB")},
        {"CW", m("CW")},         {"CWR", m("CW")},         {"RTTY", m("RTTY")},
        {"RTTYR", m("RTTY")},    {"BPSK31", m("PSK31")},   {"BPSK63", m("PSK63")},
        {"PSK63", m("PSK63")},   {"FM", m("FM")},          {"AM", m("AM")},
        {"ATV", m("ATV")},       {"CLOVER", m("CLOVER")},  {"FAX", m("FAX")},
        {"MFSK16", m("MFSK16")}, {"PACTOR", m("PACTOR")},  {"PKT", m("PKT")},
        {"QPSK31", m("QPSK31")}, {"ASCII", m("ASCI")},     {"GTOR", m("GTOR")},
        {"HELL", m("HELL")},     {"HFSK", m("HFSK")},      {"JT44", m("JT44")},
        {"JT65", m("JT65")},     {"MT63", m("MT63")},      {"OLIVIA", m("OLIVIA")},
        {"SSTV", m("SSTV")},     {"THROB", m("THRB")},     {"TOR", m("TOR")},
        {" CW", m("CW")},        {"FT8", m("FT8")},        {"FT4", m("MFSK", "FT4")},
        {"", std::nullopt},      {"DOMINO", std::nullopt}, {"JS8", std::nullopt},
        {"SB", std::nullopt},    {"T", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const auto got = MapAdifMode(c.mode);
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got) {
            EXPECT_EQ(got->Mode, c.expected->Mode);
            EXPECT_EQ(got->Submode, c.expected->Submode);
        }
    }
}

// The seconds take part in the sum and are then cut off: 20:15:00 plus 125 s is 20:17:05, written
// 2017, and 23:58:30 plus 120 s wraps to 0000. A duration that is no number adds nothing, and a
// start without a time counts from midnight, so 60 s gives 0001.
TEST(AdifExportFields, TimeOff) {
    EXPECT_EQ(AdifTimeOff("20120314201500", "125"), "2017");
    EXPECT_EQ(AdifTimeOff("20120314235830", "120"), "0000");
    EXPECT_EQ(AdifTimeOff("201203142350", "1200"), "0010");
    EXPECT_EQ(AdifTimeOff("201203142350", "x"), "2350");
    EXPECT_EQ(AdifTimeOff("2012", "60"), "0001");
}

TEST(AdifExportFields, EachSetWritesItsFieldsInOrder) {
    const logbook::TLogItems rec =
        Record({{f::Call, "DL1AB"},        {f::QsoDateTime, "20120314201500"},
                {f::Duration, "125"},      {f::Freq, "14025000"},
                {f::Mode, "CW"},           {f::RstSent, "599"},
                {f::RstRcvd, "579"},       {f::ExchSent, "7"},
                {f::ExchRcvd, "12"},       {f::Name, "Hans"},
                {f::Qth, "Berlin"},        {f::Notes, "tnx"},
                {f::QslVia, "DL0XX"},      {f::County, "Mitte"},
                {f::Iota, "EU-005"},       {f::Grid, "JO62qm"},
                {f::QslSent, "20120401"},  {f::QslRcvd, "20120501"},
                {f::EqslSent, "20120315"}, {f::Custom, "QRB: 100km"}});
    const std::string common = "<CALL:5>DL1AB";
    const std::string date = "<QSO_DATE:8>20120314<TIME_ON:4>2015";
    const std::string timeFreq = "<TIME_OFF:4>2017<FREQ:9>14.025000";
    const std::string band = "<BAND:3>20m<MODE:2>CW<RST_SENT:3>599";
    const std::string contest = "<RST_RCVD:3>579<STX:1>7<SRX:2>12";
    EXPECT_EQ(*AdifRecordLine(rec, AdifFieldSet::Eqsl), common + date + band + "<EOR>");
    // The card set writes QSL_VIA straight after the call and turns the received date into a plain
    // Y, while the full set below writes the date itself as QSLRDATE.
    EXPECT_EQ(*AdifRecordLine(rec, AdifFieldSet::QslCard),
              common + "<QSL_VIA:5>DL0XX" + date + timeFreq + band + "<QSL_RCVD:1>Y<EOR>");
    EXPECT_EQ(*AdifRecordLine(rec, AdifFieldSet::Contest),
              common + date + timeFreq + band + contest + "<EOR>");
    EXPECT_EQ(
        *AdifRecordLine(rec, AdifFieldSet::All),
        common + date + timeFreq + band + contest +
            "<NAME:4>Hans<QTH:6>Berlin<CNTY:5>Mitte<IOTA:6>EU-005<GRIDSQUARE:6>JO62qm<COMMENT:3>tnx"
            "<QSL_VIA:5>DL0XX<QSLSDATE:8>20120401<QSLRDATE:8>20120501<EOR>");
}

TEST(AdifExportFields, TheQslCardCaseAndTheChecksOfSomeFields) {
    const logbook::TLogItems rec = Record({{f::Call, "K1AB"},
                                           {f::QsoDateTime, "20120314201500"},
                                           {f::Duration, "125"},
                                           {f::Freq, "14025000"},
                                           {f::Mode, "CW"},
                                           {f::RstSent, "599"}});
    EXPECT_EQ(*AdifRecordLine(rec, AdifFieldSet::QslCard),
              "<CALL:4>K1AB<QSO_DATE:8>20120314<TIME_ON:4>2015<TIME_OFF:4>2017<FREQ:9>14.025000<"
              "BAND:3>20m"
              "<MODE:2>CW<RST_SENT:3>599<EOR>");

    logbook::TLogItems odd = rec;
    // EU-5 and JO6 are shorter than the forms accepted above, EU-005 and JO62qm, so their tags are
    // left out while the record is still written. An empty frequency takes BAND with it, since the
    // band is worked out from the frequency.
    odd[f::Iota] = "EU-5";
    odd[f::Grid] = "JO6";
    odd[f::Freq] = "";
    odd[f::Mode] = "FT4";
    EXPECT_EQ(
        *AdifRecordLine(odd, AdifFieldSet::All),
        "<CALL:4>K1AB<QSO_DATE:8>20120314<TIME_ON:4>2015<TIME_OFF:4>2017<MODE:4>MFSK<SUBMODE:3>FT4"
        "<RST_SENT:3>599<EOR>");
    odd[f::Freq] = "14074150";
    odd[f::Mode] = "FT8";
    EXPECT_NE(AdifRecordLine(odd, AdifFieldSet::Contest)
                  ->find("<FREQ:9>14.074150<BAND:3>20m<MODE:3>FT8<"),
              std::string::npos);
    // 500000 Hz is written as 0.500000, 8 bytes. MODE has to follow at once in the searched text,
    // which proves that no BAND is written for this frequency.
    odd[f::Freq] = "500000";
    EXPECT_NE(AdifRecordLine(odd, AdifFieldSet::Contest)->find("<FREQ:8>0.500000<MODE"),
              std::string::npos);
    // A mode without an ADIF name gives no line at all, not a line without MODE, so a caller must
    // test the result before dereferencing it.
    odd[f::Mode] = "DOMINO";
    EXPECT_FALSE(AdifRecordLine(odd, AdifFieldSet::All));
}

// The QSL card set takes all three boxes; "All fields" takes "Exclude QSL
// already sent" too; the eQSL and contest sets take none.
TEST(AdifExportFields, ExclusionsApplyToTheQslCardSetAndQslSentToAllFields) {
    struct Case {
        const char* what;
        logbook::TLogItems rec;
        AdifExclusions exc;
        bool excluded;         // from the QSL card set
        bool excludedFromAll;  // from "All fields"
    };
    const auto on = [](bool contest, bool fm, bool sent) {
        return AdifExclusions{contest, fm, sent};
    };
    // A filled ExchSent marks a contest contact. The FM box depends on the frequency as well:
    // 145.5 MHz is held back, 29.6 MHz is not, and FM with an unreadable frequency is held back
    // too.
    const Case cases[] = {
        {"contest contact", Record({{f::ExchSent, "001"}}), on(true, false, false), true, false},
        {"contest contact, box clear", Record({{f::ExchSent, "001"}}), on(false, false, false),
         false, false},
        {"2 m FM", Record({{f::Freq, "145500000"}, {f::Mode, "FM"}}), on(false, true, false), true,
         false},
        {"10 m FM", Record({{f::Freq, "29600000"}, {f::Mode, "FM"}}), on(false, true, false), false,
         false},
        {"FM without a number", Record({{f::Freq, "x"}, {f::Mode, "FM"}}), on(false, true, false),
         true, false},
        {"2 m SSB", Record({{f::Freq, "144300000"}, {f::Mode, "SSB"}}), on(false, true, false),
         false, false},
        {"QSL sent", Record({{f::QslSent, "20120101"}}), on(false, false, true), true, true},
        {"QSL sent, box clear", Record({{f::QslSent, "20120101"}}), on(true, true, false), false,
         false},
        {"QSL not sent", Record({}), on(true, true, true), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(IsExcluded(c.rec, AdifFieldSet::QslCard, c.exc), c.excluded);
        EXPECT_EQ(IsExcluded(c.rec, AdifFieldSet::All, c.exc), c.excludedFromAll);
        for (AdifFieldSet other : {AdifFieldSet::Eqsl, AdifFieldSet::Contest})
            EXPECT_FALSE(IsExcluded(c.rec, other, c.exc));
    }
}

TEST(AdifExportFields, HeaderAndDate) {
    // The header is four lines long, so the range tests below expect 4 lines plus one for each
    // record written.
    EXPECT_EQ(AdifHeader(),
              "Data exported by Tarvo 2.03\n<ADIF_VER:4>2.00\n<LOG_PGM:5>Tarvo\n<EOH>\n");
    EXPECT_EQ(UtcDateText(1331756100), "20120314");  // 2012-03-14 20:15 UTC
}

// ---- the export of a range

class AdifExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        exporter.Now = [] { return std::time_t{1333636200}; };  // 2012-04-05 14:30 UTC
        exporter.OnProgress = [this](const std::string& s) { progress.push_back(s); };
    }

    static std::string Contact(const std::string& call, const std::string& mode = "CW",
                               const std::string& qslSent = "") {
        return Line({{f::OwnCall, "OH2XX"},
                     {f::Call, call},
                     {f::QsoDateTime, "20120314201500"},
                     {f::Duration, "0"},
                     {f::Freq, "14025000"},
                     {f::RxFreq, "0"},
                     {f::Mode, mode},
                     {f::RstSent, "599"},
                     {f::QslSent, qslSent}});
    }

    std::string Out() const { return log.Dir().Read("out.adi"); }
    std::string OutPath() const { return log.Dir().File("out.adi"); }

    ui::HeadlessApplication ui;
    // K1AB and K3EF can be exported, K2CD has a mode that MapAdifMode rejects, and K4GH already
    // has a sent date. The store stands before the exporter, which takes it at construction, since
    // members are built in the order they are declared.
    FileLogStore log{Contact("K1AB") + "\n" + Contact("K2CD", "DOMINO") + "\n" +
                     Contact("K3EF", "BPSK31") + "\n" + Contact("K4GH", "CW", "20120101") + "\n"};
    AdifExporter exporter{ui, log};
    std::vector<std::string> progress;
};

TEST_F(AdifExportTest, QslCardExportStampsTheWrittenRecordsOnceAndReportsBadModes) {
    const std::string before = log.FileText();
    // The default exclusions hold back a contact that already has a sent date, as K4GH's absence
    // from the output shows.
    exporter.ExportADIF(0, 3, AdifFieldSet::QslCard, AdifExclusions{}, OutPath());

    const std::vector<std::string> out = logbook::SplitFileLines(Out());
    ASSERT_EQ(out.size(), 6u);
    EXPECT_EQ(out[4].rfind("<CALL:4>K1AB<QSO_DATE:8>", 0), 0u);
    EXPECT_NE(out[5].find("<MODE:5>PSK31"), std::string::npos);
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Text, "K2CD - Invalid ADIF mode: DOMINO");
    EXPECT_EQ(ui.Messages[0].Type, ui::MsgType::Warning);
    EXPECT_EQ(progress.front(), "Exporting record 0");
    EXPECT_EQ(progress.back(), "Finished: 2 records exported");

    // Written records carry today's date; the bad one and the excluded one do not.
    EXPECT_EQ(log.Rewrites, 1);
    ASSERT_EQ(log.Lines().size(), 4u);
    EXPECT_EQ(logbook::SplitLogLine(log.Lines()[0])[f::QslSent], "20120405");
    EXPECT_EQ(log.Lines()[1], logbook::SplitFileLines(before)[1]);
    EXPECT_EQ(logbook::SplitLogLine(log.Lines()[2])[f::QslSent], "20120405");
    EXPECT_EQ(logbook::SplitLogLine(log.Lines()[3])[f::QslSent], "20120101");
    EXPECT_EQ(logbook::SplitFileLines(log.FileText()), log.Lines());

    // The second time everything is already sent: only the header is written.
    ui.Messages.clear();
    exporter.ExportADIF(0, 3, AdifFieldSet::QslCard, AdifExclusions{}, OutPath());
    // K1AB and K3EF now carry a date and fall under the default exclusion. The output file is
    // replaced, not added to, and with nothing written there is nothing to stamp, so the rewrite
    // count stays at 1.
    EXPECT_EQ(Out(), AdifHeader());
    EXPECT_EQ(ui.Messages.size(), 1u);  // the bad mode is not sent either
    EXPECT_EQ(log.Rewrites, 1);
}

TEST_F(AdifExportTest, EqslExportStampsTheEqslDateAndOtherSetsStampNothing) {
    // Both ends of the range are included and count from 0, so 2 to 2 is K3EF alone.
    exporter.ExportADIF(2, 2, AdifFieldSet::Eqsl, AdifExclusions{}, OutPath());
    EXPECT_EQ(logbook::SplitLogLine(log.Lines()[2])[f::EqslSent], "20120405");
    EXPECT_EQ(logbook::SplitLogLine(log.Lines()[2])[f::QslSent], "");
    EXPECT_EQ(logbook::SplitFileLines(Out()).size(), 5u);

    const logbook::LogList before = log.Lines();
    for (AdifFieldSet set : {AdifFieldSet::Contest, AdifFieldSet::All}) {
        exporter.ExportADIF(0, 0, set, AdifExclusions{}, OutPath());
        EXPECT_EQ(log.Lines(), before);
    }
    EXPECT_EQ(log.Rewrites, 1);
}

TEST_F(AdifExportTest, ARecordChangedDuringTheExportKeepsItsChange) {
    ui.QueueAsync([this] { log.MutableLines()[0] = Contact("K1AB", "SSB"); });
    exporter.ExportADIF(0, 0, AdifFieldSet::QslCard, AdifExclusions{}, OutPath());
    EXPECT_EQ(log.Lines()[0], Contact("K1AB", "SSB"));
    EXPECT_EQ(log.Rewrites, 0);
}

TEST_F(AdifExportTest, AFileThatCannotBeWrittenLeavesTheLogAlone) {
    exporter.ExportADIF(0, 3, AdifFieldSet::QslCard, AdifExclusions{},
                        log.Dir().File("missing/out.adi"));
    ASSERT_FALSE(ui.Messages.empty());
    EXPECT_EQ(ui.Messages.back().Type, ui::MsgType::Error);
    // A record that never reached a file must not be marked as sent.
    EXPECT_EQ(log.Rewrites, 0);
    EXPECT_EQ(logbook::SplitLogLine(log.Lines()[0])[f::QslSent], "");
}

TEST_F(AdifExportTest, ALogThatCannotBeRewrittenIsReported) {
    log.MakeUnwritable();
    exporter.ExportADIF(0, 0, AdifFieldSet::QslCard, AdifExclusions{}, OutPath());
    // The output is complete, header and K1AB, because it is written before the stamps. When the
    // stamp then cannot be stored, the line in memory goes without it too, so memory and file
    // still agree.
    EXPECT_EQ(logbook::SplitFileLines(Out()).size(), 5u);
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Type, ui::MsgType::Error);
    EXPECT_EQ(logbook::SplitLogLine(log.Lines()[0])[f::QslSent], "");
}

TEST_F(AdifExportTest, ARangePastTheLoadedRecordsStopsAtThem) {
    // The blank line at index 1 ends the records, so K1AB alone is written: 4 header lines plus 1.
    // Going past it would reach K2CD and raise its mode warning, which the empty message list
    // rules out.
    log.MutableLines().insert(log.MutableLines().begin() + 1, "");
    exporter.ExportADIF(0, 99, AdifFieldSet::All, AdifExclusions{}, OutPath());
    EXPECT_EQ(logbook::SplitFileLines(Out()).size(), 5u);
    EXPECT_TRUE(ui.Messages.empty());
}

}  // namespace
}  // namespace exchange
