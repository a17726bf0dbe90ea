// The cluster window's own behaviour, without a node: spot handling, the
// filters and their guard, the grid, the clicks, the filter panel and the
// settings it keeps.
#include "cluster/cluster_form.h"

#include "cluster/cluster_fixture.h"
#include "cluster/spot_filter.h"
#include "cluster/spot_lines.h"

namespace cluster {
namespace {

using clustertest::SpotText;

class ClusterFormTest : public clustertest::ClusterFixture {
protected:
    ClusterFormTest() : form(app, Seams()) {
        app.ScreenData.Height = 1024;
        form.Show();
    }
    void Spot(const std::string& spotter, const std::string& freq, const std::string& dx,
              const std::string& comment = "cq") {
        form.HandleSpot(SpotText(spotter, freq, dx, comment, "1200"));
    }
    int Rows() const { return form.sgCluster.RowCount() - 1; }
    std::vector<std::string> Calls() const {
        std::vector<std::string> v;
        for (int r = 1; r < form.sgCluster.RowCount(); ++r) v.push_back(form.sgCluster.Cell(1, r));
        return v;
    }
    TfrmClusterClient form;
};

TEST_F(ClusterFormTest, ShowingReadsEveryKeyAndClosingWritesThemBack) {
    TfrmClusterClient other(app, Seams());
    bools = {{"DXCluster_Show_All", false},  {"DXCluster_Show_20m", false},
             {"DXCluster_All_Modes", false}, {"DXCluster_Show_Data", false},
             {"DXCluster_All_Spots", false}, {"DX_Cluster_ShowInfo", true}};
    ints = {{"DXCluster_Local", 2500}, {"DXClusterWin_FormState", 1}};
    other.Show();
    EXPECT_FALSE(other.cbAllBands.Checked());
    EXPECT_FALSE(other.cb20m.Checked());
    EXPECT_TRUE(other.cb40m.Checked());
    EXPECT_FALSE(other.cbAllModes.Checked());
    EXPECT_TRUE(other.cbCW.Checked());
    EXPECT_FALSE(other.cbData.Checked());
    EXPECT_FALSE(other.cbAllSpots.Checked());
    EXPECT_EQ(other.seDistance.Value(), 2500);
    EXPECT_TRUE(other.seDistance.Enabled());
    EXPECT_TRUE(other.ShowInfo);
    EXPECT_EQ(other.FilterPanelState, 1);
    EXPECT_TRUE(other.GroupBox1.Visible());
    EXPECT_EQ(restored.back(), "DXClusterWinPos");

    bools.clear();
    ints.clear();
    other.cb20m.SetChecked(true);
    other.seDistance.SetValue(300);
    other.btnFilters.Click();
    other.Close();
    const char* keys[] = {
        "DXCluster_Show_All", "DXCluster_Show_160m", "DXCluster_Show_80m",   "DXCluster_Show_60m",
        "DXCluster_Show_40m", "DXCluster_Show_30m",  "DXCluster_Show_20m",   "DXCluster_Show_17m",
        "DXCluster_Show_15m", "DXCluster_Show_12m",  "DXCluster_Show_10m",   "DXCluster_Show_6m",
        "DXCluster_Show_4m",  "DXCluster_Show_2m",   "DXCluster_Show_70cm",  "DXCluster_All_Modes",
        "DXCluster_Show_CW",  "DXCluster_Show_Data", "DXCluster_Show_Phone", "DXCluster_All_Spots"};
    for (const char* k : keys) EXPECT_EQ(bools.count(k), 1u) << k;
    EXPECT_EQ(bools.size(), std::size(keys));  // DX_Cluster_ShowInfo is the settings dialog's
    EXPECT_TRUE(bools["DXCluster_Show_20m"]);
    EXPECT_FALSE(bools["DXCluster_Show_Data"]);
    EXPECT_EQ(ints["DXCluster_Local"], 300);
    EXPECT_EQ(ints["DXClusterWin_FormState"], 0);
    EXPECT_EQ(saved.back(), "DXClusterWinPos");
}

TEST_F(ClusterFormTest, DefaultsShowEverythingWithTheFilterPanelHidden) {
    EXPECT_TRUE(form.cbAllBands.Checked());
    for (ui::CheckBox* b : form.BandBoxes()) EXPECT_TRUE(b->Checked()) << b->Name();
    EXPECT_TRUE(form.cbAllModes.Checked() && form.cbCW.Checked() && form.cbData.Checked() &&
                form.cbSSB.Checked());
    EXPECT_TRUE(form.cbAllSpots.Checked());
    EXPECT_FALSE(form.seDistance.Enabled());
    EXPECT_EQ(form.seDistance.Value(), 1000);
    EXPECT_FALSE(form.ShowInfo);
    EXPECT_FALSE(form.GroupBox1.Visible());
    EXPECT_EQ(form.btnFilters.Caption(), "v");
    EXPECT_EQ(form.btnFilters.Hint(), "Show filter settings");
    // The window ends 30 below the grid while the panel is hidden, and 30 below GroupBox1 while it
    // is shown.
    EXPECT_EQ(form.Height(), form.sgCluster.Bottom() + 30);
    EXPECT_FALSE(form.btnChat.Enabled());
    EXPECT_FALSE(form.btnShowMsg.Enabled());
    EXPECT_FALSE(form.Timer.Enabled());
}

// Unticking a filter throws away the spots already listed, because the grid is not filtered again.
// From then on each new spot is judged by the boxes as they stand when it arrives.
TEST_F(ClusterFormTest, UntickingOneBandClearsAllBandsKeepsTheOthersAndEmptiesTheGrid) {
    Spot("W3LPL:", "14025.0", "DL1ABC");
    Spot("W3LPL:", "7012.0", "DL2ABC");
    ASSERT_EQ(Rows(), 2);
    form.cb20m.Click();
    EXPECT_FALSE(form.cbAllBands.Checked());
    for (ui::CheckBox* b : form.BandBoxes()) EXPECT_EQ(b->Checked(), b != &form.cb20m) << b->Name();
    EXPECT_EQ(Rows(), 0);

    Spot("W3LPL:", "14025.0", "DL3ABC");
    Spot("W3LPL:", "7012.0", "DL4ABC");
    EXPECT_EQ(Calls(), std::vector<std::string>{"DL4ABC"});

    // Every band is ticked again now, yet "All" stays off and the listed row survives. Only
    // unticking empties the grid.
    form.cb20m.Click();  // ticking again changes nothing else
    EXPECT_FALSE(form.cbAllBands.Checked());
    EXPECT_EQ(Rows(), 1);
    Spot("W3LPL:", "14025.0", "DL5ABC");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"DL4ABC", "DL5ABC"}));
}

