/*
 * Checks the ADIF import, first record by record and then with whole files. The record tests send
 * one record's text through ReadAdif and ImportRecord and compare its status and log items. The
 * file tests let an AdifImporter work on a FileLogStore and then look at the lines in memory, the
 * log file, the backup, the count of rewrites and the messages. Answers to the question about
 * deleting the import file are queued in the headless application before an import runs. Tests
 * that build their own store and importer still share the fixture's application, so messages and
 * answers from an earlier run may have to be reset.
 */
#include "exchange/adif_import.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <fmt/format.h>

#include "exchange/adif_export.h"
#include "exchange_support.h"
#include "ui/headless.h"

namespace exchange {
namespace {

namespace f = logbook::field;
using exchange_test::FileLogStore;
using exchange_test::kAdifFixtures;
using exchange_test::Line;

// ---- the record mapping

ImportedRecord ImportText(const std::string& fields, std::string_view myCall = "OH2XX") {
    // The end tag is added here, so callers pass the fields alone. The joined text needs a name,
    // since a temporary would be gone before ImportRecord reads the record.
    const std::string text = fields + "<EOR>";  // the records point into it
    const AdifReadResult r = ReadAdif(text);
    EXPECT_FALSE(r.Error);
    // The check above does not stop the function, because gtest's fatal assertions cannot be used
    // in a function that returns a value. This line keeps a failed read from indexing a list
    // without the one expected record.
    if (r.Records.size() != 1) return {};
    return ImportRecord(r.Records[0], myCall);
}

TEST(AdifImportRecord, MapsEveryFieldOfTheTable) {
    // Several values change on the way: the contact's call and the mode go to upper case, date and
    // time join to 201203142015, and 20:15 to 20:17 becomes 120 s. CNTY and STATE merge into
    // "Berlin, BE", and OPERATOR wins over STATION_CALLSIGN. The NOTES text runs across two string
    // literals, which join to the 8 bytes its tag declares.
    const ImportedRecord r = ImportText(
        "<OPERATOR:5>OH2YY<STATION_CALLSIGN:5>OH2ZZ<CALL:5>dl1ab<QSO_DATE:8>20120314<TIME_ON:4>2015"
        "<TIME_OFF:4>2017<QSLSDATE:8>20120401<QSLRDATE:8>20120501<FREQ:9>14.025000<FREQ_RX:6>14.027"
        "<MODE:2>cw<RST_SENT:3>599<RST_RCVD:3>579<STX:3>007<SRX:3>012<NAME:4>Hans<QTH:6>Berlin"
        "<NOTES:8>tnx fb "
        "o<QSL_VIA:5>DL0XX<CNTY:6>Berlin<STATE:2>BE<IOTA:6>EU-005<GRIDSQUARE:6>JO62qm"
        "<EQSL_QSLSDATE:8>20120315<EQSL_QSLRDATE:8>20120316<COMMENT:7>contest");
    ASSERT_EQ(r.Status, ImportStatus::Ok);
    // Comparing the joined line checks position as well as value: an item stored one place off
    // would shift the semicolons.
    EXPECT_EQ(logbook::JoinLogItems(r.Items),
              "OH2YY;DL1AB;201203142015;120;20120401;20120501;14025000;14027;;CW;599;579;007;012;"
              "Hans;Berlin;"
              "tnx fb o;;DL0XX;Berlin, BE;EU-005;JO62qm;;20120315;20120316;contest;");
}

TEST(AdifImportRecord, FallbacksAndMendedForms) {
    struct Case {
        const char* what;
        std::string fields;
        std::size_t field;
        std::string expected;
    };
    // The base has no TIME_ON, so that a case can add a time of four or six digits. Cases about
    // another frequency or mode write the whole record or cut the base before its MODE tag, which
    // avoids a second tag of the same name.
    const std::string base = "<CALL:4>K1AB<QSO_DATE:8>20230101<FREQ:6>14.074<MODE:2>CW";
    // Worked values: 12:01:30 to 12:02:45 is 75 s, 23:50 to 00:10 is 1200 s, and 7.0300004 MHz is
    // 7030000.4 Hz, which rounds to 7030000. A band without a frequency gives its lower edge,
    // 420000000 for 70CM. FT4 is taken out of MFSK as a mode of its own, while PSK with submode
    // PSK31 stays PSK. Declared lengths include the blanks, which are trimmed after the value is
    // cut out.
    const Case cases[] = {
        {"station call stands in for the operator",
         base + "<TIME_ON:4>1200<STATION_CALLSIGN:5>OH2ZZ", f::OwnCall, "OH2ZZ"},
        {"own call stands in for both", base + "<TIME_ON:4>1200", f::OwnCall, "OH2XX"},
        {"six-digit time keeps its seconds", base + "<TIME_ON:6>120130", f::QsoDateTime,
         "20230101120130"},
        {"six-digit end time", base + "<TIME_ON:6>120130<TIME_OFF:6>120245", f::Duration, "75"},
        {"no end time", base + "<TIME_ON:4>1200", f::Duration, "0"},
        {"end past midnight", base + "<TIME_ON:4>2350<TIME_OFF:4>0010", f::Duration, "1200"},
        {"comma as decimal mark",
         "<CALL:4>K1AB<QSO_DATE:8>20230101<TIME_ON:4>1200<FREQ:9>14,074150<MODE:3>FT8", f::Freq,
         "14074150"},
        {"frequency rounded to whole Hz",
         "<CALL:4>K1AB<QSO_DATE:8>20230101<TIME_ON:4>1200<FREQ:9>7.0300004<MODE:2>CW", f::Freq,
         "7030000"},
        {"band lower edge without a frequency",
         "<CALL:4>K1AB<QSO_DATE:8>20230101<TIME_ON:4>1200<BAND:4>70CM<MODE:2>FM", f::Freq,
         "420000000"},
        {"the frequency wins over the band", base + "<TIME_ON:4>1200<BAND:3>40m", f::Freq,
         "14074000"},
        {"no receive frequency", base + "<TIME_ON:4>1200", f::RxFreq, "0"},
        {"receive frequency with a comma", base + "<TIME_ON:4>1200<FREQ_RX:9>14,076000", f::RxFreq,
         "14076000"},
        {"FT4 as a submode of MFSK",
         base.substr(0, base.find("<MODE")) + "<TIME_ON:4>1200<MODE:4>MFSK<SUBMODE:3>ft4", f::Mode,
         "FT4"},
        {"other submodes leave the mode",
         base.substr(0, base.find("<MODE")) + "<TIME_ON:4>1200<MODE:3>PSK<SUBMODE:5>PSK31", f::Mode,
         "PSK"},
        {"string exchange when no serial", base + "<TIME_ON:4>1200<STX_STRING:2>14<SRX_STRING:2>DL",
         f::ExchRcvd, "DL"},
        {"state without county", base + "<TIME_ON:4>1200<STATE:2>MA", f::County, "MA"},
        {"blanks around values",
         "<CALL:6> k1ab <QSO_DATE:8>20230101<TIME_ON:4>1200<FREQ:6>14.074<MODE:4> cw ", f::Mode,
         "CW"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ImportedRecord r = ImportText(c.fields);
        EXPECT_EQ(r.Status, ImportStatus::Ok);
        EXPECT_EQ(r.Items[c.field], c.expected);
    }
}

TEST(AdifImportRecord, SkippedAndInvalidRecords) {
    struct Case {
        const char* what;
        std::string fields;
        ImportStatus status;
    };
    // Without a usable call a record is Skipped; with a call but without a usable date, time,
    // frequency or mode it is Invalid. The difference counts for a whole file, where an invalid
    // record ends the import. A FREQ that is no number is not rescued by a good BAND: 14.x with
    // 20m stays Invalid.
    const Case cases[] = {
        {"no call", "<QSO_DATE:8>20230101<TIME_ON:4>1200<FREQ:6>14.074<MODE:2>CW",
         ImportStatus::Skipped},
        {"call of two characters",
         "<CALL:2>K1<QSO_DATE:8>20230101<TIME_ON:4>1200<FREQ:6>14.074<MODE:2>CW",
         ImportStatus::Skipped},
        {"no date", "<CALL:4>K1AB<TIME_ON:4>1200<FREQ:6>14.074<MODE:2>CW", ImportStatus::Invalid},
        {"date with hyphens",
         "<CALL:4>K1AB<QSO_DATE:10>2023-01-01<TIME_ON:4>1200<FREQ:6>14.074<MODE:2>CW",
         ImportStatus::Invalid},
        {"time of five digits",
         "<CALL:4>K1AB<QSO_DATE:8>20230101<TIME_ON:5>12000<FREQ:6>14.074<MODE:2>CW",
         ImportStatus::Invalid},
        {"neither frequency nor band", "<CALL:4>K1AB<QSO_DATE:8>20230101<TIME_ON:4>1200<MODE:2>CW",
         ImportStatus::Invalid},
        {"a band the table does not hold",
         "<CALL:4>K1AB<QSO_DATE:8>20230101<TIME_ON:4>1200<BAND:4>630m<MODE:2>CW",
         ImportStatus::Invalid},
        {"frequency not a number",
         "<CALL:4>K1AB<QSO_DATE:8>20230101<TIME_ON:4>1200<FREQ:4>14.x<BAND:3>20m<MODE:2>CW",
         ImportStatus::Invalid},
        {"no mode", "<CALL:4>K1AB<QSO_DATE:8>20230101<TIME_ON:4>1200<FREQ:6>14.074",
         ImportStatus::Invalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ImportText(c.fields).Status, c.status);
    }
}

TEST(AdifImportRecord, DurationAndFrequencyHelpers) {
    // An end earlier than the start is taken as the next day: 23:50 to 00:10 is 20 minutes. Equal
    // times give 0, not a full day.
    EXPECT_EQ(DurationOf("2350", "0010"), "1200");
    EXPECT_EQ(DurationOf("1200", "1200"), "0");
    // The unreadable minutes count as 0, so the start is 12:00 and the end one minute later.
    EXPECT_EQ(DurationOf("12x0", "1201"), "60");
    EXPECT_EQ(DurationOf("235959", "000001"), "2");
    EXPECT_EQ(AdifFreqToHz("14.074"), "14074000");
    EXPECT_EQ(AdifFreqToHz("1296,1"), "1296100000");
    EXPECT_EQ(AdifFreqToHz(" 7 "), "7000000");
    // A comma counts as the decimal mark, so two of them make no number.
    EXPECT_EQ(AdifFreqToHz("14,074,000"), std::nullopt);
    EXPECT_EQ(AdifFreqToHz("abc"), std::nullopt);
    // This one is a number, but far beyond any count of Hz that an integer can hold, and
    // converting it would be undefined in C++.
    EXPECT_EQ(AdifFreqToHz("1e300"), std::nullopt);
}

// ---- whole files

class AdifImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // This hooks the fixture's importer alone. A test that builds its own importer gets no
        // status texts here unless it sets the callback itself.
        importer.OnStatus = [this](const std::string& s) { statuses.push_back(s); };
    }

