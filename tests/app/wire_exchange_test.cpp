// The log exchange inside the whole program: the export window among the
// windows, exporting and importing through the program's own logbook.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "exchange/adif_import.h"
#include "exchange/export_form.h"
#include "logbook/log_file.h"
#include "logbook/log_record.h"
#include "logbook/logbook.h"
#include "support/app_fixture.h"
#include "terminal/chooser_form.h"

namespace {

namespace f = logbook::field;

// Seeds a home folder with a two-record log and starts the whole program on it, so the tests can
// compare the log in memory, the grid and the files on disk.
class ExchangeInProgram : public test_support::AppFixture {
protected:
    // The log must be on disk before Start, since the program takes its records from there. If the
    // program was not created, the fatal assertion also keeps the test body from running on a null
    // app.
    void SetUp() override {
        std::filesystem::create_directories(home.File("tarvo"));
        home.Write("tarvo/tarvo.log", Contact("K1AB") + "\n" + Contact("K2CD") + "\n");
        Start(Conf("<My_Call Value=\"OH2XX\"/>"));
        ASSERT_TRUE(created);
    }

    // Gives one log line without its line end, so callers add "\n" themselves. EqslSent stays
    // unset, which lets the export test recognise the stamp.
    static std::string Contact(const std::string& call) {
        logbook::TLogItems r;
        r[f::OwnCall] = "OH2XX";
        r[f::Call] = call;
        r[f::QsoDateTime] = "20120314201500";
        r[f::Duration] = "0";
        r[f::Freq] = "14025000";
        r[f::RxFreq] = "0";
        r[f::Mode] = "CW";
        r[f::RstSent] = "599";
        return logbook::JoinLogItems(r);
    }

    std::string LogText() { return home.Read("tarvo/tarvo.log"); }
};

TEST_F(ExchangeInProgram, TheExportWindowComesAfterTheChooser) {
    const auto& w = app->Windows();
    const auto at = std::find(w.begin(), w.end(), static_cast<ui::Form*>(app->frmExport.get()));
    ASSERT_NE(at, w.end());
    // Guards the at - 1 below, which would step before the first window.
    ASSERT_NE(at, w.begin());
    EXPECT_EQ(*(at - 1), static_cast<ui::Form*>(app->frmChooser.get()));
    EXPECT_EQ(app->frmExport->OpenTemplateDialog.InitialDir, app->ShippedFiles + "cabrillo");
    app->frmExport->Show();
    EXPECT_EQ(app->frmExport->ADIFExportDialog.FileName, "OH2XX");
}

TEST_F(ExchangeInProgram, ExportStampsTheProgramsLogOnDisk) {
    exchange::TfrmExport& x = *app->frmExport;
    x.FirstRecord = 0;
    x.LastRecord = 1;
    x.rgADIFExport.SetItemIndex(0);
    // The answer to the save dialog has to be queued before the click that opens it.
    ui.SaveAnswers = {home.File("out.adi")};
    x.btnExportADIF.Click();
    EXPECT_EQ(logbook::SplitFileLines(home.Read("out.adi")).size(), 6u);
    ASSERT_EQ(app->Log->Lines().size(), 2u);
    for (const std::string& line : app->Log->Lines())
        EXPECT_FALSE(logbook::SplitLogLine(line)[f::EqslSent].empty());
    // Memory and disk must agree after the stamping, and LogChanged false means no change is still
    // waiting to be saved.
    EXPECT_EQ(logbook::SplitFileLines(LogText()), app->Log->Lines());
    EXPECT_FALSE(app->Log->LogChanged);
}

TEST_F(ExchangeInProgram, ImportAppendsToTheProgramsLogAndShowsIt) {
    // Answers the closing question about deleting the import file. It has to be No, because that
    // file is a fixture in the source tree.
    ui.MessageAnswers = {ui::ModalResult::No};
    app->Importer->ImportFile(TARVO_SOURCE_DIR "/tests/fixtures/adif/lower_case_one_line.adi");
    ASSERT_EQ(app->Log->Lines().size(), 4u);
    EXPECT_EQ(logbook::SplitLogLine(app->Log->Lines()[3])[f::Call], "G4ABC");
    // Four records plus the heading row make 5, so the last record, Lines()[3], stands in grid row
    // 4.
    EXPECT_EQ(main().sgLog.RowCount(), 5);
    EXPECT_EQ(main().sgLog.Cell(4, 4), "G4ABC");
    EXPECT_EQ(logbook::SplitFileLines(LogText()), app->Log->Lines());
    // The backup holds the log as it was before the import, with the two seeded records only.
    EXPECT_EQ(home.Read("tarvo/tarvo.bak"), Contact("K1AB") + "\n" + Contact("K2CD") + "\n");
    EXPECT_EQ(ui.LastMessage(), "Delete import file?");
}

}  // namespace
