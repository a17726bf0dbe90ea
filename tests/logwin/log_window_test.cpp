#include "logwin/log_window.h"

#include <gtest/gtest.h>

#include "logwin/log_window_support.h"

namespace {

using namespace logbook;
using log_test::Line;
using log_test::LogWindowTest;
using log_test::Rec;

TEST(ContestRange, TheRecordsThatStartInTheContestWhereverTheyStand) {
    const LogList lines = {Line({.call = "A", .stamp = "20120101100000"}),
                           Line({.call = "B", .stamp = "20120102100000"}),
                           Line({.call = "C", .stamp = "201201031000"}),
                           Line({.call = "D", .stamp = "20120101090000"}),
                           Line({.call = "E", .stamp = "20120103110000"})};
    LogIndex index;
    for (const std::string& l : lines) index.AddRecord(SplitLogLine(l), nullptr);
    struct Case {
        const char* start;
        std::optional<RecordRange> range;
    } cases[] = {
        // D, older, stands among them (an import appended it): From leaves it out.
        {"20120103000000", RecordRange{2, 4, "20120103000000"}},
        {"20120101095000", RecordRange{0, 4, "20120101095000"}},
        {"20110101000000", RecordRange{0, 4, "20110101000000"}},
        {"20120104000000", std::nullopt},  // no record starts in the contest
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ContestRange(index, c.start), c.range) << c.start;
    EXPECT_EQ(ContestRange(LogIndex{}, "20110101000000"), std::nullopt);
    // A line that is not a loaded record is none of the contest's.
    index.AddUnloaded();
    EXPECT_EQ(ContestRange(index, "20120103000000"), (RecordRange{2, 4, "20120103000000"}));
}

class LogWindowMenu : public LogWindowTest {
protected:
    struct Enabled {
        bool spot, search, next, stats0, stats1, stats2, export1, export2, import, sort;
        bool operator==(const Enabled&) const = default;
    };
    Enabled Popup() {
        window.sgLogMouseUp(ui::MouseButton::Middle, 10, 20);
        return {window.mnuSpotToCluster->Enabled, window.mnuSrchCall->Enabled,
                window.mnuSrchNext->Enabled,      window.mnuStats0->Enabled,
                window.mnuStats1->Enabled,        window.mnuStats2->Enabled,
                window.mnuExport1->Enabled,       window.mnuExport2->Enabled,
                window.mnuImportADIF->Enabled,    window.mnuSortLog->Enabled};
    }
};

TEST_F(LogWindowMenu, ItemsSeparatorsAndWhenTheyAreEnabled) {
    std::vector<std::string> captions;
    for (const auto& item : main.LogPopupMenu.Root().Items())
        captions.push_back(
            item->Caption +
            (item->ShortCut ? " F" + std::to_string(item->ShortCut - ui::VK_F1 + 1) : ""));
    EXPECT_EQ(captions,
              (std::vector<std::string>{
                  "Spot to DX Cluster", "-", "Search for call", "Search next F3", "-",
                  "Statistics (all records)", "Statistics (selected records)", "Contest statistics",
                  "Great-circle map", "-", "Export (selected records)", "Export contest log", "-",
                  "Import ADIF file", "Re-sort log", "-", "Log window", "Awards", "Undo delete"}));

    // An empty log.
    EXPECT_EQ(Popup(),
              (Enabled{false, false, false, false, false, false, false, false, true, true}));
    // The middle button opens the menu at the pointer, the right one does not.
    ASSERT_EQ(ui.Popups.size(), 1u);
    EXPECT_EQ(ui.Popups[0].Menu, "LogPopupMenu");
    EXPECT_EQ(ui.Popups[0].X, 18);
    EXPECT_EQ(ui.Popups[0].Y, 150);
    window.sgLogMouseUp(ui::MouseButton::Right, 10, 20);
    window.sgLogMouseUp(ui::MouseButton::Left, 10, 20);
    EXPECT_EQ(ui.Popups.size(), 1u);

    Load({Line({.call = "DL1ABC"}), Line({.call = "G4XYZ"}), Line({.call = "W1AW"})});
    main.sgLog.SetSelectedRow(2);
    EXPECT_EQ(Popup(), (Enabled{false, true, false, true, false, false, false, false, true, true}));
    main.sgLog.SetSelection(1, 2);
    EXPECT_EQ(Popup(), (Enabled{false, true, false, true, true, false, true, false, true, true}));
    // The spot needs a connected cluster and the last record.
    clusterConnected = true;
    EXPECT_FALSE(Popup().spot);
    main.sgLog.SetSelectedRow(3);
    EXPECT_TRUE(Popup().spot);
    window.mnuSpotToCluster->Click();
    EXPECT_EQ(spotted, (std::vector<std::size_t>{2}));
    settings.Contest_mode = true;
    EXPECT_EQ(Popup(), (Enabled{true, true, false, true, false, true, false, true, true, true}));
    // Selected statistics need country data.
    log.Countries = nullptr;
    main.sgLog.SetSelection(1, 3);
    EXPECT_FALSE(Popup().stats1);
    EXPECT_TRUE(Popup().export1);
}

TEST_F(LogWindowMenu, ContestItemsUseTheContestRangeAndTheWholeLogWhenAllIsAfterTheStart) {
    Load({Line({.call = "DL1ABC", .stamp = "20120101100000"}),
          Line({.call = "G4XYZ", .stamp = "20120102100000"}),
          Line({.call = "W1AW", .stamp = "20120103100000"})});
    settings.Contest_mode = true;
    settings.ContestStart = "20120102000000";
    window.mnuExport2Click();
    settings.ContestStart = "20110101000000";
    window.mnuExport2Click();
    EXPECT_EQ(exported, (std::vector<std::pair<std::size_t, std::size_t>>{{1, 2}, {0, 2}}));
    EXPECT_EQ(exportedFrom, (std::vector<std::string>{"20120102000000", "20110101000000"}));
    window.mnuStats2Click();
    EXPECT_EQ(stats.FirstRecord, 0u);
    EXPECT_EQ(stats.LastRecord, 2u);
    EXPECT_EQ(stats.FromStamp, "20110101000000");
    window.mnuStats0Click();
    EXPECT_EQ(ui.ModalForms, (std::vector<std::string>{"frmStats", "frmStats"}));
    // No start: nothing happens.
    settings.ContestStart.clear();
    window.mnuExport2Click();
    window.mnuStats2Click();
    EXPECT_EQ(exported.size(), 2u);
    EXPECT_EQ(ui.ModalForms.size(), 2u);
}

TEST_F(LogWindowMenu, SearchFindsCallsThatBeginWithTheTextAndSearchNextGoesOn) {
    Load({Line({.call = "G4DLX"}), Line({.call = "DL1ABC"}), Line({.call = "W1AW"}),
          Line({.call = "DL2XYZ"}), Line({.call = "DL*1"})});
    ui.InputAnswers = {std::string("dl")};
    window.mnuSrchCallClick();
    EXPECT_EQ(ui.InputPrompts, (std::vector<std::string>{"Enter call to search for:"}));
    EXPECT_EQ(window.SearchText, "DL");
    EXPECT_EQ(main.sgLog.SelectedRow(), 2);  // not G4DLX, which only contains it
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Text, "Found!");
    EXPECT_EQ(ui.Messages[0].Type, ui::MsgType::Custom);
    EXPECT_TRUE(Popup().next);