    // These files are read where they lie, not from a copy, so a test that imports one must answer
    // No to the delete question.
    std::string Fixture(const std::string& name) { return kAdifFixtures + name; }

    // A copy of the text in the log's folder, for tests that delete it.
    std::string ImportCopy(const std::string& text, const std::string& name = "in.adi") {
        const std::string path = log.Dir().File(name);
        log.Dir().Write(name, text);
        return path;
    }

    std::vector<std::string> MessagesOf(ui::MsgType type) const {
        std::vector<std::string> out;
        for (const auto& m : ui.Messages)
            if (m.Type == type) out.push_back(m.Text);
        return out;
    }

    ui::HeadlessApplication ui;
    // The log starts with one contact, so imported lines begin at index 1. The store comes before
    // the importer because members are built in order of declaration and the importer takes it at
    // construction.
    FileLogStore log{Line({{f::Call, "OLD1"}, {f::QsoDateTime, "20000101000000"}}) + "\n"};
    AdifImporter importer{ui, log, [] { return std::string("OH2XX"); }};
    std::vector<std::string> statuses;
};

TEST_F(AdifImportTest, RealProgramsShapesImportToTheirLogLines) {
    struct Case {
        const char* file;
        std::vector<std::string> lines;
    };
    // Stamps have 12 or 14 digits, following the four or six digits of the time in the file, and
    // an RxFreq of 0 means that no receive frequency was given. UA9ABC runs past midnight:
    // 23:59:50 plus 80 s ends at 00:01:10.
    const Case cases[] = {
        {"one_field_per_line.adi",
         {Line({{f::OwnCall, "OH2XX"},
                {f::Call, "DL1AB"},
                {f::QsoDateTime, "20230115134500"},
                {f::Duration, "0"},
                {f::QslRcvd, "20230120"},
                {f::Freq, "14074000"},
                {f::RxFreq, "0"},
                {f::Mode, "FT8"}}),
          Line({{f::OwnCall, "OH2XX"},
                {f::Call, "JA1XYZ"},
                {f::QsoDateTime, "20230116201530"},
                {f::Duration, "0"},
                {f::Freq, "7000000"},
                {f::RxFreq, "0"},
                {f::Mode, "CW"}})}},
        {"lower_case_one_line.adi",
         {Line({{f::OwnCall, "OH2XX"},
                {f::Call, "K1AB"},
                {f::QsoDateTime, "202211031412"},
                {f::Duration, "480"},
                {f::Freq, "14230000"},
                {f::RxFreq, "0"},
                {f::Mode, "SSB"},
                {f::RstSent, "59"},
                {f::RstRcvd, "57"},
                {f::Name, "John"},
                {f::Qth, "Boston"},
                {f::Grid, "FN42ab"}}),
          Line({{f::OwnCall, "OH2Y"},
                {f::Call, "G4ABC"},
                {f::QsoDateTime, "202211031430"},
                {f::Duration, "0"},
                {f::Freq, "21074000"},
                {f::RxFreq, "0"},
                {f::Mode, "FT4"},
                {f::RstSent, "-10"},
                {f::RstRcvd, "-12"}})}},
        {"upper_case_one_line.adi",
         {Line({{f::OwnCall, "OH2XX"},
                {f::Call, "EA3XYZ"},
                {f::QsoDateTime, "202303010915"},
                {f::Duration, "0"},
                {f::Freq, "18000000"},
                {f::RxFreq, "0"},
                {f::Mode, "RTTY"},
                {f::RstSent, "599"}}),
          Line({{f::OwnCall, "OH2XX"},
                {f::Call, "PY2XX"},
                {f::QsoDateTime, "202303022210"},
                {f::Duration, "0"},
                {f::Freq, "50000000"},
                {f::RxFreq, "0"},
                {f::Mode, "PSK"},
                {f::RstSent, "599"}})}},
        {"contest_six_digit.adi",
         {Line({{f::OwnCall, "OH2XX"},
                {f::Call, "W1XYZ"},
                {f::QsoDateTime, "20231125000012"},
                {f::Duration, "60"},
                {f::Freq, "14025300"},
                {f::RxFreq, "14025300"},
                {f::Mode, "CW"},
                {f::RstSent, "599"},
                {f::RstRcvd, "599"},
                {f::ExchSent, "1"},
                {f::ExchRcvd, "5"}}),
          Line({{f::OwnCall, "OH2XX"},
                {f::Call, "UA9ABC"},
                {f::QsoDateTime, "20231125235950"},
                {f::Duration, "80"},
                {f::Freq, "7012800"},
                {f::RxFreq, "0"},
                {f::Mode, "CW"},
                {f::RstSent, "599"},
                {f::RstRcvd, "599"},
                {f::ExchSent, "002"},
                {f::ExchRcvd, "017"}})}},
        {"crlf_and_lt_in_value.adi",
         {Line({{f::OwnCall, "OH2XX"},
                {f::Call, "SM5AB"},
                {f::QsoDateTime, "202305051800"},
                {f::Duration, "0"},
                {f::Freq, "7030000"},
                {f::RxFreq, "0"},
                {f::Mode, "CW"},
                {f::Name, "Ma<ria"},
                {f::Notes, "Met at the club <3  Second line with semicolon"}})}},
        {"header_text.adi",
         {Line({{f::OwnCall, "OH2XX"},
                {f::Call, "VK2AB"},
                {f::QsoDateTime, "202306070800"},
                {f::Duration, "0"},
                {f::Freq, "28490000"},
                {f::RxFreq, "0"},
                {f::Mode, "SSB"}})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        FileLogStore fresh;
        AdifImporter imp(ui, fresh, [] { return std::string("OH2XX"); });
        ui.Messages.clear();
        // No keeps the fixture for the next test run.
        ui.MessageAnswers = {ui::ModalResult::No};
        imp.ImportFile(Fixture(c.file));
        EXPECT_EQ(fresh.Lines(), c.lines);
        EXPECT_EQ(ui.LastMessage(), "Delete import file?");
        EXPECT_EQ(logbook::SplitFileLines(fresh.FileText()), c.lines);
    }
}

TEST_F(AdifImportTest, AppendsAfterABackupThenRewritesAndOffersToDelete) {
    const std::string before = log.FileText();
    log.MutableLines().push_back("");  // a blank last line would hide what follows it
    const std::string path = ImportCopy(
        "<CALL:4>K1AB<QSO_DATE:8>20230101<TIME_ON:4>1200<FREQ:6>14.074<MODE:2>CW<EOR>\n"
        "<CALL:4>K2CD<QSO_DATE:8>20230101<TIME_ON:4>1205<FREQ:6>14.074<MODE:2>CW<EOR>\n");
    ui.MessageAnswers = {ui::ModalResult::Yes};
    importer.ImportFile(path);

    // The extra newline is the blank line pushed above, which was in memory alone. The backup
    // therefore holds the list as it was before the import dropped the blank and appended.
    EXPECT_EQ(log.BackupText(), before + "\n");
    ASSERT_EQ(log.Lines().size(), 3u);
    EXPECT_EQ(logbook::SplitLogLine(log.Lines()[0])[f::Call], "OLD1");
    EXPECT_EQ(logbook::SplitLogLine(log.Lines()[2])[f::Call], "K2CD");
    EXPECT_EQ(log.Rewrites, 1);
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.front(), "Importing contact 1");
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Text, "Delete import file?");
    EXPECT_EQ(ui.Messages[0].Type, ui::MsgType::Confirmation);
    EXPECT_EQ(ui.Messages[0].Buttons, ui::mbYesNo | ui::mbDefaultNo);  // it deletes a file
    EXPECT_FALSE(platform::FileExists(path));
}

TEST_F(AdifImportTest, OwnExportImportsBackExactly) {
    using exchange_test::Record;
    // The values are chosen to survive the trip. The export writes times as hours and minutes, so
    // the stamp has 12 digits and the duration is a multiple of 60: 125 s would come back as 120.
    // OwnCall and RxFreq are not exported; the importer puts OH2XX and 0 back in. The notes hold
    // tags to show that the byte count, not the next angle bracket, ends a value.
    const logbook::TLogItems rec = Record(
        {{f::OwnCall, "OH2XX"},    {f::Call, "DL1AB"},       {f::QsoDateTime, "201203142015"},
         {f::Duration, "120"},     {f::QslSent, "20120401"}, {f::Freq, "14025000"},
         {f::RxFreq, "0"},         {f::Mode, "CW"},          {f::RstSent, "599"},
         {f::RstRcvd, "579"},      {f::ExchSent, "007"},     {f::ExchRcvd, "012"},
         {f::Name, "J\xc3\xb6rg"}, {f::Qth, "Berlin"},       {f::Notes, "tnx <fb> <EOR> QSO"},
         {f::QslVia, "DL0XX"},     {f::County, "Berlin"},    {f::Iota, "EU-005"},
         {f::Grid, "JO62qm"},      {f::QslRcvd, "20120501"}});
    std::string text = AdifHeader();
    text += *AdifRecordLine(rec, AdifFieldSet::All) + "\n";
    FileLogStore fresh;
    AdifImporter imp(ui, fresh, [] { return std::string("OH2XX"); });
    ui.MessageAnswers = {ui::ModalResult::No};
    imp.ImportFile(ImportCopy(text));
    ASSERT_EQ(fresh.Lines().size(), 1u);
    logbook::TLogItems expected = rec;
    // The export writes the notes as COMMENT, which the import reads into Custom;
    // a "<EOR>" typed into them stays text.
    expected[f::Custom] = expected[f::Notes];
    expected[f::Notes].clear();
    EXPECT_EQ(logbook::SplitLogLine(fresh.Lines()[0]), expected);
}

TEST_F(AdifImportTest, AfterAnInvalidRecordTheRecordsBeforeItAreKept) {
    const std::string path = ImportCopy(
        "header\n<EOH>\n"
        "<CALL:4>K1AB<QSO_DATE:8>20230101<TIME_ON:4>1200<FREQ:6>14.074<MODE:2>CW<EOR>\n"
        "<CALL:4>K2CD\n<QSO_DATE:8>20230101\n<FREQ:6>14.074\n<MODE:2>CW<EOR>\n"
        "<CALL:4>K3EF<QSO_DATE:8>20230101<TIME_ON:4>1210<FREQ:6>14.074<MODE:2>CW<EOR>\n");
    importer.ImportFile(path);
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(logbook::SplitLogLine(log.Lines()[1])[f::Call], "K1AB");
    EXPECT_EQ(logbook::SplitFileLines(log.FileText()), log.Lines());
    EXPECT_EQ(MessagesOf(ui::MsgType::Error),
              std::vector<std::string>{"Invalid ADIF input at line 4"});
    EXPECT_EQ(statuses.back(), "** Import errors **");
    // Deleting the file here would lose K2CD and K3EF, which are not in the log.
    EXPECT_TRUE(platform::FileExists(path));  // never offered for deletion
}

TEST_F(AdifImportTest, BadInputGivesAClearMessageAndLeavesTheLogWhole) {
    struct Case {
        const char* what;
        std::string text;
        std::string message;
    };
    const std::string good =
        "<CALL:4>K1AB<QSO_DATE:8>20230101<TIME_ON:4>1200<FREQ:6>14.074<MODE:2>CW<EOR>\n";
    std::string noise(65536, '\0');
    for (std::size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<char>((i * 2654435761u) >> 13);
    const Case cases[] = {
        {"empty file", "", "No contacts found in "},
        {"header only", "header\n<EOH>\n", "No contacts found in "},
        {"binary noise", noise, "Invalid ADIF input at line "},
        {"negative length", "<CALL:-4>K1AB<EOR>", "Invalid ADIF input at line 1"},
        {"missing length", good + "<CALL:>K1AB<EOR>", "Invalid ADIF input at line 2"},
        {"oversized length", good + "<CALL:4>K1AB<NOTES:4000>x<EOR>",
         "Invalid ADIF input at line 2"},
        {"tag never closed", good + "<CALL:4>K1AB<MODE:2", "Invalid ADIF input at line 2"},
        {"100 MB line",
         good + "<CALL:4>K2CD<NOTES:104857600>" + std::string(104857600, 'x') + "<EOR>",
         "Invalid ADIF input at line 2"},
    };
    const logbook::LogList original = log.Lines();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui.Messages.clear();
        FileLogStore fresh(logbook::LogFileText(original));
        AdifImporter imp(ui, fresh, [] { return std::string("OH2XX"); });
        imp.ImportFile(ImportCopy(c.text));
        ASSERT_EQ(ui.Messages.size(), 1u);
        EXPECT_EQ(ui.Messages[0].Text.rfind(c.message, 0), 0u) << ui.Messages[0].Text;
        // Records before the fault are kept whole; nothing else changes.
        for (const std::string& l : fresh.Lines()) EXPECT_EQ(logbook::SplitLogLine(l).size(), 26u);
        EXPECT_EQ(fresh.Lines().front(), original.front());
        EXPECT_EQ(logbook::SplitFileLines(fresh.FileText()), fresh.Lines());
        EXPECT_LE(fresh.Lines().size(), 2u);
    }
}

TEST_F(AdifImportTest, AFileThatVanishedIsReported) {
    const std::string path = ImportCopy("<CALL:4>K1AB<EOR>");
    std::filesystem::remove(path);
    importer.ImportFile(path);
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Type, ui::MsgType::Error);
    EXPECT_NE(ui.Messages[0].Text.find(path), std::string::npos);
    // The file is read before the backup and the rewrite, so a failed read leaves no trace on
    // disk.
    EXPECT_EQ(log.Rewrites, 0);
    EXPECT_FALSE(log.BackupExists());
}

