// The LoTW dates in the log (fields 8 and 22): their ADIF round trip and the
// record editor's boxes, the confirmations of a report matched against a
// log, and the download through the whole program from a local server.
#include <chrono>

#include <gtest/gtest.h>

#include "app/main_form.h"
#include "exchange/adif_export.h"
#include "exchange/adif_import.h"
#include "exchange/adif_reader.h"
#include "logbook/log_record.h"
#include "logbook/logbook_support.h"
#include "logwin/record_editor.h"
#include "lotw/lotw.h"
#include "lotw/lotw_log.h"
#include "support/http_server.h"

namespace {

namespace f = logbook::field;
using log_test::RecordLine;

// Builds a log line with RecordLine and splits it into its items, so that a test can set single
// fields by index. Joining the items again gives a line for a log.
logbook::TLogItems Record(const std::string& call, const std::string& stamp,
                          const std::string& hz = "14070000", const std::string& mode = "CW") {
    return logbook::SplitLogLine(RecordLine(call, stamp, hz, mode));
}

// Three contacts cover the cases: both dates, only the sent one, and neither. They are written as
// one ADIF text and read back, so writer and reader must agree on the tags and not only each with
// itself.
TEST(LotwMarks, TheDatesGoThroughAdifAndBack) {
    logbook::TLogItems both = Record("DL1ABC", "20120405143000");
    both[f::LotwSent] = "20120406";
    both[f::LotwRcvd] = "20120410";
    logbook::TLogItems sentOnly = Record("G4XYZ", "20120405150000");
    sentOnly[f::LotwSent] = "20120406";
    const logbook::TLogItems old = Record("F5AAA", "20120405160000");

    std::string adif = exchange::AdifHeader();
    for (const auto& r : {both, sentOnly, old})
        adif += *exchange::AdifRecordLine(r, exchange::AdifFieldSet::All) + "\n";
    // The four tags are looked for as one run up to the record end. This fixes their order and
    // their place as the last fields, besides the Y that goes with each date.
    EXPECT_NE(adif.find("<LOTW_QSL_SENT:1>Y<LOTW_QSLSDATE:8>20120406<LOTW_QSL_RCVD:1>Y"
                        "<LOTW_QSLRDATE:8>20120410<EOR>"),
              std::string::npos)
        << adif;
    // A contact LoTW never saw writes none of the four.
    const std::string oldLine = *exchange::AdifRecordLine(old, exchange::AdifFieldSet::All);
    // An empty date writes no N either: the whole group is left out.
    EXPECT_EQ(oldLine.find("LOTW"), std::string::npos);
    // The sets for others than this log leave them out.
    EXPECT_EQ(exchange::AdifRecordLine(both, exchange::AdifFieldSet::Contest)->find("LOTW"),
              std::string::npos);

    const exchange::AdifReadResult read = exchange::ReadAdif(adif);
    // An ASSERT, because the loop below indexes the first three records and must not run on a
    // shorter list.
    ASSERT_EQ(read.Records.size(), 3u);
    // In the order they were written; the reader must keep it for the comparison by index.
    const logbook::TLogItems want[] = {both, sentOnly, old};
    for (std::size_t i = 0; i < 3; ++i) {
        const exchange::ImportedRecord back = exchange::ImportRecord(read.Records[i], "ZZ9ZZ");
        ASSERT_EQ(back.Status, exchange::ImportStatus::Ok);
        EXPECT_EQ(back.Items[f::LotwSent], want[i][f::LotwSent]) << i;
        EXPECT_EQ(back.Items[f::LotwRcvd], want[i][f::LotwRcvd]) << i;
    }
}

// A date with no flag beside it is taken as well; a flag can only rule it out. N drops the sent
// date and R the received one, while V counts as received just as Y does. Tag names and the flag's
// letter may be in lower case.
TEST(LotwMarks, AnImportTakesTheDatesOnlyWithAYesBesideThem) {
    struct Case {
        const char* fields;
        const char* sent;
        const char* rcvd;
    } cases[] = {
        {"<LOTW_QSLSDATE:8>20120406", "20120406", ""},
        {"<LOTW_QSL_SENT:1>N<LOTW_QSLSDATE:8>20120406", "", ""},
        {"<LOTW_QSL_RCVD:1>V<LOTW_QSLRDATE:8>20120410", "", "20120410"},
        {"<LOTW_QSL_RCVD:1>R<LOTW_QSLRDATE:8>20120410", "", ""},
        {"<lotw_qsl_sent:1>y<lotw_qslsdate:8>20120406", "20120406", ""},
    };
    for (const Case& c : cases) {
        // A whole contact around the case's fields, so that only these decide what the two dates
        // become.
        const std::string adif = std::string(
                                     "<CALL:6>DL1ABC<QSO_DATE:8>20120405<TIME_ON:4>1430"
                                     "<FREQ:6>14.070<MODE:2>CW") +
                                 c.fields + "<EOR>";
        const exchange::AdifReadResult read = exchange::ReadAdif(adif);
        ASSERT_EQ(read.Records.size(), 1u) << c.fields;
        const exchange::ImportedRecord r = exchange::ImportRecord(read.Records[0], "ZZ9ZZ");
        EXPECT_EQ(r.Items[f::LotwSent], c.sent) << c.fields;
        EXPECT_EQ(r.Items[f::LotwRcvd], c.rcvd) << c.fields;
    }
}

// EditedRecord gets the record, what the boxes showed and what they hold now. The boxes carry only
// yes or no, so the date of a box left ticked has to come from the record, and the day passed in
// is used only for a box newly ticked.
TEST(LotwMarks, TheEditorsBoxesKeepSetAndClearTheDates) {
    logbook::TLogItems r = Record("DL1ABC", "20120405143000");
    r[f::LotwSent] = "20120406";
    const logbook::EditorFields shown = logbook::EditorFieldsOf(r);
    EXPECT_TRUE(shown.LoTWSent);
    EXPECT_FALSE(shown.LoTWRcvd);

    logbook::EditorFields edited = shown;
    edited.LoTWRcvd = true;  // ticked: today
    logbook::TLogItems out = logbook::EditedRecord(r, shown, edited, "20120501");
    EXPECT_EQ(out[f::LotwSent], "20120406");  // ticked with a date: kept
    EXPECT_EQ(out[f::LotwRcvd], "20120501");
    edited.LoTWSent = false;  // unticked: cleared
    // Starts from r again and not from the last result, so the sent date cleared here is the
    // stored 20120406.
    out = logbook::EditedRecord(r, shown, edited, "20120501");
    EXPECT_EQ(out[f::LotwSent], "");
}

// The plan is made from one state of the log and the marks are set in a later one. MarkUploaded
// therefore has to find each contact again by what it holds, since its position and some of its
// fields may have changed meanwhile.
TEST(LotwMarks, AnUploadMarksItsContactsWhereverTheLogMovedThem) {
    const logbook::LogList before{RecordLine("DL1ABC", "20120405143000"),
                                  RecordLine("G4XYZ", "20120405150000"),
                                  RecordLine("G4XYZ", "20120405150000")};
    // With no value as the second argument the plan takes every contact here, as none has a sent
    // date yet.
    const lotw::UploadPlan plan = lotw::PlanUpload(before, std::nullopt);
    ASSERT_EQ(plan.Items.size(), 3u);
    // While tqsl ran: a contact logged at the top, an eQSL date on the first
    // one, the name of one of the two twins edited.
    logbook::TLogItems eqsl = logbook::SplitLogLine(before[0]);
    eqsl[f::EqslSent] = "20120405";
    logbook::TLogItems named = logbook::SplitLogLine(before[2]);
    named[f::Name] = "John";
    logbook::LogList lines{RecordLine("OK1XYZ", "20120405160000"), logbook::JoinLogItems(eqsl),
                           before[1], logbook::JoinLogItems(named)};
    // The twins were equal when planned, so each planned item must claim a line of its own. If
    // both took the same line, the other would stay without a date and the loop below would find
    // it.
    EXPECT_EQ(lotw::MarkUploaded(lines, plan.Items, "20120406"), 3u);
    EXPECT_EQ(logbook::SplitLogLine(lines[0])[f::LotwSent], "");
    for (std::size_t i = 1; i < 4; ++i)
        EXPECT_EQ(logbook::SplitLogLine(lines[i])[f::LotwSent], "20120406") << i;
    // The mark goes into the line as it is now. Writing back the planned copy would lose the eQSL
    // date and the name entered since.
    EXPECT_EQ(logbook::SplitLogLine(lines[1])[f::EqslSent], "20120405");
    EXPECT_EQ(logbook::SplitLogLine(lines[3])[f::Name], "John");
}

// One confirmation as a report would give it, by default for a 20m CW contact. The stamp must be
// one StampMinutes can read, because its result is used without a check.
lotw::Confirmation Confirmed(const std::string& call, const std::string& stamp,
                             const std::string& band = "20m", const std::string& mode = "CW",
                             const std::string& date = "20120420") {
    return lotw::Confirmation{call, band, mode, *lotw::StampMinutes(stamp), date};
}

// The time may differ by up to 15 minutes: 14:30 against 14:45 marks, 14:46 does not. The minutes
// run on across midnight, so 23:55 and 00:05 of the next day are 10 apart. Call, band and mode
// must agree too, but the case of the call does not matter, USB in the log meets SSB in the
// report, and BPSK31 meets PSK with the submode PSK31.
TEST(LotwReport, ConfirmationsMarkTheirContactsAndOnlyThose) {
    // One contact each, and what a confirmation must meet to mark it.
    struct Case {
        std::string line;
        lotw::Confirmation report;
        // Whether the contact gets the report's date; if not, the field must stay empty.
        bool marks;
    } cases[] = {
        {RecordLine("DL1ABC", "20120405143000"), Confirmed("DL1ABC", "201204051430"), true},
        {RecordLine("DL1ABC", "20120405143000"), Confirmed("DL1ABC", "201204051445"), true},
        {RecordLine("DL1ABC", "20120405143000"), Confirmed("DL1ABC", "201204051446"), false},
        {RecordLine("DL1ABC", "201204052355"), Confirmed("DL1ABC", "201204060005"), true},
        {RecordLine("DL1ABC", "20120405143000"), Confirmed("DL1ABC", "201204051430", "40m"), false},
        {RecordLine("DL1ABC", "20120405143000"), Confirmed("DL1ABC", "201204051430", "20m", "SSB"),
         false},
        {RecordLine("DL1ABC", "20120405143000"), Confirmed("DL1ABD", "201204051430"), false},
        {RecordLine("dl1abc", "20120405143000"), Confirmed("DL1ABC", "201204051430"), true},
        {RecordLine("DL1ABC", "20120405143000", "14200000", "USB"),
         Confirmed("DL1ABC", "201204051430", "20m", "SSB"), true},
        {RecordLine("DL1ABC", "20120405143000", "14070000", "BPSK31"),
         Confirmed("DL1ABC", "201204051430", "20m", lotw::ModeKey("PSK", "PSK31")), true},
        {RecordLine("DL1ABC", "20120405143000", "14074000", "FT8"),
         Confirmed("DL1ABC", "201204051430", "20m", lotw::ModeKey("FT8", "")), true},
    };
    for (const Case& c : cases) {
        logbook::LogList lines{c.line};
        // The last argument is the day of reading, chosen unlike the report's 20120420 so that the
        // check below can tell which of the two was written.
        const lotw::MatchCounts n = lotw::MarkConfirmations(lines, {c.report}, "20120501");
        // Counts what the report holds, matched or not: the 14:46 case gives 1 confirmation and 0
        // new.
        EXPECT_EQ(n.Confirmations, 1u);
        EXPECT_EQ(n.New, c.marks ? 1u : 0u) << c.line;
        EXPECT_EQ(logbook::SplitLogLine(lines[0])[f::LotwRcvd], c.marks ? "20120420" : "")
            << c.line;
    }
}

TEST(LotwReport, AContactConfirmedBeforeKeepsItsDate) {
    logbook::TLogItems r = Record("DL1ABC", "20120405143000");
    r[f::LotwRcvd] = "20120410";
    logbook::LogList lines{logbook::JoinLogItems(r), RecordLine("G4XYZ", "20120405150000")};
    // DL1ABC is confirmed again with another date, 20120420, and G4XYZ for the first time with
    // none. Both match, but only G4XYZ gets a date written, hence 2 matched and 1 new.
    const lotw::MatchCounts n = lotw::MarkConfirmations(
        lines,
        {Confirmed("DL1ABC", "201204051430"), Confirmed("G4XYZ", "201204051500", "20m", "CW", "")},
        "20120501");
    EXPECT_EQ(n.Confirmations, 2u);
    EXPECT_EQ(n.Matched, 2u);
    EXPECT_EQ(n.New, 1u);
    EXPECT_EQ(logbook::SplitLogLine(lines[0])[f::LotwRcvd], "20120410");
    // Without a date in the report: the day it was read.
    EXPECT_EQ(logbook::SplitLogLine(lines[1])[f::LotwRcvd], "20120501");
    EXPECT_EQ(lotw::ConfirmationsText(n), "2 confirmations, 1 new");
}

// The shape the service answers with: one field a line, lower-case record
// ends, comments after values, six-digit times, BAND without FREQ.
std::string Report(const std::vector<std::string>& records) {
    std::string s =
        "ARRL Logbook of the World Status Report\n<PROGRAMID:4>LoTW\n"
        "<APP_LoTW_LASTQSL:19>2012-04-20 10:00:00\n<eoh>\n";
    // ReportRecord leaves off the record end; it is added here.
    for (const std::string& r : records) s += r + "<eor>\n\n";
    return s;
}

std::string ReportRecord(const std::string& call, const std::string& date, const std::string& time,
                         const std::string& band, const std::string& mode,
                         const std::string& qslDate) {
    // Takes the length from the value, so DL1ABC under CALL becomes <CALL:6>DL1ABC with a line end
    // behind it.
    const auto field = [](const std::string& name, const std::string& v) {
        return "<" + name + ":" + std::to_string(v.size()) + ">" + v + "\n";
    };
    // TIME_ON is put together by hand, since its comment must stay outside the counted length. The
    // time passed in has to be six digits for the fixed 6 to be true.
    return field("APP_LoTW_OWNCALL", "DL9TST") + field("STATION_CALLSIGN", "DL9TST") +
           field("CALL", call) + field("BAND", band) + field("MODE", mode) +
           field("APP_LoTW_MODEGROUP", "CW") + field("QSO_DATE", date) + "<TIME_ON:6>" + time +
           " // QSO time\n" + field("QSL_RCVD", "Y") + field("QSLRDATE", qslDate) +
           "<APP_LoTW_RXQSL:19>2012-04-20 09:00:00 // QSL record\n";
}

// The reader brings what it finds into the form the matching uses: the band 20M becomes 20m, and
// the seconds of 143012 are dropped, which leaves the minute 14:30.
TEST(LotwReport, TheServicesReportShapeReads) {
    const lotw::ReportRead r = lotw::ReadReport(
        Report({ReportRecord("DL1ABC", "20120405", "143012", "20M", "CW", "20120420"),
                ReportRecord("G4XYZ", "20120405", "150000", "40m", "CW", "20120421")}));
    EXPECT_EQ(r.Error, "");
    EXPECT_EQ(r.LastQsl, "2012-04-20 10:00:00");
    ASSERT_EQ(r.Confirmations.size(), 2u);
    EXPECT_EQ(r.Confirmations[0].Call, "DL1ABC");
    EXPECT_EQ(r.Confirmations[0].Band, "20m");
    EXPECT_EQ(r.Confirmations[0].Minutes, *lotw::StampMinutes("201204051430"));
    EXPECT_EQ(r.Confirmations[1].Date, "20120421");
    // The refusal page is told from a report by its text. The server below sends it with status
    // 200, so the status alone would not show it.
    EXPECT_FALSE(lotw::LooksLikeReport("<html><body>Username/password incorrect</body></html>"));
}

// The download inside the program, from a server that answers as the
// service does and keeps what it was asked.
class LotwDownload : public log_test::LogbookApp {
protected:
    void SetUp() override {
        server.SetHandler([this](const std::string& target) -> std::pair<int, std::string> {
            std::lock_guard<std::mutex> l(mu);
            // The password s=cret&x must arrive percent-encoded. Sent as it is, its & would end
            // the parameter and the login would not be found here.
            if (target.find("login=dl9tst&password=s%3Dcret%26x") == std::string::npos)
                return {200, "<html><body>Username/password incorrect</body></html>"};
            // Built anew for each request, so a test can change the records between two downloads.
            return {200, Report(records)};
        });
    }
    // Three contacts on 20m, 40m and 80m, with the settings pointing at the local server, whose
    // address is known only at run time.
    void StartLog(const std::string& password = "s=cret&x") {
        std::string text;
        for (const std::string& l : {RecordLine("DL1ABC", "20120405143000"),
                                     RecordLine("G4XYZ", "20120405150000", "7030000"),
                                     RecordLine("F5AAA", "20120405160000", "3530000")})
            text += l + "\n";
        StartWith(
            "<My_Call Value=\"DL9TST\"/><LoTW_User Value=\"dl9tst\"/><LoTW_Password "
            "Value=\"" +
                password + "\"/><LoTW_URL Value=\"http://" + server.Address() + "/lotwuser\"/>",
            text, true);
    }
    // Clicks the menu item and keeps the program running until the download is over, then gives
    // the last message. The messages are cleared first, so those a test looks at afterwards belong
    // to this download alone.
    std::string Download() {
        ui.Messages.clear();
        main().LogPopupMenu.Find("mnuDownloadLoTW")->OnClick();
        EXPECT_TRUE(ui.PumpUntil([&] { return !app->Lotw->Downloading(); }, 10000));
        return ui.LastMessage();
    }
    std::string Rcvd(std::size_t i) {
        return logbook::SplitLogLine(app->Log->Lines()[i])[f::LotwRcvd];
    }