// Covers both directions of the "All bands" box: unticking it clears the band boxes as well, and a
// spot on a frequency without a box can then not pass.
TEST_F(ClusterFormTest, UntickingAllBandsUnticksEveryBandAndOnlyTickedBandsShowAfterwards) {
    Spot("W3LPL:", "14025.0", "DL1ABC");
    form.cbAllBands.Click();
    for (ui::CheckBox* b : form.BandBoxes()) EXPECT_FALSE(b->Checked()) << b->Name();
    EXPECT_EQ(Rows(), 0);
    Spot("W3LPL:", "14025.0", "DL2ABC");
    EXPECT_EQ(Rows(), 0);
    form.cb40m.Click();
    Spot("W3LPL:", "14025.0", "DL3ABC");
    Spot("W3LPL:", "7012.0", "DL4ABC");
    Spot("W3LPL:", "2000.0", "DL5ABC");  // no band box
    EXPECT_EQ(Calls(), std::vector<std::string>{"DL4ABC"});

    // With all three ticked the filters are bypassed, so even "abc", which is no frequency, is
    // listed. DL4ABC is still there because ticking keeps the rows.
    form.cbAllBands.Click();  // all three "All" boxes ticked again: everything shows
    Spot("W3LPL:", "2000.0", "DL6ABC");
    Spot("W3LPL:", "abc", "DL7ABC");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"DL4ABC", "DL6ABC", "DL7ABC"}));
}

TEST_F(ClusterFormTest, ModeFiltersCountReversedCwAsCw) {
    settings.CW_Rev = true;
    form.cbSSB.Click();
    EXPECT_FALSE(form.cbAllModes.Checked());
    EXPECT_TRUE(form.cbCW.Checked() && form.cbData.Checked());
    Spot("W3LPL:", "14025.0", "DL1ABC");  // CW reversed
    Spot("W3LPL:", "14085.0", "DL2ABC");  // data
    Spot("W3LPL:", "14250.0", "DL3ABC");  // phone
    EXPECT_EQ(Calls(), (std::vector<std::string>{"DL1ABC", "DL2ABC"}));
    form.cbAllModes.Click();
    EXPECT_TRUE(form.cbSSB.Checked());
    form.cbAllModes.Click();
    EXPECT_FALSE(form.cbCW.Checked() || form.cbData.Checked() || form.cbSSB.Checked());
    EXPECT_EQ(Rows(), 0);
}