TEST_F(AdifImportTest, ALogThatCannotBeWrittenIsReportedAndNotChanged) {
    const std::string path = ImportCopy(
        "<CALL:4>K1AB<QSO_DATE:8>20230101<TIME_ON:4>1200<FREQ:6>14.074<MODE:2>CW<EOR>\n");
    const logbook::LogList before = log.Lines();
    // From here on the backup cannot be written either, and without one the import must not go on.
    log.MakeUnwritable();
    importer.ImportFile(path);
    // The lines in memory stay as they were as well; otherwise a later rewrite would store
    // contacts from an import reported as failed.
    EXPECT_EQ(log.Lines(), before);
    EXPECT_EQ(log.Rewrites, 0);  // the backup failed first
    ASSERT_EQ(MessagesOf(ui::MsgType::Error).size(), 1u);
    EXPECT_EQ(statuses.back(), "** Import errors **");
    EXPECT_TRUE(platform::FileExists(path));
}

TEST_F(AdifImportTest, TheDialogChoosesTheFile) {
    ui.OpenAnswers = {std::nullopt};
    importer.ImportADIF();
    EXPECT_TRUE(ui.Messages.empty());
    ASSERT_EQ(ui.FileDialogs.size(), 1u);
    EXPECT_EQ(ui.FileDialogs[0].Title, "Import ADIF file");
    EXPECT_EQ(ui.FileDialogs[0].Filter,
              "ADIF file (*.adi,*.adif)|*.adi;*.adif|All files (*.*)|*.*");

    ui.OpenAnswers = {Fixture("header_text.adi")};
    ui.MessageAnswers = {ui::ModalResult::No};
    importer.ImportADIF();
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(logbook::SplitLogLine(log.Lines()[1])[f::Call], "VK2AB");
}

