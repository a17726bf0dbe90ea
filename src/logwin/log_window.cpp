/*
 * Turns events on the log grid and its menu into searches, edits and calls out to other windows.
 * Grid row r shows record r - 1, so handlers turn away rows below 1 and convert at the border.
 * BuildMenu wires the menu once, from the constructor, and LogPopupMenuPopup works out what is
 * enabled each time it opens. Work done elsewhere leaves through the std::function members, which
 * are tested for being set at the moment of the call. SearchText and SearchPosition carry a search
 * from one step to the next, whether it comes from the menu or the F3 key.
 */
#include "logwin/log_window.h"

#include <ctime>

#include <fmt/format.h>

#include "logwin/editrec_form.h"
#include "logbook/geometry.h"
#include "logbook/logbook.h"
#include "logwin/record_editor.h"
#include "logwin/stats_form.h"
#include "ui/application.h"
#include "ui/controls.h"
#include "ui/status_line.h"

namespace logbook {

namespace {

constexpr int kStatusTicks = 15;
constexpr int kLookupStatusTicks = 5;

// Bytes outside a to z stay as they are, so the result does not depend on the locale: "ea7x" gives
// "EA7X". FindCall compares plain text and relies on this having been done.
std::string UpperAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

// The fallback for an unset TodayUtc. tm_year counts from 1900 and tm_mon from 0, so the values
// 124, 0 and 9 give "20240109".
std::string SystemTodayUtc() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    return fmt::format("{:04}{:02}{:02}", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

// Control coordinates to screen coordinates of the design.
void ScreenPoint(const ui::Control& control, int& x, int& y) {
    // Left and Top are relative to the parent, so the offsets are summed up to the root: x = 5 in
    // a control at 10 inside a parent at 100 becomes 115.
    for (const ui::Control* c = &control; c; c = c->Parent()) {
        x += c->Left();
        y += c->Top();
    }
}

}  // namespace

std::optional<RecordRange> ContestRange(const LogIndex& index, const std::string& contestStart) {
    if (contestStart.empty()) return std::nullopt;
    std::optional<RecordRange> range;
    for (std::size_t i = 0; i < index.Size(); ++i) {
        const LogIndex::Entry& e = index.At(i);
        // Stamps are fixed-width digits with the year first, so text order is time order.
        if (!e.Loaded || e.Stamp < contestStart) continue;
        // First is fixed by the first match while Last moves on with each later one. If records 3
        // and 7 match and 5 is older, the range is 3 to 7, and From is what tells the receiver to
        // leave 5 out.
        if (!range) range = RecordRange{i, i, contestStart};
        range->Last = i;
    }
    return range;
}

std::optional<std::size_t> FindCall(const LogList& lines, const LogIndex& index,
                                    const std::string& searchText, std::size_t from) {
    for (std::size_t i = from; i < lines.size(); ++i) {
        // Records beyond the end of the index are still tried, on their text alone.
        if (i < index.Size() && !index.At(i).Loaded) continue;
        const std::string_view line = lines[i];
        const std::size_t start = line.find(';');
        if (start == std::string_view::npos) continue;
        const std::size_t end = line.find(';', start + 1);
        // The call is the second field. In "20240101120000;EA7XYZ;..." the semicolons stand at 14
        // and 21, which gives a length of 6. Without a second semicolon the rest of the line is
        // taken.
        const std::string_view call =
            line.substr(start + 1, end == std::string_view::npos ? end : end - start - 1);
        // A call shorter than the search text cannot match, because substr stops at its end.
        if (call.substr(0, searchText.size()) == searchText) return i;
    }
    return std::nullopt;
}

LogWindow::LogWindow(ui::Application& ui, Logbook& log, ui::StatusLine& status, ui::PopupMenu& menu,
                     TfrmEditRec& editor, TfrmStats& stats)
    : ui_(ui), log_(log), status_(status), grid_(log.Grid()), menu_(menu), editor_(editor),
      stats_(stats) {
    grid_.RangeSelect = true;
    BuildMenu();
    // The editor gets forwarding lambdas rather than copies, because OpenUrl and OnSendEqsl are
    // assigned after this constructor has run. They capture this, so the window must stay at its
    // address while the editor can call them.
    editor_.OpenUrl = [this](const std::string& url) {
        if (OpenUrl) OpenUrl(url);
    };
    editor_.OnSendEqsl = [this] {
        if (OnSendEqsl) OnSendEqsl(editing_);
    };
}

void LogWindow::BuildMenu() {
    // The address of the item is kept, here and below, so the items must not move while this
    // window is in use.
    mnuSpotToCluster = &menu_.Add("mnuSpotToCluster", "Spot to DX Cluster");
    menu_.Add("mnuLogSep1", "-");
    mnuSrchCall = &menu_.Add("mnuSrchCall", "Search for call");
    mnuSrchNext = &menu_.Add("mnuSrchNext", "Search next");
    // Function key codes are consecutive, so this is F3. sgLogKeyDown tests for the same sum;
    // change both together.
    mnuSrchNext->ShortCut = ui::VK_F1 + 2;
    menu_.Add("mnuLogSep2", "-");
    mnuStats0 = &menu_.Add("mnuStats0", "Statistics (all records)");
    mnuStats1 = &menu_.Add("mnuStats1", "Statistics (selected records)");
    mnuStats2 = &menu_.Add("mnuStats2", "Contest statistics");
    mnuMap = &menu_.Add("mnuMap", "Great-circle map");
    menu_.Add("mnuLogSep3", "-");
    mnuExport1 = &menu_.Add("mnuExport1", "Export (selected records)");
    mnuExport2 = &menu_.Add("mnuExport2", "Export contest log");
    menu_.Add("mnuLogSep4", "-");
    mnuImportADIF = &menu_.Add("mnuImportADIF", "Import ADIF file");
    mnuSortLog = &menu_.Add("mnuSortLog", "Re-sort log");
    menu_.Add("mnuLogSep5", "-");
    mnuLogWindow = &menu_.Add("mnuLogWindow", "Log window");
    mnuAwards = &menu_.Add("mnuAwards", "Awards");
    mnuUndoDelete = &menu_.Add("mnuUndoDelete", "Undo delete");

    menu_.OnPopup = [this] { LogPopupMenuPopup(); };
    mnuSpotToCluster->OnClick = [this] { mnuSpotToClusterClick(); };
    mnuSrchCall->OnClick = [this] { mnuSrchCallClick(); };
    mnuSrchNext->OnClick = [this] { mnuSrchNextClick(); };
    mnuStats0->OnClick = [this] { mnuStats0Click(); };
    mnuStats1->OnClick = [this] { mnuStats1Click(); };
    mnuStats2->OnClick = [this] { mnuStats2Click(); };
    mnuMap->OnClick = [this] {
        if (OnGreatCircleMap) OnGreatCircleMap();
    };
    mnuExport1->OnClick = [this] { mnuExport1Click(); };
    mnuExport2->OnClick = [this] { mnuExport2Click(); };
    mnuImportADIF->OnClick = [this] { mnuImportADIFClick(); };
    mnuSortLog->OnClick = [this] { mnuSortLogClick(); };
    mnuLogWindow->OnClick = [this] {
        if (OnShowLogWindow) OnShowLogWindow();
    };
    mnuAwards->OnClick = [this] {
        if (OnShowAwards) OnShowAwards();
    };
    mnuUndoDelete->OnClick = [this] {
        if (OnUndoDelete) OnUndoDelete();
    };
}

LogWindowSettings LogWindow::CurrentSettings() const {
    // Without a provider the defaults apply: contest mode off and an empty ContestStart, for which
    // ContestRange finds nothing.
    return Settings ? Settings() : LogWindowSettings{};
}

void LogWindow::Status(const std::string& text, int hold) { status_.Show(text, hold); }

void LogWindow::SetModal(bool open) {
    if (ModalDialog) ModalDialog(open);
}

void LogWindow::sgLogClick() {
    if (SavingRecord && SavingRecord()) return;
    if (!log_.Countries || !log_.Countries->CountryDataLoaded()) return;
    const int row = grid_.SelectedRow();
    if (row < 1 || !log_.IsLoaded(static_cast<std::size_t>(row - 1))) return;
    const TLogItems r = SplitLogLine(log_.Lines()[static_cast<std::size_t>(row - 1)]);
    const CountryInfo info = LookupCountry(*log_.Countries, r[field::Call]);
    if (!info.Found) return;
    const LatLon own = CurrentSettings().Own;
    PathResult path;
    // A locator in the record takes precedence over the country's position. When it yields no
    // position there is no fallback to the country: path keeps its default values and the country
    // line is still shown.
    if (!r[field::Grid].empty()) {
        // A locator that gives no position gives no distance either.
        const LatLon pos = LocatorToLatLon(r[field::Grid]);
        if (pos.Latitude != 0 && pos.Longitude != 0) path = GreatCircle(false, own, pos);
    } else {
        path = GreatCircle(false, own, LatLon{info.Latitude, info.Longitude});
    }
    Status(CountryLine(info, path.DistanceKm, path.BearingDeg), kStatusTicks);
}

void LogWindow::sgLogDblClick() {
    const int top = grid_.SelectedRow(), bottom = grid_.SelectionBottom();
    if (top < 1) return;
    // Several selected rows mean export instead of editing. Rows 3 to 5 become records 2 to 4,
    // with an empty From so that no record is left out by its time.
    if (bottom > top) {
        if (OnExportRange)
            OnExportRange(RecordRange{
                static_cast<std::size_t>(top - 1), static_cast<std::size_t>(bottom - 1), {}});
        return;
    }
    EditRecord(static_cast<std::size_t>(top - 1));
}

void LogWindow::sgLogMouseUp(ui::MouseButton button, int x, int y) {
    if (button != ui::MouseButton::Middle) return;
    // The event's coordinates are relative to the grid, while the popup is placed by screen
    // coordinates.
    ScreenPoint(grid_, x, y);
    menu_.Popup(x, y);
}

void LogWindow::sgLogKeyDown(ui::Key& key, ui::ShiftState shift) {
    if (key != ui::VK_F1 + 2 || shift != 0) return;
    // Cleared before the search test, so the caller sees 0 even when there is no search to
    // continue.
    key = 0;
    if (!SearchText.empty() && SearchPosition < log_.RecordCount()) mnuSrchNextClick();
}

std::string LogWindow::InfoLine(std::size_t i) const {
    if (!log_.Countries || !log_.Countries->CountryDataLoaded())
        return " Country data not available";
    const auto c = log_.CountryOf(i);
    if (!c) return " Country data not available";
    std::string_view keys = c->CountryKeys;
    std::string parts[3];
    // Takes the first three parts of the keys and prints them in reverse: "a;b;c" becomes " c: b
    // (a)". When the semicolons run out, the remaining text is the last part and the others stay
    // empty.
    for (std::string& part : parts) {
        const std::size_t semi = keys.find(';');
        part = std::string(keys.substr(0, semi));
        keys = semi == std::string_view::npos ? std::string_view() : keys.substr(semi + 1);
    }
    return fmt::format(" {}: {} ({})  CQ zone: {}  ITU zone: {}", parts[2], parts[1], parts[0],
                       c->CqZone, c->ItuZone);
}

bool LogWindow::EditRecord(std::size_t i) {
    if (i >= log_.RecordCount() || !log_.IsLoaded(i)) return false;
    const TLogItems record = SplitLogLine(log_.Lines()[i]);
    // Must be set before ShowModal, since the editor's eQSL callback can run while the dialog is
    // open and passes this index on.
    editing_ = i;
    editor_.Fill(record, InfoLine(i));
    SetModal(true);
    const ui::ModalResult result = editor_.ShowModal();
    SetModal(false);
    // The modal result carries the choice: Abort asks for deletion, Ok saves, and anything else
    // leaves the record alone.
    if (result == ui::ModalResult::Abort) {
        if (ui_.MessageDlg("Delete 1 contact from the log?", "Log", ui::MsgType::Confirmation,
                           ui::mbYes | ui::mbNo) != ui::ModalResult::Yes)
            return false;
        return log_.DeleteRecords({i}).ok;
    }
    if (result != ui::ModalResult::Ok) return false;

    const EditorFields fields = editor_.Fields();
    // Needs both the fields as first shown and as they are now, to tell which texts the user
    // changed.
    const TLogItems edited =
        EditedRecord(record, editor_.Shown(), fields, TodayUtc ? TodayUtc() : SystemTodayUtc());
    // Compares whole lines, so pressing Ok without a real change writes nothing to the log.
    const bool changed = JoinLogItems(edited) != log_.Lines()[i];
    // Leaving here, before SetRow, keeps the grid in step with the record that was not replaced.
    if (changed && !log_.ReplaceRecord(i, edited).ok) return false;  // the message has been shown
    const LogGridRow row = EditorGridRow(fields);
    grid_.SetRow(static_cast<int>(i) + 1, {row.begin(), row.end()});
    return changed;
}

void LogWindow::LogPopupMenuPopup() {
    mnuLogWindow->Enabled = OnShowLogWindow != nullptr;
    mnuAwards->Enabled = OnShowAwards != nullptr;
    mnuUndoDelete->Enabled = CanUndoDelete && CanUndoDelete();
    const std::size_t n = log_.RecordCount();
    const int top = grid_.SelectedRow(), bottom = grid_.SelectionBottom();
    const LogWindowSettings s = CurrentSettings();
    const bool countries = log_.Countries && log_.Countries->CountryDataLoaded();
    mnuSpotToCluster->Enabled =
        ClusterConnected && ClusterConnected() && top == static_cast<int>(n);
    mnuSrchCall->Enabled = n > 0;
    mnuSrchNext->Enabled = SearchPosition < n && !SearchText.empty();
    mnuStats0->Enabled = n > 0;
    mnuStats1->Enabled = countries && bottom > top;
    mnuStats2->Enabled = s.Contest_mode;
    mnuMap->Enabled = static_cast<bool>(OnGreatCircleMap);
    mnuExport1->Enabled = bottom > top;
    mnuExport2->Enabled = s.Contest_mode;
    mnuImportADIF->Enabled = true;
    mnuSortLog->Enabled = true;
}

void LogWindow::mnuSpotToClusterClick() {
    const int top = grid_.SelectedRow();
    if (top >= 1 && OnSpot) OnSpot(static_cast<std::size_t>(top - 1));
}

void LogWindow::mnuSrchCallClick() {
    std::string answer = SearchText;
    // The box starts with the previous text. Cancelling or emptying it leaves the earlier search
    // and its position as they were.
    if (!ui_.InputQuery("Search", "Enter call to search for:", answer) || answer.empty()) return;
    SearchText = UpperAscii(answer);
    SearchPosition = 0;
    Search();
}

void LogWindow::mnuSrchNextClick() { Search(); }

void LogWindow::Search() {
    const std::optional<std::size_t> found =
        FindCall(log_.Lines(), log_.Index(), SearchText, SearchPosition);
    if (!found) {
        // Parking the position at the record count switches off both "Search next" and F3, which
        // need it to be below the count. A new search, or a record added to the log, enables them
        // again.
        SearchPosition = log_.RecordCount();
        return;
    }
    // One past the hit, so that the next search does not find it again. A hit at record 41 sets
    // the position to 42 and selects grid row 42.
    SearchPosition = *found + 1;
    grid_.SetSelectedRow(static_cast<int>(*found) + 1);
    // Lets pending messages run, so the new selection can be drawn before the message box blocks.
    ui_.ProcessMessages();
    ui_.MessageDlg("Found!", ui_.Title, ui::MsgType::Custom, ui::mbOK);
}

std::optional<RecordRange> LogWindow::SelectedRange() const {
    const int top = grid_.SelectedRow(), bottom = grid_.SelectionBottom();
    // A single row does not count as a range, so the statistics and export of selected records
    // then do nothing.
    if (top < 1 || bottom <= top) return std::nullopt;
    return RecordRange{static_cast<std::size_t>(top - 1), static_cast<std::size_t>(bottom - 1), {}};
}

std::optional<RecordRange> LogWindow::CurrentContestRange() const {
    return ContestRange(log_.Index(), CurrentSettings().ContestStart);
}

void LogWindow::ShowStatistics(RecordRange range) {
    // The form receives its range through these members, which have to be set before it is shown.
    stats_.FirstRecord = range.First;
    stats_.LastRecord = range.Last;
    stats_.FromStamp = range.From;
    SetModal(true);
    stats_.ShowModal();
    SetModal(false);
}

void LogWindow::mnuStats0Click() {
    // The count is unsigned, so without this test an empty log would make the last index wrap
    // round to a huge number.
    if (log_.RecordCount() > 0) ShowStatistics({0, log_.RecordCount() - 1, {}});
}

void LogWindow::mnuStats1Click() {
    if (const auto r = SelectedRange()) ShowStatistics(*r);
}

void LogWindow::mnuStats2Click() {
    if (const auto r = CurrentContestRange()) ShowStatistics(*r);
}

void LogWindow::mnuExport1Click() {
    if (const auto r = SelectedRange(); r && OnExportRange) OnExportRange(*r);
}

void LogWindow::mnuExport2Click() {
    if (const auto r = CurrentContestRange(); r && OnExportRange) OnExportRange(*r);
}

void LogWindow::mnuImportADIFClick() {
    if (OnImport) OnImport();
}

void LogWindow::mnuSortLogClick() { log_.SortLog(); }

void LogWindow::txLookupClick(int link, const std::string& call) {
    const LogWindowSettings s = CurrentSettings();
    // Any link other than 2 uses the first URL. The call is appended at the end, so the setting
    // must stop where the call belongs.
    const std::string url = (link == 2 ? s.LookupURL2 : s.LookupURL1) + call;
    Status(fmt::format("Opening {} in your browser", url), kLookupStatusTicks);
    if (OpenUrl) OpenUrl(url);
}

}  // namespace logbook
