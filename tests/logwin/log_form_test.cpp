// The "Log" window over a small log: sorting by each kind of column and
// filtering by each box, read back from the grid as a person sees it.
#include <string>
#include <vector>

#include "logwin/log_form.h"
#include "log_window_support.h"

namespace {

using log_test::Line;
using log_test::LogWindowTest;
using log_test::Rec;

class LogForm : public LogWindowTest {
protected:
    LogForm() {
        // An interior blank line ends the records; an imported 12-digit
        // stamp sorts among the 14-digit ones.
        Load({Line({"DL1ABC", "20120101100000", "14070000", "CW", {}, {}, {}, "Y"}),
              Line({"G4XYZ", "201201021000", "7010000", "SSB"}),
              Line({"W1AW", "20120103100000", "21070000", "CW"}),
              Line({"JA1XX", "20120102093000", "14200000", "SSB", {}, {}, {}, "20120301"}),
              Line({"DL2XYZ", "20120101100000", "3500000", "RTTY"}), "",
              Line({"VE3AB", "20120104100000", "14070000", "CW"})});
        form.OnExportRange = [this](const logbook::RecordRange& r) {
            exported.push_back({r.First, r.Last});
        };
        form.Show();
    }

    std::vector<std::string> Shown() const {
        std::vector<std::string> out;
        for (int r = 1; r < form.sgLog.RowCount(); ++r) out.push_back(form.sgLog.Cell(4, r));
        return out;
    }

    logbook::TfrmLog form{ui, log};
};

using Calls = std::vector<std::string>;

TEST_F(LogForm, SortsStablyByAnyColumnWithoutTouchingTheFile) {
    const std::string before = LogText();
    struct Case {
        int column;
        bool descending;
        Calls expected;
    };
    const Case cases[] = {
        {0, false, {"DL1ABC", "DL2XYZ", "JA1XX", "G4XYZ", "W1AW"}},
        {0, true, {"W1AW", "G4XYZ", "JA1XX", "DL1ABC", "DL2XYZ"}},
        {1, false, {"JA1XX", "G4XYZ", "DL1ABC", "W1AW", "DL2XYZ"}},
        {2, false, {"DL2XYZ", "G4XYZ", "DL1ABC", "JA1XX", "W1AW"}},
        {4, false, {"DL1ABC", "DL2XYZ", "G4XYZ", "JA1XX", "W1AW"}},
        {10, false, {"DL2XYZ", "G4XYZ", "DL1ABC", "JA1XX", "W1AW"}},
        {10, true, {"W1AW", "DL1ABC", "JA1XX", "G4XYZ", "DL2XYZ"}},
        {11, false, {"G4XYZ", "DL1ABC", "DL2XYZ", "JA1XX", "W1AW"}},
        {13, true, {"DL1ABC", "JA1XX", "G4XYZ", "W1AW", "DL2XYZ"}},
    };
    EXPECT_EQ(Shown(), (Calls{"DL1ABC", "G4XYZ", "W1AW", "JA1XX", "DL2XYZ"}));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(logbook::kLogViewHeaders[static_cast<std::size_t>(c.column)]) +
                     (c.descending ? " down" : " up"));
        // Header clicks as a person makes them: one up, a second one down.
        form.SortBy(c.column == 0 ? 1 : 0);
        form.sgLog.PeerHeaderClick(c.column);
        if (c.descending) form.sgLog.PeerHeaderClick(c.column);
        EXPECT_EQ(Shown(), c.expected);
    }
    EXPECT_EQ(LogText(), before);
    // The extra columns show what the record holds.
    form.SortBy(4);
    EXPECT_EQ(form.sgLog.Cell(10, 1), "20m");
    EXPECT_EQ(form.sgLog.Cell(11, 1), "Fed. Rep. of Germany");
    EXPECT_EQ(form.sgLog.Cell(13, 1), "Y");
    EXPECT_EQ(form.lbShown.Caption(), "5 of 5 contacts");
}

TEST_F(LogForm, FiltersAsThePersonTypes) {
    struct Case {
        const char* what;
        std::function<void(logbook::TfrmLog&)> set;
        Calls expected;
    };
    const Case cases[] = {
        {"call contains", [](auto& f) { f.edCall.SetText("dl"); }, {"DL1ABC", "DL2XYZ"}},
        {"band", [](auto& f) { f.cbBand.SetItemIndex(7); }, {"DL1ABC", "JA1XX"}},
        {"mode", [](auto& f) { f.edMode.SetText("ssb"); }, {"G4XYZ", "JA1XX"}},
        {"one day, a 12-digit stamp in it",
         [](auto& f) {
             f.edFrom.SetText("2012-01-02");
             f.edTo.SetText("20120102");
         },
         {"G4XYZ", "JA1XX"}},
        {"from a day on", [](auto& f) { f.edFrom.SetText("2012-01-03"); }, {"W1AW"}},
        {"country", [](auto& f) { f.edCountry.SetText("germany"); }, {"DL1ABC", "DL2XYZ"}},
        {"confirmed", [](auto& f) { f.cbConfirmed.SetItemIndex(1); }, {"DL1ABC", "JA1XX"}},
        {"not confirmed",
         [](auto& f) { f.cbConfirmed.SetItemIndex(2); },
         {"G4XYZ", "W1AW", "DL2XYZ"}},
        {"call and mode together",
         [](auto& f) {
             f.edCall.SetText("4");
             f.edMode.SetText("SSB");
         },
         {"G4XYZ"}},
        {"nothing matches", [](auto& f) { f.edCall.SetText("VE3"); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (ui::Edit* e : {&form.edCall, &form.edMode, &form.edFrom, &form.edTo, &form.edCountry})
            e->SetText("");
        form.cbBand.SetItemIndex(0);
        form.cbConfirmed.SetItemIndex(0);
        c.set(form);
        form.Refresh();  // a person's choice in a list runs it through OnChange
        EXPECT_EQ(Shown(), c.expected);
    }
}

TEST_F(LogForm, SelectAllAndARangeReachTheRecordsOfTheSortedView) {
    form.SortBy(4);  // DL1ABC DL2XYZ G4XYZ JA1XX W1AW
    ui::Key a = 'A';
    form.sgLog.OnKeyDown(a, ui::ssCtrl);
    EXPECT_EQ(form.SelectedRecords(), (std::vector<std::size_t>{0, 4, 1, 3, 2}));
    form.sgLog.PeerSelectRange(2, 3);
    EXPECT_EQ(form.SelectedRecords(), (std::vector<std::size_t>{4, 1}));
    // Not one block of the file: the export is not given a wrong range.
    form.LogMenu.Find("mnuLogExport")->Click();
    EXPECT_TRUE(exported.empty());
    // By date the last two rows are records 1 and 2, one block.
    form.SortBy(0);
    form.sgLog.PeerSelectRange(4, 5);
    form.LogMenu.Find("mnuLogExport")->Click();
    ASSERT_EQ(exported.size(), 1u);
    EXPECT_EQ(exported[0], (std::pair<std::size_t, std::size_t>{1, 2}));
}

}  // namespace
