// The log window inside the whole program: the main window's grid reaches
// the editor and the statistics, and the editor keeps its place.
#include "exchange/export_form.h"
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

}  // namespace
