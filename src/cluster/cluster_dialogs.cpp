/*
 * Lays out three modal dialogs and wires their events in the constructors, so that a caller fills
 * in the fields, shows the dialog and reads the controls afterwards. The node chooser loads its
 * list from a file at each show and gives back the selected line split into host and port. The
 * spot dialog composes its comment from the fields set by the caller, two callbacks and the
 * propagation choice, once when shown and again when that choice changes.
 */
#include "cluster/cluster_dialogs.h"

#include "cluster/spot_command.h"
#include "platform/atomic_file.h"
#include "ui/application.h"

namespace cluster {

// ---- TfrmClusterSelect

TfrmClusterSelect::TfrmClusterSelect(ui::Application& app, std::string listFile)
    : ui::Form(app, "frmClusterSelect", "Select DX Cluster"), listFile_(std::move(listFile)) {
    BorderStyle = ui::BorderStyle::Dialog;
    SetBounds(0, 0, 294, 240);
    lbClusterData.SetBounds(8, 8, 278, 184);
    btnOK.SetBounds(126, 204, 75, 25);
    btnCancel.SetBounds(211, 204, 75, 25);
    // OK stays disabled until a click has selected a line.
    btnOK.SetEnabled(false);
    btnOK.ModalRes = ui::ModalResult::Ok;
    btnCancel.ModalRes = ui::ModalResult::Cancel;
    OnShow = [this] { FormShow(); };
    lbClusterData.OnClick = [this] { lbClusterDataClick(); };
}

// A list file that can't be read gives an empty list without a message, and OK then has no line to
// enable it.
void TfrmClusterSelect::FormShow() {
    std::string text;
    lbClusterData.SetItems(platform::ReadFile(listFile_, text) ? ClusterListLines(text)
                                                               : std::vector<std::string>{});
}

void TfrmClusterSelect::lbClusterDataClick() { btnOK.SetEnabled(lbClusterData.ItemIndex() >= 0); }

// Adds the slash only where it is missing: "data" and "data/" give the same path, and an empty
// folder leaves the bare file name. The availability test and the chooser share it, so both look
// at the same file.
static std::string ListPath(const std::string& dataFolder) {
    std::string path = dataFolder;
    if (!path.empty() && path.back() != '/') path += '/';
    return path + kClusterListFileName;
}

bool ClusterListAvailable(const std::string& dataFolder) {
    return platform::FileExists(ListPath(dataFolder));
}

std::optional<NodeAddress> ChooseClusterNode(ui::Application& app, const std::string& dataFolder,
                                             const ui::Form* owner) {
    TfrmClusterSelect dlg(app, ListPath(dataFolder));
    // Half the difference in size is the offset from the owner: an owner 400 wide at left 100 puts
    // this 294 wide dialog at 153.
    if (owner) {
        dlg.SetLeft(owner->Left() + (owner->Width() - dlg.Width()) / 2);
        dlg.SetTop(owner->Top() + (owner->Height() - dlg.Height()) / 2);
    }
    if (dlg.ShowModal() != ui::ModalResult::Ok) return std::nullopt;
    const int i = dlg.lbClusterData.ItemIndex();
    // An Ok result alone does not prove that a line is selected, so the index is checked before
    // Item uses it.
    if (i < 0 || i >= dlg.lbClusterData.Count()) return std::nullopt;
    return SplitClusterLine(dlg.lbClusterData.Item(i));
}

// ---- TfrmClusterMsg

TfrmClusterMsg::TfrmClusterMsg(ui::Application& app)
    : ui::Form(app, "frmClusterMsg", "DX Cluster Login Message") {
    BorderStyle = ui::BorderStyle::Dialog;
    const ui::ScreenInfo screen = app.Screen();
    SetBounds((screen.Width - 600) / 2, (screen.Height - 300) / 2, 600, 300);
    Memo1.SetBounds(8, 8, 584, 248);
    Memo1.ReadOnly = true;
    // No wrapping and a fixed-pitch font keep text that the node aligned in columns lined up.
    Memo1.WordWrap = false;
    Memo1.ScrollBars = true;
    ui::Font fixed;
    fixed.Name = "Courier New";
    fixed.Size = 9;  // 12 pixels at 96 dpi
    Memo1.SetFont(fixed);
    btnOK.SetBounds(262, 266, 75, 25);
    btnOK.ModalRes = ui::ModalResult::Ok;
}

// ---- TfrmClusterSpot

TfrmClusterSpot::TfrmClusterSpot(ui::Application& app, Context context, int propModeIndex)
    : ui::Form(app, "frmClusterSpot", "Send Spot"), context_(std::move(context)) {
    BorderStyle = ui::BorderStyle::Dialog;
    SetBounds(0, 0, 280, 112);
    Label11.SetBounds(8, 4, 56, 16);
    Label12.SetBounds(72, 4, 64, 16);
    Label13.SetBounds(144, 4, 128, 16);
    edFreq.SetBounds(8, 22, 56, 23);
    edCall.SetBounds(72, 22, 64, 23);
    edComment.SetBounds(144, 22, 128, 23);
    Label1.SetBounds(40, 54, 96, 16);
    cbPropMode.SetBounds(144, 50, 128, 23);
    btnSend.SetBounds(110, 82, 75, 25);
    btnCancel.SetBounds(197, 82, 75, 25);
    btnSend.ModalRes = ui::ModalResult::Ok;
    btnCancel.ModalRes = ui::ModalResult::Cancel;
    cbPropMode.SetItems(PropModeNames());
    // FormCreate: the last choice is offered again.
    cbPropMode.SetItemIndex(propModeIndex);
    // Read back from the box, so that it holds the choice the box really shows.
    PropModeIndex = cbPropMode.ItemIndex();
    OnShow = [this] { FormShow(); };
    OnHide = [this] { FormClose(); };
    edFreq.OnChange = [this] { edFreqChange(); };
    cbPropMode.OnChange = [this] { cbPropModeChange(); };
    edCall.OnKeyPress = [this](char32_t& ch) { edCallKeyPress(ch); };
}

// A missing callback counts as an empty locator or as no data mode. The final call needs its
// cluster:: prefix, as the plain name would find this method instead.
std::string TfrmClusterSpot::BuildSpotComment() const {
    SpotCommentInput in;
    in.PropModeEnabled = cbPropMode.Enabled();
    in.PropModePosition = cbPropMode.ItemIndex();
    in.MyLocator = context_.MyLocator ? context_.MyLocator() : std::string();
    in.SpotName = SpotName;
    in.SpotMode = SpotMode;
    in.SpotReport = SpotReport;
    in.SpotGrid = SpotGrid;
    in.DataModeClass = context_.ModeClass && context_.ModeClass() == 3;
    return cluster::BuildSpotComment(in);
}

// edFreqChange comes first because it enables or disables the propagation box, and
// BuildSpotComment reads that state. Both wait for the show, since the caller sets SpotGrid and
// the other fields after construction.
void TfrmClusterSpot::FormShow() {
    edFreqChange();
    edComment.SetText(BuildSpotComment());
}

void TfrmClusterSpot::FormClose() { PropModeIndex = cbPropMode.ItemIndex(); }

// Only the propagation controls follow the frequency; the comment text is left as it stands.
void TfrmClusterSpot::edFreqChange() {
    const bool on = PropModeAvailable(SpotGrid, edFreq.Text());
    Label1.SetEnabled(on);
    cbPropMode.SetEnabled(on);
}

// Replaces the whole comment, including anything typed into it.
void TfrmClusterSpot::cbPropModeChange() { edComment.SetText(BuildSpotComment()); }

// Changes the character in place before it is entered: q becomes Q, while digits and the slash
// pass unchanged.
void TfrmClusterSpot::edCallKeyPress(char32_t& ch) {
    if (ch >= U'a' && ch <= U'z') ch = ch - U'a' + U'A';
}

}  // namespace cluster