// Two records count as one contact when call and band agree, the modes have the same ADIF name and
// the starts lie at most 15 minutes apart, in either direction. The stamps may differ in length:
// 12 digits compare with 14. In the first pair 14070000 and 14070150 Hz differ but lie in the same
// band. Off the bands there is no band to share, so the frequencies themselves must be equal.
TEST(AdifImportRecord, ASameContactHasTheCallBandAndModeAndStartsWithin15Minutes) {
    using exchange_test::Record;
    // Our own export writes BPSK31 as PSK31: it comes back as the same contact.
    EXPECT_TRUE(IsSameContact(Record({{f::Call, "K1AB"},
                                      {f::QsoDateTime, "20230101120000"},
                                      {f::Freq, "14070000"},
                                      {f::Mode, "BPSK31"}}),
                              Record({{f::Call, "K1AB"},
                                      {f::QsoDateTime, "202301011200"},
                                      {f::Freq, "14070150"},
                                      {f::Mode, "PSK31"}})));
    // Outside every band, the same frequency.
    EXPECT_TRUE(IsSameContact(Record({{f::Call, "K1AB"},
                                      {f::QsoDateTime, "202301011200"},
                                      {f::Freq, "2009000"},
                                      {f::Mode, "CW"}}),
                              Record({{f::Call, "K1AB"},
                                      {f::QsoDateTime, "202301011205"},
                                      {f::Freq, "2009000"},
                                      {f::Mode, "CW"}})));
    // The start is five minutes before New Year, so the 15 minutes reach over day, month and year:
    // 00:10 is still the same contact, 00:11 is not. On the other side 23:40 just counts.
    const logbook::TLogItems logged = Record({{f::Call, "KD1EF"},
                                              {f::QsoDateTime, "20231231235500"},
                                              {f::Freq, "14074000"},
                                              {f::Mode, "USB"}});
    struct Case {
        const char *call, *stamp, *hz, *mode;
        bool same;
    } cases[] = {
        {"KD1EF", "20231231235500", "14074000", "USB", true},
        {"KD1EF", "20240101001000", "14250000", "SSB", true},   // 15 minutes, past midnight
        {"KD1EF", "202312312340", "14074000", "LSB", true},     // 15 minutes before
        {"KD1EF", "20240101001100", "14074000", "USB", false},  // 16 minutes
        {"KD1EF", "20231231235500", "7074000", "USB", false},   // another band
        {"KD1EF", "20231231235500", "14074000", "CW", false},
        {"KD1EG", "20231231235500", "14074000", "USB", false},
        {"KD1EF", "2023123123", "14074000", "USB", false},  // no time to compare
        {"KD1EF", "20231231235500", "14074000", "FM", false},
        {"KD1EF", "20231231235500", "2009000", "USB", false},  // off the bands
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSameContact(logged, Record({{f::Call, c.call},
                                                {f::QsoDateTime, c.stamp},
                                                {f::Freq, c.hz},
                                                {f::Mode, c.mode}})),
                  c.same)
            << c.stamp << " " << c.hz << " " << c.mode;
}

