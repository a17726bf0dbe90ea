/*
 * Runs the DX cluster window: it logs in to a node through a Session, shows the spots that pass
 * the filters in a grid, and lets the operator tune to a spot or send one. The session's events
 * drive it: a spot goes to OnSpot, then through the filters, into a row and onto the status line.
 * Busy keeps grid clicks out while an arrival is handled, guard_ keeps the filter boxes from
 * answering changes made by code, and closed_ with inUse_ governs when the owner hears that the
 * window is released. FormShow loads the stored settings and FormClose writes them back.
 */
#include "cluster/cluster_form.h"

#include <fmt/printf.h>

#include "cluster/cluster_dialogs.h"
#include "config/settings.h"
#include "cluster/spot_command.h"
#include "cluster/spot_line.h"
#include "logbook/field_checks.h"
#include "platform/text.h"
#include "ui/application.h"

namespace cluster {

namespace {

// The order is that of bandBoxes_, and one index serves both as well as FilterState::Bands. A band
// moved in one list alone would be stored or filtered under another band's name.
constexpr const char* kBandKeys[kBandBoxes] = {
    "DXCluster_Show_160m", "DXCluster_Show_80m", "DXCluster_Show_60m", "DXCluster_Show_40m",
    "DXCluster_Show_30m",  "DXCluster_Show_20m", "DXCluster_Show_17m", "DXCluster_Show_15m",
    "DXCluster_Show_12m",  "DXCluster_Show_10m", "DXCluster_Show_6m",  "DXCluster_Show_4m",
    "DXCluster_Show_2m",   "DXCluster_Show_70cm"};

constexpr int kVisibleRows = 15;  // header included

}  // namespace

// Marks the window in use while the login or a receive loop runs, so that it
// is not freed under them when it closes meanwhile.
struct TfrmClusterClient::UseScope {
    // Counts rather than flags, because scopes nest: a handler that pumps messages can let another
    // session event in before it returns.
    explicit UseScope(TfrmClusterClient& f) : form(f) { ++form.inUse_; }
    ~UseScope() {
        // Only the outermost scope of a closed window reports. The handler may free the form, so
        // nothing touches it after this call.
        if (--form.inUse_ == 0 && form.closed_ && form.OnReleased) form.OnReleased();
    }
    TfrmClusterClient& form;
};

// Lays out the controls and wires their events; no connection is made and no stored setting is
// read until LoginToCluster and FormShow. The bandBoxes_ list must keep the order of kBandKeys.
TfrmClusterClient::TfrmClusterClient(ui::Application& app, const ClusterSeams& seams)
    : ui::Form(app, "frmClusterClient", "DX Cluster"),
      seams_(seams), bandBoxes_{&cb160m, &cb80m, &cb60m, &cb40m, &cb30m, &cb20m, &cb17m,
                                &cb15m,  &cb12m, &cb10m, &cb6m,  &cb4m,  &cb2m,  &cb70cm} {
    BorderStyle = ui::BorderStyle::Dialog;
    // Wide enough for a spot's whole comment and, on the status line, the
    // longest country of the country file with its zones, distance and bearing.
    SetBounds(100, 100, 540, 586);

    sgCluster.SetBounds(8, 8, 524, 308);
    sgCluster.SetColCount(5);
    sgCluster.SetRowCount(1);
    sgCluster.FixedRows = 1;
    sgCluster.DefaultRowHeight = 19;
    const char* headers[] = {"de", "DX", "Freq", "Comment", "Time"};
    const int widths[] = {66, 88, 68, 230, 48};
    for (int c = 0; c < 5; ++c) {
        sgCluster.SetCell(c, 0, headers[c]);
        sgCluster.SetColWidth(c, widths[c]);
    }

    GroupBox1.SetBounds(8, 320, 524, 230);
    GroupBox2.SetBounds(8, 16, 508, 100);
    cbAllBands.SetBounds(8, 18, 80, 19);
    for (std::size_t i = 0; i < kBandBoxes; ++i) {
        // Seven boxes to a row: i = 9 gives column 2, row 1, so the box stands at x = 96 + 2 * 54
        // = 204 and y = 18 + 24 = 42.
        const int col = static_cast<int>(i % 7), row = static_cast<int>(i / 7);
        bandBoxes_[i]->SetBounds(96 + col * 54, 18 + row * 24, 52, 19);
        bandBoxes_[i]->OnClick = [this, i] { cbBandFilterClick(*bandBoxes_[i]); };
    }
    GroupBox3.SetBounds(8, 120, 250, 100);
    cbAllModes.SetBounds(8, 18, 80, 19);
    cbCW.SetBounds(96, 18, 70, 19);
    cbData.SetBounds(96, 42, 70, 19);
    cbSSB.SetBounds(96, 66, 70, 19);
    GroupBox4.SetBounds(266, 120, 250, 100);
    cbAllSpots.SetBounds(8, 18, 90, 19);
    Label1.SetBounds(8, 50, 44, 16);
    seDistance.SetBounds(56, 46, 72, 23);
    seDistance.MinValue = 100;
    seDistance.MaxValue = 4000;
    seDistance.SetValue(1000);
    Label2.SetBounds(134, 50, 20, 16);

    pnStatusBar.SetBounds(0, 586 - 24, 540, 24);
    StatusBar.SetBounds(4, 4, 436, 16);
    StatusBar.AutoSize = false;
    const struct {
        ui::Button* b;
        const char* hint;
    } buttons[] = {{&btnPin, "Pin window in front"},
                   {&btnChat, "Send a spot to the cluster"},
                   {&btnShowMsg, "Show login message from cluster"},
                   {&btnFilters, "Show filter settings"}};
    // Four buttons 22 apart start at 448, 470, 492 and 514; the last ends at 534, inside the width
    // of 540.
    int x = 448;
    for (const auto& b : buttons) {
        b.b->SetBounds(x, 2, 20, 20);
        b.b->SetHint(b.hint);
        x += 22;
    }
    // Both need a login first; OnLoggedIn enables them.
    btnChat.SetEnabled(false);
    btnShowMsg.SetEnabled(false);

    OnShow = [this] { FormShow(); };
    OnClose = [this] { FormClose(); };
    Timer.OnTimer = [this] { TimerTimer(); };
    sgCluster.OnClick = [this] { sgClusterClick(); };
    sgCluster.OnDblClick = [this] { sgClusterDblClick(); };
    cbAllBands.OnClick = [this] { cbAllBandsClick(); };
    cbAllModes.OnClick = [this] { cbAllModesClick(); };
    cbCW.OnClick = [this] { cbModeFilterClick(cbCW); };
    cbData.OnClick = [this] { cbModeFilterClick(cbData); };
    cbSSB.OnClick = [this] { cbModeFilterClick(cbSSB); };
    cbAllSpots.OnClick = [this] { cbAllSpotsClick(); };
    btnShowMsg.OnClick = [this] { btnShowMsgClick(); };
    btnFilters.OnClick = [this] { btnFiltersClick(); };
    btnChat.OnClick = [this] { btnChatClick(); };
}

TfrmClusterClient::~TfrmClusterClient() = default;

// The label has a fixed width, so the hint repeats the text for lines too long to be read in it.
void TfrmClusterClient::SetStatus(const std::string& text) {
    StatusBar.SetCaption(text);
    StatusBar.SetHint(text);
}

void TfrmClusterClient::FormShow() {
    WindowStore& store = seams_.Store;
    // The position comes first because SetFilterPanel works from the window's top and height to
    // keep it on the screen.
    store.RestoreWindowPos(*this, "DXClusterWinPos");
    App().Delay(50);
    SetFilterPanel(store.GetInteger("DXClusterWin_FormState", 0));
    // Absent keys count as true, so a first run shows every band and mode.
    auto get = [&store](const char* key) { return store.GetBoolean(key, true); };
    // Set while the guard holds, so that restoring a box leaves the others as stored.
    guard_ = true;
    cbAllBands.SetChecked(get("DXCluster_Show_All"));
    for (std::size_t i = 0; i < kBandBoxes; ++i) bandBoxes_[i]->SetChecked(get(kBandKeys[i]));
    cbAllModes.SetChecked(get("DXCluster_All_Modes"));
    cbCW.SetChecked(get("DXCluster_Show_CW"));
    cbData.SetChecked(get("DXCluster_Show_Data"));
    cbSSB.SetChecked(get("DXCluster_Show_Phone"));
    cbAllSpots.SetChecked(get("DXCluster_All_Spots"));
    guard_ = false;
    seDistance.SetValue(store.GetInteger("DXCluster_Local", 1000));
    seDistance.SetEnabled(!cbAllSpots.Checked());
    ShowInfo = store.GetBoolean("DX_Cluster_ShowInfo", false);
}

// Starts a fresh session in place of any earlier one. The handlers are all set before Connect, so
// no event can come before its handler is there.
void TfrmClusterClient::LoginToCluster(const std::string& host, const std::string& port,
                                       const std::string& login, const std::string& password) {
    Telnet = std::make_unique<Session>(*this, seams_.Jobs);
    Session& session = *Telnet;
    session.Timeout = LoginTimeout;
    // Every event may run the operator's handlers; the window stays in use
    // (not freed) while one runs.
    session.OnStatus = [this](const std::string& text) {
        UseScope use(*this);
        if (!closed_) SetStatus(text);
    };
    session.OnLoggedIn = [this] {
        UseScope use(*this);
        // The text is copied into the form, where btnShowMsgClick reads it later without asking
        // the session.
        LoginMessage = Telnet->LoginMessage();
        btnShowMsg.SetEnabled(true);
        btnChat.SetEnabled(true);
        Busy = false;
        // The timer starts only now because TimerTimer closes the window whenever it finds the
        // session closed.
        Timer.SetEnabled(true);
    };
    session.OnLoginFailed = [this](const std::string& reason) {
        UseScope use(*this);
        if (!closed_ && OnLoginFailed) OnLoginFailed(reason);
    };
    session.OnSpot = [this](const Spot& spot) {
        UseScope use(*this);
        // While Busy is set, clicks on the grid are ignored and FormClose waits for a while, so a
        // row is not used or the window torn down halfway through an arrival.
        Busy = true;
        AddSpot(spot);
        Busy = false;
    };
    session.OnLine = [this](const std::string& line) {
        UseScope use(*this);
        Busy = true;
        LineArrived(line);
        Busy = false;
    };
    session.OnClosed = [this](const std::string& reason) {
        UseScope use(*this);
        ConnectionClosed(reason);
    };
    session.Connect(Login{host, port, login, password});
}

// A skimmer line adds no row; the word found in it, if there is one, goes to the entry form.
void TfrmClusterClient::LineArrived(const std::string& line) {
    if (IsSkimmerLine(line)) {
        if (auto word = SkimmerWord(line)) seams_.Entry.PickUpWord(*word);
    }
    // Announcements, talk, prompts and the node's replies are not shown.
}

void TfrmClusterClient::ConnectionClosed(const std::string& reason) {
    // FormClose sets closed_ before it closes the session, so a closing event that follows from
    // that neither shows a message nor closes again.
    if (closed_) return;
    // The node closing ends the window without a word; a node we gave up on
    // is said so.
    if (!reason.empty())
        App().MessageDlg("DX Cluster disconnected: " + reason, App().Title, ui::MsgType::Error,
                         ui::mbOK);
    Close();
}

void TfrmClusterClient::TimerTimer() {
    // The session reads by itself; this only notices one that has ended.
    if (!Telnet || Telnet->State() == Session::Step::Closed) Close();
}

// A snapshot taken anew for each spot, so a changed box or distance counts from the next spot on
// without further notice.
FilterState TfrmClusterClient::Filters() const {
    FilterState f;
    f.AllBands = cbAllBands.Checked();
    for (std::size_t i = 0; i < kBandBoxes; ++i) f.Bands[i] = bandBoxes_[i]->Checked();
    f.AllModes = cbAllModes.Checked();
    f.CW = cbCW.Checked();
    f.Data = cbData.Checked();
    f.Phone = cbSSB.Checked();
    f.AllSpots = cbAllSpots.Checked();
    f.DistanceKm = seDistance.Value();
    return f;
}

// Takes a raw line by the same path as the session's spots; a line that does not parse as a spot
// is dropped.
void TfrmClusterClient::HandleSpot(const std::string& line) {
    if (const std::optional<Spot> spot = ParseSpotLine(line)) AddSpot(*spot);
}

void TfrmClusterClient::AddSpot(const Spot& spot) {
    const config::Settings& settings = seams_.Settings;
    const FrequencyClass fc = ClassifyFrequency(spot.Frequency, settings.CW_Rev);
    // The call is checked before OnSpot, so the band map gets no spot with an invalid call either.
    if (!logbook::IsValidCall(spot.DxCall)) return;
    // Every spot, whatever the window's filters show, for the band map.
    if (OnSpot) OnSpot(spot, fc);
    Where where;
    // Countries and position matter only to the distance filter; with all spots wanted, where
    // keeps its defaults.
    if (!cbAllSpots.Checked()) {
        where.Countries = seams_.Log.Countries();
        where.Own = seams_.Log.OwnPosition();
    }
    if (!SpotShown(Filters(), fc, spot.Spotter, where)) return;

    AddSpotRow(spot);
    const int model = static_cast<int>(settings.RadioModel);
    // The log is asked only for spots that are shown. The check yields both the comment cell's
    // text and the country line on the status bar.
    const logbook::CheckCallResult check =
        seams_.Log.CheckCall(spot.DxCall, BandLabel(fc.Band), SpotModeName(model, fc.Mode));
    const std::string cell = SpotCommentCell(spot.Comment, check, settings.Contest_mode, ShowInfo);
    // AddSpotRow appends, so the last row is this spot's; the cell is written again only when the
    // check changed the comment.
    const int row = sgCluster.RowCount() - 1;
    if (cell != spot.Comment) sgCluster.SetCell(3, row, cell);
    SetStatus(check.CountryText);
}

void TfrmClusterClient::AddSpotRow(const Spot& spot) {
    // The oldest row goes once the grid holds its share, so a window left open
    // for days stays fast.
    if (sgCluster.RowCount() - sgCluster.FixedRows >= kMaxSpotRows)
        sgCluster.DeleteRow(sgCluster.FixedRows);
    const int row = sgCluster.RowCount();
    sgCluster.SetRowCount(row + 1);
    sgCluster.SetRow(row, {spot.Spotter, spot.DxCall, spot.Frequency, spot.Comment, spot.Time});
    // Up to 15 rows the grid is not scrolled; with 16 the top row becomes 1, and with 20 it
    // becomes 5.
    if (sgCluster.RowCount() > kVisibleRows)
        sgCluster.SetTopRow(sgCluster.RowCount() - kVisibleRows);
}

// Keeps the header row only. Spots removed this way do not come back when a filter is switched on
// again; new arrivals fill the grid.
void TfrmClusterClient::EmptyGrid() { sgCluster.SetRowCount(sgCluster.FixedRows); }

// Shows country, distance and bearing for the selected spot. Each missing piece (a spot row, a
// valid call, loaded country data, a match) ends it quietly and leaves the status line as it was.
void TfrmClusterClient::sgClusterClick() {
    if (Busy) return;
    const int row = sgCluster.SelectedRow();
    if (row < sgCluster.FixedRows) return;
    const std::string call = sgCluster.Cell(1, row);
    if (!logbook::IsValidCall(call)) return;
    const logbook::CountryData* data = seams_.Log.Countries();
    if (data == nullptr || !data->CountryDataLoaded()) return;
    const logbook::CountryInfo info = logbook::LookupCountry(*data, call);
    if (!info.Found) return;
    const logbook::LatLon own = seams_.Log.OwnPosition();
    const auto path =
        logbook::GreatCircle(false, own.Latitude, own.Longitude, info.Latitude, info.Longitude);
    SetStatus(fmt::sprintf("%s: %s (%s) CQ: %s ITU: %s QRB: %4.0fkm  QTF: %3.0f%s", info.Prefix,
                           info.Country, info.Continent, info.CqZone, info.ItuZone, path.DistanceKm,
                           path.BearingDeg, "°"));
}

// Tunes a connected radio, or else an active fldigi, then hands the call to the entry form. With
// neither present the call is still handed over, but a frequency that cannot be read stops
// everything, the call included.
void TuneToSpot(ui::Application& app, const ClusterSeams& seams, const std::string& call,
                const std::string& freq) {
    try {
        const FrequencyClass fc = ClassifyFrequency(freq, seams.Settings.CW_Rev);
        const std::optional<std::string> mhz = SpotFrequencyMHz(freq);
        if (!mhz) return;
        const auto value = platform::TextToFloat(*mhz);
        if (!value) return;  // a frequency that is not a number ends the handler
        if (seams.Radio.Connected()) {
            seams.Radio.TuneRadio(*mhz, fc.Mode);
        } else if (seams.Fldigi.FldigiActive()) {
            // fldigi is given Hz: 14.025 MHz becomes 14025000. Its mode is changed for CW and data
            // only and stays as it is for the rest.
            seams.Fldigi.FldigiSetFrequency(*value * 1000000);
            if (fc.Mode == mCW || fc.Mode == mCWRev) seams.Fldigi.SetFldigiMode("CW");
            else if (fc.Mode == mDATA || fc.Mode == mDATARev) seams.Fldigi.SetFldigiMode("BPSK31");
        }
        app.Delay(1000);
        seams.Entry.FocusMainWindow();
        seams.Entry.PickUpWord(call);
    } catch (...) {
        // Tuning errors are swallowed; the row stays selected.
    }
}

void TfrmClusterClient::sgClusterDblClick() {
    if (Busy) return;
    const int row = sgCluster.SelectedRow();
    if (row < sgCluster.FixedRows) return;
    TuneToSpot(App(), seams_, sgCluster.Cell(1, row), sgCluster.Cell(2, row));
}

// Copies its own state to all band boxes. Under guard_ it does nothing, since FormShow and
// cbBandFilterClick set this box without meaning to change the others.
void TfrmClusterClient::cbAllBandsClick() {
    if (guard_) return;
    for (ui::CheckBox* box : bandBoxes_) box->SetChecked(cbAllBands.Checked());
    if (!cbAllBands.Checked()) EmptyGrid();
}

// Switching a band on needs no work here, as Filters reads the boxes for each spot. Switching one
// off also clears "all bands" and empties the grid.
void TfrmClusterClient::cbBandFilterClick(ui::CheckBox& box) {
    if (guard_ || box.Checked()) return;
    // Held across ProcessMessages as well: a click event from clearing cbAllBands would otherwise
    // run cbAllBandsClick and switch off the remaining bands.
    guard_ = true;
    cbAllBands.SetChecked(false);
    App().ProcessMessages();
    EmptyGrid();
    guard_ = false;
}

void TfrmClusterClient::cbAllModesClick() {
    if (guard_) return;
    for (ui::CheckBox* box : {&cbCW, &cbData, &cbSSB}) box->SetChecked(cbAllModes.Checked());
    if (!cbAllModes.Checked()) EmptyGrid();
}

// Works as cbBandFilterClick does, with guard_ keeping cbAllModesClick from clearing the other two
// modes.
void TfrmClusterClient::cbModeFilterClick(ui::CheckBox& box) {
    if (guard_ || box.Checked()) return;
    guard_ = true;
    cbAllModes.SetChecked(false);
    App().ProcessMessages();
    EmptyGrid();
    guard_ = false;
}

void TfrmClusterClient::cbAllSpotsClick() { seDistance.SetEnabled(!cbAllSpots.Checked()); }

// Folds the filter panel away (0) or opens it (1), then puts the status bar at the new bottom edge
// and moves the window if it would leave the screen. Another value changes no size but is still
// remembered.
void TfrmClusterClient::SetFilterPanel(int state) {
    const int oldTop = Top(), oldHeight = Height();
    if (state == 0) {
        GroupBox1.Hide();
        // The grid ends at 8 + 308 = 316, so the folded height is 346; opened, the panel ends at
        // 550 and the height is 580.
        SetHeight(sgCluster.Bottom() + 30);
        btnFilters.SetCaption("v");
        btnFilters.SetHint("Show filter settings");
    } else if (state == 1) {
        SetHeight(GroupBox1.Bottom() + 30);
        App().Delay(20);
        GroupBox1.Show();
        btnFilters.SetCaption("^");
        btnFilters.SetHint("Hide filter settings");
    }
    pnStatusBar.SetTop(Height() - pnStatusBar.Height());
    App().ProcessMessages();
    const int screenHeight = App().Screen().Height;
    // Both the old and the new lower edge must fit. On a screen 768 high, a window at 400 with
    // height 346 fails (776 is not below 758), so opening moves it to 768 - 580 - 30 = 158.
    const bool keep =
        oldTop + oldHeight + 30 < screenHeight - 10 && Top() + Height() < screenHeight;
    if (!keep) SetTop(screenHeight - Height() - 30);
    FilterPanelState = state;
}

// The caption is the toggle's state: SetFilterPanel writes "^" when the panel is open, so changing
// that text there means changing it here.
void TfrmClusterClient::btnFiltersClick() { SetFilterPanel(btnFilters.Caption() == "^" ? 0 : 1); }

void TfrmClusterClient::btnShowMsgClick() {
    TfrmClusterMsg dlg(App());
    dlg.SetFont(GetFont());
    // The node ends its lines with CR LF; the memo wants bare line feeds.
    std::string text;
    for (char c : LoginMessage)
        if (c != '\r') text += c;
    dlg.Memo1.SetText(text);
    dlg.ShowModal();
}

// Fills the dialog from the radio's frequency, rounded to a tenth of a kHz (14025.04 gives
// "14025.0"), and from the current entry.
void TfrmClusterClient::btnChatClick() {
    const double khz = seams_.Radio.FrequencyKHz();
    const EntrySpot e = seams_.Entry.Current();
    SendSpot(fmt::sprintf("%4.1f", khz), e.Call, e.Name, e.Mode, e.ReportSent, e.Grid);
}

// Lets the operator edit a spot and sends it on OK. The fields must be set before ShowModal, since
// the dialog builds on them while it is open.
void TfrmClusterClient::SendSpot(const std::string& freqKHz, const std::string& call,
                                 const std::string& name, const std::string& mode,
                                 const std::string& report, const std::string& locator) {
    TfrmClusterSpot dlg(App(),
                        {[this] { return seams_.Settings.My_Locator; },
                         [this] { return seams_.Radio.ModeClass(); }},
                        PropModeIndex);
    dlg.SetLeft(Left() + (Width() - dlg.Width()) / 2);
    dlg.SetTop(Top() + (Height() - dlg.Height()) / 2);
    dlg.SetFont(GetFont());
    for (ui::Label* l : {&dlg.Label11, &dlg.Label12, &dlg.Label13}) {
        ui::Font f = l->GetFont();
        f.Name = GetFont().Name;
        l->SetFont(f);
    }
    dlg.SpotName = name;
    dlg.SpotMode = mode;
    dlg.SpotReport = report;
    dlg.SpotGrid = locator;
    dlg.edFreq.SetText(freqKHz);
    dlg.edCall.SetText(call);
    const ui::ModalResult r = dlg.ShowModal();
    // Kept even after a cancel, so the next dialog opens with the propagation mode last chosen.
    PropModeIndex = dlg.PropModeIndex;
    if (r != ui::ModalResult::Ok || !Telnet) return;
    // Over a broken connection this sends nothing; the window closes with it.
    Telnet->Send(SpotCommand(dlg.edFreq.Text(), dlg.edCall.Text(), dlg.edComment.Text()));
}

void TfrmClusterClient::FormClose() {
    if (closed_) return;
    // Set before any messages are pumped, so a second close arriving meanwhile returns at once and
    // session events can see that the window is done.
    closed_ = true;
    Timer.SetEnabled(false);
    // A receive loop in progress finishes first; bounded, since a loop further
    // down this very stack can only finish after we return.
    for (int i = 0; Busy && i < 1000; ++i) App().ProcessMessages();
    // The session is closed before the settings are written, and the boxes still hold the
    // operator's choices at that point.
    if (Telnet) Telnet->Close();
    WindowStore& store = seams_.Store;
    store.SetBoolean("DXCluster_Show_All", cbAllBands.Checked());
    for (std::size_t i = 0; i < kBandBoxes; ++i)
        store.SetBoolean(kBandKeys[i], bandBoxes_[i]->Checked());
    store.SetBoolean("DXCluster_All_Modes", cbAllModes.Checked());
    store.SetBoolean("DXCluster_Show_CW", cbCW.Checked());
    store.SetBoolean("DXCluster_Show_Data", cbData.Checked());
    store.SetBoolean("DXCluster_Show_Phone", cbSSB.Checked());
    store.SetBoolean("DXCluster_All_Spots", cbAllSpots.Checked());
    store.SetInteger("DXCluster_Local", seDistance.Value());
    store.SetInteger("DXClusterWin_FormState", FilterPanelState);
    store.SaveWindowPos(*this, "DXClusterWinPos");
    // When a UseScope is still open further up the stack, its destructor calls OnReleased again as
    // the last scope ends, so a handler has to expect both calls.
    if (OnReleased) OnReleased();
}

}  // namespace cluster
