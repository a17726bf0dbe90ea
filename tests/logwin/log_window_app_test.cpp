// The log window inside the whole program: the main window's grid reaches
// the editor and the statistics, and the editor keeps its place.
#include "exchange/adif_import.h"
#include "exchange/export_form.h"
#include "logwin/log_form.h"
#include "logwin/log_window.h"
#include "logwin/editrec_form.h"
#include "logwin/stats_form.h"
#include "logbook/logbook_support.h"

namespace {

using log_test::LogbookApp;
using log_test::RecordLine;

class LogWindowInTheProgram : public LogbookApp {};

TEST_F(LogWindowInTheProgram, TheGridOpensTheEditorWhichKeepsItsPlace) {
    StartWith("<EditRecWinPos Top=\"40\" Left=\"50\" WindowState=\"0\"/><My_Call Value=\"K1ZZ\"/>",
              RecordLine("DL1ABC", "20120101100000") + "\n" +
                  RecordLine("G4XYZ", "20120102100000") + "\n",
              true);
    TfrmMain& f = main();
    f.sgLog.SetSelectedRow(1);
    std::string shownCall;
    int shownLeft = 0;
    ui.OnShowModal = [&](ui::Form& form) {
        auto& e = static_cast<logbook::TfrmEditRec&>(form);
        shownCall = e.edCall.Text();
        shownLeft = e.Left();
        e.edNotes.SetText("via the grid");
        e.SetBounds(70, 80, e.Width(), e.Height());
        return ui::ModalResult::Ok;
    };
    f.sgLog.DblClick();
    EXPECT_EQ(shownCall, "DL1ABC");
    EXPECT_EQ(shownLeft, 50);
    EXPECT_EQ(logbook::SplitLogLine(logbook::SplitFileLines(LogText())[0])[logbook::field::Notes],
              "via the grid");
    EXPECT_EQ(f.sgLog.Cell(9, 1), "via the grid");
    EXPECT_EQ(app->Config.ConfigGetAttributeInteger("Settings", "EditRecWinPos", "Left", -1), 70);
    EXPECT_EQ(app->Config.ConfigGetAttributeInteger("Settings", "EditRecWinPos", "Top", -1), 80);

    // The middle button's menu reaches the statistics of every record.
    ui.OnShowModal = nullptr;
    f.sgLog.OnMouseUp(ui::MouseButton::Middle, 0, 0, 0);
    ASSERT_EQ(ui.Popups.back().Menu, "LogPopupMenu");
    ui::MenuItem* all = f.LogPopupMenu.Find("mnuStats0");
    ASSERT_TRUE(all && all->Enabled);
    all->Click();
    EXPECT_EQ(ui.ModalForms.back(), "frmStats");
    EXPECT_EQ(app->frmStats->sgStats.Cell(1, app->frmStats->sgStats.RowCount() - 1), "2");
}

TEST_F(LogWindowInTheProgram, ABlockOfRowsGoesToTheExportWindowAndTheMenuImports) {
    StartWith("",
              RecordLine("DL1ABC", "20120101100000") + "\n" +
                  RecordLine("G4XYZ", "20120102100000") + "\n" +
                  RecordLine("W1AW", "20120103100000") + "\n",
              true);
    TfrmMain& f = main();
    std::size_t first = 99, last = 99;
    ui.OnShowModal = [&](ui::Form& form) {
        auto& e = static_cast<exchange::TfrmExport&>(form);
        first = e.FirstRecord;
        last = e.LastRecord;
        return ui::ModalResult::Cancel;
    };
    f.sgLog.SetSelection(2, 3);
    f.sgLog.DblClick();
    EXPECT_EQ(ui.ModalForms.back(), app->frmExport->Name());
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(last, 2u);

    // "Import ADIF file" asks for the file.
    ui.OnShowModal = nullptr;
    ui.OpenAnswers = {std::nullopt};
    f.LogPopupMenu.Find("mnuImportADIF")->Click();
    EXPECT_EQ(ui.FileDialogs.size(), 1u);
    EXPECT_EQ(log().RecordCount(), 3u);
}

// An import of older contacts (a confirmation report) during a contest puts
// them behind the contest's records; the dupe answer, the contest export and
// the contest statistics stay what they were.
TEST_F(LogWindowInTheProgram, AnImportDuringAContestChangesNeitherDupesNorTheContestLog) {
    StartWith(
        "<Contest_mode Value=\"True\"/><Duplicate_check Value=\"1\"/>"
        "<Contest_start_date Value=\"2012/04/05\"/><Contest_start_time Value=\"14:00\"/>",
        RecordLine("K3LR", "20120405141000") + "\n", true);
    TfrmMain& f = main();
    home.Write("report.adi",
               "<EOH>\n<CALL:5>KD1EF<QSO_DATE:8>20120301<TIME_ON:4>1200<FREQ:6>14.070"
               "<MODE:2>CW<EOR>\n<CALL:4>K3LR<QSO_DATE:8>20110101<TIME_ON:4>1200<FREQ:6>14.070"
               "<MODE:2>CW<EOR>\n");
    ui.MessageAnswers = {ui::ModalResult::No};  // keep the file
    app->Importer->ImportFile(home.File("report.adi"));
    ASSERT_EQ(log().RecordCount(), 3u);

    ui.Messages.clear();
    entry().CheckWorkedBefore("K3LR", "20m", "CW");
    EXPECT_EQ(ui.LastMessage(), "QSO before!");
    EXPECT_NE(f.StatusBar.Caption().find("Worked on 20m CW (2012-04-05 14:10)"), std::string::npos)
        << f.StatusBar.Caption();

    const std::string out = home.File("contest.adi");
    ui.OnShowModal = [&](ui::Form& form) {
        if (&form == app->frmExport.get()) {
            ui.SaveAnswers = {out};
            app->frmExport->rgADIFExport.SetItemIndex(2);  // contest log fields
            app->frmExport->btnExportADIFClick();
        }
        return ui::ModalResult::Cancel;
    };
    app->LogWin->mnuExport2Click();
    const std::string adif = home.Read("contest.adi");
    EXPECT_NE(adif.find("<CALL:4>K3LR<QSO_DATE:8>20120405"), std::string::npos) << adif;
    EXPECT_EQ(adif.find("KD1EF"), std::string::npos) << adif;
    EXPECT_EQ(adif.find("20110101"), std::string::npos) << adif;

    ui.OnShowModal = nullptr;
    app->LogWin->mnuStats2Click();
    const ui::StringGrid& g = app->frmStats->sgStats;
    EXPECT_EQ(g.Cell(1, g.RowCount() - 1), "1");  // All: K3LR of the contest alone
}

}  // namespace