// A LoTW report lists contacts already logged: each one marks its contact
// instead of adding it again, and LoTW's QSL dates stay out of the card
// fields (they go to the LoTW field). Another logger's confirmation of a logged contact updates its card
// fields.
TEST_F(AdifImportTest, ARecordOfALoggedContactUpdatesItInsteadOfAddingIt) {
    FileLogStore logged(Line({{f::Call, "KD1EF"},
                              {f::QsoDateTime, "20230101120000"},
                              {f::Freq, "14074000"},
                              {f::Mode, "CW"},
                              {f::QslSent, "20230102"}}) +
                        "\n");
    AdifImporter imp(ui, logged, [] { return std::string("OH2XX"); });
    imp.OnStatus = [this](const std::string& text) { statuses.push_back(text); };
    // The first record starts at 12:07, seven minutes after the logged contact and on the same
    // band and mode, so it updates that line. K9ZZ matches nothing and is added, although it has a
    // band and no FREQ.
    const std::string lotw =
        "ARRL Logbook of the World Status Report\n<PROGRAMID:4>LoTW\n"
        "<APP_LOTW_LASTQSORX:19>2023-03-15 10:00:00\n<EOH>\n"
        "<APP_LOTW_OWNCALL:5>OH2XX\n<STATION_CALLSIGN:5>OH2XX\n<CALL:5>KD1EF\n<BAND:3>20M\n"
        "<FREQ:8>14.07400\n<MODE:2>CW\n<APP_LOTW_MODEGROUP:2>CW\n<QSO_DATE:8>20230101\n"
        "<TIME_ON:6>120700\n<QSL_RCVD:1>Y\n<QSLRDATE:8>20230315\n<EOR>\n"
        "<APP_LOTW_OWNCALL:5>OH2XX\n<CALL:4>K9ZZ\n<BAND:3>40M\n<MODE:3>SSB\n"
        "<QSO_DATE:8>20230102\n<TIME_ON:6>080000\n<QSL_RCVD:1>Y\n<QSLRDATE:8>20230316\n<EOR>\n";
    ui.MessageAnswers = {ui::ModalResult::No};
    imp.ImportFile(ImportCopy(lotw, "lotw.adi"));
    ASSERT_EQ(logged.Lines().size(), 2u);
    const logbook::TLogItems kd1ef = logbook::SplitLogLine(logged.Lines()[0]);
    const logbook::TLogItems k9zz = logbook::SplitLogLine(logged.Lines()[1]);
    EXPECT_EQ(kd1ef[f::Call], "KD1EF");
    // The card dates stay as they were: the sent date keeps its value and the received date stays
    // empty though the report has a QSLRDATE.
    EXPECT_EQ(kd1ef[f::QslSent], "20230102");
    EXPECT_EQ(kd1ef[f::QslRcvd], "");
    EXPECT_EQ(k9zz[f::Call], "K9ZZ");
    EXPECT_EQ(k9zz[f::QslRcvd], "");
    // They are LoTW's confirmations: the log's LoTW field takes them.
    EXPECT_EQ(kd1ef[f::LotwRcvd], "20230315");
    EXPECT_EQ(k9zz[f::LotwRcvd], "20230316");
    EXPECT_EQ(logged.Rewrites, 1);

    // The same report again adds nothing and rewrites nothing.
    ui.MessageAnswers = {ui::ModalResult::No};
    // K9ZZ is in the log by now and matches itself, and both LoTW dates already have these values,
    // so there is nothing to store.
    imp.ImportFile(ImportCopy(lotw, "lotw.adi"));
    EXPECT_EQ(logged.Lines().size(), 2u);
    EXPECT_EQ(logged.Rewrites, 1);

    // A card confirmation from another program, ten minutes off.
    ui.MessageAnswers = {ui::ModalResult::No};
    // 12:10 is ten minutes after the logged start, so the contact matches. The file has no sign of
    // LoTW, and its QSLRDATE goes to the card's received date.
    imp.ImportFile(
        ImportCopy("<CALL:5>KD1EF<QSO_DATE:8>20230101<TIME_ON:4>1210<FREQ:6>14.074"
                   "<MODE:2>CW<QSLRDATE:8>20230401<EOR>\n"));
    ASSERT_EQ(logged.Lines().size(), 2u);
    EXPECT_EQ(logbook::SplitLogLine(logged.Lines()[0])[f::QslRcvd], "20230401");
    EXPECT_EQ(logbook::SplitLogLine(logged.Lines()[0])[f::QslSent], "20230102");
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.back(), "0 contacts imported, 1 already in the log.");
}

