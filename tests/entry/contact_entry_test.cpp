/*
 * Drives the contact entry through the fields, buttons and keys of the main form, then reads the
 * result back from the log lines, the grid, the status bar and the recorded message boxes. A test
 * starts the program with StartWith, giving settings as XML elements and, where needed, the text
 * of an existing log; main(), log() and entry() are used after that. FillValidContact supplies an
 * entry that passes the save checks, so a test changes just the field it is about. Time comes from
 * the fixture's clock `now`, counted in days, and Tick runs the main timer that enables Save.
 */
#include "entry/contact_entry.h"

#include "logbook/field_checks.h"
#include "logbook/geometry.h"
#include "logbook/logbook_support.h"

namespace {

using log_test::LogbookApp;
using log_test::RecordLine;

class ContactEntry : public LogbookApp {};

// Pins the order of the checks as well as their texts. With k = 2 the date and time are good while
// the call, frequency and both reports are bad, and the one message must be "Callsign invalid":
// the first failure ends the save.
TEST_F(ContactEntry, SaveChecksRunInOrderAndAFailureSavesNothing) {
    StartWith("");
    TfrmMain& f = main();
    struct Break {
        ui::Edit* field;
        const char* value;
        const char* message;
    };
    // The rows stand in the order in which SaveContact checks the fields, so a new check needs its
    // row at the matching place.
    const Break breaks[] = {
        {&f.edDate, "2012/04/05", "Date format invalid. Use format YYYY-MM-DD"},
        {&f.edTime, "1430", "Time format invalid. Use format HH:MM"},
        {&f.edCall, "DL", "Callsign invalid"},
        {&f.edFreq, "14070", "Frequency format invalid. Use format 9.999 (MHz)"},
        {&f.edRSTs, "5NN", "RSTS invalid"},
        {&f.edRSTr, "", "RSTR invalid"},
    };
    // Breaking field k and every field after it gives the message of k.
    for (std::size_t k = 0; k < std::size(breaks); ++k) {
        // Repairs what the previous pass broke. Without it the bad date of pass 0 would still be
        // there in pass 1 and give its message instead of the one for the time.
        FillValidContact();
        for (std::size_t j = k; j < std::size(breaks); ++j)
            breaks[j].field->SetText(breaks[j].value);
        ui.Messages.clear();
        app->Entry->SaveContact();
        // Stops the test here, because the lines below index element 0, which an empty list does
        // not have.
        ASSERT_EQ(ui.Messages.size(), 1u);
        EXPECT_EQ(ui.Messages[0].Text, breaks[k].message);
        EXPECT_EQ(ui.Messages[0].Type, ui::MsgType::Error);
        EXPECT_EQ(ui.Messages[0].Caption, "Tarvo");
    }
    EXPECT_EQ(log().RecordCount(), 0u);
    // One row is the heading alone; the first record appears in row 1.
    EXPECT_EQ(f.sgLog.RowCount(), 1);
    EXPECT_FALSE(platform::FileExists(LogPath()));
    EXPECT_FALSE(log().LogChanged);
    EXPECT_EQ(f.edCall.Text(), "DL1ABC");  // nothing was cleared
}

// Follows one contact from Log start to the text in the log file. The start fills date, time and
// reports, the end fixes the duration, and the save turns the fields into a record, appends it and
// clears the entry.
TEST_F(ContactEntry, ALoggedContactBecomesOneRecordLine) {
    StartWith("<My_Call Value=\"DL9TST\"/><My_Locator Value=\"JO31\"/>");
    TfrmMain& f = main();
    f.btnLogStart.Click();
    EXPECT_EQ(f.edDate.Text(), "2012-04-05");
    EXPECT_EQ(f.edTime.Text(), "14:30");
    EXPECT_EQ(f.edRSTs.Text(), "599");
    EXPECT_EQ(f.edRSTr.Text(), "599");
    EXPECT_TRUE(app->Entry->QsoInProgress);
    f.edCall.SetText("G4XYZ");
    // Typed with two decimals, it is stored in Hz as 14070000 and shown in the grid as 14.070.
    f.edFreq.SetText("14.07");
    f.cbMode.SetText("CW");
    f.edRSTr.SetText("579");
    // A semicolon separates the fields of a record line, so one inside a value would shift the
    // fields after it. The record holds "John", and likewise "Leeds" without its blanks and "tnx
    // fb" without the angle brackets.
    f.edName.SetText("John;");
    f.edQTH.SetText(" Leeds ");
    f.edGrid.SetText("IO93fs");
    f.edNotes.SetText("tnx <fb>");
    // The clock counts days, so 125.7 seconds are divided by 86400. 14:30:00 becomes 14:32:05.7,
    // shown as 14:32, and the fraction is dropped from the duration, leaving 125.
    now += 125.7 / 86400;
    f.btnLogEnd.Click();
    EXPECT_EQ(f.StatusBar.Caption(), "QSO ended at 14:32");
    // Ending the contact leaves the start time in the field, and the record takes its date and
    // time from the start.
    EXPECT_EQ(f.edTime.Text(), "14:30");
    app->Entry->SaveContact();

    // The expected distance is worked out with the program's own functions, so this test checks
    // that it is stored in the last used field, not that the geometry is right.
    const logbook::PathResult path = logbook::GreatCircle(false, logbook::LocatorToLatLon("JO31"),
                                                          logbook::LocatorToLatLon("IO93fs"));
    const std::string line =
        "DL9TST;G4XYZ;20120405143000;125;;;14070000;0;;CW;599;579;;;John;Leeds;tnx "
        "fb;;;;;IO93fs;;;;" +
        logbook::QrbText(path.DistanceKm) + ";";
    // Compares the whole file, so a second line or a missing line end would fail too.
    EXPECT_EQ(LogText(), line + "\n");
    // The row shows the record as it will after a reload.
    EXPECT_EQ(f.sgLog.Row(1),
              (std::vector<std::string>{"2012-04-05", "14:30", "14.070", "CW", "G4XYZ", "599",
                                        "579", "John", "Leeds", "tnx fb"}));
    EXPECT_TRUE(log().LogChanged);
    EXPECT_FALSE(app->Entry->QsoInProgress);
    EXPECT_FALSE(entry().SavingRecord);
    // The entry is ready for the next contact; the reports stay.
    for (ui::Edit* e :
         {&f.edDate, &f.edTime, &f.edFreq, &f.edCall, &f.edName, &f.edQTH, &f.edGrid, &f.edNotes})
        EXPECT_EQ(e->Text(), "") << e->Name();
    EXPECT_EQ(f.edRSTs.Text(), "599");
    EXPECT_EQ(f.cbMode.Text(), "CW");

    // Typed by hand, without Log start: duration 0, and no locator no QRB.
    FillValidContact("W1AW");
    app->Entry->SaveContact();
    const logbook::TLogItems second = logbook::SplitLogLine(log().Lines().at(1));
    EXPECT_EQ(second[logbook::field::Duration], "0");
    EXPECT_EQ(second[logbook::field::Custom], "");
    EXPECT_EQ(second[logbook::field::Freq], "14070000");
}

// The grid shows a saved contact from the log itself, as it shows the loaded
// ones: a change to the record (the editor's) shows at once, and the grid
// keeps no copy of the row.
TEST_F(ContactEntry, ASavedRowIsReadFromTheLog) {
    StartWith("");
    TfrmMain& f = main();
    FillValidContact("G4XYZ");
    f.edName.SetText("John");
    app->Entry->SaveContact();
    // The column comes first, then the row: column 7 is the name, and grid row 1 is record 0 of
    // the log because of the heading.
    ASSERT_EQ(f.sgLog.Cell(7, 1), "John");
    logbook::TLogItems r = logbook::SplitLogLine(log().Lines().at(0));
    r[logbook::field::Name] = "Jean";
    // Nothing tells the grid to refresh after this, so "Jean" can appear below only if the cell is
    // read from the log.
    ASSERT_TRUE(log().ReplaceRecord(0, r).ok);
    EXPECT_EQ(f.sgLog.Cell(7, 1), "Jean");
}

// Both moments are in days and 0 means unset. Without the check for 0, an end time alone would
// give a duration of some 46000 days.
TEST(ContactDuration, WholeSecondsAndZeroWhenEitherEndIsUnset) {
    // At this size a double still resolves less than a microsecond, so rounding cannot carry 125.7
    // seconds across a whole second.
    const double day = 46000.5;  // some moment, in days
    EXPECT_EQ(logbook::DurationSeconds(day, day + 125.7 / 86400), 125);
    EXPECT_EQ(logbook::DurationSeconds(0, 0), 0);
    EXPECT_EQ(logbook::DurationSeconds(0, day), 0);  // only an end time came from the queue
    EXPECT_EQ(logbook::DurationSeconds(day, 0), 0);
}

// Short numbers are padded to three digits ("9" gives "010") and a number may outgrow its width
// ("999" gives "1000"). Text that is empty or holds anything but digits gives no value, which lets
// the caller leave the field as it is.
TEST(ContactSerial, CountsUpWithAtLeastThreeOrFourDigits) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"001", "002"},   {"0999", "1000"},      {"999", "1000"},    {"9", "010"},
        {"1000", "1001"}, {"ABC", std::nullopt}, {"", std::nullopt}, {"12A", std::nullopt}};
    for (const auto& [in, out] : cases) EXPECT_EQ(logbook::NextSerial(in), out) << in;
}

