// Where the settings dialog joins the program: the configuration store
// behind its keys, the values it shows, and what its OK changes at once.
#include "app/main_form.h"
#include "app/main_shell.h"
#include "app/tarvo.h"
#include "log/logbook.h"
#include "settings/settings_form.h"

namespace {

// The dialog's keys are those of the section "Settings".
class ConfigKeys : public settings::KeyStore {
public:
    explicit ConfigKeys(app::ConfigStore& store) : store_(store) {}
    std::string GetString(std::string_view key, const std::string& def) const override {
        return store_.ConfigGetString(S, key, def);
    }
    int GetInteger(std::string_view key, int def) const override { return store_.ConfigGetInteger(S, key, def); }
    bool GetBoolean(std::string_view key, bool def) const override { return store_.ConfigGetBoolean(S, key, def); }
    void SetString(std::string_view key, const std::string& value) override { store_.ConfigSetString(S, key, value); }
    void SetInteger(std::string_view key, int value) override { store_.ConfigSetInteger(S, key, value); }
    void SetBoolean(std::string_view key, bool value) override { store_.ConfigSetBoolean(S, key, value); }
    std::string GetAttribute(std::string_view key, std::string_view attribute,
                             const std::string& def) const override {
        return store_.ConfigGetAttribute(S, key, attribute, def);
    }
    void SetAttribute(std::string_view key, std::string_view attribute, const std::string& value) override {
        store_.ConfigSetAttribute(S, key, attribute, value);
    }
    void Delete(std::string_view key) override { store_.ConfigDeletePath(S, key); }

private:
    static constexpr const char* S = app::kSettingsSection;
    app::ConfigStore& store_;
};

settings::Values ValuesOf(const app::Settings& s, int txCharset) {
    settings::Values v;
    v.My_Call = s.My_Call;
    v.Log_File = s.Log_File;
    v.Real_Reports = s.Real_Reports;
    v.My_Locator = s.My_Locator;
    v.Ant_1 = s.Ant_1;
    v.Ant_2 = s.Ant_2;
    v.Auto_Parse = s.Auto_Parse;
    v.Auto_Spot = s.Auto_Spot;
    v.Radio = s.Radio;
    v.RadioModel = s.RadioModel;
    v.Rev_2_04 = s.Rev_2_04;
    v.CW_Rev = s.CW_Rev;
    v.Enable_PowerMate = s.Enable_PowerMate;
    v.ComPortSet = s.ComPortSet;
    v.Contest_mode = s.Contest_mode;
    v.Contest_start_date = s.Contest_start_date;
    v.Contest_start_time = s.Contest_start_time;
    v.ContestStart = s.ContestStart;
    v.Duplicate_check = s.Duplicate_check;
    v.Increment_exchange = s.Increment_exchange;
    v.Alerts = {s.Alert_0, s.Alert_1, s.Alert_2, s.Alert_3};
    v.eQSL_Call = s.eQSL_Call;
    v.eQSL_Password = s.eQSL_Password;
    v.Auto_eQSL = s.Auto_eQSL;
    v.Use_Soundcard = s.Use_Soundcard;
    v.Sound_Device = s.Sound_Device;
    v.CW_Waterfall = s.CW_Waterfall;
    v.CW_Center_Freq = s.CW_Center_Freq;
    v.PSK_Waterfall = s.PSK_Waterfall;
    v.Use_K3_DSP = s.Use_K3_DSP;
    v.DX_Cluster_Host = s.DX_Cluster_Host;
    v.DX_Cluster_Port = s.DX_Cluster_Port;
    v.DX_Cluster_Login = s.DX_Cluster_Login;
    v.DX_Cluster_Password = s.DX_Cluster_Password;
    v.Use_Fldigi = s.Use_Fldigi;
    v.LookupHint1 = s.LookupHint1;
    v.LookupHint2 = s.LookupHint2;
    v.TX_Charset = txCharset;
    return v;
}

void TakeValues(app::Settings& s, const settings::Values& v) {
    s.My_Call = v.My_Call;
    s.Log_File = v.Log_File;
    s.Real_Reports = v.Real_Reports;
    s.My_Locator = v.My_Locator;
    s.Ant_1 = v.Ant_1;
    s.Ant_2 = v.Ant_2;
    s.AntennaNames = {std::string(), v.Ant_1, v.Ant_2};
    s.Auto_Parse = v.Auto_Parse;
    s.Auto_Spot = v.Auto_Spot;
    s.Radio = v.Radio;
    s.RadioModel = v.RadioModel;
    s.Rev_2_04 = v.Rev_2_04;
    s.CW_Rev = v.CW_Rev;
    s.Enable_PowerMate = v.Enable_PowerMate;
    s.ComPortSet = v.ComPortSet;
    s.Contest_mode = v.Contest_mode;
    s.Contest_start_date = v.Contest_start_date;
    s.Contest_start_time = v.Contest_start_time;
    s.ContestStart = v.Contest_mode ? v.ContestStart : std::string();
    s.Duplicate_check = v.Duplicate_check;
    s.Increment_exchange = v.Increment_exchange;
    s.Alert_0 = v.Alerts[0];
    s.Alert_1 = v.Alerts[1];
    s.Alert_2 = v.Alerts[2];
    s.Alert_3 = v.Alerts[3];
    s.eQSL_Call = v.eQSL_Call;
    s.eQSL_Password = v.eQSL_Password;
    s.Auto_eQSL = v.Auto_eQSL;
    s.Use_Soundcard = v.Use_Soundcard;
    s.Sound_Device = v.Sound_Device;
    s.CW_Waterfall = v.CW_Waterfall;
    s.CwWaterfallOn = v.Use_Soundcard && v.CW_Waterfall;
    s.CW_Center_Freq = v.CW_Center_Freq;
    s.PSK_Waterfall = v.PSK_Waterfall;
    s.PskWaterfallOn = v.Use_Soundcard && v.PSK_Waterfall;
    s.Use_K3_DSP = v.Use_K3_DSP;
    s.DX_Cluster_Host = v.DX_Cluster_Host;
    s.DX_Cluster_Port = v.DX_Cluster_Port;
    s.DX_Cluster_Login = v.DX_Cluster_Login;
    s.DX_Cluster_Password = v.DX_Cluster_Password;
    s.Use_Fldigi = v.Use_Fldigi;
    s.LookupHint1 = v.LookupHint1;
    s.LookupHint2 = v.LookupHint2;
    s.TX_Charset = v.TX_Charset;
}

}  // namespace