// The delete question: No unless Yes is chosen, and a file that another
// program wrote to while it was open is kept with a word why.
TEST_F(AdifImportTest, TheImportFileIsDeletedOnlyOnYesAndWhenItIsAsItWasRead) {
    const std::string record =
        "<CALL:4>K1AB<QSO_DATE:8>20230101<TIME_ON:4>1200<FREQ:6>14.074<MODE:2>CW<EOR>\n";
    const std::string path = ImportCopy(record);
    importer.ImportFile(path);  // nobody answers: the default
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Answer, ui::ModalResult::No);
    EXPECT_TRUE(platform::FileExists(path));

    const std::string later =
        "<CALL:4>K2CD<QSO_DATE:8>20230101<TIME_ON:4>1300<FREQ:6>14.074<MODE:2>CW<EOR>\n";
    ui.Messages.clear();
    ui.MessageAnswers = {ui::ModalResult::Yes};
    // The hook runs when the question is shown, after the import has read the file, and adds a
    // record as another program might. It returns at once for other messages; otherwise the
    // warning that follows would make it append a second time.
    ui.OnMessage = [&](const ui::RecordedMessage& m) {
        if (m.Text != "Delete import file?") return;
        const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, later.data(), later.size()), static_cast<ssize_t>(later.size()));
        ::close(fd);
    };
    FileLogStore fresh;
    AdifImporter imp(ui, fresh, [] { return std::string("OH2XX"); });
    imp.ImportFile(path);
    // The hook refers to path and later, which end with this test body, while the application
    // lives on in the fixture.
    ui.OnMessage = nullptr;
    ASSERT_EQ(ui.Messages.size(), 2u);
    EXPECT_EQ(ui.Messages[1].Text, path + " was changed after it was read and is kept.");
    EXPECT_EQ(ui.Messages[1].Type, ui::MsgType::Warning);
    EXPECT_EQ(log.Dir().Read("in.adi"), record + later);
}

