/*
 * Shows the log as a filtered, sorted list of record numbers. Refresh builds rows_ from the filter
 * boxes and order_, and the grid gets its text through source_, which turns a row into a record of
 * the log. Grid row 0 is the header, so row r shows rows_[r - 1]. Filter changes, header clicks,
 * deletes and the timer lead to Refresh, since rows_ can go stale when the log changes. Edit,
 * export, statistics and spotting are handed to callbacks.
 */
#include "logwin/log_form.h"

#include <algorithm>

#include "logbook/bands.h"
#include "logbook/logbook.h"
#include "ui/application.h"

namespace logbook {

namespace {

constexpr int kFilterRowHeight = 40;

}  // namespace

TfrmLog::TfrmLog(ui::Application& app, Logbook& log) : ui::Form(app, "frmLog", "Log"), log_(log) {
    BorderStyle = ui::BorderStyle::Sizeable;
    lbCall.SetBounds(8, 12, 30, 16);
    edCall.SetBounds(40, 8, 90, 23);
    lbBand.SetBounds(138, 12, 36, 16);
    cbBand.SetBounds(176, 8, 72, 23);
    std::vector<std::string> bands{""};
    for (const BandRange& b : kBandTable) bands.emplace_back(b.Label);
    // The empty first entry stands for no band filter; Filter tests for an index above 0.
    cbBand.SetItems(bands);
    cbBand.SetItemIndex(0);
    lbMode.SetBounds(256, 12, 38, 16);
    edMode.SetBounds(296, 8, 60, 23);
    lbFrom.SetBounds(364, 12, 36, 16);
    edFrom.SetBounds(402, 8, 90, 23);
    lbTo.SetBounds(500, 12, 20, 16);
    edTo.SetBounds(522, 8, 90, 23);
    lbCountry.SetBounds(620, 12, 54, 16);
    edCountry.SetBounds(676, 8, 110, 23);
    cbConfirmed.SetBounds(794, 8, 120, 23);
    // The order of the entries is tied to Confirmation, because Filter casts the index to it.
    cbConfirmed.SetItems({"All", "Confirmed", "Not confirmed"});
    cbConfirmed.SetItemIndex(0);
    lbShown.SetBounds(922, 12, 140, 16);

    sgLog.SetColCount(static_cast<int>(kLogViewColumns));
    sgLog.FixedRows = 1;
    sgLog.FixedCols = 0;
    sgLog.DefaultRowHeight = kLogGridRowHeight;
    sgLog.RangeSelect = true;
    sgLog.SetRowCount(1);
    sgLog.ContextMenu = &LogMenu;
    for (std::size_t c = 0; c < kLogViewColumns; ++c)
        sgLog.SetColWidth(static_cast<int>(c), kLogViewColumnWidths[c]);
    ShowHeaders();
    sgLog.SetRowSource(&source_);
    BuildMenu();
    SetBounds(40, 40, 1080, 520);

    for (ui::Edit* e : {&edCall, &edMode, &edFrom, &edTo, &edCountry})
        e->OnChange = [this] { Refresh(); };
    cbBand.OnChange = [this] { Refresh(); };
    cbConfirmed.OnChange = [this] { Refresh(); };
    sgLog.OnHeaderClick = [this](int col) { SortBy(col); };
    sgLog.OnKeyDown = [this](ui::Key& key, ui::ShiftState shift) { KeyDown(key, shift); };
    sgLog.OnDblClick = [this] {
        const std::vector<std::size_t> sel = SelectedRecords();
        if (!sel.empty() && OnEdit && OnEdit(sel.front())) Refresh();
    };
    OnShow = [this] { Refresh(); };
    // Refresh notes the record count and index generation it worked from, and the timer rebuilds
    // the view only when one of them differs. A hidden window is skipped, as OnShow refreshes it.
    tmFollow.OnTimer = [this] {
        if (Visible() &&
            (log_.RecordCount() != seen_lines_ || log_.Index().Generation() != seen_generation_))
            Refresh();
    };
}

// Members are destroyed in reverse order, so source_ goes before sgLog; the grid must drop its
// pointer first.
TfrmLog::~TfrmLog() { sgLog.SetRowSource(nullptr); }

// The constructor's 1080 by 520 gives a grid of 1072 by 476. The lower limits stop a small window
// from making the grid's size negative.
void TfrmLog::SetBounds(int left, int top, int width, int height) {
    ui::Form::SetBounds(left, top, width, height);
    // The grid takes what the window gives below the filter boxes.
    sgLog.SetBounds(4, kFilterRowHeight, std::max(100, width - 8),
                    std::max(60, height - kFilterRowHeight - 4));
}

int TfrmLog::ViewRows::Count() const { return static_cast<int>(form_.rows_.size()); }

// i counts data rows from 0, without the header. A negative i becomes a huge unsigned number, so
// one test catches both ends.
void TfrmLog::ViewRows::Cells(int i, std::vector<std::string>& cells) const {
    const auto k = static_cast<std::size_t>(i);
    if (k >= form_.rows_.size()) return;
    LogViewCells(form_.log_.Lines(), form_.log_.Index(), form_.rows_[k], cells);
}

void TfrmLog::ShowHeaders() {
    for (std::size_t c = 0; c < kLogViewColumns; ++c) {
        // Starts from the plain header text each time, so an old arrow goes away when the sort
        // column changes.
        std::string h(kLogViewHeaders[c]);
        if (order_.Column == static_cast<int>(c)) h += order_.Descending ? " \u25BC" : " \u25B2";
        sgLog.SetCell(static_cast<int>(c), 0, h);
    }
}

LogFilter TfrmLog::Filter() const {
    LogFilter f;
    f.CallContains = edCall.Text();
    f.Band = cbBand.ItemIndex() > 0 ? cbBand.Text() : std::string();
    f.Mode = edMode.Text();
    f.DateFrom = edFrom.Text();
    f.DateTo = edTo.Text();
    f.CountryContains = edCountry.Text();
    f.Confirmed = static_cast<Confirmation>(std::clamp(cbConfirmed.ItemIndex(), 0, 2));
    return f;
}

void TfrmLog::Refresh() {
    // Must be read first: SelectedRecords goes through the old rows_, which the next line
    // replaces.
    const std::vector<std::size_t> before = SelectedRecords();
    rows_ = LogViewRows(log_.Lines(), log_.Index(), Filter(), order_);
    seen_lines_ = log_.RecordCount();
    seen_generation_ = log_.Index().Generation();
    sgLog.BeginUpdate();
    sgLog.SetRowCount(1);
    sgLog.SetRowCount(static_cast<int>(rows_.size()) + 1);
    sgLog.RefreshRow(-1);
    sgLog.EndUpdate();
    // The first record selected before stays selected when it is still shown.
    int row = 1;
    if (!before.empty()) {
        const auto it = std::find(rows_.begin(), rows_.end(), before.front());
        if (it != rows_.end()) row = static_cast<int>(it - rows_.begin()) + 1;
    }
    // A selection of several rows shrinks to one here. If its first record is no longer shown, the
    // top row is selected.
    if (!rows_.empty()) sgLog.SetSelection(row, row);
    std::size_t records = 0;
    for (std::size_t i = 0; i < log_.RecordCount(); ++i)
        if (log_.IsLoaded(i)) ++records;
    lbShown.SetCaption(std::to_string(rows_.size()) + " of " + std::to_string(records) +
                       " contacts");
}

void TfrmLog::SortBy(int col) {
    if (col < 0 || col >= static_cast<int>(kLogViewColumns)) return;
    // The same header turns the order round and another one starts ascending: with column 2
    // ascending, clicks on 4, 4 and 2 give 4 up, 4 down, 2 up.
    if (order_.Column == col) order_.Descending = !order_.Descending;
    else order_ = {col, false};
    ShowHeaders();
    Refresh();
}

void TfrmLog::SelectAll() {
    if (rows_.empty()) return;
    sgLog.SetSelection(1, static_cast<int>(rows_.size()));
}

std::vector<std::size_t> TfrmLog::SelectedRecords() const {
    std::vector<std::size_t> out;
    if (rows_.empty()) return out;
    // Clamped to the data rows, so the header never counts as a record: grid rows 0 to 3 give
    // rows_[0] to rows_[2].
    const int top = std::max(1, sgLog.SelectedRow());
    const int bottom = std::min(static_cast<int>(rows_.size()), sgLog.SelectionBottom());
    for (int r = top; r <= bottom; ++r) out.push_back(rows_[static_cast<std::size_t>(r - 1)]);
    return out;
}

std::optional<RecordRange> TfrmLog::SelectedBlock() const {
    std::vector<std::size_t> sel = SelectedRecords();
    if (sel.empty()) return std::nullopt;
    std::sort(sel.begin(), sel.end());
    // A record appears once in the view, so a gap shows as a span larger than the count: 5, 6, 7
    // span 3 and pass; 5, 6, 9 span 5 and fail. A record hidden by the filter breaks a block too.
    if (sel.back() - sel.front() + 1 != sel.size()) return std::nullopt;
    return RecordRange{sel.front(), sel.back(), {}};
}

void TfrmLog::Status(const std::string& text) {
    if (OnStatus) OnStatus(text);
}

void TfrmLog::DeleteSelected() {
    const std::vector<std::size_t> sel = SelectedRecords();
    if (sel.empty()) return;
    const std::string what =
        sel.size() == 1 ? std::string("1 contact") : std::to_string(sel.size()) + " contacts";
    if (App().MessageDlg("Delete " + what + " from the log?", "Log", ui::MsgType::Confirmation,
                         ui::mbYes | ui::mbNo) != ui::ModalResult::Yes)
        return;
    if (log_.DeleteRecords(sel).ok) Status("Deleted " + what);
    Refresh();
}

void TfrmLog::UndoDelete() {
    // Read before the undo, because the status text names how many came back.
    const std::size_t n = log_.UndoDeleteCount();
    if (n == 0) return;
    if (log_.UndoDelete().ok)
        Status("Put back " + (n == 1 ? std::string("1 contact") : std::to_string(n) + " contacts"));
    Refresh();
}

// Setting key to 0 marks it as used for the caller; other keys pass through untouched. Delete
// works whatever shift keys are held.
void TfrmLog::KeyDown(ui::Key& key, ui::ShiftState shift) {
    if (key == 'A' && (shift & ui::ssCtrl)) {
        SelectAll();
        key = 0;
    } else if (key == ui::VK_DELETE) {
        DeleteSelected();
        key = 0;
    } else if (key == 'Z' && (shift & ui::ssCtrl)) {
        UndoDelete();
        key = 0;
    }
}

// MenuPopup finds the entries by the names given here, so an entry renamed here must be renamed
// there too.
void TfrmLog::BuildMenu() {
    LogMenu.Add("mnuLogEdit", "Edit record").OnClick = [this] {
        const std::vector<std::size_t> sel = SelectedRecords();
        if (!sel.empty() && OnEdit && OnEdit(sel.front())) Refresh();
    };
    LogMenu.Add("mnuLogExport", "Export selected records").OnClick = [this] {
        if (const auto b = SelectedBlock(); b && OnExportRange) OnExportRange(*b);
        else Status("Export takes one block of the file: sort by date to select one");
    };
    LogMenu.Add("mnuLogStats", "Statistics for selected records").OnClick = [this] {
        if (const auto b = SelectedBlock(); b && OnStatistics) OnStatistics(*b);
        else Status("Statistics take one block of the file: sort by date to select one");
    };
    LogMenu.Add("mnuLogSpot", "Spot to DX cluster").OnClick = [this] {
        const std::vector<std::size_t> sel = SelectedRecords();
        if (!sel.empty() && OnSpot) OnSpot(sel.front());
    };
    LogMenu.Add("mnuLogSep1", "-");
    LogMenu.Add("mnuLogSelectAll", "Select all").OnClick = [this] { SelectAll(); };
    LogMenu.Add("mnuLogDelete", "Delete").OnClick = [this] { DeleteSelected(); };
    LogMenu.Add("mnuLogUndo", "Undo delete").OnClick = [this] { UndoDelete(); };
    LogMenu.OnPopup = [this] { MenuPopup(); };
}

void TfrmLog::MenuPopup() {
    const bool any = !SelectedRecords().empty();
    for (const char* n :
         {"mnuLogEdit", "mnuLogExport", "mnuLogStats", "mnuLogSpot", "mnuLogDelete"})
        LogMenu.Find(n)->Enabled = any;
    // Replaces the value the loop has just set, as spotting needs a callback besides a selection.
    LogMenu.Find("mnuLogSpot")->Enabled = any && OnSpot != nullptr;
    LogMenu.Find("mnuLogUndo")->Enabled = log_.UndoDeleteCount() > 0;
}

}  // namespace logbook