    test_support::HttpServer server;
    // Guards records, which the handler reads while a test may be replacing them.
    std::mutex mu;
    std::vector<std::string> records;
};

TEST_F(LotwDownload, OnlyWhatIsNewSinceTheLastDownloadIsMarked) {
    // DL1ABC is 5 minutes from its logged 14:30 and so within the limit.
    records = {ReportRecord("DL1ABC", "20120405", "143500", "20M", "CW", "20120420"),
               ReportRecord("G4XYZ", "20120405", "152000", "40M", "CW", "20120420")};
    StartLog();
    EXPECT_EQ(Download(), "2 confirmations, 1 new");  // G4XYZ is 20 minutes off
    EXPECT_EQ(Rcvd(0), "20120420");
    EXPECT_EQ(Rcvd(1), "");
    // Not the 2012-04-20 from the report's header. The second request below sends this day as
    // qso_qslsince.
    EXPECT_EQ(app->Settings.LoTW_Since, "2012-04-05");
    ASSERT_EQ(server.Targets().size(), 1u);
    // Nothing was downloaded before, so the first request sets no starting day.
    EXPECT_EQ(server.Targets()[0].find("qso_qslsince"), std::string::npos);
    EXPECT_NE(server.Targets()[0].find("/lotwuser/lotwreport.adi?qso_query=1&qso_qsl=yes"),
              std::string::npos);
    // The file holds what the log shows.
    EXPECT_EQ(LogText().substr(0, LogText().find('\n')), app->Log->Lines()[0]);

    {
        std::lock_guard<std::mutex> l(mu);
        records = {ReportRecord("DL1ABC", "20120405", "143500", "20M", "CW", "20120420"),
                   ReportRecord("F5AAA", "20120405", "160000", "80M", "CW", "20120422")};
    }
    // DL1ABC comes again and matches, but has its date already; only F5AAA is new.
    EXPECT_EQ(Download(), "2 confirmations, 1 new");
    EXPECT_EQ(Rcvd(0), "20120420");
    EXPECT_EQ(Rcvd(2), "20120422");
    ASSERT_EQ(server.Targets().size(), 2u);
    EXPECT_NE(server.Targets()[1].find("&qso_qslsince=2012-04-05&"), std::string::npos);
    for (const auto& m : ui.Messages) EXPECT_EQ(m.Text.find("s=cret"), std::string::npos);
}

TEST_F(LotwDownload, AWrongPasswordMarksNothingAndNeverShowsTheAddress) {
    StartLog("wrong&pw");
    const std::string said = Download();
    EXPECT_EQ(said,
              "LoTW download failed: the service sent no report (is the user name or password "
              "wrong?)");
    // Left empty, so that the next download still asks from the beginning.
    EXPECT_EQ(app->Settings.LoTW_Since, "");
    EXPECT_EQ(Rcvd(0), "");
    for (const auto& m : ui.Messages) {
        // The message itself ends in "wrong?)", so the first "wrong" in it must be that one. The
        // password, wrong&pw, shown earlier in the text would be found before it. In a message
        // with neither, both searches give npos and agree.
        EXPECT_EQ(m.Text.find("wrong"), m.Text.find("wrong?)"));
        EXPECT_EQ(m.Text.find("password="), std::string::npos);
    }
}

TEST_F(LotwDownload, APasswordNeverTravelsInClearToAnotherHost) {
    StartLog();
    // Changed in the running program, so the address must be judged when the download is asked
    // for. The local server is plain HTTP too and is accepted in the other tests.
    app->Settings.LoTW_URL = "http://lotw.example.org/lotwuser";
    main().LogPopupMenu.Find("mnuDownloadLoTW")->OnClick();
    // Looked at right after the click, with no pumping between: the refusal comes before any
    // download starts.
    EXPECT_FALSE(app->Lotw->Downloading());
    EXPECT_EQ(ui.LastMessage(),
              "The LoTW address http://lotw.example.org/lotwuser is not an HTTPS address: the "
              "password would travel in clear text. Not sent.");
    EXPECT_TRUE(server.Targets().empty());
}

TEST_F(LotwDownload, ClosingTheProgramEndsADownloadUnderWay) {
    StartLog();
    server.Set(test_support::HttpServer::Mode::Silent);
    main().LogPopupMenu.Find("mnuDownloadLoTW")->OnClick();
    // Closing must meet a request already under way, so wait until the server has it.
    ASSERT_TRUE(ui.PumpUntil([&] { return !server.Targets().empty(); }));
    EXPECT_TRUE(app->Lotw->Downloading());
    // The request would wait two minutes for the silent service.
    const auto start = std::chrono::steady_clock::now();
    // Destroys the whole program. This has to break off the waiting request instead of sitting out
    // its time.
    app.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

}  // namespace
