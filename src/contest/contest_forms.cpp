/*
 * Builds the two contest aid windows and turns their list and grid events into callbacks. The
 * partial check window keeps its calls in two vectors beside two list boxes and treats both as one
 * run, so a single highlight can move from the first list into the second. The band map draws its
 * grid from view_ through the row source rows_, so ShowView swaps the data and then tells the grid
 * how many rows there are. Selecting a row in code can look like a click, and showing_view_ tells
 * the two apart.
 */
#include "contest/contest_forms.h"

#include <algorithm>

namespace contest {

TfrmScp::TfrmScp(ui::Application& app) : ui::Form(app, "frmScp", "Check partial") {
    BorderStyle = ui::BorderStyle::ToolWindow;
    SetBounds(820, 100, 168, 360);
    lbPartialCap.SetBounds(6, 4, 156, 16);
    lbPartial.SetBounds(6, 22, 156, 216);
    lbOneOffCap.SetBounds(6, 242, 156, 16);
    lbOneOff.SetBounds(6, 260, 156, 94);
    const std::string hint =
        "Click a call, or pick one with the Up and Down arrows in the call field and take it "
        "with Ctrl+Enter";
    lbPartial.SetHint(hint);
    lbOneOff.SetHint(hint);
    lbPartial.OnClick = [this] { Picked(lbPartial, PartialCalls); };
    lbOneOff.OnClick = [this] { Picked(lbOneOff, OneOffCalls); };
    OnClose = [this] {
        if (OnClosed) OnClosed();
    };
}

void TfrmScp::Picked(const ui::ListBox& list, const std::vector<std::string>& calls) {
    const int i = list.ItemIndex();
    // The index is checked against the vector, not the list box, so a list whose items and calls
    // differ in number cannot read past the end.
    if (i < 0 || i >= static_cast<int>(calls.size()) || !OnPick) return;
    // A copy, because the handler may refill the vectors and a reference into them would then
    // dangle.
    const std::string call = calls[static_cast<std::size_t>(i)];
    OnPick(call);
}

int TfrmScp::Highlighted() const {
    if (lbPartial.ItemIndex() >= 0) return lbPartial.ItemIndex();
    // One-off items are numbered after the partial ones: with 3 partial calls, one-off item 1 is
    // highlight 4.
    if (lbOneOff.ItemIndex() >= 0)
        return static_cast<int>(PartialCalls.size()) + lbOneOff.ItemIndex();
    return -1;
}

void TfrmScp::MoveHighlight(int step) {
    const int total = static_cast<int>(PartialCalls.size() + OneOffCalls.size());
    if (total == 0) return;
    const int at = Highlighted();
    // With nothing highlighted, down starts at the first call and up at the last. Otherwise the
    // ends hold: with 5 calls, a step down from 4 stays at 4.
    const int to = at < 0 ? (step > 0 ? 0 : total - 1) : std::clamp(at + step, 0, total - 1);
    const int partials = static_cast<int>(PartialCalls.size());
    // One list gets the item and the other gets -1, so there is one highlight over both.
    lbPartial.SetItemIndex(to < partials ? to : -1);
    lbOneOff.SetItemIndex(to < partials ? -1 : to - partials);
    // Keeps up to five calls in view above the highlight: item 7 puts item 2 at the top.
    if (to < partials) lbPartial.SetTopIndex(std::max(0, to - 5));
}

std::string TfrmScp::ChosenCall() const {
    const int at = std::max(Highlighted(), 0);
    const std::size_t i = static_cast<std::size_t>(at);
    if (i < PartialCalls.size()) return PartialCalls[i];
    // Here i is at least PartialCalls.size(), so the unsigned difference cannot wrap.
    if (i - PartialCalls.size() < OneOffCalls.size()) return OneOffCalls[i - PartialCalls.size()];
    return {};
}

TfrmBandMap::TfrmBandMap(ui::Application& app) : ui::Form(app, "frmBandMap", "Band map") {
    BorderStyle = ui::BorderStyle::Sizeable;
    SetBounds(100, 100, 300, 480);
    sgBandMap.SetBounds(4, 4, 292, 472);
    sgBandMap.SetColCount(4);
    sgBandMap.SetRowCount(1);
    sgBandMap.FixedRows = 1;
    sgBandMap.DefaultRowHeight = 18;
    const char* const headers[] = {"kHz", "Call", "Age", "Info"};
    const int widths[] = {72, 90, 40, 84};
    for (int c = 0; c < 4; ++c) {
        sgBandMap.SetCell(c, 0, headers[c]);
        sgBandMap.SetColWidth(c, widths[c]);
    }
    sgBandMap.SetRowSource(&rows_);
    sgBandMap.OnClick = [this] { sgBandMapClick(); };
    OnClose = [this] {
        Timer.SetEnabled(false);
        if (OnClosed) OnClosed();
    };
}

// rows_ is declared after the grid and so destroyed before it; the grid must let go of it first.
TfrmBandMap::~TfrmBandMap() { sgBandMap.SetRowSource(nullptr); }

int TfrmBandMap::Rows::Count() const { return static_cast<int>(form_.view_.Rows.size()); }

void TfrmBandMap::Rows::Cells(int i, std::vector<std::string>& cells) const {
    const BandMapRow& r = form_.view_.Rows[static_cast<std::size_t>(i)];
    cells = {r.KHz, r.Call, r.Age, r.Info};
}

void TfrmBandMap::ShowView(BandMapView view, const std::string& band) {
    // Selecting the radio's row from here is no click of the operator's.
    showing_view_ = true;
    view_ = std::move(view);
    SetCaption(band.empty() ? "Band map" : "Band map " + band);
    const int count = static_cast<int>(view_.Rows.size());
    // The grid counts its header, the view does not: view row 0 is grid row 1. The same shift is
    // added or taken off wherever the two meet.
    sgBandMap.SetRowCount(sgBandMap.FixedRows + count);
    sgBandMap.RefreshRow(-1);
    if (view_.RadioRow >= 0) {
        const int visible = std::max(1, sgBandMap.VisibleRowCount());
        sgBandMap.SetTopRow(sgBandMap.FixedRows + TopRowFor(view_.RadioRow, visible, count));
        sgBandMap.SetSelectedRow(sgBandMap.FixedRows + view_.RadioRow);
    }
    showing_view_ = false;
}

void TfrmBandMap::sgBandMapClick() {
    if (showing_view_) return;
    const int i = sgBandMap.SelectedRow() - sgBandMap.FixedRows;
    if (i < 0 || i >= static_cast<int>(view_.Rows.size())) return;
    // Copied, since the handler may call ShowView, which replaces view_.
    const BandMapRow row = view_.Rows[static_cast<std::size_t>(i)];
    if (!row.IsRadio && OnSpotClick) OnSpotClick(row);
}

}  // namespace contest