// The serial sent moves on after a save, the focus goes back to the call, and the reports are kept
// for the next contact.
TEST_F(ContactEntry, InContestModeTheSerialCountsUpAndTheReportsStay) {
    StartWith(
        "<Contest_mode Value=\"True\"/><Contest_start_date Value=\"2012/01/01\"/>"
        "<Contest_start_time Value=\"00:00\"/>");
    TfrmMain& f = main();
    EXPECT_TRUE(f.edExchs.Enabled());
    ui::TypeText(f.edExchr, "14b");
    EXPECT_EQ(f.edExchr.Text(), "14B");
    f.edExchs.SetText("0999");
    // Must leave the serial sent alone, since the saved record is expected to carry the 0999 set
    // above.
    FillValidContact();
    app->Entry->SaveContact();
    EXPECT_EQ(f.edExchs.Text(), "1000");
    EXPECT_EQ(f.edRSTs.Text(), "599");
    EXPECT_EQ(f.edRSTr.Text(), "579");
    EXPECT_EQ(f.ActiveControl(), &f.edCall);
    // The record keeps the number that was sent; the count goes up only for the contact after it.
    EXPECT_EQ(logbook::SplitLogLine(log().Lines().at(0))[logbook::field::ExchSent], "0999");

    // NextSerial has no successor for this text, so the save leaves it in place.
    f.edExchs.SetText("ABC");
    FillValidContact("G4XYZ");
    app->Entry->SaveContact();
    EXPECT_EQ(f.edExchs.Text(), "ABC");
}

