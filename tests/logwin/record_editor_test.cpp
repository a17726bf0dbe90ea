#include "logwin/record_editor.h"

#include <gtest/gtest.h>

#include "logwin/log_window_support.h"

namespace {

using namespace logbook;
using log_test::Line;
using log_test::LogWindowTest;
using log_test::Rec;

TEST(RecordEditor, EndTimeIsTheStartPlusTheDurationAsATimeOfDay) {
    struct Case {
        const char* stamp;
        const char* duration;
        const char* end;
    } cases[] = {
        {"20120101103000", "0", "10:30"},
        {"20120101103045", "30", "10:31"},
        {"201201011030", "90", "10:31"},      // 12 digits: no seconds
        {"20120101235000", "1200", "00:10"},  // across midnight
        {"20120101", "600", "00:10"},         // no time at all
        {"20120101103000", "abc", "10:30"},   // a duration that is not a number
        {"", "", "00:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EndTimeText(c.stamp, c.duration), c.end) << c.stamp << " " << c.duration;
}

TEST(RecordEditor, DurationRunsFromStartToEndAndAcrossMidnight) {
    EXPECT_EQ(DurationBetween("10:30", "10:45"), 900);
    EXPECT_EQ(DurationBetween("23:50", "00:10"), 1200);
    EXPECT_EQ(DurationBetween("10:30", "10:30"), 0);
    EXPECT_EQ(DurationBetween("10:30", "1045"), std::nullopt);
    EXPECT_EQ(DurationBetween("", "10:45"), std::nullopt);
}

TEST(RecordEditor, IotaReferences) {
    for (const char* good : {"EU-005", "na-123", "Oc-001"}) EXPECT_TRUE(IsValidIota(good)) << good;
    for (const char* bad : {"EU005", "E1-005", "EU-05", "EU-0055", "EU_005", "EU-00A", ""})
        EXPECT_FALSE(IsValidIota(bad)) << bad;
}

TEST(RecordEditor, AnUnchangedEditorGivesTheRecordBackByteForByte) {
    // 12- and 14-digit stamps, seconds, Hz below the shown kHz, a mode not in
    // the list: what the editor cannot show exactly survives an OK.
    const TLogItems records[] = {
        SplitLogLine(
            Line({.call = "DL1ABC", .stamp = "201201011030", .hz = "14070500", .mode = "PSK31"})),
        SplitLogLine(Line({.call = "G4XYZ", .stamp = "20120101103045", .mode = "NOTAMODE"})),
    };
    for (const TLogItems& r : records) {
        EditorFields shown = EditorFieldsOf(r);
        EditorFields edited = shown;
        if (r[field::Mode] == "NOTAMODE") edited.Mode.clear();  // nothing chosen in the list
        EXPECT_EQ(JoinLogItems(EditedRecord(r, shown, edited, "20120405")), JoinLogItems(r))
            << r[field::Call];
    }
}

TEST(RecordEditor, ChangedTextsAreWrittenBackAsTheEntryWritesThem) {
    TLogItems r = SplitLogLine(Line({.call = "DL1ABC", .stamp = "201201011030", .hz = "14070500"}));
    r[field::Duration] = "120";
    r[field::QslSent] = "20111231";
    r[field::Spare8] = "keep8";
    r[field::Spare22] = "keep22";
    const EditorFields shown = EditorFieldsOf(r);
    EXPECT_EQ(shown.TimeEnded, "10:32");

    // Only the start changes: the duration stays.
    EditorFields e = shown;
    e.Time = "10:40";
    TLogItems out = EditedRecord(r, shown, e, "20120405");
    EXPECT_EQ(out[field::QsoDateTime], "20120101104000");
    EXPECT_EQ(out[field::Duration], "120");

    // The end before the start: a contact across midnight.
    e = shown;
    e.TimeEnded = "10:10";
    out = EditedRecord(r, shown, e, "20120405");
    EXPECT_EQ(out[field::Duration], "85200");
    EXPECT_EQ(out[field::QsoDateTime], "201201011030");

    e = shown;
    e.Freq = "7.030";
    e.Mode = "SSB";
    e.Call = " dl1;abc<> ";
    e.Name = "Hans;";
    e.RSTs = "59;";
    e.QSLSent = false;  // unticked: empty
    e.QSLRcvd = true;   // ticked without a date: today
    e.eQSLSent = true;
    e.Custom = "QRB: 12km";
    out = EditedRecord(r, shown, e, "20120405");
    EXPECT_EQ(out[field::Freq], "7030000");
    EXPECT_EQ(out[field::Mode], "SSB");
    EXPECT_EQ(out[field::Call], "dl1abc");
    EXPECT_EQ(out[field::Name], "Hans");
    EXPECT_EQ(out[field::QslSent], "");
    EXPECT_EQ(out[field::QslRcvd], "20120405");
    EXPECT_EQ(out[field::EqslSent], "20120405");
    EXPECT_EQ(out[field::EqslRcvd], "");
    EXPECT_EQ(out[field::Spare8], "keep8");
    EXPECT_EQ(out[field::Spare22], "keep22");
    EXPECT_EQ(out[field::OwnCall], "K1ZZ");
    // The report is written as entered; the line drops its ';'.
    EXPECT_EQ(SplitLogLine(JoinLogItems(out))[field::RstSent], "59");

    // A ticked box with a date keeps the date.
    r[field::QslRcvd] = "20120101";
    e = EditorFieldsOf(r);
    EXPECT_EQ(EditedRecord(r, e, e, "20120405")[field::QslRcvd], "20120101");
}

class Editor : public LogWindowTest {};

TEST_F(Editor, DoubleClickShowsTheRecordAndOkRewritesOnlyAChangedLine) {
    Load({Line({.call = "DL1ABC", .stamp = "20120101235000"}),
          Line({.call = "G4XYZ", .stamp = "201201021000"})});
    main.sgLog.SetSelectedRow(2);
    std::vector<std::string> seen;
    OnModal([&](ui::Form& f) {
        auto& e = static_cast<TfrmEditRec&>(f);
        seen = {e.edDate.Text(), e.edTime.Text(), e.edTimeEnded.Text(), e.edFreq.Text(),
                e.cbMode.Text(), e.edCall.Text(), e.pnInfo.Caption()};
        return ui::ModalResult::Ok;
    });
    const std::string before = LogText();
    window.sgLogDblClick();
    EXPECT_EQ(seen,
              (std::vector<std::string>{"2012-01-02", "10:00", "10:00", "14.070", "CW", "G4XYZ",
                                        " G4: England (EU)  CQ zone: 14  ITU zone: 27"}));
    EXPECT_EQ(ui.ModalForms, (std::vector<std::string>{"frmEditRec"}));
    EXPECT_EQ(modalFlags, (std::vector<bool>{true, false}));
    EXPECT_EQ(LogText(), before);
    EXPECT_FALSE(log.LogChanged);

    // A new call and a later end: the line, the grid row and the country
    // cache follow; the other record is left alone.
    OnModal([](ui::Form& f) {
        auto& e = static_cast<TfrmEditRec&>(f);
        e.edCall.SetText("W1AW");
        e.edTimeEnded.SetText("10:05");
        e.edName.SetText("Hiram");
        return ui::ModalResult::Ok;
    });
    window.sgLogDblClick();
    const LogList lines = SplitFileLines(LogText());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], Line({.call = "DL1ABC", .stamp = "20120101235000"}));
    const TLogItems edited = SplitLogLine(lines[1]);
    EXPECT_EQ(edited[field::Call], "W1AW");
    EXPECT_EQ(edited[field::Duration], "300");
    EXPECT_EQ(edited[field::QsoDateTime], "201201021000");
    EXPECT_EQ(log.Lines(), lines);
    EXPECT_TRUE(log.LogChanged);
    EXPECT_EQ(main.sgLog.Row(2), (std::vector<std::string>{"2012-01-02", "10:00", "14.070", "CW",
                                                           "W1AW", "599", "599", "Hiram", "", ""}));
    EXPECT_EQ(log.CountryOf(1)->CountryKeys, "NA;United States;W1;");
    EXPECT_EQ(log.CountryOf(1)->ItuZone, "08");
    // Nothing but the log file in its folder: the rewrite left no temporary.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Folder()), {}), 1);

    // Cancel changes nothing.
    OnModal([](ui::Form& f) {
        static_cast<TfrmEditRec&>(f).edCall.SetText("JA1XYZ");
        return ui::ModalResult::Cancel;
    });
    window.sgLogDblClick();
    EXPECT_EQ(SplitFileLines(LogText()), lines);
    EXPECT_EQ(main.sgLog.Cell(4, 2), "W1AW");
}

TEST_F(Editor, AFailedRewriteKeepsTheRecordAsTheFileHasIt) {
    Load({Line({.call = "DL1ABC"})});
    const std::string line = log.Lines()[0];
    log.SetLogFileName(dir.File("no/such/folder/tarvo.log"));
    main.sgLog.SetSelectedRow(1);
    OnModal([](ui::Form& f) {
        static_cast<TfrmEditRec&>(f).edCall.SetText("W1AW");
        return ui::ModalResult::Ok;
    });
    EXPECT_FALSE(window.EditRecord(0));
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Type, ui::MsgType::Error);
    EXPECT_NE(ui.LastMessage().find("no/such/folder"), std::string::npos);
    EXPECT_EQ(log.Lines()[0], line);
    EXPECT_FALSE(log.LogChanged);
    EXPECT_EQ(main.sgLog.Cell(4, 1), "DL1ABC");
    EXPECT_EQ(log.CountryOf(0)->CountryKeys, "EU;Fed. Rep. of Germany;DL1;");
}

