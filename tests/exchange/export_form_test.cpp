/*
 * Drives the export window through its controls, as an operator would, and checks the files it
 * writes and the marks it leaves in the log. Answers to the file dialogs are queued in
 * ui.SaveAnswers or ui.OpenAnswers before the button is clicked, and the dialogs that were opened
 * are recorded in ui.FileDialogs. The log is a FileLogStore in a temporary folder, which also
 * receives the exported files.
 */
#include "exchange/export_form.h"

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

// Holds a log of three contacts, of which only K2CD has a sent exchange, so it is the one that
// counts as a contest contact.
class ExportFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Pins the export clock to 2012-04-05 14:30:00 UTC, so the date written to QslSent can be
        // compared with a fixed value.
        form.Exporter().Now = [] { return std::time_t{1333636200}; };
    }

    static std::string Contact(const std::string& call, const std::string& exch = "") {
        return Line({{f::OwnCall, "OH2XX"},
                     {f::Call, call},
                     {f::QsoDateTime, "20120314201500"},
                     {f::Duration, "0"},
                     {f::Freq, "14025000"},
                     {f::RxFreq, "0"},
                     {f::Mode, "CW"},
                     {f::RstSent, "599"},
                     {f::Name, "Hans"},
                     {f::ExchSent, exch}});
    }

    // Member order matters: the form is built from ui and log and reads myCall, so it is declared
    // last, constructed last and destroyed first.
    ui::HeadlessApplication ui;
    FileLogStore log{Contact("K1AB") + "\n" + Contact("K2CD", "001") + "\n" + Contact("K3EF") +
                     "\n"};
    std::string myCall = "OH2XX";
    // The call is fetched through a function rather than passed as text, so a test can change
    // myCall after the form exists.
    TfrmExport form{ui, log, [this] { return myCall; }};
};

TEST_F(ExportFormTest, CreatedWithItsTabsCaptionsAndInitialState) {
    EXPECT_EQ(form.Caption(), "Export selected records");
    EXPECT_EQ(form.Width(), 776);
    EXPECT_EQ(form.Height(), 360);
    EXPECT_EQ(form.Left(), (ui.Screen().Width - 776) / 2);
    EXPECT_EQ(form.tsADIF.Caption(), "Export to ADIF");
    EXPECT_EQ(form.tsCabrillo.Caption(), "Export to Cabrillo");
    EXPECT_EQ(form.btnClose.Caption(), "Close");
    EXPECT_EQ(form.rgADIFExport.Caption(), " ADIF export options ");
    EXPECT_EQ(form.rgADIFExport.Items(),
              (std::vector<std::string>{"eQSL fields", "QSL card fields", "Contest log fields",
                                        "All fields"}));
    EXPECT_EQ(form.rgADIFExport.ItemIndex(), 3);
    EXPECT_FALSE(form.cbExcContest.Checked());
    EXPECT_FALSE(form.cbExcFM.Checked());
    EXPECT_TRUE(form.cbExcQSLSent.Checked());
    EXPECT_EQ(form.lbExportStatus.Caption(), "");
    EXPECT_EQ(form.mmTemplate.Lines(),
              (std::vector<std::string>{"You must load a template describing the output format",
                                        "before you may export in Cabrillo format."}));
    EXPECT_EQ(form.mmTemplate.GetFont().Name, "Courier New");
    EXPECT_FALSE(form.btnExportCab.Enabled());
}

// The own call is read again on each Show: myCall changes while the window is open, and the new
// call appears after hiding and showing.
TEST_F(ExportFormTest, ShowingPresetsTheFileNamesToTheOwnCall) {
    form.Show();
    myCall = "DL9ZZ";
    form.Hide();
    form.Show();
    EXPECT_EQ(form.ADIFExportDialog.FileName, "DL9ZZ");
    EXPECT_EQ(form.CabrilloExportDialog.FileName, "DL9ZZ");

    // Two cancelled dialogs: the test needs their titles, filters and names, not a file.
    ui.SaveAnswers = {std::nullopt, std::nullopt};
    form.btnExportADIF.Click();
    form.mmTemplate.SetLines({"A: 1", "B: 2", "C: 3", "D: 4", "QSO: cccccccccccc"});
    // SetLines alone leaves the Cabrillo button disabled. Showing the window again checks the
    // five-line template and enables it, without which the second click would open no dialog.
    form.Hide();
    form.Show();
    form.btnExportCab.Click();
    ASSERT_EQ(ui.FileDialogs.size(), 2u);
    EXPECT_EQ(ui.FileDialogs[0].Title, "Export to");
    EXPECT_EQ(ui.FileDialogs[0].FileName, "DL9ZZ");
    EXPECT_EQ(ui.FileDialogs[0].Filter, "ADIF log files (*.adi)|*.adi");
    EXPECT_EQ(ui.FileDialogs[0].DefaultExt, ".adi");
    EXPECT_EQ(ui.FileDialogs[1].Filter, "Cabrillo log files (*.cbr)|*.cbr");
    EXPECT_EQ(ui.FileDialogs[1].DefaultExt, ".cbr");
}