// Without Real_Reports the reports are the fixed 59 or 599. With it the meter gives the middle
// digit of the report sent, so 7 bars make "57" and 4 make "549", while 15 bars are held at 9; the
// received report stays empty to be typed. Contest mode overrides this and goes back to the fixed
// reports.
TEST_F(ContactEntry, StartReportsFollowTheModeAndTheMeter) {
    struct Case {
        const char* settings;
        int modeClass, meter;
        const char *rsts, *rstr;
    };
    const Case cases[] = {
        {"", 1, 0, "59", "59"},
        {"", 2, 0, "599", "599"},
        {"<Real_Reports Value=\"True\"/>", 1, 7, "57", ""},
        {"<Real_Reports Value=\"True\"/>", 3, 4, "549", ""},
        {"<Real_Reports Value=\"True\"/>", 2, 15, "599", ""},
        {"<Real_Reports Value=\"True\"/><Contest_mode Value=\"True\"/>", 1, 7, "59", "59"},
    };
    for (const Case& c : cases) {
        // Ends the program of the previous case before StartWith makes a new one, so that each
        // case begins with empty report fields and its own settings.
        app.reset();
        StartWith(c.settings);
        app->Radio.ModeClass = static_cast<radio::ModeClass>(c.modeClass);
        app->Radio.MeterBars = c.meter;
        app->Entry->StartContact();
        EXPECT_EQ(main().edRSTs.Text(), c.rsts) << c.settings << c.modeClass;
        EXPECT_EQ(main().edRSTr.Text(), c.rstr) << c.settings << c.modeClass;
        // A report already there stays.
        main().edRSTs.SetText("33");
        app->Entry->StartContact();
        EXPECT_EQ(main().edRSTs.Text(), "33");
    }
}