namespace {

TEST_F(LogWindowInTheProgram, DeleteAsksOnceAndUndoGivesTheFileBackByteForByte) {
    // Contest serials in the exchange, and lines after a blank one that are
    // no records but stay in the file.
    std::string text;
    const char* const calls[] = {"DL1ABC", "G4XYZ", "W1AW", "JA1XX"};
    for (int i = 0; i < 4; ++i) {
        logbook::TLogItems r = logbook::SplitLogLine(
            RecordLine(calls[i], "2012010" + std::to_string(i + 1) + "100000"));
        r[logbook::field::ExchSent] = std::to_string(i + 1);
        text += logbook::JoinLogItems(r) + "\n";
    }
    text += "\n" + RecordLine("VE3AB", "20120105100000") + "\n";
    StartWith("<My_Call Value=\"K1ZZ\"/>", text, true);
    const std::string bak = logbook::BackupFileName(LogPath());

    // Ctrl+L in the call box opens the window.
    ui::Key key = 'L';
    main().edCall.OnKeyDown(key, ui::ssCtrl);
    logbook::TfrmLog& w = *app->frmLog;
    ASSERT_TRUE(w.Visible());
    ASSERT_EQ(w.sgLog.RowCount(), 5);

    w.SortBy(4);                    // DL1ABC G4XYZ JA1XX W1AW
    w.sgLog.PeerSelectRange(2, 3);  // G4XYZ and JA1XX: records 1 and 3
    ui.MessageAnswers = {ui::ModalResult::No};
    key = ui::VK_DELETE;
    w.sgLog.OnKeyDown(key, 0);
    EXPECT_EQ(ui.Messages.back().Text, "Delete 2 contacts from the log?");
    EXPECT_EQ(LogText(), text);

    ui.MessageAnswers = {ui::ModalResult::Yes};
    key = ui::VK_DELETE;
    w.sgLog.OnKeyDown(key, 0);
    const logbook::LogList lines = logbook::SplitFileLines(text);
    EXPECT_EQ(LogText(), lines[0] + "\n" + lines[2] + "\n\n" + lines[5] + "\n");
    EXPECT_EQ(home.Read("tarvo/tarvo.bak"), text) << bak;
    EXPECT_EQ(w.sgLog.RowCount(), 3);
    EXPECT_EQ(main().sgLog.Cell(4, 2), "W1AW");
    EXPECT_EQ(
        logbook::SplitLogLine(logbook::SplitFileLines(LogText())[1])[logbook::field::ExchSent],
        "3");

    // A second delete in the run keeps the first backup.
    w.sgLog.PeerSelectRange(1, 1);
    ui.MessageAnswers = {ui::ModalResult::Yes};
    w.LogMenu.Find("mnuLogDelete")->Click();
    EXPECT_EQ(ui.Messages.back().Text, "Delete 1 contact from the log?");
    EXPECT_EQ(home.Read("tarvo/tarvo.bak"), text);

    // Undo from the main window's log menu, then from the log window's.
    main().sgLog.OnMouseUp(ui::MouseButton::Middle, 0, 0, 0);
    ui::MenuItem* undo = main().LogPopupMenu.Find("mnuUndoDelete");
    ASSERT_TRUE(undo && undo->Enabled);
    undo->Click();
    w.LogMenu.OnPopup();
    ASSERT_TRUE(w.LogMenu.Find("mnuLogUndo")->Enabled);
    w.LogMenu.Find("mnuLogUndo")->Click();
    EXPECT_EQ(LogText(), text);
    EXPECT_EQ(w.sgLog.RowCount(), 5);
    EXPECT_EQ(main().sgLog.Cell(4, 2), "G4XYZ");
    w.LogMenu.OnPopup();
    EXPECT_FALSE(w.LogMenu.Find("mnuLogUndo")->Enabled);
}

TEST_F(LogWindowInTheProgram, TheWindowKeepsItsSizeAndPlace) {
    StartWith("<LogWinPos Top=\"60\" Left=\"70\" Width=\"900\" Height=\"400\" WindowState=\"0\"/>",
              RecordLine("DL1ABC", "20120101100000") + "\n", true);
    main().LogPopupMenu.Find("mnuLogWindow")->Click();
    logbook::TfrmLog& w = *app->frmLog;
    ASSERT_TRUE(w.Visible());
    EXPECT_EQ(w.Caption(), "Log");
    EXPECT_EQ(w.Left(), 70);
    EXPECT_EQ(w.Width(), 900);
    // The grid fills what the window gives it.
    EXPECT_GT(w.sgLog.Height(), 300);
    w.SetBounds(80, 90, 1000, 600);
    w.Close();
    EXPECT_EQ(app->Config.ConfigGetAttributeInteger("Settings", "LogWinPos", "Width", -1), 1000);
    EXPECT_EQ(app->Config.ConfigGetAttributeInteger("Settings", "LogWinPos", "Top", -1), 90);
}

TEST_F(LogWindowInTheProgram, TheEditorsDeleteAsksAndUndoPutsTheRecordBack) {
    const std::string text = RecordLine("DL1ABC", "20120101100000") + "\n" +
                             RecordLine("G4XYZ", "20120102100000") + "\n";
    StartWith("", text, true);
    main().sgLog.SetSelectedRow(1);
    ui.OnShowModal = [](ui::Form& form) {
        static_cast<logbook::TfrmEditRec&>(form).btnDelete.Click();
        return form.GetModalResult();
    };
    ui.MessageAnswers = {ui::ModalResult::Yes};
    main().sgLog.DblClick();
    EXPECT_EQ(ui.Messages.back().Text, "Delete 1 contact from the log?");
    EXPECT_EQ(LogText(), RecordLine("G4XYZ", "20120102100000") + "\n");
    EXPECT_EQ(main().sgLog.Cell(4, 1), "G4XYZ");
    ui.OnShowModal = nullptr;
    main().LogPopupMenu.Find("mnuUndoDelete")->Click();
    EXPECT_EQ(LogText(), text);
}

TEST_F(LogWindowInTheProgram, AContactSavedWhileTheWindowShowsAppearsInIt) {
    StartWith("<My_Call Value=\"K1ZZ\"/>", RecordLine("W1AW", "20120101100000") + "\n", true);
    main().LogPopupMenu.Find("mnuLogWindow")->Click();
    logbook::TfrmLog& w = *app->frmLog;
    w.SortBy(4);
    ASSERT_EQ(w.sgLog.RowCount(), 2);
    FillValidContact("DL1ABC");
    main().btnLogSave.Click();
    ASSERT_EQ(log().RecordCount(), 2u);
    ui.Advance(1100);
    ASSERT_EQ(w.sgLog.RowCount(), 3);
    EXPECT_EQ(w.sgLog.Cell(4, 1), "DL1ABC");
    EXPECT_EQ(w.sgLog.Cell(4, 2), "W1AW");
}

}  // namespace
