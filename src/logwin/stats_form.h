// "Statistics for selected records": the statistics of a record range with a
// filter and an extra figure, band by band; a double click on a cell lists
// the items behind it.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "logwin/log_window_settings.h"
#include "logbook/statistics.h"
#include "ui/controls.h"
#include "ui/form.h"

namespace logbook {

class Logbook;
class TfrmDetail;

class TfrmStats : public ui::Form {
public:
    TfrmStats(ui::Application& app, const Logbook& log, TfrmDetail& detail);

    ui::Label lbFilter{*this, "lbFilter", "Filter:"};
    ui::ComboBox cbFilterType{*this, "cbFilterType"};
    ui::Label lbIs{*this, "lbIs", "is"};
    ui::Edit edFilterValue{*this, "edFilterValue"};
    ui::Button btnRefresh{*this, "btnRefresh", "Refresh"};
    ui::Button btnRateGraph{*this, "btnRateGraph", "Rate graph"};
    ui::Label lbExtra{*this, "lbExtra", "Extra:"};
    ui::ComboBox cbExtraType{*this, "cbExtraType"};
    ui::StringGrid sgStats{*this, "sgStats"};
    ui::Label Label1{*this, "Label1", "Double-click a cell for more information"};

    // The record range, both included; set before the window is shown.
    std::size_t FirstRecord = 0, LastRecord = 0;
    // Records that start before it are left out (the contest's); empty: none.
    std::string FromStamp;
    // The column of the cell the last mouse press hit (the grid selects rows).
    int SelectedCol = 1;
    std::function<LogWindowSettings()> Settings;
    // Opens the rate graph of the window's record range.
    std::function<void(std::size_t first, std::size_t last)> OnRateGraph;
    const Logbook& Log() const { return log_; }

    void ComputeStatistics();
    void cbFilterTypeChange();
    void sgStatsDblClick();
    void sgStatsMouseDown(int x);
    const StatsResult& Result() const { return result_; }

private:
    const Logbook& log_;
    TfrmDetail& detail_;
    StatsResult result_;
    std::vector<std::size_t> row_bands_;  // the band of each grid row from 1
};

}  // namespace logbook