// Answering No must leave the entry and the running contact untouched. Yes clears both, along with
// the lookup button and the TX lock, but keeps the serial sent.
TEST_F(ContactEntry, NewAsksBeforeAbandoningAContact) {
    StartWith("<Real_Reports Value=\"True\"/>");
    TfrmMain& f = main();
    app->Entry->StartContact();
    FillValidContact();
    f.edExchs.SetText("007");
    f.txLookup.SetVisible(true);
    f.cbTXLock.SetChecked(true);
    // The answer is put in place before the click, because the question is asked and answered
    // while Click runs.
    ui.MessageAnswers = {ui::ModalResult::No};
    f.btnLogNew.Click();
    EXPECT_EQ(ui.LastMessage(), "Abandon contact with DL1ABC?");
    EXPECT_EQ(f.edCall.Text(), "DL1ABC");
    EXPECT_TRUE(app->Entry->QsoInProgress);

    ui.MessageAnswers = {ui::ModalResult::Yes};
    f.btnLogNew.Click();
    EXPECT_EQ(f.edCall.Text(), "");
    EXPECT_EQ(f.edRSTs.Text(), "");  // cleared with Real_Reports
    EXPECT_EQ(f.edExchs.Text(), "007");
    EXPECT_FALSE(f.txLookup.Visible());
    EXPECT_FALSE(f.cbTXLock.Checked());
    EXPECT_FALSE(app->Entry->QsoInProgress);
    // 0 is the unset start that DurationSeconds recognises, so an abandoned contact cannot lend
    // its start to the next one.
    EXPECT_EQ(entry().QsoStartedAt, 0);
}