// Only a regular file is read, and not a huge one: a device or a FIFO would
// be read until memory runs out or would block the window for good.
TEST_F(AdifImportTest, DevicesFifosFoldersAndHugeFilesAreRefused) {
    // Nobody writes to this pipe, so opening it for reading in the usual way would wait for ever.
    const std::string fifo = log.Dir().File("pipe.adi");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = log.Dir().File("huge.adi");
    {
        const int fd = ::open(huge.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        // One byte over the limit is the smallest size to be refused. ftruncate sets the size
        // without writing data, so the file takes up hardly any disk space.
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kMaxImportBytes) + 1), 0);  // sparse
        ::close(fd);
    }
    const std::pair<std::string, std::string> cases[] = {
        {"/dev/zero", "Cannot import /dev/zero: it is not a regular file"},
        {fifo, "Cannot import " + fifo + ": it is not a regular file"},
        {log.Dir().Folder(), "Cannot import " + log.Dir().Folder() + ": it is not a regular file"},
        {huge, "Cannot import " + huge + ": the file is larger than 128 MB"},
    };
    const logbook::LogList before = log.Lines();
    for (const auto& [path, message] : cases) {
        ui.Messages.clear();
        importer.ImportFile(path);
        ASSERT_EQ(ui.Messages.size(), 1u) << path;
        EXPECT_EQ(ui.Messages[0].Text, message);
        EXPECT_EQ(ui.Messages[0].Type, ui::MsgType::Error);
    }
    EXPECT_EQ(log.Lines(), before);
    EXPECT_EQ(log.Rewrites, 0);
    EXPECT_FALSE(log.BackupExists());
    EXPECT_TRUE(platform::FileExists(huge));
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TARVO_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// This check has an #if of its own because a compiler without __has_feature could not parse the
// call, even behind a defined() in the same condition.
#define TARVO_SANITIZED 1
#endif
#endif

