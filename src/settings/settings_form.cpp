/*
 * Builds the settings dialog and keeps its controls consistent while the user edits them. The
 * constructor works in a fixed order: it places the declared controls, makes the boxes that only
 * the settings table describes on the free rows below them, looks those boxes up by name, and
 * connects the handlers last. When the dialog is shown, FormShow runs the same handlers that
 * clicks run, so the enabled state matches the values from the start. The PSK waterfall and Fldigi
 * exclude each other, and two handlers share that rule. Checks on leaving a box only warn.
 */
#include "settings/settings_form.h"

#include <algorithm>

#include "logbook/field_checks.h"
#include "platform/atomic_file.h"
#include "platform/serial_port.h"
#include "ui/application.h"

namespace settings {

namespace {

constexpr int kRowHeight = 28;
constexpr int kFirstRow = 20;
constexpr int kLabelLeft = 12;
constexpr int kBoxLeft = 140;
constexpr int kPathWidth = 420;

// Rows count from 0 and are measured inside their group: row 0 starts at 20, row 5 at 20 + 5 * 28
// = 160. A box is 23 high, which leaves 5 before the next row.
int RowTop(int row) { return kFirstRow + row * kRowHeight; }

// A label and its box on one row of a group.
void PlaceRow(ui::Label& label, ui::Control& box, int row, int width, int boxLeft = kBoxLeft,
              int labelLeft = kLabelLeft) {
    // The label ends 4 short of the box, so with the default columns it is 140 - 12 - 4 = 124 wide
    // and a longer caption needs another boxLeft. It sits 3 lower than the box to bring the two
    // texts level.
    label.SetBounds(labelLeft, RowTop(row) + 3, boxLeft - labelLeft - 4, 18);
    box.SetBounds(boxLeft, RowTop(row), width, 23);
}

// Reads the box's bounds, so the box must be placed first. Beside a path box the button starts at
// 140 + 420 + 4 = 564.
void PlaceBrowse(ui::Button& b, const ui::Control& box) {
    b.SetBounds(box.Right() + 4, box.Top(), 28, 23);
}

std::vector<std::string> Texts(const auto& list) { return {list.begin(), list.end()}; }

}  // namespace

TfrmSettings::TfrmSettings(ui::Application& ui, config::ConfigStore& store,
                           std::string clusterListFile)
    : ui::Form(ui, "frmSettings", "Settings"), store_(store),
      cluster_list_file_(std::move(clusterListFile)) {
    // PlaceControls dereferences each of these boxes, so they must exist before it runs. The index
    // becomes part of the control name, cgAlerts0 to cgAlerts3, and kAlertNames needs an entry for
    // each.
    for (size_t i = 0; i < cbAlert.size(); ++i)
        cbAlert[i] = std::make_unique<ui::CheckBox>(cgAlerts, "cgAlerts" + std::to_string(i),
                                                    kAlertNames[i]);
    BorderStyle = ui::BorderStyle::Dialog;
    // Defaults only: both are public members that the owner can replace after construction. NowUtc
    // is called at the moment a contest start is filled in, so a replacement takes effect from
    // then on.
    ListSerialPorts = [] { return platform::ListSerialPorts(); };
    NowUtc = [] { return std::time(nullptr); };
    PlaceControls();

    // Fixed lists and what creation sets once.
    cbRadio.SetItems(Texts(config::kRadioNames));
    cbSpeed.SetItems(Texts(kSpeeds));
    rgDuplicates.SetItems(Texts(kDuplicateChecks));
    cbAutoEQSL.SetItems(Texts(kAutoEQSL));
    cbRxSoundCard.SetItems(Texts(kSoundDevices));
    cbCWCenterFreq.SetItems(Texts(kCWCenterFreqs));
    cbEncoding.SetItems(EncodingItems());
    cbLookupService.SetItems({"None", "QRZ.com", "HamQTH"});
    lbRxSoundCard.SetCaption("Sound device:");
    lbTxSoundCard.SetCaption("");
    cbTxSoundCard.SetEnabled(false);
    // Nothing is sent through the sound card: an unlabelled box that can
    // never be used is not shown.
    lbTxSoundCard.SetVisible(false);
    cbTxSoundCard.SetVisible(false);
    edLocator.MaxLength = 6;
    edEQSLPassword.PasswordChar = true;
    edPassword.PasswordChar = true;
    // The file is looked for once, here; a cluster list that appears later does not enable the
    // button of this form object.
    btnDXBrwse.SetEnabled(platform::FileExists(cluster_list_file_));

    edContestStartDate.SetHint("Contest start date in the format yyyy/mm/dd");
    edContestStartTime.SetHint("Contest start time in the format hh:mm");
    rgDuplicates.SetHint("How many times you can contact the same station");
    cbUseSoundcard.SetHint("Use internal soundcard software");
    cbCWWaterfall.SetHint("Display a small waterfall to aid spotting CW signals");
    cbCWCenterFreq.SetHint("Spot frequency for CW");
    cbPSKWaterfall.SetHint("Show a small waterfall to aid spotting PSK/RTTY signals");
    cbUseK3DSP.SetHint("Use K3 DSP encoding/decoding of PSK31 and RTTY");
    cbUseFldigi.SetHint("Allow Fldigi to be controlled from Tarvo");
    edLookupURL1.SetHint("URL to lookup call");
    edLookupHint1.SetHint("Name of site");
    for (ui::Button* b : {&btnDefault1, &btnDefault2}) b->SetHint("Reset to default");
    cbEncoding.SetHint("Character encoding for typed text and macros");

    // Must follow PlaceControls, because NextRow measures the controls already placed, and must
    // come before the lookups below, which find what it makes.
    MakeTableControls();
    // The casts rest on MakeTableControls, which makes a CheckBox for a bool field and an Edit for
    // every other type. If a field changes between the two in the settings table, its pointer type
    // and cast here must change with it.
    edEQSLURL = static_cast<ui::Edit*>(FindControl("edEQSLURL"));
    cbRigServer = static_cast<ui::CheckBox*>(FindControl("cbRigServer"));
    edRigServerPort = static_cast<ui::Edit*>(FindControl("edRigServerPort"));
    edRigServerAddress = static_cast<ui::Edit*>(FindControl("edRigServerAddress"));
    edUpdateHost = static_cast<ui::Edit*>(FindControl("edUpdateHost"));
    edFldigiPort = static_cast<ui::Edit*>(FindControl("edFldigiPort"));
    // The contest aids: the two files on the rows below the contest settings,
    // the list's box and the band map's age beside the alerts.
    edSCPFile = static_cast<ui::Edit*>(FindControl("edSCPFile"));
    edCallHistoryFile = static_cast<ui::Edit*>(FindControl("edCallHistoryFile"));
    cbSCPShow = static_cast<ui::CheckBox*>(FindControl("cbSCPShow"));
    edBandMapAge = static_cast<ui::Edit*>(FindControl("edBandMapAge"));
    // Moves the box from the row the table gave it to a right-hand column at 448, clear of the
    // alerts group, which ends at 236 + 200 = 436.
    cbSCPShow->SetBounds(448, RowTop(0), 224, 22);
    // The label's name comes from MakeTableControls, which swaps the first two letters of the
    // box's name for "lb".
    if (ui::Control* label = gbContest.FindControl("lbBandMapAge"))
        PlaceRow(static_cast<ui::Label&>(*label), *edBandMapAge, 1, 48, 600, 448);
    cbSCPShow->SetHint("A list of the known calls that hold what the call field holds");
    edSCPFile->SetHint("One call a line, as MASTER.SCP");
    edCallHistoryFile->SetHint(
        "Name, QTH and exchange of each call, in the shared call-history format");
    edBandMapAge->SetHint("Spots older than this many minutes leave the band map");
    if (ui::Control* c = FindControl("edLoTWLocation"))
        c->SetHint("The station location as tqsl knows it (tqsl -l)");
    cbLookupService.SetHint("Fill name, QTH and locator from a call book when the call is left");
    FindControl("edWSJTXAddress")
        ->SetHint("WSJT-X's UDP Server: 127.0.0.1, or a multicast group such as 224.0.0.1");
    // The results are used without a null check, so the settings table must keep a row with a
    // dialog page for each of these names.
    for (const char* name : {"edWSJTXNewCountry", "edWSJTXNewBand", "edWSJTXWorked"})
        FindControl(name)->SetHint("Background colour as #RRGGBB; empty: no mark");

    WireEvents();
}

// The order in which a vector destroys its elements is not specified, hence the explicit loop from
// the back: a box goes before its group and a group before its page. The declared pages and groups
// are members and still exist while this body runs.
TfrmSettings::~TfrmSettings() {
    // Made controls go before what they were made in: a page the table made
    // holds the group and boxes made after it, which would otherwise be
    // taken off a page already gone.
    while (!extra_controls_.empty()) extra_controls_.pop_back();
}

void TfrmSettings::PlaceControls() {
    // Wide enough for all nine tabs in one row.
    SetBounds(0, 0, 720, 380);
    PageControl1.SetBounds(8, 8, 704, 326);
    // GroupFor gives the pages it makes the same size; change both together.
    for (ui::TabSheet* page : PageControl1.Pages()) page->SetBounds(0, 0, 696, 296);
    btnOK.SetBounds(552, 344, 76, 28);
    btnOK.ModalRes = ui::ModalResult::Ok;
    btnCancel.SetBounds(636, 344, 76, 28);
    btnCancel.ModalRes = ui::ModalResult::Cancel;

    // Every group first gets the full page; gbFldigi is cut down afterwards, so its height must be
    // set after this loop. It then ends at 8 + 84 = 92, just above gbWSJTX at 96.
    for (ui::GroupBox* g :
         {&gbLog, &gbRadio, &gbContest, &gbEQSL, &gbSoundcard, &gbDXCluster, &gbFldigi, &gbLookups})
        g->SetBounds(8, 8, 680, 280);
    // Fldigi and WSJT-X share their page.
    gbFldigi.SetHeight(84);
    gbWSJTX.SetBounds(8, 96, 680, 196);

    // Logging
    PlaceRow(lbMyCall, edMyCall, 0, 100);
    PlaceRow(lbLogFile, edLogFile, 1, kPathWidth);
    PlaceBrowse(btnBrwse, edLogFile);
    cbBackupLog.SetBounds(kLabelLeft, RowTop(2), 260, 22);
    PlaceRow(lbBackupFile, edBackupFile, 3, kPathWidth);
    PlaceBrowse(btnBrwse1, edBackupFile);
    cbRpts.SetBounds(kLabelLeft, RowTop(4), 260, 22);
    PlaceRow(lbLocator, edLocator, 5, 72);
    PlaceRow(lbPwr, edPwr, 5, 48, 320, 260);
    // Placed from the right edge of edPwr, which must already have its bounds: 320 + 48 + 4 = 372.
    // The contest time, the Hz label and the two Default buttons depend on their neighbours in the
    // same way.
    lbW.SetBounds(edPwr.Right() + 4, RowTop(5) + 3, 16, 18);
    PlaceRow(lbAnt1, edAnt1, 6, 120);
    PlaceRow(lbAnt2, edAnt2, 6, 120, 296, 272);
    cbAutoParse.SetBounds(kLabelLeft, RowTop(7), 300, 22);
    cbAutoSpot.SetBounds(kLabelLeft, RowTop(8), 300, 22);

    // Radio control
    PlaceRow(lbRadio, cbRadio, 0, 140);
    PlaceRow(lbComPort, cbComPort, 1, 300);
    PlaceRow(lbSpeed, cbSpeed, 2, 100);
    cbRev204.SetBounds(260, RowTop(2), 180, 22);
    cbCommTrace.SetBounds(kLabelLeft, RowTop(3), 200, 22);
    cbCWRev.SetBounds(kLabelLeft, RowTop(4), 200, 22);
    cbPowerMate.SetBounds(kLabelLeft, RowTop(5), 300, 22);

    // Contest
    cbContest.SetBounds(kLabelLeft, RowTop(0), 200, 22);
    PlaceRow(lbContestStart, edContestStartDate, 1, 96);
    edContestStartTime.SetBounds(edContestStartDate.Right() + 6, RowTop(1), 56, 23);
    rgDuplicates.SetBounds(kLabelLeft, RowTop(2), 200, 96);
    cgAlerts.SetBounds(236, RowTop(2), 200, 124);
    // Positions are relative to cgAlerts: the tops are 18, 42, 66 and 90, and the last box ends at
    // 112, inside the group's height of 124.
    for (size_t i = 0; i < cbAlert.size(); ++i)
        cbAlert[i]->SetBounds(8, 18 + static_cast<int>(i) * 24, 180, 22);
    cbIncExch.SetBounds(kLabelLeft, RowTop(6), 200, 22);

    // eQSL
    PlaceRow(lbEQSLUser, edEQSLUser, 0, 140);
    PlaceRow(lbEQSLPassword, edEQSLPassword, 1, 140);
    PlaceRow(lbAutoEQSL, cbAutoEQSL, 2, 100);

    // Soundcard
    cbUseSoundcard.SetBounds(kLabelLeft, RowTop(0), 200, 22);
    PlaceRow(lbRxSoundCard, cbRxSoundCard, 1, 300);
    PlaceRow(lbTxSoundCard, cbTxSoundCard, 2, 300);
    cbCWWaterfall.SetBounds(kLabelLeft, RowTop(3), 200, 22);
    PlaceRow(lbCWCenterFreq, cbCWCenterFreq, 4, 80);
    lbHz.SetBounds(cbCWCenterFreq.Right() + 4, RowTop(4) + 3, 20, 18);
    cbPSKWaterfall.SetBounds(kLabelLeft, RowTop(5), 260, 22);
    cbUseK3DSP.SetBounds(kLabelLeft, RowTop(6), 260, 22);

    // DX Cluster
    PlaceRow(lbHost, edHost, 0, 280);
    PlaceBrowse(btnDXBrwse, edHost);
    PlaceRow(lbPort, edPort, 1, 64);
    PlaceRow(lbUserID, edUserID, 2, 120);
    PlaceRow(lbPassword, edPassword, 3, 120);
    cbShowInfo.SetBounds(kLabelLeft, RowTop(4), 260, 22);

    // Digimode software
    cbUseFldigi.SetBounds(kLabelLeft, RowTop(0), 260, 22);
    PlaceRow(lbFldigiPath, edFldigiPath, 1, kPathWidth);
    PlaceBrowse(btnBrwseFldigi, edFldigiPath);

    // Lookups
    PlaceRow(lbLookupURL1, edLookupURL1, 0, 480, 60);
    btnDefault1.SetBounds(edLookupURL1.Right() + 6, RowTop(0), 64, 23);
    PlaceRow(lbLookupHint1, edLookupHint1, 1, 480, 60);
    PlaceRow(lbLookupURL2, edLookupURL2, 3, 480, 60);
    btnDefault2.SetBounds(edLookupURL2.Right() + 6, RowTop(3), 64, 23);
    PlaceRow(lbLookupHint2, edLookupHint2, 4, 480, 60);

    // Misc
    gbFont.SetBounds(8, 4, 680, 56);
    btnFont.SetBounds(kLabelLeft, 20, 120, 26);
    btnFontDefault.SetBounds(140, 20, 120, 26);
    gbOpenURLs.SetBounds(8, 64, 680, 56);
    PlaceRow(lbWebBrowser, edWebBrowser, 0, kPathWidth);
    PlaceBrowse(btnBrwse2, edWebBrowser);
    gbEncoding.SetBounds(8, 124, 680, 56);
    PlaceRow(lbEncoding, cbEncoding, 0, 200);
    gbPropagation.SetBounds(8, 184, 680, 100);

    // Online
    gbLoTW.SetBounds(8, 8, 336, 280);
    // The two groups share the page's width. A table row placed in either needs its own Width,
    // since a box of the default width would end at 140 + 420 = 560, past the group's 336.
    gbCallbook.SetBounds(352, 8, 336, 280);
    PlaceRow(lbLookupService, cbLookupService, 0, 120);
}

// Finds the first row that starts at or below the lowest control, by dividing and rounding up. In
// the contest group cbIncExch ends lowest, at 188 + 22 = 210, so the result is (210 - 20 + 27) /
// 28 = 7, and row 7 starts at 216. Only the lowest edge counts: gaps higher up or free space
// beside a control are not used.
int TfrmSettings::NextRow(const ui::Control& group) const {
    int bottom = 0;
    for (const ui::Control* c : group.Controls()) bottom = std::max(bottom, c->Bottom());
    if (bottom == 0) return 0;
    return (bottom - kFirstRow + kRowHeight - 1) / kRowHeight;
}

// Finds the group a table row belongs in, making the page and the group when needed. Pages are
// matched by their caption, so a Page text in the table that differs from a tab's caption by one
// character opens a new tab.
ui::Control& TfrmSettings::GroupFor(const config::DialogPlace& place) {
    ui::TabSheet* page = nullptr;
    for (ui::TabSheet* p : PageControl1.Pages())
        if (p->Caption() == place.Page) page = p;
    if (!page) {
        // The number of existing pages keeps the made names apart: with ten pages the next is
        // "ts10", and a group made on it is "gb10".
        const std::string name = "ts" + std::to_string(PageControl1.Pages().size());
        auto made = std::make_unique<ui::TabSheet>(PageControl1, name, std::string(place.Page));
        made->SetBounds(0, 0, 696, 296);
        page = made.get();
        extra_controls_.push_back(std::move(made));
    }
    // A group name that is not found on the page is no error: the row falls through to the page's
    // first group box, and to a new group only if there is none.
    if (!place.Group.empty())
        if (ui::Control* g = page->FindControl(std::string(place.Group))) return *g;
    for (ui::Control* c : page->Controls())
        if (c->GetKind() == ui::Kind::GroupBox) return *c;
    auto group = std::make_unique<ui::GroupBox>(*page, "gb" + page->Name().substr(2),
                                                " " + std::string(place.Page) + " ");
    group->SetBounds(8, 8, 680, 280);
    // The reference is taken before the pointer is moved. It stays valid when extra_controls_
    // grows, because the vector moves the pointers and not the controls.
    ui::Control& g = *group;
    extra_controls_.push_back(std::move(group));
    return g;
}

// Goes through the table in order, so the order of its rows decides the order of the boxes within
// a group.
void TfrmSettings::MakeTableControls() {
    for (const config::SettingRow& row : config::SettingsTable()) {
        const config::DialogPlace& place = row.Dialog;
        // Rows without a page are not shown in the dialog. A control that already exists, declared
        // in the class or made for an earlier row, is left as it is.
        if (place.Page.empty() || FindControl(std::string(place.Control))) continue;
        ui::Control& group = GroupFor(place);
        // Measured anew for each row, so every box made moves the next one down.
        const int row_ = NextRow(group);
        const std::string name(place.Control);
        if (std::holds_alternative<bool config::Settings::*>(row.Field)) {
            auto cb = std::make_unique<ui::CheckBox>(group, name, std::string(place.Caption));
            cb->SetBounds(kLabelLeft, RowTop(row_), 300, 22);
            extra_controls_.push_back(std::move(cb));
        } else {
            // Replaces the two-letter prefix, so edBandMapAge gets lbBandMapAge. substr(2) throws
            // on a name shorter than two characters.
            auto lb = std::make_unique<ui::Label>(group, "lb" + name.substr(2),
                                                  std::string(place.Caption));
            auto ed = std::make_unique<ui::Edit>(group, name);
            if (row.Flags & config::kSecret) ed->PasswordChar = true;
            PlaceRow(*lb, *ed, row_, place.Width > 0 ? place.Width : kPathWidth);
            extra_controls_.push_back(std::move(lb));
            extra_controls_.push_back(std::move(ed));
        }
    }
}

// Gives null for a row the dialog does not show, so the result must be checked before use.
ui::Control* TfrmSettings::ControlOf(const config::SettingRow& row) {
    return row.Dialog.Page.empty() ? nullptr : FindControl(std::string(row.Dialog.Control));
}

void TfrmSettings::WireEvents() {
    OnShow = [this] { FormShow(); };
    cbRadio.OnChange = [this] { cbRadioChange(); };
    cbBackupLog.OnClick = [this] { cbBackupLogChange(); };
    cbContest.OnClick = [this] { cbContestClick(); };
    // The three boxes share one handler and pass themselves as sender, because a click on the PSK
    // box has an effect of its own. The pointer is captured by value, as the loop variable is gone
    // when the click comes.
    for (ui::CheckBox* cb : {&cbUseSoundcard, &cbCWWaterfall, &cbPSKWaterfall})
        cb->OnClick = [this, cb] { cbUseSoundcardClick(cb); };
    cbUseFldigi.OnClick = [this] { cbUseFldigiClick(); };
    edEQSLUser.OnExit = [this] { edEQSLUserExit(); };
    edEQSLPassword.OnExit = [this] { edEQSLUserExit(); };
    edContestStartDate.OnExit = [this] { edContestStartDateExit(); };
    edContestStartTime.OnExit = [this] { edContestStartTimeExit(); };
    edLocator.OnExit = [this] { edLocatorExit(); };
    edMyCall.OnKeyPress = [this](char32_t& ch) { edMyCallKeyPress(ch); };
    btnBrwse.OnClick = [this] { btnBrwseClick(); };
    btnBrwse1.OnClick = [this] { btnBrwse1Click(); };
    btnBrwse2.OnClick = [this] { btnBrwse2Click(); };
    btnBrwseFldigi.OnClick = [this] { btnBrwseFldigiClick(); };
    btnDXBrwse.OnClick = [this] { btnDXBrwseClick(); };
    btnDefault1.OnClick = [this] { btnDefault1Click(); };
    btnDefault2.OnClick = [this] { btnDefault2Click(); };
    btnFont.OnClick = [this] { btnFontClick(); };
    btnFontDefault.OnClick = [this] { btnFontDefaultClick(); };
}

// ---- rules between controls

void TfrmSettings::FormShow() {
    cbContestClick();
    // With the form as sender the PSK rule does not clear cbUseFldigi. If both boxes come up
    // checked, cbUseFldigiClick on the next line then clears the PSK waterfall, so Fldigi wins.
    cbUseSoundcardClick(this);
    cbUseFldigiClick();
    edEQSLUserExit();
    cbAutoSpot.SetVisible(false);
    // Narrows the state cbUseSoundcardClick has just set, so it must come after that call: the box
    // stays enabled only with the soundcard in use and a K3 as the radio in current_.
    cbPSKWaterfall.SetEnabled(cbPSKWaterfall.Enabled() && current_.RadioModel == config::Model::K3);
}

// The first radio in the list runs at one fixed speed, so the speed is set and its box locked.
// Changing to another radio unlocks the box but leaves that speed in it until the user picks
// another. An index below 0 means that nothing is selected, and nothing changes.
void TfrmSettings::cbRadioChange() {
    const int model = cbRadio.ItemIndex();
    if (model < 0) return;
    if (model == 0) {
        cbSpeed.SetText(std::to_string(kK2Speed));
        cbSpeed.SetEnabled(false);
        cbRev204.SetVisible(true);
        cbUseK3DSP.SetVisible(false);
    } else {
        cbSpeed.SetEnabled(true);
        cbRev204.SetVisible(false);
        cbUseK3DSP.SetVisible(true);
    }
    cbCWRev.SetVisible(true);
    cbPowerMate.SetVisible(true);
}

void TfrmSettings::cbBackupLogChange() {
    edBackupFile.SetEnabled(cbBackupLog.Checked());
    btnBrwse1.SetEnabled(cbBackupLog.Checked());
}

void TfrmSettings::cbContestClick() {
    const bool on = cbContest.Checked();
    // The list's type is spelled out because the controls have different classes, from which a
    // plain braced list could not deduce a common pointer type.
    for (ui::Control* c : std::initializer_list<ui::Control*>{&lbContestStart, &edContestStartDate,
                                                              &edContestStartTime, &rgDuplicates,
                                                              &cgAlerts, &cbIncExch})
        c->SetEnabled(on);
    // Only an empty date triggers the filling, so a start already entered survives switching
    // contest mode off and on. Date and time come from one reading of the clock: with two readings
    // around midnight, the old date could be paired with 00:00.
    if (on && edContestStartDate.Text().empty()) {
        const std::time_t now = NowUtc();
        edContestStartDate.SetText(ContestDateText(now));
        edContestStartTime.SetText(ContestTimeText(now));
    }
}

void TfrmSettings::cbUseSoundcardClick(const ui::Control* sender) {
    // Only a click that checks the PSK box itself takes Fldigi out; the other callers of this
    // handler leave it alone.
    if (sender == &cbPSKWaterfall && cbPSKWaterfall.Checked()) cbUseFldigi.SetChecked(false);
    const bool s = cbUseSoundcard.Checked();
    for (ui::Control* c : std::initializer_list<ui::Control*>{&lbRxSoundCard, &lbCWCenterFreq,
                                                              &lbHz, &cbRxSoundCard})
        c->SetEnabled(s);
    // Unchecks both waterfalls before the state of cbCWWaterfall is read below, so that without
    // the soundcard the frequency box is disabled too.
    if (!s) {
        cbCWWaterfall.SetChecked(false);
        cbPSKWaterfall.SetChecked(false);
    }
    cbCWWaterfall.SetEnabled(s);
    cbPSKWaterfall.SetEnabled(s);
    const bool freq = s && cbCWWaterfall.Checked();
    cbCWCenterFreq.SetEnabled(freq);
    // Fills in a default only when the box is empty; a frequency already chosen is kept.
    if (freq && cbCWCenterFreq.Text().empty()) cbCWCenterFreq.SetText("800");
}

void TfrmSettings::cbUseFldigiClick() {
    const bool on = cbUseFldigi.Checked();
    edFldigiPath.SetEnabled(on);
    btnBrwseFldigi.SetEnabled(on);
    // The other half of the exclusion in cbUseSoundcardClick: whichever of the two was switched on
    // last stays on.
    if (on) cbPSKWaterfall.SetChecked(false);
}

// Serves both the user and the password box, since automatic upload needs both: leaving either one
// decides anew from the two texts.
void TfrmSettings::edEQSLUserExit() {
    cbAutoEQSL.SetEnabled(!edEQSLUser.Text().empty() && !edEQSLPassword.Text().empty());
}

void TfrmSettings::edMyCallKeyPress(char32_t& ch) {
    // ch is a reference, so the assignment replaces the typed character for the caller: 'a' is 97
    // and becomes 97 - 97 + 65 = 'A'. Digits, '/' and letters outside a to z pass unchanged.
    if (ch >= U'a' && ch <= U'z') ch = ch - U'a' + U'A';
}

// ---- checks on leaving a box: warned, never blocked

void TfrmSettings::Warn(const std::string& text) {
    App().MessageDlg(text, App().Title, ui::MsgType::Warning, ui::mbOK);
}

void TfrmSettings::edContestStartDateExit() {
    const std::string& t = edContestStartDate.Text();
    // An empty box counts as acceptable and gives no warning; the time and locator checks below do
    // the same. The text stays as typed after a warning.
    if (!t.empty() && !logbook::IsValidDate(t)) Warn("Invalid date format");
}

void TfrmSettings::edContestStartTimeExit() {
    const std::string& t = edContestStartTime.Text();
    if (!t.empty() && !logbook::IsValidTime(t)) Warn("Invalid time format");
}

void TfrmSettings::edLocatorExit() {
    const std::string& t = edLocator.Text();
    if (!t.empty() && !logbook::IsValidLocator(t)) Warn("Invalid locator");
}

}  // namespace settings