TEST_F(ContactEntry, TypedLettersAndFieldExits) {
    StartWith("<My_Locator Value=\"JO31\"/>");
    TfrmMain& f = main();
    struct Typing {
        ui::Edit* field;
        const char *typed, *shown;
    };
    // The call is raised throughout, the name and QTH only in their first letter, and the locator
    // in its first two letters.
    const Typing typing[] = {{&f.edCall, "dl1abc/p", "DL1ABC/P"},
                             {&f.edName, "hans", "Hans"},
                             {&f.edQTH, "bad nr berlin", "Bad nr berlin"},
                             {&f.edGrid, "jo62qm", "JO62qm"}};
    for (const Typing& t : typing) {
        ui::TypeText(*t.field, t.typed);
        EXPECT_EQ(t.field->Text(), t.shown);
    }
    EXPECT_TRUE(f.txLookup.Visible());

    // An exit check runs when a field loses the focus, so the field must first have it. The queued
    // messages are then run because a failed check may move the focus back only after the exit is
    // over.
    auto leave = [&](ui::Edit& e) {
        e.SetFocus();
        f.edNotes.SetFocus();
        ui.ProcessMessages();
    };
    f.edFreq.SetText("7.03");
    leave(f.edFreq);
    EXPECT_EQ(f.edFreq.Text(), "7.030");
    struct BadExit {
        ui::Edit* field;
        const char *value, *message;
    };
    const BadExit bad[] = {
        {&f.edDate, "2012-13-01", "Date format invalid. Use format YYYY-MM-DD"},
        {&f.edTime, "25:00", "Time format invalid. Use format HH:MM"},
        {&f.edFreq, "fourteen", "Frequency format invalid. Use format 9.999 (MHz)"}};
    for (const BadExit& b : bad) {
        b.field->SetText(b.value);
        ui.Messages.clear();
        leave(*b.field);
        EXPECT_EQ(ui.LastMessage(), b.message);
        EXPECT_EQ(f.ActiveControl(), b.field);
        // The focus is back in this field, so the next leave() exits it first; bad text left here
        // would be checked again at that moment.
        b.field->SetText("");
    }

    // A typed time re-bases the contact on the date and time.
    f.edDate.SetText("2012-04-06");
    f.edTime.SetText("08:15");
    leave(f.edTime);
    // The last argument is the minute of the day: 8 * 60 + 15 = 495 for 08:15.
    EXPECT_EQ(entry().QsoStartedAt, logbook::MakeDateTime(2012, 4, 6, 8 * 60 + 15));
    // Start and end are the same moment, so the duration is 0 until a later end is set.
    EXPECT_EQ(entry().QsoEndedAt, entry().QsoStartedAt);

    // The field still holds the JO62qm typed in the first loop.
    leave(f.edGrid);
    const logbook::PathResult p = logbook::GreatCircle(false, logbook::LocatorToLatLon("JO31"),
                                                       logbook::LocatorToLatLon("JO62qm"));
    EXPECT_EQ(f.StatusBar.Caption(), logbook::QrbQtfText(p.DistanceKm, p.BearingDeg));

    // Leaving the field with a bad call gives a warning, whereas saving with one gives an error
    // with another text.
    f.edCall.SetText("X1");
    ui.Messages.clear();
    leave(f.edCall);
    EXPECT_EQ(ui.LastMessage(), "Invalid call");
    EXPECT_EQ(ui.Messages.at(0).Type, ui::MsgType::Warning);
}

// In contest mode the received exchange is needed as well as the fields of a plain contact.
TEST_F(ContactEntry, SaveIsEnabledWhenEveryNeededFieldHoldsText) {
    StartWith("<Contest_mode Value=\"True\"/>");
    TfrmMain& f = main();
    // The button follows the fields only when the main timer runs, so each change needs a tick
    // before the button is checked.
    Tick();
    EXPECT_FALSE(f.btnLogSave.Enabled());
    FillValidContact();
    Tick();
    EXPECT_FALSE(f.btnLogSave.Enabled());  // contest mode wants the received exchange
    f.edExchr.SetText("001");
    Tick();
    EXPECT_TRUE(f.btnLogSave.Enabled());
    // Enter in an entry field saves.
    ui::PressKey(f.edNotes, ui::VK_RETURN);
    EXPECT_EQ(log().RecordCount(), 1u);
    Tick();
    EXPECT_FALSE(f.btnLogSave.Enabled());
}

// A connected radio fills the frequency, and the mode label fills the mode only while none is
// selected.
TEST_F(ContactEntry, FrequencyAndModeComeFromTheRadioWhenConnected) {
    StartWith("");
    TfrmMain& f = main();
    ASSERT_EQ(f.cbMode.Count(), 70);
    EXPECT_EQ(f.cbMode.Item(3), "BPSK31");
    EXPECT_EQ(f.cbMode.Item(69), "VOI");
    // The radio reports kHz and the field shows MHz with three decimals, so 7030.2 becomes 7.030.
    app->Radio.FrequencyKHz = 7030.2L;
    f.lbMode.SetCaption("CW");
    app->Entry->FillFreqAndMode();
    EXPECT_EQ(f.edFreq.Text(), "");  // not connected
    app->Link.Connected = true;
    app->Entry->FillFreqAndMode();
    EXPECT_EQ(f.edFreq.Text(), "7.030");
    EXPECT_EQ(f.cbMode.Text(), "CW");
    f.lbMode.SetCaption("USB");
    app->Entry->FillFreqAndMode();
    EXPECT_EQ(f.cbMode.Text(), "CW");  // a chosen mode stays
    // Takes the selection away, so that the next call is free to choose a mode; "DATA" then
    // matches no item and the index stays -1.
    f.cbMode.SetItemIndex(-1);
    f.lbMode.SetCaption("DATA");
    app->Entry->FillFreqAndMode();
    EXPECT_EQ(f.cbMode.ItemIndex(), -1);
    // The flag was set by hand, so it is put back before the program is taken down.
    app->Link.Connected = false;
}