// The peak resident memory of this process in bytes, reset first when reset.
[[maybe_unused]] std::optional<std::size_t> PeakResident(bool reset) {
    // Linux resets the peak to the current resident size when 5 is written to this file, so a
    // reading right after it serves as the baseline. An empty result means that the figure could
    // not be reset or read.
    if (reset) {
        const int fd = ::open("/proc/self/clear_refs", O_WRONLY);
        if (fd < 0) return std::nullopt;
        const bool ok = ::write(fd, "5", 1) == 1;
        ::close(fd);
        if (!ok) return std::nullopt;
    }
    std::string status;
    if (!platform::ReadFile("/proc/self/status", status)) return std::nullopt;
    const std::size_t at = status.find("VmHWM:");
    if (at == std::string::npos) return std::nullopt;
    // The line reads like "VmHWM: 2048 kB". The 6 skips the label, strtoull passes over the blanks
    // and stops before the unit, and 2048 times 1024 gives 2097152 bytes.
    return static_cast<std::size_t>(std::strtoull(status.c_str() + at + 6, nullptr, 10)) * 1024;
}

// A large import holds the file's text and the log lines it makes, not a
// copy of every record's fields beside them.
TEST_F(AdifImportTest, ALargeImportStaysWithinItsMemoryBound) {
#ifdef TARVO_SANITIZED
    GTEST_SKIP() << "a sanitizer's own memory hides the import's";
#else
    std::string text = "big\n<EOH>\n";
    // A record is 139 bytes, so the 24 MiB hold about 181000 of them. The call repeats after
    // 100000 records, but the month and day are then different, so it is not the same contact. The
    // day stays below 29 and is valid in every month.
    for (int i = 0; text.size() < (24u << 20); ++i)
        text += fmt::format(
            "<CALL:6>K{:05d}<QSO_DATE:8>2023{:02d}{:02d}<TIME_ON:6>{:02d}{:02d}00<FREQ:9>14.{:06d}"
            "<MODE:2>CW<RST_SENT:3>599<RST_RCVD:3>599<NAME:4>Hans<QTH:6>Berlin<EOR>\n",
            i % 100000, 1 + i % 12, 1 + i % 28, i % 24, i % 60, i % 350000);
    const std::string path = ImportCopy(text);
    const std::size_t fileBytes = text.size();
    // Swapping with an empty string gives the buffer up, while clear would usually keep it. The
    // test's own copy must not count in the measurement, which is why the size was noted first.
    std::string().swap(text);
    FileLogStore fresh;
    AdifImporter imp(ui, fresh, [] { return std::string("OH2XX"); });
    ui.MessageAnswers = {ui::ModalResult::No};
    // The peak is reset at the last moment, when the store and the importer exist, so that the
    // difference belongs to the import.
    const std::optional<std::size_t> base = PeakResident(true);
    if (!base) GTEST_SKIP() << "this kernel does not report the peak resident memory";
    imp.ImportFile(path);
    const std::size_t peak = *PeakResident(false);
    ASSERT_GT(fresh.Lines().size(), 100000u);
    const double times = static_cast<double>(peak - *base) / static_cast<double>(fileBytes);
    RecordProperty("PeakPerFileByte", std::to_string(times));
    // For 24 MiB the limit allows about 84 MiB above the baseline, which has to cover the file's
    // text and the lines made from it.
    EXPECT_LT(times, 3.5) << "peak " << (peak - *base) << " for " << fileBytes << " bytes";
#endif
}

}  // namespace
}  // namespace exchange