TEST_F(Editor, SeveralSelectedRowsGoToTheExportWindowInstead) {
    Load({Line({.call = "DL1ABC"}), Line({.call = "G4XYZ"}), Line({.call = "W1AW"})});
    main.sgLog.SetSelection(1, 3);
    window.sgLogDblClick();
    EXPECT_EQ(exported, (std::vector<std::pair<std::size_t, std::size_t>>{{0, 2}}));
    EXPECT_TRUE(ui.ModalForms.empty());
}

TEST_F(Editor, QslBoxesEmptyAndStampTodayAndSendEqslFollowsItsBox) {
    TLogItems r = SplitLogLine(Line({.call = "DL1ABC"}));
    r[field::QslSent] = "20111231";
    r[field::EqslSent] = "20111230";
    Load({JoinLogItems(r)});
    settings.eQSL_Call = "K1ZZ";
    main.sgLog.SetSelectedRow(1);
    bool sendEnabledAtOpen = true;
    OnModal([&](ui::Form& f) {
        auto& e = static_cast<TfrmEditRec&>(f);
        sendEnabledAtOpen = e.btnSendeQSL.Enabled();
        e.cbQSLSent.SetChecked(false);
        e.cbQSLRcvd.SetChecked(true);
        e.cbeQSLSent.SetChecked(false);  // enables "Send eQSL" again
        EXPECT_TRUE(e.btnSendeQSL.Enabled());
        e.btnSendeQSL.Click();
        return ui::ModalResult::Ok;
    });
    window.sgLogDblClick();
    EXPECT_FALSE(sendEnabledAtOpen);
    EXPECT_EQ(eqsl, (std::vector<std::size_t>{0}));
    const TLogItems out = SplitLogLine(log.Lines()[0]);
    EXPECT_EQ(out[field::QslSent], "");
    EXPECT_EQ(out[field::QslRcvd], "20120405");
    EXPECT_EQ(out[field::EqslSent], "");

    // Ticking it again stores today's date; without an eQSL call the
    // button stays off.
    settings.eQSL_Call.clear();
    OnModal([&](ui::Form& f) {
        auto& e = static_cast<TfrmEditRec&>(f);
        e.cbQSLSent.SetChecked(true);
        EXPECT_FALSE(e.btnSendeQSL.Enabled());
        return ui::ModalResult::Ok;
    });
    window.sgLogDblClick();
    EXPECT_EQ(SplitLogLine(log.Lines()[0])[field::QslSent], "20120405");
}

