// The pictures inside the whole program: the statistics window's "Rate graph",
// the log menu's and the status bar's "Great-circle map" with the band
// activity, and saving a picture.
#include <filesystem>

#include "app/main_form.h"
#include "cluster/cluster_form.h"
#include "cluster/cluster_window.h"
#include "logbook/logbook_support.h"
#include "logwin/stats_form.h"
#include "pictures/picture_windows.h"
#include "platform/atomic_file.h"

namespace {

using log_test::LogbookApp;
using log_test::RecordLine;

// Adds to LogbookApp a start with the data files in place, so a test can drive the real main
// window and read the pictures back by their shape tags.
class PicturesInTheProgram : public LogbookApp {
protected:
    // The files are copied before StartWith, so they already lie beside the program when it
    // starts. A copy that fails throws, which ends the test there. With overwrite_existing a file
    // already in the folder is replaced instead of raising an error.
    void StartWithLog(const std::string& settings, const std::string& logText) {
        // The outlines beside the program, as the package installs them.
        std::filesystem::copy_file(TARVO_SOURCE_DIR "/data/world-outlines.txt",
                                   programDir.File("world-outlines.txt"),
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::copy_file(log_test::kCountryFixture, programDir.File("prefix.dat"),
                                   std::filesystem::copy_options::overwrite_existing);
        StartWith(settings, logText, true);
    }
    // Returns copies of the tags in drawing order, so the list can still be compared after the
    // form and its drawing are gone.
    static std::vector<std::string> TagsOf(const ui::Drawing& d, const std::string& prefix) {
        std::vector<std::string> out;
        for (const ui::Shape* s : d.Tagged(prefix)) out.push_back(s->Tag);
        return out;
    }
};

TEST_F(PicturesInTheProgram, RateGraphFromTheStatisticsWindowSavesAPng) {
    StartWithLog("", RecordLine("DL1ABC", "20120405100000") + "\n" +
                         RecordLine("DL2ABC", "20120405101500", "7030000") + "\n" +
                         RecordLine("DL3ABC", "20120405133000") + "\n");
    const std::string png = home.File("graph.png");
    std::string peak;
    std::vector<std::string> bars;
    // Plays the user for each modal form. Clicking the button on frmStats opens frmRateGraph, so
    // this hook is entered a second time before the first Click returns; peak and bars carry the
    // findings out to the checks below.
    ui.OnShowModal = [&](ui::Form& form) {
        if (form.Name() == "frmStats") {
            static_cast<logbook::TfrmStats&>(form).btnRateGraph.Click();
        } else if (form.Name() == "frmRateGraph") {
            auto& g = static_cast<pictures::TfrmRateGraph&>(form);
            EXPECT_EQ(g.Caption(), "Rate graph");
            peak = g.pbGraph.Picture().Tagged("peak")[0]->Text;
            bars = TagsOf(g.pbGraph.Picture(), "bar ");
            // The answer must be queued before the click, because the save dialog asks for its
            // file name while Click runs.
            ui.SaveAnswers = {png};
            g.btnSave.Click();
        }
        return ui::ModalResult::Cancel;
    };
    main().LogPopupMenu.Find("mnuStats0")->Click();
    EXPECT_EQ(ui.ModalForms, (std::vector<std::string>{"frmStats", "frmRateGraph"}));
    // 10:00 and 10:15 share an hour although their bands differ, so the peak counts both; 13:30
    // stands alone.
    EXPECT_EQ(peak, "Peak: 2 QSOs in the hour from 10:00 UTC, 2012-04-05");
    EXPECT_EQ(bars,
              (std::vector<std::string>{"bar 40m 2012-04-05 10:00", "bar 20m 2012-04-05 10:00",
                                        "bar 20m 2012-04-05 13:00"}));
    std::string bytes;
    ASSERT_TRUE(platform::ReadFile(png, bytes));
    EXPECT_EQ(bytes.substr(0, 4), "\x89PNG");
}

TEST_F(PicturesInTheProgram, MapFromTheLogMenuAndTheStatusBarFollowsTheEntry) {
    StartWithLog("<My_Locator Value=\"JO62QM\"/>",
                 RecordLine("DL1ABC", "20120405142000") + "\n" +  // ten minutes ago
                     RecordLine("DL2ABC", "20120404100000", "7030000") + "\n");
    TfrmMain& f = main();
    f.sgLog.OnMouseUp(ui::MouseButton::Middle, 0, 0, 0);
    ui::MenuItem* item = f.LogPopupMenu.Find("mnuMap");
    ASSERT_TRUE(item && item->Enabled);
    item->Click();
    // The pointer is tested first, and ASSERT leaves the test on failure, so the reference below
    // is not taken from null.
    ASSERT_TRUE(app->frmMap && app->frmMap->Visible());
    pictures::TfrmGreatCircleMap& m = *app->frmMap;
    EXPECT_EQ(m.Caption(), "Great-circle map");
    // Held by reference on purpose: the later checks read this same drawing after the entry has
    // changed, so they pass only if the open window redraws itself.
    const ui::Drawing& map = m.pbMap.Picture();
    ASSERT_FALSE(map.Tagged("country DEU worked").empty());
    EXPECT_FALSE(map.Tagged("country FRA land").empty());
    EXPECT_TRUE(map.Tagged("path").empty());

    // The call in the entry, placed by its locator, gets the short path.
    f.edCall.SetText("DL1ABC");
    // The middle of JO31 is 51.5 N, 7 E, roughly 450 km from JO62QM, hence the footer's distance
    // starting with 4.
    f.edGrid.SetText("JO31");
    ASSERT_EQ(map.Tagged("path DL1ABC").size(), 1u);
    const std::string footer = map.Tagged("footer")[0]->Text;
    EXPECT_TRUE(footer.starts_with("Centre: JO62QM   DL1ABC: 4")) << footer;

    // The band activity: the contact of the last hour, then a spot of the
    // cluster on the same band and continent.
    const ui::Drawing& act = m.pbActivity.Picture();
    ASSERT_EQ(act.Tagged("cell 20m EU").size(), 1u);
    // Contacts come before the slash and spots after it, so the spot below turns 1/0 into 1/1.
    EXPECT_EQ(act.Tagged("cell 20m EU")[0]->Text, "1/0");
    EXPECT_TRUE(act.Tagged("cell 40m").empty());  // yesterday's contact is not "now"
    // The frequency is text in kHz and the time is hhmm; 14025.0 falls in the 20m row.
    app->Cluster->OnSpot({"G4AAA", "14025.0", "DK0XX", "", "1425"}, {});
    EXPECT_EQ(act.Tagged("cell 20m EU")[0]->Text, "1/1");

    // Closed and opened again from the status bar.
    m.Close();
    EXPECT_FALSE(m.Visible());
    // Checking the old reference m shows that the button brings back the same window and does not
    // build a second one.
    f.btnMap.Click();
    EXPECT_TRUE(m.Visible());
}

// With no My_Locator in the settings the window still opens, and the message is the only text in
// its picture.
TEST_F(PicturesInTheProgram, MapWithoutLocatorAsksForIt) {
    StartWithLog("", RecordLine("DL1ABC", "20120405100000") + "\n");
    main().btnMap.Click();
    ASSERT_TRUE(app->frmMap);
    EXPECT_EQ(app->frmMap->pbMap.Picture().Texts(),
              std::vector<std::string>{pictures::kNoLocatorMessage});
}

}  // namespace
