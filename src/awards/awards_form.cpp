#include "awards/awards_form.h"

#include <algorithm>

#include "logbook/bands.h"
#include "logbook/log_record.h"
#include "logbook/logbook.h"
#include "logwin/detail_form.h"
#include "logwin/log_view.h"
#include "ui/application.h"

namespace awards {

TfrmAwards::TfrmAwards(ui::Application& app, const logbook::Logbook& log,
                       logbook::TfrmDetail& detail)
    : ui::Form(app, "frmAwards", "Awards"), log_(log), detail_(detail) {
    cbAward.SetBounds(8, 8, 90, 23);
    cbAward.SetItems({"DXCC", "WAZ", "WAS"});
    cbAward.SetItemIndex(0);
    btnRefresh.SetBounds(106, 6, 84, 28);
    lbSummary.SetBounds(200, 12, 560, 16);
    sgAwards.FixedRows = 1;
    sgAwards.FixedCols = 1;
    sgAwards.SetRowCount(1);
    sgAwards.CellColor = [this](int col, int row) -> ui::Color {
        const AwardTable& t = Table();
        if (col < 1 || row < 1 || static_cast<std::size_t>(row) > t.Rows.size())
            return ui::clDefault;
        const auto& cells = t.Cells[static_cast<std::size_t>(row - 1)];
        if (static_cast<std::size_t>(col) > cells.size()) return ui::clDefault;
        switch (cells[static_cast<std::size_t>(col - 1)].State) {
            case CellState::Confirmed: return kConfirmedColor;
            case CellState::Worked: return kWorkedColor;
            case CellState::Needed: return kNeededColor;
        }
        return ui::clDefault;
    };
    SetBounds(60, 60, 760, 480);

    OnShow = [this] { Compute(); };
    btnRefresh.OnClick = [this] { Compute(); };
    cbAward.OnChange = [this] { ShowTable(); };
    sgAwards.OnDblClick = [this] { sgAwardsDblClick(); };
    sgAwards.OnMouseDown = [this](ui::MouseButton, ui::ShiftState, int x, int) {
        int col = 0;
        for (int left = sgAwards.ColWidth(0); col < sgAwards.ColCount() - 1 && x >= left;
             left += sgAwards.ColWidth(col))
            ++col;
        SelectedCol = col;
    };
}

void TfrmAwards::SetBounds(int left, int top, int width, int height) {
    ui::Form::SetBounds(left, top, width, height);
    sgAwards.SetBounds(4, 40, std::max(100, width - 8), std::max(60, height - 68));
    lbHint.SetBounds(8, std::max(104, height - 22), 400, 16);
}

const AwardTable& TfrmAwards::Table() const {
    return result_.Tables[static_cast<std::size_t>(std::clamp(cbAward.ItemIndex(), 0, 2))];
}

void TfrmAwards::Compute() {
    result_ = ComputeAwards(log_.Lines(), log_.Index());
    lbSummary.SetCaption(result_.Tables[0].Summary() + "    " + result_.Tables[1].Summary() +
                         "    " + result_.Tables[2].Summary());
    ShowTable();
}

void TfrmAwards::ShowTable() {
    const AwardTable& t = Table();
    sgAwards.BeginUpdate();
    sgAwards.SetColCount(static_cast<int>(t.Columns.size()) + 1);
    sgAwards.SetRowCount(1);
    sgAwards.SetRowCount(static_cast<int>(t.Rows.size()) + 1);
    sgAwards.SetColWidth(0, t.Kind == Award::Dxcc ? 170 : 60);
    sgAwards.SetCell(0, 0,
                     t.Kind == Award::Dxcc  ? "Country"
                     : t.Kind == Award::Waz ? "Zone"
                                            : "State");
    for (std::size_t c = 0; c < t.Columns.size(); ++c) {
        sgAwards.SetColWidth(static_cast<int>(c) + 1, 48);
        sgAwards.SetCell(static_cast<int>(c) + 1, 0, t.Columns[c]);
    }
    for (std::size_t r = 0; r < t.Rows.size(); ++r) {
        std::vector<std::string> row{t.Rows[r]};
        for (const AwardCell& cell : t.Cells[r])
            row.push_back(cell.State == CellState::Needed
                              ? std::string()
                              : std::to_string(cell.Records.size()) +
                                    (cell.State == CellState::Confirmed ? " C" : ""));
        sgAwards.SetRow(static_cast<int>(r) + 1, std::move(row));
    }
    sgAwards.EndUpdate();
}

std::vector<std::string> TfrmAwards::CellContacts(int col, int row) const {
    std::vector<std::string> out;
    const AwardTable& t = Table();
    if (col < 1 || row < 1 || static_cast<std::size_t>(row) > t.Rows.size()) return out;
    const auto& cells = t.Cells[static_cast<std::size_t>(row - 1)];
    if (static_cast<std::size_t>(col) > cells.size()) return out;
    for (std::size_t i : cells[static_cast<std::size_t>(col - 1)].Records) {
        if (i >= log_.RecordCount()) continue;
        const logbook::TLogItems r = logbook::SplitLogLine(log_.Lines()[i]);
        const std::string_view band =
            logbook::BandLabel(logbook::BandIndexOfFreq(r[logbook::field::Freq]));
        const bool confirmed = logbook::IsConfirmed(log_.Lines()[i]);
        out.push_back(logbook::FormatLogDate(r[logbook::field::QsoDateTime]) + " " +
                      logbook::FormatLogTime(r[logbook::field::QsoDateTime]) + " " +
                      r[logbook::field::Call] + " " + std::string(band) + " " +
                      r[logbook::field::Mode] + (confirmed ? " confirmed" : ""));
    }
    return out;
}

void TfrmAwards::sgAwardsDblClick() {
    std::vector<std::string> items = CellContacts(SelectedCol, sgAwards.SelectedRow());
    if (items.empty()) return;
    detail_.SetDetails(std::move(items));
    detail_.ShowModal();
}

}  // namespace awards
