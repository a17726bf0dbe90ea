// Opening the settings dialog, storing on OK, and its file, font and
// cluster choosers.
#include <algorithm>

#include <fmt/format.h>

#include "log/log_file.h"
#include "platform/atomic_file.h"
#include "settings/settings_form.h"
#include "ui/application.h"

namespace settings {

namespace {

constexpr const char kLogFilter[] = "Log files (*.log)|*.log|All files (*.*)|*.*";

}  // namespace

bool TfrmSettings::Execute(const Values& current) {
    current_ = current;
    Fill();
    cbBackupLogChange();
    cbRadioChange();
    if (current_.RadioModel > 0)
        cbSpeed.SetText(std::to_string(store_.GetInteger("Speed", defaults::Speed)));
    font_changed_ = false;
    PageControl1.SetActivePageIndex(0);
    if (ShowModal() != ui::ModalResult::Ok) return false;
    StoreAndApply();
    return true;
}

void TfrmSettings::Fill() {
    const Values& v = current_;
    const KeyStore& k = store_;

    edMyCall.SetText(v.My_Call);
    edLogFile.SetText(v.Log_File);
    cbBackupLog.SetChecked(k.GetBoolean("Backup_Log", false));
    edBackupFile.SetText(k.GetString("Backup_File", logbook::BackupFileName(v.Log_File)));
    cbRpts.SetChecked(v.Real_Reports);
    edLocator.SetText(v.My_Locator);
    edPwr.SetText(k.GetString("Power", defaults::Power));
    edAnt1.SetText(v.Ant_1);
    edAnt2.SetText(v.Ant_2);
    cbAutoParse.SetChecked(k.GetBoolean("Auto_Parse", v.Auto_Parse));
    cbAutoSpot.SetChecked(k.GetBoolean("Auto_Spot", v.Auto_Spot));

    cbRadio.SetItemIndex(v.RadioModel);
    cbComPort.SetItems(ListSerialPorts ? ListSerialPorts() : std::vector<std::string>{});
    cbComPort.SetText(k.GetString("Com_Port", ""));
    cbSpeed.SetItemIndex(-1);
    cbRev204.SetChecked(v.Rev_2_04);
    cbCommTrace.SetChecked(k.GetBoolean("Comm_Trace", false));
    cbCWRev.SetChecked(k.GetBoolean("CW_Rev", false));
    cbPowerMate.SetChecked(v.Enable_PowerMate);

    // Outside contest mode the contest boxes start empty, so that checking
    // the mode fills in the present moment.
    cbContest.SetChecked(v.Contest_mode);
    const std::time_t now = NowUtc();
    edContestStartDate.SetText(
        v.Contest_mode ? k.GetString("Contest_start_date", ContestDateText(now)) : "");
    edContestStartTime.SetText(
        v.Contest_mode ? k.GetString("Contest_start_time", ContestTimeText(now)) : "");
    rgDuplicates.SetItemIndex(v.Duplicate_check);
    cbIncExch.SetChecked(v.Increment_exchange);
    for (size_t i = 0; i < cbAlert.size(); ++i) cbAlert[i]->SetChecked(v.Alerts[i]);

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
    cbShowInfo.SetChecked(k.GetBoolean("DX_Cluster_ShowInfo", false));
    // The list may have been put in place since the dialog was made.
    btnDXBrwse.SetEnabled(platform::FileExists(cluster_list_file_));

    cbUseFldigi.SetChecked(k.GetBoolean("Use_Fldigi", false));
    edFldigiPath.SetText(k.GetString("Fldigi", ""));

    edLookupURL1.SetText(k.GetString("LookupURL1", defaults::LookupURL1));
    edLookupHint1.SetText(k.GetString("LookupHint1", defaults::LookupHint1));
    edLookupURL2.SetText(k.GetString("LookupURL2", defaults::LookupURL2));
    edLookupHint2.SetText(k.GetString("LookupHint2", defaults::LookupHint2));

    edWebBrowser.SetText(k.GetString("Web_Browser", ""));
    cbEncoding.SetItemIndex(EncodingIndexOf(v.TX_Charset));

    for (const KeyBox& b : key_boxes_) {
        if (b.control->GetKind() == ui::Kind::CheckBox)
            static_cast<ui::CheckBox*>(b.control)->SetChecked(k.GetBoolean(b.key, b.def == "True"));
        else
            static_cast<ui::Edit*>(b.control)->SetText(k.GetString(b.key, b.def));
    }
}

void TfrmSettings::StoreAndApply() {
    Values& v = current_;
    KeyStore& k = store_;

    v.My_Call = UpperCall(edMyCall.Text());
    k.SetString("My_Call", v.My_Call);
    v.My_Locator = edLocator.Text();
    k.SetString("My_Locator", v.My_Locator);
    if (OnOwnPositionChanged) OnOwnPositionChanged(v.My_Call, v.My_Locator);
    k.SetString("Power", edPwr.Text());
    v.Ant_1 = edAnt1.Text();
    v.Ant_2 = edAnt2.Text();
    k.SetString("Ant_1", v.Ant_1);
    k.SetString("Ant_2", v.Ant_2);

    if (edLogFile.Text() != v.Log_File) {
        v.Log_File = edLogFile.Text();
        k.SetString("Log_File", v.Log_File);
        if (platform::FileExists(v.Log_File) && OnLoadLog) OnLoadLog(v.Log_File);
    }
    k.SetBoolean("Backup_Log", cbBackupLog.Checked());
    k.SetString("Backup_File", edBackupFile.Text());
    v.Real_Reports = cbRpts.Checked();
    k.SetBoolean("Real_Reports", v.Real_Reports);
    v.Auto_Parse = cbAutoParse.Checked();
    v.Auto_Spot = cbAutoSpot.Checked();
    k.SetBoolean("Auto_Parse", v.Auto_Parse);
    k.SetBoolean("Auto_Spot", v.Auto_Spot);

    v.Contest_mode = cbContest.Checked();
    k.SetBoolean("Contest_mode", v.Contest_mode);
    if (v.Contest_mode) {
        v.Contest_start_date = edContestStartDate.Text();
        v.Contest_start_time = edContestStartTime.Text();
        k.SetString("Contest_start_date", v.Contest_start_date);
        k.SetString("Contest_start_time", v.Contest_start_time);
        v.ContestStart = MakeContestStart(v.Contest_start_date, v.Contest_start_time);
        v.Duplicate_check = rgDuplicates.ItemIndex();
        k.SetInteger("Duplicate_check", v.Duplicate_check);
        v.Increment_exchange = cbIncExch.Checked();
        k.SetBoolean("Increment_exchange", v.Increment_exchange);
        for (size_t i = 0; i < cbAlert.size(); ++i) {
            v.Alerts[i] = cbAlert[i]->Checked();
            k.SetBoolean(fmt::format("Alert_{}", i), v.Alerts[i]);
        }
    } else {
        k.Delete("Contest_start_date");
        k.Delete("Contest_start_time");
    }
    if (OnContestModeChanged) OnContestModeChanged(v.Contest_mode);

    v.Radio = cbRadio.Text();
    v.RadioModel = cbRadio.ItemIndex();
    k.SetString("Radio", v.Radio);
    if (OnRadioChanged) OnRadioChanged(v.RadioModel, v.Radio);
    if (v.RadioModel == 0) {
        v.Rev_2_04 = cbRev204.Checked();
        k.SetBoolean("Rev_2.04", v.Rev_2_04);
    }
    k.SetString("Com_Port", cbComPort.Text());
    k.SetString("Speed", cbSpeed.Text());
    v.Enable_PowerMate = cbPowerMate.Checked();
    k.SetBoolean("Enable_PowerMate", v.Enable_PowerMate);
    v.CW_Rev = cbCWRev.Checked();
    k.SetBoolean("CW_Rev", v.CW_Rev);
    k.SetBoolean("Comm_Trace", cbCommTrace.Checked());
    v.ComPortSet = !cbComPort.Text().empty();
    if (OnComPortChanged) OnComPortChanged(v.ComPortSet);

    v.Use_Soundcard = cbUseSoundcard.Checked();
    k.SetBoolean("Use_Soundcard", v.Use_Soundcard);
    v.Use_K3_DSP = cbUseK3DSP.Checked();
    k.SetBoolean("Use_K3_DSP", v.Use_K3_DSP);
    v.CW_Waterfall = cbCWWaterfall.Checked() && v.Use_Soundcard;
    k.SetBoolean("CW_Waterfall", v.CW_Waterfall);
    v.CW_Center_Freq = CwCenterFreqOf(cbCWCenterFreq.Text());
    k.SetInteger("CW_Center_Freq", v.CW_Center_Freq);
    v.PSK_Waterfall = cbPSKWaterfall.Checked() && v.Use_Soundcard;
    k.SetBoolean("PSK_Waterfall", v.PSK_Waterfall);
    v.Sound_Device = cbRxSoundCard.Text();
    k.SetString("Sound_Device", v.Sound_Device);

    const std::string fldigi = edFldigiPath.Text();
    if (!fldigi.empty() && platform::FileExists(FldigiProgramFile(fldigi))) {
        k.SetString("Fldigi", fldigi);
        v.Use_Fldigi = cbUseFldigi.Checked();
    } else {
        v.Use_Fldigi = false;
    }
    k.SetBoolean("Use_Fldigi", v.Use_Fldigi);

    v.eQSL_Call = edEQSLUser.Text();
    v.eQSL_Password = edEQSLPassword.Text();
    v.Auto_eQSL = v.eQSL_Call.empty() ? 0 : std::max(cbAutoEQSL.ItemIndex(), 0);
    k.SetString("eQSL_Call", v.eQSL_Call);
    k.SetString("eQSL_Password", v.eQSL_Password);
    k.SetInteger("Auto_eQSL", v.Auto_eQSL);

    v.DX_Cluster_Host = edHost.Text();
    v.DX_Cluster_Port = edPort.Text();
    v.DX_Cluster_Login = edUserID.Text();
    v.DX_Cluster_Password = edPassword.Text();
    k.SetString("DX_Cluster_Host", v.DX_Cluster_Host);
    k.SetString("DX_Cluster_Port", v.DX_Cluster_Port);
    k.SetString("DX_Cluster_Login", v.DX_Cluster_Login);
    k.SetString("DX_Cluster_Password", v.DX_Cluster_Password);
    k.SetBoolean("DX_Cluster_ShowInfo", cbShowInfo.Checked());

    k.SetString("LookupURL1", edLookupURL1.Text());
    k.SetString("LookupURL2", edLookupURL2.Text());
    v.LookupHint1 = edLookupHint1.Text();
    v.LookupHint2 = edLookupHint2.Text();
    k.SetString("LookupHint1", v.LookupHint1);
    k.SetString("LookupHint2", v.LookupHint2);
    if (OnLookupHintsChanged) OnLookupHintsChanged(v.LookupHint1, v.LookupHint2);

    if (font_changed_ && OnFontChanged) OnFontChanged(GetFont());

    v.TX_Charset = TxCharsetOf(cbEncoding.ItemIndex());
    k.SetInteger("TX_Charset", v.TX_Charset);
    k.SetString("Web_Browser", edWebBrowser.Text());

    for (const KeyBox& b : key_boxes_) {
        if (b.control->GetKind() == ui::Kind::CheckBox)
            k.SetBoolean(b.key, static_cast<ui::CheckBox*>(b.control)->Checked());
        else
            k.SetString(b.key, static_cast<ui::Edit*>(b.control)->Text());
    }

    if (OnSettingsChanged) OnSettingsChanged(v);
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
    edLookupURL1.SetText(defaults::LookupURL1);
    edLookupHint1.SetText(defaults::LookupHint1);
}

void TfrmSettings::btnDefault2Click() {
    edLookupURL2.SetText(defaults::LookupURL2);
    edLookupHint2.SetText(defaults::LookupHint2);
}

// ---- fonts: written at once, so even a cancelled dialog keeps them

void TfrmSettings::btnFontClick() {
    ui::Font font = GetFont();
    if (!App().FontDialog(font)) return;
    SetFont(font);
    store_.SetAttribute("Font", "Name", font.Name);
    store_.SetAttribute("Font", "Size", std::to_string(font.Size));
    font_changed_ = true;
}

void TfrmSettings::btnFontDefaultClick() {
    store_.Delete("Font");
    // The preview, and what the main window takes on OK, is the toolkit's own.
    SetFont(ui::Font{});
    font_changed_ = true;
}

}  // namespace settings