void Tarvo::CreateSettingsDialog() {
    SettingsKeys = std::make_unique<ConfigKeys>(Config);
    frmSettings = std::make_unique<settings::TfrmSettings>(UI, *SettingsKeys, DataFolder + "dxclusters.dat");
    settings::TfrmSettings& d = *frmSettings;
    TfrmMain& f = *frmMain;

    d.OnOwnPositionChanged = [this](const std::string& call, const std::string& locator) {
        Settings.My_Call = call;
        Settings.My_Locator = locator;
        ComputeOwnPosition();
    };
    d.OnLoadLog = [this](const std::string& file) {
        Settings.Log_File = file;
        Log->SetLogFileName(file);
        frmMain->sgLog.SetRowCount(1);
        Log->LoadLog();
    };
    d.OnContestModeChanged = [this](bool on) {
        Settings.Contest_mode = on;
        frmMain->edExchs.SetEnabled(on);
        frmMain->edExchr.SetEnabled(on);
    };
    d.OnRadioChanged = [this](int model, const std::string& name) {
        Settings.RadioModel = model;
        Settings.Radio = name;
    };
    // A port set for the first time shows the button too: the operator can
    // connect without starting the program again. The simulated radio of
    // --simulate needs no port.
    d.OnComPortChanged = [this](bool set) {
        Settings.ComPortSet = set;
        frmMain->btnConnect.SetEnabled(set || Sim != nullptr);
        if (set) frmMain->btnConnect.SetVisible(true);
    };
    d.OnLookupHintsChanged = [this](const std::string& hint1, const std::string& hint2) {
        frmMain->txLookup.SetHint(hint1);
        frmMain->txLookup2.SetHint(hint2);
    };
    d.OnFontChanged = [this](const ui::Font& font) {
        for (ui::Form* w : Windows()) w->SetFont(font);
        ApplyFonts();
    };
    d.OnSettingsChanged = [this](const settings::Values& v) {
        TakeValues(Settings, v);
        Terminal.TxCharset = v.TX_Charset;
        frmMain->KeyPreview = v.Enable_PowerMate;
        if (Log && Log->LogFileName() != v.Log_File) Log->SetLogFileName(v.Log_File);
        UpdateBandModeButtons();
        Shell->LayoutStatusButtons();
        if (v.Use_Fldigi) StartFldigiTimer();
    };
    f.btnSettings.OnClick = [this] { btnSettingsClick(); };
}

void Tarvo::btnSettingsClick() {
    if (Link.Connected) return;
    // Centred on the main window.
    settings::TfrmSettings& d = *frmSettings;
    const TfrmMain& f = *frmMain;
    d.SetBounds(f.Left() + (f.Width() - d.Width()) / 2, f.Top() + (f.Height() - d.Height()) / 2, d.Width(),
                d.Height());
    d.Execute(ValuesOf(Settings, Terminal.TxCharset));
}