TEST_F(Editor, SendEqslSendsTheContactAsShownAndTicksItsBoxWhenSent) {
    Load({Line({.call = "DL1ABC", .stamp = "20120101103000", .hz = "14070500"})});
    settings.eQSL_Call = "K1ZZ";
    std::vector<TfrmEditRec::EqslContact> sent;
    bool answer = false;
    editor.SendEqsl = [&](const TfrmEditRec::EqslContact& c, std::function<void(bool)> done) {
        sent.push_back(c);
        EXPECT_EQ(editor.txSending.Caption(), "Sending...");
        EXPECT_FALSE(editor.btnSendeQSL.Enabled());
        done(answer);
    };
    main.sgLog.SetSelectedRow(1);
    struct Step {
        const char* date;
        const char* time;
        bool answer;
        bool ticked, enabled;
        const char* status;
    } steps[] = {
        {"2012-01-01", "10:30", false, false, true, ""},  // refused: try again
        {"2012-02-30", "10:30", true, false, true, ""},   // no such day
        {"2012-01-01", "24:00", true, false, true, ""},   // no such time
        {"2012-0a-01", "10:30", true, false, true, ""},   // not a number
        {"2012-01-01", "10:45", true, true, false, "Sent"},
    };
    OnModal([&](ui::Form&) {
        for (const Step& st : steps) {
            ui.Messages.clear();
            editor.edDate.SetText(st.date);
            editor.edTime.SetText(st.time);
            answer = st.answer;
            editor.btnSendeQSL.Click();
            EXPECT_EQ(editor.cbeQSLSent.Checked(), st.ticked) << st.date << " " << st.time;
            EXPECT_EQ(editor.btnSendeQSL.Enabled(), st.enabled) << st.date << " " << st.time;
            EXPECT_EQ(editor.txSending.Caption(), st.status) << st.date << " " << st.time;
        }
        return ui::ModalResult::Ok;
    });
    window.sgLogDblClick();
    ASSERT_EQ(sent.size(), 2u);  // the three bad starts never went out
    EXPECT_EQ(sent[1].Call, "DL1ABC");
    EXPECT_EQ(sent[1].Date, "20120101");
    EXPECT_EQ(sent[1].Time, "104500");
    EXPECT_EQ(sent[1].FreqHz, "14070000");  // the editor's MHz text
    EXPECT_EQ(sent[1].Mode, "CW");
    EXPECT_EQ(sent[1].RstSent, "599");
    EXPECT_EQ(eqsl, (std::vector<std::size_t>(5, 0)));
    // OK writes the ticked box as today's date.
    EXPECT_EQ(SplitLogLine(log.Lines()[0])[field::EqslSent], "20120405");
}