// The range is zero-based and includes both ends, so 0 to 2 covers all three contacts. Leaving out
// contest contacts drops K2CD, which gives "2 records exported".
TEST_F(ExportFormTest, ExportUsesTheRangeTheChosenSetAndTheBoxes) {
    form.FirstRecord = 0;
    form.LastRecord = 2;
    form.rgADIFExport.SetItemIndex(1);
    form.cbExcContest.SetChecked(true);
    const std::string out = log.Dir().File("DL.adi");
    ui.SaveAnswers = {out};
    form.btnExportADIF.Click();

    const std::vector<std::string> lines = logbook::SplitFileLines(log.Dir().Read("DL.adi"));
    // Four header lines and two records, so the records are at index 4 and 5.
    ASSERT_EQ(lines.size(), 6u);
    // The contact has the name Hans, but set 1, the QSL card fields, does not write it.
    EXPECT_EQ(lines[4].find("<NAME:"), std::string::npos);
    EXPECT_NE(lines[5].find("<CALL:4>K3EF"), std::string::npos);
    EXPECT_EQ(form.lbExportStatus.Caption(), "Finished: 2 records exported");
    // Exporting the card fields marks the exported record with the date of the pinned clock. K2CD
    // was skipped and must stay unmarked, or its card would later be taken as sent.
    EXPECT_EQ(logbook::SplitLogLine(log.Lines()[0])[f::QslSent], "20120405");
    EXPECT_EQ(logbook::SplitLogLine(log.Lines()[1])[f::QslSent], "");
}

// The button is judged at two moments, loading and showing. A template of four lines without a QSO
// line leaves it disabled.
TEST_F(ExportFormTest, TheCabrilloButtonFollowsTheTemplateWhenLoadedOrShown) {
    const std::string five =
        "START-OF-LOG: 3.0\nCONTEST: TEST\nCALLSIGN: OH2XX\nX-A: 1\n"
        "QSO: fffff mm cccccccccccc\nEND-OF-LOG:\n";
    log.Dir().Write("t.txt", five);
    log.Dir().Write("short.txt", "A: 1\nB: 2\nC: 3\nD: 4\n");

    ui.OpenAnswers = {log.Dir().File("t.txt")};
    form.btnLoadTemplate.Click();
    EXPECT_EQ(ui.FileDialogs.back().Title, "Open Cabrillo template");
    EXPECT_EQ(ui.FileDialogs.back().Filter,
              "Text files (*.txt)|*.txt|Cabrillo log files (*.cbr)|*.cbr|All files (*.*)|*.*");
    // Six lines, although the text ends in a line break: the final break does not add an empty
    // seventh line.
    EXPECT_EQ(form.mmTemplate.LineCount(), 6);
    EXPECT_TRUE(form.btnExportCab.Enabled());

    // Editing alone does not change the button; showing the window does.
    form.mmTemplate.SetLines({"A: 1"});
    EXPECT_TRUE(form.btnExportCab.Enabled());
    form.Show();
    EXPECT_FALSE(form.btnExportCab.Enabled());

    ui.OpenAnswers = {log.Dir().File("short.txt")};
    form.btnLoadTemplate.Click();
    EXPECT_FALSE(form.btnExportCab.Enabled());
}

// The QSO line is a pattern that is repeated for each record, and the other lines are copied. The
// width of a letter run sets the column: fffff takes 14025 (kHz, from 14025000 Hz), mm takes CW,
// and the twelve c's pad K2CD with eight blanks. K1AB lies before FirstRecord and is left out.
TEST_F(ExportFormTest, CabrilloExportUsesTheTextAsShown) {
    form.FirstRecord = 1;
    form.LastRecord = 2;
    form.mmTemplate.SetText(
        "START-OF-LOG: 3.0\nA: 1\nB: 2\nC: 3\nQSO: fffff mm cccccccccccc\nEND-OF-LOG:");
    // Needed after SetText, because the button is updated by showing and not by editing.
    form.Show();
    ASSERT_TRUE(form.btnExportCab.Enabled());
    ui.SaveAnswers = {log.Dir().File("c.cbr")};
    form.btnExportCab.Click();
    EXPECT_EQ(log.Dir().Read("c.cbr"),
              "START-OF-LOG: 3.0\nA: 1\nB: 2\nC: 3\nQSO: 14025 CW K2CD        \nQSO: 14025 CW K3EF "
              "       \nEND-OF-LOG:\n");
}

// Close only hides the form; the object stays and can be shown again.
TEST_F(ExportFormTest, CloseHidesTheWindow) {
    form.Show();
    form.btnClose.Click();
    EXPECT_FALSE(form.Visible());
}

}  // namespace
}  // namespace exchange