// Distance is measured to the spotter, not to the DX station, which is why the Japanese calls can
// pass. The limit starts at its default of 1000 km, so about 800 km is inside. A spotter whose
// position cannot be found is treated as too far.
TEST_F(ClusterFormTest, DistanceFilterHidesFarAndUnknownSpotters) {
    form.cbAllSpots.Click();
    EXPECT_TRUE(form.seDistance.Enabled());
    Spot("DL9XX:", "14025.0", "JA1ABC");      // same country
    Spot("G3XYZ:", "14025.0", "JA2ABC");      // England, about 800 km
    Spot("W1AW:", "14025.0", "JA3ABC");       // United States
    Spot("KO7SS-7-#:", "14025.0", "JA4ABC");  // not a call sign
    Spot("XX9XX:", "14025.0", "JA5ABC");      // no country
    EXPECT_EQ(Calls(), (std::vector<std::string>{"JA1ABC", "JA2ABC"}));
    // At 500 km the same English spotter is out of range, so JA6ABC is refused. JA2ABC stays,
    // since a new limit applies only to spots that arrive later.
    form.seDistance.SetValue(500);
    Spot("G3XYZ:", "14025.0", "JA6ABC");
    EXPECT_EQ(Rows(), 2);
    form.cbAllSpots.Click();
    EXPECT_FALSE(form.seDistance.Enabled());
    EXPECT_EQ(Rows(), 2);  // the grid is not emptied
}

TEST_F(ClusterFormTest, InvalidDxCallsAndShortLinesAreDropped) {
    Spot("W3LPL:", "14025.0", "NOTACALL");
    // The text is cut to 74 characters, which is too short for a spot even though its call is
    // valid.
    form.HandleSpot(SpotText("W3LPL:", "14025.0", "DL1ABC", "", "1200").substr(0, 74));
    EXPECT_EQ(Rows(), 0);
    // No check was asked for, so both lines were dropped before the CheckCall hook and not merely
    // hidden from the grid.
    EXPECT_TRUE(checks.empty());
}

TEST_F(ClusterFormTest, CommentCellTakesTheRemarksOfTheCheck) {
    const struct {
        bool contest, info;
        const char* worked;
        const char* alert;
        const char* cell;
    } cases[] = {
        {true, false, "Worked before", "", "*DUP*"},
        {true, true, "Worked before", "New one", "*DUP*"},
        {false, true, "Worked before", "New one", "Worked before"},
        {false, false, "Worked before", "New one", "cq"},
        {false, true, "", "New one", "New one"},
        {true, false, "", "New one", "cq"},
        {false, true, "", "", "cq"},
    };
    for (const auto& c : cases) {
        logbook::CheckCallResult r;
        r.WorkedText = c.worked;
        r.AlertText = c.alert;
        EXPECT_EQ(SpotCommentCell("cq", r, c.contest, c.info), c.cell)
            << c.worked << "/" << c.alert;
    }
    // Through the window: contest mode marks a worked station even without ShowInfo.
    settings.Contest_mode = true;
    check.WorkedText = "Worked before: 2026-12-01";
    check.CountryText = "DL: Fed. Rep. of Germany";
    Spot("W3LPL:", "14025.0", "DL1ABC");
    EXPECT_EQ(form.sgCluster.Cell(3, 1), "*DUP*");
    EXPECT_EQ(form.StatusBar.Caption(), "DL: Fed. Rep. of Germany");
}

// Fifteen spot rows fit in view. After 15 spots RowCount is 16 and TopRow still 1; the sixteenth
// makes RowCount 17, and TopRow becomes 17 - 15 = 2.
TEST_F(ClusterFormTest, TheSixteenthSpotScrollsAndTheGridKeepsTheNewestRows) {
    for (int i = 0; i < 14; ++i) Spot("W3LPL:", "14025.0", "DL" + std::to_string(i) + "AB");
    EXPECT_EQ(form.sgCluster.TopRow(), 1);
    Spot("W3LPL:", "14025.0", "DL14AB");
    EXPECT_EQ(form.sgCluster.TopRow(), 1);
    Spot("W3LPL:", "14025.0", "DL15AB");
    EXPECT_EQ(form.sgCluster.RowCount(), 17);
    EXPECT_EQ(form.sgCluster.TopRow(), 2);

    // Brings the total to kMaxSpotRows + 3 spots, so DL0AB, DL1AB and DL2AB fall out and DL3AB
    // becomes the first row. The made-up calls must be valid ones, or HandleSpot would drop them:
    // i = 16 gives K6AQ.
    for (int i = 16; i < TfrmClusterClient::kMaxSpotRows + 3; ++i)
        Spot("W3LPL:", "14025.0",
             "K" + std::to_string(i % 10) + "A" + std::string(1, char('A' + i % 26)));
    EXPECT_EQ(Rows(), TfrmClusterClient::kMaxSpotRows);
    EXPECT_EQ(form.sgCluster.Cell(1, 1), "DL3AB");  // the three oldest went
    EXPECT_EQ(form.sgCluster.TopRow(), form.sgCluster.RowCount() - 15);
}