TEST_F(Editor, SendEqslSaysWhenTheStartIsNoDate) {
    Load({Line({.call = "DL1ABC"})});
    settings.eQSL_Call = "K1ZZ";
    editor.SendEqsl = [](const TfrmEditRec::EqslContact&, std::function<void(bool)>) {
        ADD_FAILURE() << "sent";
    };
    editor.Fill(SplitLogLine(log.Lines()[0]), "");
    editor.FormShow();
    editor.edDate.SetText("2012-13-01");
    editor.btnSendeQSL.Click();
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Text, "Data format error");
    EXPECT_EQ(ui.Messages[0].Caption, "Error");
    EXPECT_EQ(ui.Messages[0].Type, ui::MsgType::Warning);
    EXPECT_TRUE(editor.btnSendeQSL.Enabled());
    EXPECT_EQ(editor.txSending.Caption(), "");
}

TEST_F(Editor, FieldChecksWarnButNeverBlockOk) {
    Load({Line({.call = "DL1ABC"})});
    struct Case {
        ui::Edit TfrmEditRec::*field;
        const char* text;
        const char* message;  // empty: no warning
    } cases[] = {
        {&TfrmEditRec::edDate, "2012-13-01", "Date format invalid"},
        {&TfrmEditRec::edDate, "2012-01-01", ""},
        {&TfrmEditRec::edTime, "25:00", "Time format invalid"},
        {&TfrmEditRec::edTimeEnded, "1000", "Time format invalid"},
        {&TfrmEditRec::edFreq, "14070", "Frequency format invalid"},
        {&TfrmEditRec::edFreq, "14.070", ""},
        {&TfrmEditRec::edRSTs, "5NN", "Report invalid"},
        {&TfrmEditRec::edRSTs, "599", ""},
        {&TfrmEditRec::edIOTA, "EU5", "IOTA format invalid (should be XX-nnn)"},
        {&TfrmEditRec::edIOTA, "", ""},
    };
    editor.Fill(SplitLogLine(log.Lines()[0]), "");
    for (const Case& c : cases) {
        ui.Messages.clear();
        ui::Edit& field = editor.*(c.field);
        field.SetText(c.text);
        field.OnExit();
        if (*c.message) {
            ASSERT_EQ(ui.Messages.size(), 1u) << c.text;
            EXPECT_EQ(ui.Messages[0].Text, c.message);
            EXPECT_EQ(ui.Messages[0].Type, ui::MsgType::Error);
            EXPECT_EQ(ui.Messages[0].Caption, "Tarvo");
        } else {
            EXPECT_TRUE(ui.Messages.empty()) << c.text;
        }
    }

    // A valid locator puts its distance into "Custom"; OK stores an invalid
    // date as shown.
    settings.Own = LocatorToLatLon("FN31PR");
    main.sgLog.SetSelectedRow(1);
    OnModal([](ui::Form& f) {
        auto& e = static_cast<TfrmEditRec&>(f);
        e.edGrid.SetText("JO62QM");
        e.edGrid.OnExit();
        e.edDate.SetText("2012-1-1");
        return ui::ModalResult::Ok;
    });
    window.sgLogDblClick();
    const TLogItems out = SplitLogLine(log.Lines()[0]);
    EXPECT_EQ(out[field::Grid], "JO62QM");
    EXPECT_EQ(out[field::Custom].rfind("QRB: ", 0), 0u) << out[field::Custom];
    EXPECT_EQ(out[field::Custom],
              QrbText(GreatCircle(false, settings.Own, LocatorToLatLon("JO62QM")).DistanceKm));
    EXPECT_EQ(out[field::QsoDateTime], "201211100000");
}