// Leaving the field looks the call up in the log, reports the last contact and copies its name,
// QTH and locator into the entry.
TEST_F(ContactEntry, LeavingTheCallFieldShowsAnEarlierContact) {
    logbook::TLogItems r = logbook::SplitLogLine(RecordLine("DL1ABC", "20120101100000"));
    r[logbook::field::Name] = "Hans";
    r[logbook::field::Qth] = "Berlin";
    r[logbook::field::Grid] = "JO62qm";
    StartWith("", logbook::JoinLogItems(r) + "\n", true);
    TfrmMain& f = main();
    f.edFreq.SetText("14.070");
    f.cbMode.SetText("CW");
    f.edCall.SetText("DL1ABC");
    f.edCall.SetFocus();
    f.edNotes.SetFocus();
    EXPECT_EQ(ui.LastMessage(), "QSO before!");
    EXPECT_EQ(ui.Messages.back().Type, ui::MsgType::Information);
    EXPECT_NE(f.StatusBar.Caption().find("DL1: Fed. Rep. of Germany (EU) CQ: 14 ITU: 28"),
              std::string::npos);
    EXPECT_NE(f.StatusBar.Caption().find("  Last QSO on 2012-01-01 at 10:00 on 20m CW."),
              std::string::npos);
    EXPECT_EQ(f.edName.Text(), "Hans");
    EXPECT_EQ(f.edQTH.Text(), "Berlin");
    EXPECT_EQ(f.edGrid.Text(), "JO62qm");
    EXPECT_TRUE(f.txLookup2.Visible());

    // The same call again shows nothing new.
    ui.Messages.clear();
    f.edCall.SetFocus();
    f.edNotes.SetFocus();
    EXPECT_TRUE(ui.Messages.empty());

    // A new call: no earlier contact; the status tells the news.
    f.edCall.SetText("KH6AB");
    f.edCall.SetFocus();
    f.edNotes.SetFocus();
    EXPECT_TRUE(ui.Messages.empty());
    EXPECT_NE(f.StatusBar.Caption().find("KH6: Hawaii (OC)"), std::string::npos);
    // The one logged contact is with Europe, which makes Oceania new.
    EXPECT_NE(f.StatusBar.Caption().find("  New continent."), std::string::npos);
}

TEST_F(ContactEntry, InContestModeADuplicateClearsTheCall) {
    // The contest begins at 00:00 on the day of the logged contact, so that contact of 10:00 falls
    // within it.
    StartWith(
        "<Contest_mode Value=\"True\"/><Contest_start_date Value=\"2012/01/01\"/>"
        "<Contest_start_time Value=\"00:00\"/>",
        RecordLine("DL1ABC", "20120101100000") + "\n", true);
    TfrmMain& f = main();
    app->Entry->CheckWorkedBefore("DL1ABC", "20m", "CW");
    EXPECT_EQ(ui.LastMessage(), "QSO before!");
    EXPECT_NE(f.StatusBar.Caption().find("Worked on 20m CW (2012-01-01 10:00)"), std::string::npos);
    EXPECT_EQ(f.edCall.Text(), "");
    ui.ProcessMessages();  // the focus moves once the exit that ran the check is over
    EXPECT_EQ(f.ActiveControl(), &f.edCall);
    // A call not yet worked sends the focus on to the received exchange instead of back to the
    // call.
    app->Entry->CheckWorkedBefore("G4XYZ", "20m", "CW");
    ui.ProcessMessages();
    EXPECT_EQ(f.ActiveControl(), &f.edExchr);
}

