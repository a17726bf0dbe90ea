// Where the settings dialog joins the program: the values it shows, and
// what its OK changes at once.
#include "app/main_form.h"
#include "app/main_shell.h"
#include "app/tarvo.h"
#include "cluster/cluster_dialogs.h"
#include "logbook/geometry.h"
#include "logbook/logbook.h"
#include "radio/band_control.h"
#include "settings/settings_form.h"
#include "waterfall/waterfalls.h"

void Tarvo::CreateSettingsDialog() {
    frmSettings =
        std::make_unique<settings::TfrmSettings>(UI, Config, DataFolder + "dxclusters.dat");
    settings::TfrmSettings& d = *frmSettings;

    d.OnOwnPositionChanged.Subscribe([this](const std::string& call, const std::string& locator) {
        Settings.My_Call = call;
        Settings.My_Locator = locator;
        if (auto pos = logbook::OwnPosition(Countries, locator, call)) OwnPosition = *pos;
    });
    d.OnLoadLog.Subscribe([this](const std::string& file) {
        Settings.Log_File = file;
        Log->SetLogFileName(file);
        frmMain->sgLog.SetRowCount(1);
        Log->LoadLog();
    });
    d.OnContestModeChanged.Subscribe([this](bool on) {
        Settings.Contest_mode = on;
        frmMain->edExchs.SetEnabled(on);
        frmMain->edExchr.SetEnabled(on);
    });
    d.OnRadioChanged.Subscribe([this](config::Model model, const std::string& name) {
        Settings.RadioModel = model;
        Settings.Radio = name;
    });
    // A port set for the first time shows the button too: the operator can
    // connect without starting the program again. The simulated radio of
    // --simulate needs no port.
    d.OnComPortChanged.Subscribe([this](bool set) {
        Settings.ComPortSet = set;
        frmMain->btnConnect.SetEnabled(set || Sim != nullptr);
        if (set) frmMain->btnConnect.SetVisible(true);
    });
    d.OnLookupHintsChanged.Subscribe([this](const std::string& hint1, const std::string& hint2) {
        frmMain->txLookup.SetHint(hint1);
        frmMain->txLookup2.SetHint(hint2);
    });
    d.OnFontChanged.Subscribe([this](const ui::Font& font) {
        for (ui::Form* w : Windows()) w->SetFont(font);
        ApplyFonts();
    });
    d.OnSettingsChanged.Subscribe(
        [this](const config::Settings& v, const config::ChangedKeys& changed) {
            Settings = v;
            saved_settings_ = v;
            SaveConfigWhenIdle();
            Terminal.TxCharset = v.TX_Charset;
            frmMain->KeyPreview = v.Enable_PowerMate;
            if (Log->LogFileName() != v.Log_File) Log->SetLogFileName(v.Log_File);
            Bands->UpdateBandModeButtons();
            Shell->LayoutStatusButtons();
            StartFldigiTimer();
            Waterfalls->SetCWCenterFrequency(v.CW_Center_Freq);
            Waterfalls->SetDevice(v.Sound_Device);
            // The rig server restarts only when its own settings changed, so
            // that the programs using it stay connected through other changes.
            if (changed.HasAny({"Rig_Server", "Rig_Server_Port", "Rig_Server_Address"}))
                StartRigServer();
            if (changed.HasAny({"Net_Enabled", "Net_Broker", "Net_Port", "Net_User", "Net_Password",
                                "Net_TLS", "Net_CA_File", "Net_Station", "Net_Log", "Net_Master",
                                "Log_File"}))
                StartStationNet();
            // Likewise the WSJT-X link, whose restart clears the marks it set.
            if (changed.HasAny({"WSJTX_UDP", "WSJTX_UDP_Port", "WSJTX_UDP_Address",
                                "WSJTX_Color_New_Country", "WSJTX_Color_New_Band_Country",
                                "WSJTX_Color_Worked"}))
                StartWsjtx();
        });
    d.OnChooseCluster = [this]() -> std::optional<settings::ClusterNode> {
        const auto node = cluster::ChooseClusterNode(UI, DataFolder, frmSettings.get());
        if (!node) return std::nullopt;
        return settings::ClusterNode{node->Host, node->Port};
    };
    // The sound server's inputs beside the four OSS devices.
    d.ListSoundInputs = [] { return waterfall::ServerSoundDevices(); };
    frmMain->btnSettings.OnClick = [this] { btnSettingsClick(); };
    // Until the show step has read the settings, the dialog would show (and
    // OK would store) the built-in defaults: the show step enables it.
    frmMain->btnSettings.SetEnabled(false);
}

void Tarvo::btnSettingsClick(bool firstStart) {
    if (Link.Connected) return;
    // Centred on the main window.
    settings::TfrmSettings& d = *frmSettings;
    const TfrmMain& f = *frmMain;
    d.SetBounds(f.Left() + (f.Width() - d.Width()) / 2, f.Top() + (f.Height() - d.Height()) / 2,
                d.Width(), d.Height());
    config::Settings current = Settings;
    current.TX_Charset = Terminal.TxCharset;
    // What is pending goes first, so that after OK the store holds exactly
    // the dialog's values and the running ones.
    if (!firstStart) SaveConfigWhenIdle();
    d.Execute(current);
}