TEST_F(ClusterFormTest, DoubleClickTunesThenTakesTheCall) {
    Spot("W3LPL:", "14025.5", "DL1ABC");
    Spot("W3LPL:", "432100.0", "OH2XYZ");
    settings.CW_Rev = true;
    form.sgCluster.SetSelectedRow(1);
    const std::uint64_t start = app.TickCount();
    form.sgCluster.DblClick();
    EXPECT_EQ(tuned, (std::vector<std::pair<std::string, int>>{{"14.0255", mCWRev}}));
    EXPECT_GE(app.TickCount() - start, 1000u);
    EXPECT_EQ(focused, 1);
    EXPECT_EQ(picked, std::vector<std::string>{"DL1ABC"});

    // Without the radio, fldigi is tuned in Hz and given its mode.
    radioConnected = false;
    fldigiActive = true;
    settings.CW_Rev = false;
    form.sgCluster.SetSelectedRow(2);
    form.sgCluster.DblClick();
    EXPECT_EQ(tuned.size(), 1u);
    ASSERT_EQ(fldigiHz.size(), 1u);
    EXPECT_DOUBLE_EQ(fldigiHz[0], 432100000.0);
    EXPECT_EQ(fldigiModes, std::vector<std::string>{"CW"});
    EXPECT_EQ(picked.back(), "OH2XYZ");
}

// Such a spot is still listed, so the refusal comes at the click. The unchanged clock shows that
// the handler returns before its wait, and neither the focus nor the call is touched.
TEST_F(ClusterFormTest, DoubleClickOnAFrequencyWithoutDecimalPointDoesNothing) {
    form.HandleSpot(SpotText("W3LPL:", "14025", "DL1ABC", "", "1200"));
    ASSERT_EQ(Rows(), 1);
    form.sgCluster.SetSelectedRow(1);
    const std::uint64_t start = app.TickCount();
    form.sgCluster.DblClick();
    EXPECT_TRUE(tuned.empty());
    EXPECT_TRUE(picked.empty());
    EXPECT_EQ(focused, 0);
    EXPECT_EQ(app.TickCount(), start);
}

TEST_F(ClusterFormTest, ClicksAreIgnoredWhileTheReceiveLoopRuns) {
    Spot("W3LPL:", "14025.5", "DL1ABC");
    form.sgCluster.SetSelectedRow(1);
    // Set by hand, as no receive loop runs in this fixture. While it is true, a double click must
    // not tune.
    form.Busy = true;
    form.sgCluster.DblClick();
    form.sgCluster.Click();
    EXPECT_TRUE(tuned.empty());
    form.Busy = false;
    const std::string before = form.StatusBar.Caption();
    form.sgCluster.Click();
    // rfind with position 0 tests for a prefix only. The distance and direction that follow are
    // calculated, so their numbers are not pinned down, only the labels around them.
    EXPECT_EQ(
        form.StatusBar.Caption().rfind("DL1: Fed. Rep. of Germany (EU) CQ: 14 ITU: 28 QRB: ", 0),
        0u)
        << form.StatusBar.Caption();
    EXPECT_NE(form.StatusBar.Caption().find("km  QTF: "), std::string::npos);
    EXPECT_EQ(form.StatusBar.Hint(), form.StatusBar.Caption());
}

// Hiding the panel shrinks the window, and its place is corrected only if it reached past the
// screen. The smaller screen makes that happen: 200 + 580 = 780 is more than 768, so the window
// ends up 30 above the bottom edge.
TEST_F(ClusterFormTest, HidingTheFiltersNearTheScreenBottomMovesTheWindowUp) {
    app.ScreenData.Height = 768;
    form.SetFilterPanel(1);
    EXPECT_EQ(form.Height(), form.GroupBox1.Bottom() + 30);
    EXPECT_EQ(form.btnFilters.Caption(), "^");
    EXPECT_EQ(form.btnFilters.Hint(), "Hide filter settings");
    EXPECT_EQ(form.pnStatusBar.Bottom(), form.Height());
    form.SetTop(200);  // 200 + 580 reaches past the screen
    form.btnFilters.Click();
    EXPECT_EQ(form.FilterPanelState, 0);
    EXPECT_EQ(form.Top(), 768 - form.Height() - 30);

    form.SetTop(100);  // well inside: the place is kept
    // The panel was hidden, so this click shows it again. The window then ends at 100 + 580 = 680,
    // inside the 768, and is not moved.
    form.btnFilters.Click();
    EXPECT_EQ(form.Top(), 100);
    form.SetFilterPanel(7);  // no such state: nothing changes but the state
    EXPECT_TRUE(form.GroupBox1.Visible());
}

}  // namespace
}  // namespace cluster