TEST_F(Editor, KeysLookUpLinksAndWindowPlace) {
    int restored = 0, saved = 0;
    editor.RestorePos = [&](ui::Form&) { ++restored; };
    editor.SavePos = [&](ui::Form&) { ++saved; };
    Load({Line({.call = "DL1ABC"})});
    main.sgLog.SetSelectedRow(1);
    OnModal([&](ui::Form& f) {
        auto& e = static_cast<TfrmEditRec&>(f);
        EXPECT_EQ(e.txLookup.Hint(), "Lookup call at One");
        EXPECT_EQ(e.txLookup2.Hint(), "Lookup call at Two");
        e.edCall.SetText("");
        ui::TypeText(e.edCall, "g4xyz");
        e.edName.SetText("");
        ui::TypeText(e.edName, "hans");
        e.edGrid.SetText("");
        ui::TypeText(e.edGrid, "jo62qm");
        e.txLookup2.Click();
        return ui::ModalResult::Cancel;
    });
    window.sgLogDblClick();
    EXPECT_EQ(editor.edCall.Text(), "G4XYZ");
    EXPECT_EQ(editor.edName.Text(), "Hans");
    EXPECT_EQ(editor.edGrid.Text(), "JO62qm");
    EXPECT_EQ(opened, (std::vector<std::string>{"https://two.example/db/G4XYZ"}));
    EXPECT_EQ(restored, 1);
    EXPECT_EQ(saved, 1);

    // The main window's links show where they go.
    window.txLookupClick(1, "DL1ABC");
    EXPECT_EQ(opened.back(), "https://one.example/call?entry=DL1ABC");
    EXPECT_EQ(main.StatusBar.Caption(),
              "Opening https://one.example/call?entry=DL1ABC in your browser");
    EXPECT_EQ(status.Hold(), 5);
}

}  // namespace