    // F3 in the grid is "Search next".
    ui::Key f3 = ui::VK_F1 + 2;
    window.sgLogKeyDown(f3, 0);
    EXPECT_EQ(f3, 0u);
    EXPECT_EQ(main.sgLog.SelectedRow(), 4);
    window.mnuSrchNextClick();
    EXPECT_EQ(main.sgLog.SelectedRow(), 5);
    // The end without a match is silent, and "Search next" is done.
    window.mnuSrchNextClick();
    EXPECT_EQ(ui.Messages.size(), 3u);
    EXPECT_FALSE(Popup().next);

    // Characters of patterns are plain text; an empty answer or Cancel does nothing.
    const struct {
        std::optional<std::string> answer;
        int row;
    } cases[] = {{std::string("DL*"), 5},
                 {std::string("D?"), 5},
                 {std::string("["), 5},
                 {std::string(""), 5},
                 {std::nullopt, 5}};
    for (const auto& c : cases) {
        ui.InputAnswers = {c.answer};
        window.mnuSrchCallClick();
        EXPECT_EQ(main.sgLog.SelectedRow(), c.row) << c.answer.value_or("<cancel>");
    }
    EXPECT_EQ(window.SearchText, "[");
    EXPECT_EQ(ui.Messages.size(), 4u);  // only "DL*" found something
}

TEST_F(LogWindowMenu, AClickShowsTheCountryLineOfTheRecord) {
    settings.Own = LocatorToLatLon("FN31PR");
    Load({Line({.call = "DL1ABC"}), Line({.call = "G4XYZ", .grid = "IO91WM"}),
          Line({.call = "ZZ9ZZ"})});
    main.sgLog.PeerSelect(1);
    const CountryInfo dl = LookupCountry(countries, "DL1ABC");
    EXPECT_EQ(main.StatusBar.Caption(), CountryLine(dl, settings.Own));
    EXPECT_EQ(status.Hold(), 15);
    // The locator gives the position when there is one.
    main.sgLog.PeerSelect(2);
    const PathResult p = GreatCircle(false, settings.Own, LocatorToLatLon("IO91WM"));
    EXPECT_EQ(main.StatusBar.Caption(),
              CountryLine(LookupCountry(countries, "G4XYZ"), p.DistanceKm, p.BearingDeg));
    // A call not in the data, a save in progress or no country data: nothing.
    for (int step = 0; step < 3; ++step) {
        main.StatusBar.SetCaption("kept");
        if (step == 0) main.sgLog.SetSelectedRow(3);
        if (step == 1) window.SavingRecord = [] { return true; };
        if (step == 2) {
            window.SavingRecord = nullptr;
            log.Countries = nullptr;
        }
        window.sgLogClick();
        EXPECT_EQ(main.StatusBar.Caption(), "kept") << step;
    }
}

}  // namespace