// Enter saves the entry as it is at that moment, whether or not the main
// timer has enabled Save since the last key; keys that reach the window while
// the save runs belong to the next contact.
TEST_F(ContactEntry, EnterSavesAtOnceAndKeysTypedAfterItGoToTheNextContact) {
    StartWith("");
    TfrmMain& f = main();
    // Both passes run in the same program and log, so they use different calls and compare the
    // record count with the one before the save.
    for (const bool tickFirst : {false, true}) {
        SCOPED_TRACE(tickFirst ? "after a tick" : "before any tick");
        Tick();  // Save is disabled for the empty entry
        ASSERT_FALSE(f.btnLogSave.Enabled());
        FillValidContact(tickFirst ? "G4XYZ" : "DL1ABC");
        ui::TypeText(f.edName, "john");
        if (tickFirst) Tick();
        // The window system delivers these while the save is running.
        ui.QueueAsync([&] { ui::TypeText(f.edName, "jean"); });
        const std::size_t before = log().RecordCount();
        ui::PressKey(f.edName, ui::VK_RETURN);
        // Delivers the queued keys if the save has not already done so; either way "jean" must
        // land in the cleared entry, not in the record.
        ui.ProcessMessages();
        ASSERT_EQ(log().RecordCount(), before + 1);
        EXPECT_EQ(logbook::SplitLogLine(log().Lines().back())[logbook::field::Name], "John");
        EXPECT_EQ(f.edName.Text(), "Jean");
        EXPECT_EQ(f.edCall.Text(), "");
        // The late keys left "Jean" behind, and the next pass expects an empty entry before it
        // types its own name.
        f.edName.SetText("");
    }
}

// A duplicate abandoned in contest mode leaves no start behind: the next
// contact is logged at the time it is saved. A time typed by hand stays.
TEST_F(ContactEntry, InContestModeAContactIsLoggedWhenSavedNotWhenADupeStarted) {
    StartWith(
        "<Contest_mode Value=\"True\"/><Contest_start_date Value=\"2012/04/05\"/>"
        "<Contest_start_time Value=\"00:00\"/>",
        RecordLine("DL1ABC", "20120405120000") + "\n", true);
    TfrmMain& f = main();
    // No later step sets the frequency again before G4XYZ is saved, and a save needs a valid one,
    // so clearing the duplicate must leave it in place.
    f.edFreq.SetText("14.070");
    f.cbMode.SetText("CW");
    f.btnLogStart.Click();  // 14:30
    ui::TypeText(f.edCall, "DL1ABC");
    app->Entry->edCallExit();
    ASSERT_EQ(ui.LastMessage(), "QSO before!");
    EXPECT_EQ(f.edTime.Text(), "");
    EXPECT_FALSE(entry().QsoInProgress);

    // A day has 1440 minutes, so this moves the clock on by six.
    now += 6.0 / 1440;  // 14:36
    ui::TypeText(f.edCall, "G4XYZ");
    app->Entry->edCallExit();
    ui::TypeText(f.edExchr, "005");
    ui::PressKey(f.edExchr, ui::VK_RETURN);
    ASSERT_EQ(log().RecordCount(), 2u);
    const logbook::TLogItems saved = logbook::SplitLogLine(log().Lines().back());
    EXPECT_EQ(saved[logbook::field::Call], "G4XYZ");
    // 14:36 is the moment of the save; 143000 here would mean that the start of the duplicate had
    // survived.
    EXPECT_EQ(saved[logbook::field::QsoDateTime], "20120405143600");
    EXPECT_EQ(saved[logbook::field::Name], "");  // not the duplicate's

    FillValidContact("W1AW");  // 14:30 typed in
    f.edExchr.SetText("006");
    ui::PressKey(f.edExchr, ui::VK_RETURN);
    ASSERT_EQ(log().RecordCount(), 3u);
    // The clock still stands at 14:36, so 14:30 can only come from the time field.
    EXPECT_EQ(logbook::SplitLogLine(log().Lines().back())[logbook::field::QsoDateTime],
              "20120405143000");
}

}  // namespace
