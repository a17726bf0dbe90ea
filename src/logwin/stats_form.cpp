/*
 * Lays out the statistics window and fills its grid from the log. Showing the window or pressing
 * Refresh gathers the record range, filter and extra figure into one request, keeps the answer in
 * result_ and writes one grid row per returned row. row_bands_ is filled in the same pass and ties
 * each grid row to its band in result_. A mouse press stores the column, and the double click then
 * uses that column and row_bands_ to pick the list handed to the detail window.
 */
#include "logwin/stats_form.h"

#include "logwin/detail_form.h"
#include "logbook/logbook.h"
#include "ui/application.h"

namespace logbook {

namespace {

// The band column holds "160m"; "Continents" needs more than the counts.
constexpr int kStatsColWidths[] = {56, 60, 60, 60, 60, 60, 64, 60};

}  // namespace

TfrmStats::TfrmStats(ui::Application& app, const Logbook& log, TfrmDetail& detail)
    : ui::Form(app, "frmStats", "Statistics for selected records"), log_(log), detail_(detail) {
    SetBounds(0, 0, 496, 372);
    lbFilter.SetBounds(8, 12, 36, 16);
    cbFilterType.SetBounds(48, 8, 112, 23);
    // ComputeStatistics casts the chosen index straight to StatsFilter, so the order of these
    // items must follow that enum. The extra list below is tied to ExtraType in the same way.
    cbFilterType.SetItems({"<none>", "Call", "Mode", "Prefix", "Grid", "Country", "Continent",
                           "Extra", "QSL received"});
    cbFilterType.SetItemIndex(0);
    lbIs.SetBounds(168, 12, 16, 16);
    edFilterValue.SetBounds(188, 8, 196, 23);
    btnRefresh.SetBounds(400, 6, 84, 28);
    btnRateGraph.SetBounds(400, 38, 84, 28);
    lbExtra.SetBounds(8, 44, 36, 16);
    cbExtraType.SetBounds(48, 40, 336, 23);
    cbExtraType.SetItems({"<none>", "CQ WW DX contact points", "CQ WW DX multipliers",
                          "CQ WW WPX contact points", "CQ WW WPX multipliers",
                          "CQ/ITU zones received (in exchange)",
                          "IARU HF Championship contact points", "Unique exchanges received",
                          "Sum of QRBs (from grid locator)", "Greatest QRB (from grid locator)"});
    cbExtraType.SetItemIndex(0);
    sgStats.SetBounds(6, 72, 484, 268);  // the eight columns and the frame
    sgStats.SetColCount(8);
    sgStats.FixedRows = 1;
    sgStats.FixedCols = 1;
    sgStats.SetRowCount(1);
    const char* const headers[] = {"Band",  "QSOs",      "Calls",      "Prefixes",
                                   "Grids", "Countries", "Continents", "Extra"};
    for (int c = 0; c < 8; ++c) {
        sgStats.SetColWidth(c, kStatsColWidths[c]);
        sgStats.SetCell(c, 0, headers[c]);
    }
    Label1.SetBounds(8, 348, 480, 16);
    // Item 0 was set above, so this call greys out the value box from the start.
    cbFilterTypeChange();

    OnShow = [this] { ComputeStatistics(); };
    btnRefresh.OnClick = [this] { ComputeStatistics(); };
    btnRateGraph.OnClick = [this] {
        if (OnRateGraph) OnRateGraph(FirstRecord, LastRecord);
    };
    cbFilterType.OnChange = [this] { cbFilterTypeChange(); };
    sgStats.OnDblClick = [this] { sgStatsDblClick(); };
    sgStats.OnMouseDown = [this](ui::MouseButton, ui::ShiftState, int x, int) {
        sgStatsMouseDown(x);
    };
}

void TfrmStats::cbFilterTypeChange() {
    const int f = cbFilterType.ItemIndex();
    const bool on = f > 0 && f != static_cast<int>(StatsFilter::QslReceived);
    lbIs.SetEnabled(on);
    edFilterValue.SetEnabled(on);
}

void TfrmStats::ComputeStatistics() {
    Label1.SetCaption("Wait...");
    // Lets the "Wait..." caption be drawn before the calculation occupies the main thread.
    App().ProcessMessages();
    sgStats.SetRowCount(1);
    // Emptied together with the grid rows, so that a row number never leads to a band of the
    // previous result.
    row_bands_.clear();

    const LogWindowSettings s = Settings ? Settings() : LogWindowSettings{};
    StatsRequest q{log_.Lines()};
    q.Index = &log_.Index();
    q.FirstRecord = FirstRecord;
    q.LastRecord = LastRecord;
    q.FromStamp = FromStamp;
    q.Countries = log_.Countries;
    q.My_Call = s.My_Call;
    q.Own = s.Own;
    q.Filter = static_cast<StatsFilter>(std::max(0, cbFilterType.ItemIndex()));
    q.FilterValue = edFilterValue.Text();
    q.Extra = static_cast<ExtraType>(std::max(0, cbExtraType.ItemIndex()));
    result_ = logbook::ComputeStatistics(q);

    const std::vector<StatsRow> rows = StatsRows(result_);
    sgStats.BeginUpdate();
    sgStats.SetRowCount(static_cast<int>(rows.size()) + 1);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        sgStats.SetRow(static_cast<int>(r) + 1, {rows[r].Cells.begin(), rows[r].Cells.end()});
        row_bands_.push_back(rows[r].Band);
    }
    sgStats.EndUpdate();
    Label1.SetCaption("Double-click a cell for more information");
}

// Walks the column edges from the left until x lies before one. With the widths set above, x = 120
// passes the edges 56 and 116 and stops before 176, which gives column 2, "Calls". A press right
// of the last edge counts as the last column.
void TfrmStats::sgStatsMouseDown(int x) {
    int col = 0;
    for (int left = sgStats.ColWidth(0); col < sgStats.ColCount() - 1 && x >= left;
         left += sgStats.ColWidth(col))
        ++col;
    SelectedCol = col;
}

void TfrmStats::sgStatsDblClick() {
    const int row = sgStats.SelectedRow();
    // Row 0 is the header, so grid row n belongs to row_bands_[n - 1].
    if (row < 1 || row > static_cast<int>(row_bands_.size())) return;
    // Column 0 names the band and has no list; column n shows list n - 1.
    if (SelectedCol < 1 || SelectedCol > static_cast<int>(kStatsListCount)) return;
    const StatsBand& band = result_.Bands[row_bands_[static_cast<std::size_t>(row - 1)]];
    detail_.SetDetails(SortedDetails(band.Lists[static_cast<std::size_t>(SelectedCol - 1)]));
    detail_.ShowModal();
}

}  // namespace logbook
