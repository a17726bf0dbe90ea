// Opening the settings dialog, storing on OK, and its file, font and
// cluster choosers.
#include <algorithm>

#include <fmt/format.h>

#include "fldigi/fldigi_link.h"
#include "logbook/log_file.h"
#include "platform/atomic_file.h"
#include "settings/settings_form.h"
#include "ui/application.h"

namespace settings {

namespace {

constexpr const char kLogFilter[] = "Log files (*.log)|*.log|All files (*.*)|*.*";

}  // namespace

bool TfrmSettings::Execute(const config::Settings& current) {
    current_ = current;
    Fill();
    cbBackupLogChange();
    cbRadioChange();
    if (current_.RadioModel == config::Model::K3 || current_.RadioModel == config::Model::KX3)
        cbSpeed.SetText(std::to_string(
            store_.ConfigGetInteger(config::kSettingsSection, "Speed", config::defaults::Speed)));
    font_changed_ = false;
    PageControl1.SetActivePageIndex(0);
    if (ShowModal() != ui::ModalResult::Ok) return false;
    StoreAndApply();
    return true;
}

void TfrmSettings::Fill() {
    const config::Settings& v = current_;
    const char* const S = config::kSettingsSection;
    auto str = [&](std::string_view key, const std::string& def) {
        return store_.ConfigGetString(S, key, def);
    };
    auto flag = [&](std::string_view key, bool def) {
        return store_.ConfigGetBoolean(S, key, def);
    };

    edMyCall.SetText(v.My_Call);
    edLogFile.SetText(v.Log_File);
    cbBackupLog.SetChecked(flag("Backup_Log", false));
    edBackupFile.SetText(str("Backup_File", logbook::BackupFileName(v.Log_File)));
    cbRpts.SetChecked(v.Real_Reports);
    edLocator.SetText(v.My_Locator);
    edPwr.SetText(str("Power", config::defaults::Power));
    edAnt1.SetText(v.Ant_1);
    edAnt2.SetText(v.Ant_2);
    cbAutoParse.SetChecked(flag("Auto_Parse", v.Auto_Parse));
    cbAutoSpot.SetChecked(flag("Auto_Spot", v.Auto_Spot));

    cbRadio.SetItemIndex(static_cast<int>(v.RadioModel));
    cbComPort.SetItems(ListSerialPorts ? ListSerialPorts() : std::vector<std::string>{});
    cbComPort.SetText(str("Com_Port", ""));
    cbSpeed.SetItemIndex(-1);
    cbRev204.SetChecked(v.Rev_2_04);
    cbCommTrace.SetChecked(flag("Comm_Trace", false));
    cbCWRev.SetChecked(flag("CW_Rev", false));
    cbPowerMate.SetChecked(v.Enable_PowerMate);

    // Outside contest mode the contest boxes start empty, so that checking
    // the mode fills in the present moment.
    cbContest.SetChecked(v.Contest_mode);
    const std::time_t now = NowUtc();
    edContestStartDate.SetText(v.Contest_mode ? str("Contest_start_date", ContestDateText(now))
                                              : "");
    edContestStartTime.SetText(v.Contest_mode ? str("Contest_start_time", ContestTimeText(now))
                                              : "");
    rgDuplicates.SetItemIndex(v.Duplicate_check);
    cbIncExch.SetChecked(v.Increment_exchange);
    const bool alerts[] = {v.Alert_0, v.Alert_1, v.Alert_2, v.Alert_3};
    for (size_t i = 0; i < cbAlert.size(); ++i) cbAlert[i]->SetChecked(alerts[i]);

    edEQSLUser.SetText(v.eQSL_Call);
    edEQSLPassword.SetText(v.eQSL_Password);
    cbAutoEQSL.SetItemIndex(v.Auto_eQSL);

    std::vector<std::string> devices(kSoundDevices.begin(), kSoundDevices.end());
    if (ListSoundInputs)
        for (const std::string& d : ListSoundInputs()) devices.push_back(d);
    cbRxSoundCard.SetItems(devices);
    cbUseSoundcard.SetChecked(v.Use_Soundcard);
    cbRxSoundCard.SetItemIndex(std::max(cbRxSoundCard.IndexOf(v.Sound_Device), 0));
    cbCWWaterfall.SetChecked(v.CW_Waterfall);
    cbCWCenterFreq.SetText(std::to_string(v.CW_Center_Freq));
    cbPSKWaterfall.SetChecked(v.PSK_Waterfall);
    cbUseK3DSP.SetChecked(v.Use_K3_DSP);

    edHost.SetText(v.DX_Cluster_Host);
    edPort.SetText(v.DX_Cluster_Port);
    edUserID.SetText(v.DX_Cluster_Login);
    edPassword.SetText(v.DX_Cluster_Password);
    cbShowInfo.SetChecked(flag("DX_Cluster_ShowInfo", false));
    // The list may have been put in place since the dialog was made.
    btnDXBrwse.SetEnabled(platform::FileExists(cluster_list_file_));

    cbUseFldigi.SetChecked(flag("Use_Fldigi", false));
    edFldigiPath.SetText(str("Fldigi", ""));

    edLookupURL1.SetText(str("LookupURL1", config::defaults::LookupURL1));
    edLookupHint1.SetText(str("LookupHint1", config::defaults::LookupHint1));
    edLookupURL2.SetText(str("LookupURL2", config::defaults::LookupURL2));
    edLookupHint2.SetText(str("LookupHint2", config::defaults::LookupHint2));

    edWebBrowser.SetText(str("Web_Browser", ""));
    cbEncoding.SetItemIndex(EncodingIndexOf(v.TX_Charset));

    for (const KeyBox& b : key_boxes_) {
        if (b.control->GetKind() == ui::Kind::CheckBox)
            static_cast<ui::CheckBox*>(b.control)->SetChecked(flag(b.key, b.def == "True"));
        else static_cast<ui::Edit*>(b.control)->SetText(str(b.key, b.def));
    }
}

void TfrmSettings::StoreAndApply() {
    config::Settings& v = current_;
    const char* const S = config::kSettingsSection;
    auto setStr = [&](std::string_view key, const std::string& value) {
        store_.ConfigSetString(S, key, value);
    };
    auto setNum = [&](std::string_view key, int value) { store_.ConfigSetInteger(S, key, value); };
    auto setFlag = [&](std::string_view key, bool value) {
        store_.ConfigSetBoolean(S, key, value);
    };

    const std::string oldCall = v.My_Call;
    v.My_Call = UpperCall(edMyCall.Text());
    setStr("My_Call", v.My_Call);
    v.My_Locator = edLocator.Text();
    setStr("My_Locator", v.My_Locator);
    OnOwnPositionChanged(v.My_Call, v.My_Locator);
    setStr("Power", edPwr.Text());
    v.Ant_1 = edAnt1.Text();
    v.Ant_2 = edAnt2.Text();
    v.AntennaNames = {std::string(), v.Ant_1, v.Ant_2};
    setStr("Ant_1", v.Ant_1);
    setStr("Ant_2", v.Ant_2);

    if (edLogFile.Text() != v.Log_File) {
        v.Log_File = edLogFile.Text();
        setStr("Log_File", v.Log_File);
        if (platform::FileExists(v.Log_File)) OnLoadLog(v.Log_File);
    }
    setFlag("Backup_Log", cbBackupLog.Checked());
    setStr("Backup_File", edBackupFile.Text());
    v.Real_Reports = cbRpts.Checked();
    setFlag("Real_Reports", v.Real_Reports);
    v.Auto_Parse = cbAutoParse.Checked();
    v.Auto_Spot = cbAutoSpot.Checked();
    setFlag("Auto_Parse", v.Auto_Parse);
    setFlag("Auto_Spot", v.Auto_Spot);

    v.Contest_mode = cbContest.Checked();
    setFlag("Contest_mode", v.Contest_mode);
    if (v.Contest_mode) {
        v.Contest_start_date = edContestStartDate.Text();
        v.Contest_start_time = edContestStartTime.Text();
        setStr("Contest_start_date", v.Contest_start_date);
        setStr("Contest_start_time", v.Contest_start_time);
        v.ContestStart = config::MakeContestStart(v.Contest_start_date, v.Contest_start_time);
        v.Duplicate_check = rgDuplicates.ItemIndex();
        setNum("Duplicate_check", v.Duplicate_check);
        v.Increment_exchange = cbIncExch.Checked();
        setFlag("Increment_exchange", v.Increment_exchange);
        bool* alerts[] = {&v.Alert_0, &v.Alert_1, &v.Alert_2, &v.Alert_3};
        for (size_t i = 0; i < cbAlert.size(); ++i) {
            *alerts[i] = cbAlert[i]->Checked();
            setFlag(fmt::format("Alert_{}", i), *alerts[i]);
        }
    } else {
        v.ContestStart.clear();
        store_.ConfigDeletePath(S, "Contest_start_date");
        store_.ConfigDeletePath(S, "Contest_start_time");
    }
    OnContestModeChanged(v.Contest_mode);

    v.Radio = cbRadio.Text();
    v.RadioModel = config::RadioModelOf(v.Radio);
    setStr("Radio", v.Radio);
    OnRadioChanged(v.RadioModel, v.Radio);
    if (v.RadioModel == config::Model::K2) {
        v.Rev_2_04 = cbRev204.Checked();
        setFlag("Rev_2.04", v.Rev_2_04);
    }
    setStr("Com_Port", cbComPort.Text());
    setStr("Speed", cbSpeed.Text());
    v.Enable_PowerMate = cbPowerMate.Checked();
    setFlag("Enable_PowerMate", v.Enable_PowerMate);
    v.CW_Rev = cbCWRev.Checked();
    setFlag("CW_Rev", v.CW_Rev);
    setFlag("Comm_Trace", cbCommTrace.Checked());
    v.ComPortSet = !cbComPort.Text().empty();
    OnComPortChanged(v.ComPortSet);

    v.Use_Soundcard = cbUseSoundcard.Checked();
    setFlag("Use_Soundcard", v.Use_Soundcard);
    v.Use_K3_DSP = cbUseK3DSP.Checked();
    setFlag("Use_K3_DSP", v.Use_K3_DSP);
    v.CW_Waterfall = cbCWWaterfall.Checked() && v.Use_Soundcard;
    setFlag("CW_Waterfall", v.CW_Waterfall);
    v.CW_Center_Freq = CwCenterFreqOf(cbCWCenterFreq.Text());
    setNum("CW_Center_Freq", v.CW_Center_Freq);
    v.CwWaterfallOn = v.CW_Waterfall;
    v.PSK_Waterfall = cbPSKWaterfall.Checked() && v.Use_Soundcard;
    v.PskWaterfallOn = v.PSK_Waterfall;
    setFlag("PSK_Waterfall", v.PSK_Waterfall);
    v.Sound_Device = cbRxSoundCard.Text();
    setStr("Sound_Device", v.Sound_Device);

    const std::string fldigi = edFldigiPath.Text();
    // The program file as the start button will find it in the text.
    const auto fileExists = [](const std::string& p) { return platform::FileExists(p); };
    if (!fldigi.empty() && fileExists(fldigi::SplitFldigiCommand(fldigi, fileExists).first)) {
        setStr("Fldigi", fldigi);
        v.Use_Fldigi = cbUseFldigi.Checked();
    } else {
        v.Use_Fldigi = false;
    }
    setFlag("Use_Fldigi", v.Use_Fldigi);

    v.eQSL_Call = edEQSLUser.Text();
    v.eQSL_Password = edEQSLPassword.Text();
    v.Auto_eQSL = v.eQSL_Call.empty() ? 0 : std::max(cbAutoEQSL.ItemIndex(), 0);
    setStr("eQSL_Call", v.eQSL_Call);
    setStr("eQSL_Password", v.eQSL_Password);
    setNum("Auto_eQSL", v.Auto_eQSL);

    v.DX_Cluster_Host = edHost.Text();
    v.DX_Cluster_Port = edPort.Text();
    v.DX_Cluster_Login = edUserID.Text();
    // A cluster login that was the call (its default) stays the call when the
    // call changes, so the cluster logs in as the operator is now.
    if (v.DX_Cluster_Login == LowerCall(oldCall)) v.DX_Cluster_Login = LowerCall(v.My_Call);
    v.DX_Cluster_Password = edPassword.Text();
    setStr("DX_Cluster_Host", v.DX_Cluster_Host);
    setStr("DX_Cluster_Port", v.DX_Cluster_Port);
    setStr("DX_Cluster_Login", v.DX_Cluster_Login);
    setStr("DX_Cluster_Password", v.DX_Cluster_Password);
    setFlag("DX_Cluster_ShowInfo", cbShowInfo.Checked());

    setStr("LookupURL1", edLookupURL1.Text());
    setStr("LookupURL2", edLookupURL2.Text());
    v.LookupHint1 = edLookupHint1.Text();
    v.LookupHint2 = edLookupHint2.Text();
    setStr("LookupHint1", v.LookupHint1);
    setStr("LookupHint2", v.LookupHint2);
    OnLookupHintsChanged(v.LookupHint1, v.LookupHint2);

    if (font_changed_) OnFontChanged(GetFont());

    v.TX_Charset = TxCharsetOf(cbEncoding.ItemIndex());
    setNum("TX_Charset", v.TX_Charset);
    setStr("Web_Browser", edWebBrowser.Text());

    for (const KeyBox& b : key_boxes_) {
        if (b.control->GetKind() == ui::Kind::CheckBox)
            setFlag(b.key, static_cast<ui::CheckBox*>(b.control)->Checked());
        else setStr(b.key, static_cast<ui::Edit*>(b.control)->Text());
    }

    OnSettingsChanged(v);
}

// ---- the "..." buttons: each starts from its box and puts the choice back

void TfrmSettings::btnBrwseClick() {
    ui::FileDialog dlg;
    dlg.Title = "Save log file as";
    dlg.DefaultExt = ".log";
    dlg.Filter = kLogFilter;
    dlg.FileName = edLogFile.Text();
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
    if (node->Host) edHost.SetText(*node->Host);
    if (node->Port) edPort.SetText(*node->Port);
}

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
    ui::Font font = GetFont();
    if (!App().FontDialog(font)) return;
    SetFont(font);
    store_.ConfigSetAttribute(config::kSettingsSection, "Font", "Name", font.Name);
    store_.ConfigSetAttributeInteger(config::kSettingsSection, "Font", "Size", font.Size);
    font_changed_ = true;
}

void TfrmSettings::btnFontDefaultClick() {
    store_.ConfigDeletePath(config::kSettingsSection, "Font");
    // The preview, and what the main window takes on OK, is the toolkit's own.
    SetFont(ui::Font{});
    font_changed_ = true;
}

}  // namespace settings
