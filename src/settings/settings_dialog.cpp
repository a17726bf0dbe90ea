// Opening the settings dialog, storing on OK, and its file, font and
// cluster choosers.
#include <algorithm>
#include <variant>

#include "fldigi/fldigi_link.h"
#include "logbook/log_file.h"
#include "platform/atomic_file.h"
#include "settings/settings_form.h"
#include "ui/application.h"

namespace settings {

namespace {

constexpr const char kLogFilter[] = "Log files (*.log)|*.log|All files (*.*)|*.*";

}  // namespace

// Shows the dialog and returns true only after OK has stored and applied the values. opened_ is
// the baseline that StoreAndApply later compares with, so it has to hold exactly what Fill shows.
bool TfrmSettings::Execute(const config::Settings& current) {
    current_ = current;
    opened_ = current;
    // Rows with this flag are read afresh from the store; the others show the values passed in by
    // the caller.
    for (const config::SettingRow& row : config::SettingsTable())
        if (row.Flags & config::kOpensFromStore) config::ReadSetting(store_, row, opened_);
    Fill(opened_);
    cbBackupLogChange();
    cbRadioChange();
    // Comes after Fill, which leaves the speed box without a selection, and after the radio's
    // change handler, so that the opened speed is the last text put in for these two models.
    if (opened_.RadioModel == config::Model::K3 || opened_.RadioModel == config::Model::KX3)
        cbSpeed.SetText(std::to_string(opened_.Speed));
    font_changed_ = false;
    PageControl1.SetActivePageIndex(0);
    if (ShowModal() != ui::ModalResult::Ok) return false;
    StoreAndApply();
    return true;
}

// Walks the settings table and puts each value into its control. Field holds a pointer to a member
// of Settings, and visit calls the lambda with its real type: a bool goes to a check box, an
// ItemIndex row to a list position, the rest to a text box. The casts are unchecked, so a row's
// type and its control's kind must agree.
void TfrmSettings::Fill(const config::Settings& v) {
    for (const config::SettingRow& row : config::SettingsTable()) {
        ui::Control* c = ControlOf(row);
        if (!c || row.Dialog.How == config::Shown::ByDialog) continue;
        std::visit(
            [&](auto member) {
                const auto& value = v.*member;
                using T = std::remove_cvref_t<decltype(value)>;
                if constexpr (std::is_same_v<T, bool>) {
                    static_cast<ui::CheckBox*>(c)->SetChecked(value);
                } else if (row.Dialog.How == config::Shown::ItemIndex) {
                    // The lambda is compiled for every member type, so without this test the
                    // string members would fail to compile at SetItemIndex.
                    if constexpr (std::is_same_v<T, int>) {
                        if (c->GetKind() == ui::Kind::RadioGroup)
                            static_cast<ui::RadioGroup*>(c)->SetItemIndex(value);
                        else static_cast<ui::ComboBox*>(c)->SetItemIndex(value);
                    }
                } else {
                    std::string text;
                    if constexpr (std::is_same_v<T, int>) text = std::to_string(value);
                    else text = value;
                    if (c->GetKind() == ui::Kind::ComboBox)
                        static_cast<ui::ComboBox*>(c)->SetText(text);
                    else static_cast<ui::Edit*>(c)->SetText(text);
                }
            },
            row.Field);
    }

    // The boxes whose text is not the value itself.
    edBackupFile.SetText(v.Backup_File.empty() ? logbook::BackupFileName(v.Log_File)
                                               : v.Backup_File);
    // The enum's number is used as the list position, so the items must stand in the order of the
    // Model values.
    cbRadio.SetItemIndex(static_cast<int>(v.RadioModel));
    cbComPort.SetItems(ListSerialPorts ? ListSerialPorts() : std::vector<std::string>{});
    cbComPort.SetText(v.Com_Port);
    cbSpeed.SetItemIndex(-1);
    // Outside contest mode the contest boxes start empty, so that checking
    // the mode fills in the present moment.
    const std::time_t now = NowUtc();
    // Gives an empty text outside contest mode, the stored text if there is one, and otherwise the
    // present moment.
    const auto startText = [&](const char* key, const std::string& nowText) {
        if (!v.Contest_mode) return std::string();
        const std::string stored = store_.ConfigGetString(config::kSettingsSection, key, "");
        return stored.empty() ? nowText : stored;
    };
    edContestStartDate.SetText(startText("Contest_start_date", ContestDateText(now)));
    edContestStartTime.SetText(startText("Contest_start_time", ContestTimeText(now)));

    std::vector<std::string> devices(kSoundDevices.begin(), kSoundDevices.end());
    if (ListSoundInputs)
        for (const std::string& d : ListSoundInputs()) devices.push_back(d);
    cbRxSoundCard.SetItems(devices);
    // A negative index, for a device that is not in the list, becomes 0, so the first fixed entry
    // is selected.
    cbRxSoundCard.SetItemIndex(std::max(cbRxSoundCard.IndexOf(v.Sound_Device), 0));
    cbCWCenterFreq.SetText(std::to_string(v.CW_Center_Freq));
    // The list may have been put in place since the dialog was made.
    btnDXBrwse.SetEnabled(platform::FileExists(cluster_list_file_));
    cbEncoding.SetItemIndex(EncodingIndexOf(v.TX_Charset));
}

// Reads the controls back, as the reverse of Fill. It starts from opened_, so a setting without a
// control keeps its value. A box that Fill sets by hand after its loop usually needs its
// counterpart after the loop here.
config::Settings TfrmSettings::ShownValues() {
    static const config::Settings kDefaults;
    config::Settings v = opened_;
    for (const config::SettingRow& row : config::SettingsTable()) {
        ui::Control* c = ControlOf(row);
        if (!c || row.Dialog.How == config::Shown::ByDialog) continue;
        std::visit(
            [&](auto member) {
                auto& value = v.*member;
                using T = std::remove_cvref_t<decltype(value)>;
                if constexpr (std::is_same_v<T, bool>) {
                    value = static_cast<ui::CheckBox*>(c)->Checked();
                } else if (row.Dialog.How == config::Shown::ItemIndex) {
                    if constexpr (std::is_same_v<T, int>)
                        value = c->GetKind() == ui::Kind::RadioGroup
                                    ? static_cast<ui::RadioGroup*>(c)->ItemIndex()
                                    : static_cast<ui::ComboBox*>(c)->ItemIndex();
                } else {
                    const std::string& text = c->GetKind() == ui::Kind::ComboBox
                                                  ? static_cast<ui::ComboBox*>(c)->Text()
                                                  : static_cast<ui::Edit*>(c)->Text();
                    if constexpr (std::is_same_v<T, int>) {
                        // Text that is no number stores the key's default.
                        value = kDefaults.*member;
                        config::ParseInteger(text, value);
                    } else {
                        value = text;
                    }
                }
            },
            row.Field);
    }
    v.Backup_File = edBackupFile.Text();
    v.Radio = cbRadio.Text();
    v.Contest_start_date = edContestStartDate.Text();
    v.Contest_start_time = edContestStartTime.Text();
    v.Sound_Device = cbRxSoundCard.Text();
    v.CW_Center_Freq = CwCenterFreqOf(cbCWCenterFreq.Text());
    v.TX_Charset = TxCharsetOf(cbEncoding.ItemIndex());
    // The default goes in first, so that it remains when the box holds no number.
    v.Speed = config::defaults::Speed;
    config::ParseInteger(cbSpeed.Text(), v.Speed);
    return v;
}

// Works in a fixed order: decide the final values, write them to the store, replace current_, then
// notify the program. The handlers therefore run when the new values are already in place.
void TfrmSettings::StoreAndApply() {
    const std::string fldigi = edFldigiPath.Text();
    // The program file as the start button will find it in the text.
    const auto fileExists = [](const std::string& p) { return platform::FileExists(p); };
    // The box may hold a whole command, so only the first part of the split, the program, is
    // looked up on disk. An empty box counts as not found.
    const bool fldigiFound =
        !fldigi.empty() && fileExists(fldigi::SplitFldigiCommand(fldigi, fileExists).first);
    // From here on v is used, not the raw contents of the boxes, so what is stored and what is
    // announced agree.
    const config::Settings v = DecideSettings(opened_, ShownValues(), fldigiFound);

    for (const config::SettingRow& row : config::SettingsTable()) {
        if (row.Dialog.Page.empty()) continue;
        // Outside contest mode these rows are not written, so empty contest boxes cannot replace
        // stored values; those with the second flag are deleted instead.
        if ((row.Flags & config::kContestOnly) && !v.Contest_mode) {
            if (row.Flags & config::kRemovedOutsideContest)
                store_.ConfigDeletePath(config::kSettingsSection, row.Key);
            continue;
        }
        // Unchanged rows with this flag leave the store untouched, while rows without it are
        // written on every OK.
        if ((row.Flags & config::kStoredWhenChanged) && config::SameValue(row, opened_, v))
            continue;
        config::WriteSetting(store_, row, v);
    }
    // Compared with opened_, the values the dialog started from, so a value that differs only from
    // the old current_ does not count as changed.
    const config::ChangedKeys changed(opened_, v);
    current_ = v;

    OnOwnPositionChanged(v.My_Call, v.My_Locator);
    // The log is loaded only when its path changed and the file exists; the name of a file yet to
    // be created is stored without loading.
    if (changed.Has("Log_File") && platform::FileExists(v.Log_File)) OnLoadLog(v.Log_File);
    OnContestModeChanged(v.Contest_mode);
    OnRadioChanged(v.RadioModel, v.Radio);
    OnComPortChanged(v.ComPortSet);
    OnLookupHintsChanged(v.LookupHint1, v.LookupHint2);
    if (font_changed_) OnFontChanged(GetFont());
    OnSettingsChanged(v, changed);
}

// ---- the "..." buttons: each starts from its box and puts the choice back

void TfrmSettings::btnBrwseClick() {
    ui::FileDialog dlg;
    dlg.Title = "Save log file as";
    dlg.DefaultExt = ".log";
    dlg.Filter = kLogFilter;
    dlg.FileName = edLogFile.Text();
    // The choice only fills the box and reaches the store on OK; cancelling the chooser leaves the
    // box as it was.
    if (App().SaveDialog(dlg)) edLogFile.SetText(dlg.FileName);
}

void TfrmSettings::btnBrwse1Click() {
    ui::FileDialog dlg;
    dlg.Title = "Backup log file as";
    dlg.DefaultExt = ".log";
    dlg.Filter = kLogFilter;
    dlg.FileName = edBackupFile.Text();
    if (App().SaveDialog(dlg)) edBackupFile.SetText(dlg.FileName);
}

void TfrmSettings::btnBrwse2Click() {
    ui::FileDialog dlg;
    dlg.Title = "Locate web browser";
    dlg.InitialDir = "/";
    dlg.FileName = edWebBrowser.Text();
    if (App().OpenDialog(dlg)) edWebBrowser.SetText(dlg.FileName);
}

// Starts from the plain program name instead of the box. A choice replaces the whole text,
// including any arguments typed after the program.
void TfrmSettings::btnBrwseFldigiClick() {
    ui::FileDialog dlg;
    dlg.Title = "Locate Fldigi";
    dlg.FileName = "fldigi";
    if (App().OpenDialog(dlg)) edFldigiPath.SetText(dlg.FileName);
}

void TfrmSettings::btnDXBrwseClick() {
    if (!OnChooseCluster) return;
    const std::optional<ClusterNode> node = OnChooseCluster();
    if (!node) return;
    // Host and port are optional one by one, and a missing one leaves its box alone.
    if (node->Host) edHost.SetText(*node->Host);
    if (node->Port) edPort.SetText(*node->Port);
}

// Resets the URL and its hint together, in the boxes only; the store follows on OK.
void TfrmSettings::btnDefault1Click() {
    edLookupURL1.SetText(config::defaults::LookupURL1);
    edLookupHint1.SetText(config::defaults::LookupHint1);
}

void TfrmSettings::btnDefault2Click() {
    edLookupURL2.SetText(config::defaults::LookupURL2);
    edLookupHint2.SetText(config::defaults::LookupHint2);
}

// ---- fonts: written at once, so even a cancelled dialog keeps them

void TfrmSettings::btnFontClick() {
    // The chooser edits a copy, so cancelling it changes neither the preview nor the store.
    ui::Font font = GetFont();
    if (!App().FontDialog(font)) return;
    SetFont(font);
    store_.ConfigSetAttribute(config::kSettingsSection, "Font", "Name", font.Name);
    store_.ConfigSetAttributeInteger(config::kSettingsSection, "Font", "Size", font.Size);
    // Makes StoreAndApply announce the font on OK. After a cancelled dialog the font stays stored,
    // but OnFontChanged is not called.
    font_changed_ = true;
}

void TfrmSettings::btnFontDefaultClick() {
    store_.ConfigDeletePath(config::kSettingsSection, "Font");
    // The preview, and what the main window takes on OK, is the toolkit's own.
    SetFont(ui::Font{});
    font_changed_ = true;
}

}  // namespace settings
