// The DX cluster: the window behind the status bar's cluster button, what it
// asks of the radio, the log and the entry, and its end with the radio link.
#include <initializer_list>

#include "app/main_form.h"
#include "app/tarvo.h"
#include "app/window_pos.h"
#include "cluster/cluster_list.h"
#include "cluster/cluster_window.h"
#include "entry/contact_entry.h"
#include "fldigi/fldigi_link.h"
#include "logbook/logbook.h"
#include "radio/band_control.h"
#include "radio/radio_link.h"
#include "terminal/receive_text.h"

namespace {
const char* const kSection = config::kSettingsSection;
}

void Tarvo::CreateCluster() {
    cluster::ClusterHooks h;
    h.GetBoolean = [this](const std::string& key, bool def) {
        return Config.ConfigGetBoolean(kSection, key, def);
    };
    h.SetBoolean = [this](const std::string& key, bool v) {
        Config.ConfigSetBoolean(kSection, key, v);
    };
    h.GetInteger = [this](const std::string& key, int def) {
        return Config.ConfigGetInteger(kSection, key, def);
    };
    h.SetInteger = [this](const std::string& key, int v) {
        Config.ConfigSetInteger(kSection, key, v);
    };
    h.RestoreWindowPos = [this](ui::Form& form, const std::string& key) {
        app::RestoreWindowPos(Config, kSection, key, form);
    };
    h.SaveWindowPos = [this](const ui::Form& form, const std::string& key) {
        app::SaveWindowPos(Config, kSection, key, form);
    };
    h.CheckCall = [this](const std::string& call, const std::string& band,
                         const std::string& mode) {
        return Log->CheckCall(call, band, mode, OwnPosition, logbook::CheckSettingsOf(Settings));
    };
    h.Countries = [this]() -> const logbook::CountryData* {
        return Countries.CountryDataLoaded() ? &Countries : nullptr;
    };
    h.OwnPosition = [this] { return OwnPosition; };
    h.ContestMode = [this] { return Settings.Contest_mode; };
    h.RadioModel = [this] { return static_cast<int>(Settings.RadioModel); };
    h.CwRev = [this] { return Settings.CW_Rev; };
    h.RadioConnected = [this] { return Link.Connected; };
    h.TuneRadio = [this](const std::string& mhz, int mode) { Bands->TuneRadio(mhz, mode, ""); };
    h.FldigiActive = [this] { return Fldigi && Fldigi->FldigiActive(); };
    h.FldigiSetFrequency = [this](double hz) { Fldigi->FldigiSetFrequency(hz); };
    h.SetFldigiMode = [this](const std::string& mode) { Fldigi->SetFldigiMode(mode); };
    h.FocusMainWindow = [this] { frmMain->edCall.SetFocus(); };
    h.PickUpWord = [this](const std::string& word) { Receiver->PickUpWord(word); };
    h.FrequencyKHz = [this] { return static_cast<double>(Radio.FrequencyKHz); };
    h.ModeClass = [this] { return static_cast<int>(Radio.ModeClass); };
    h.MyLocator = [this] { return Settings.My_Locator; };
    h.Entry = [this] {
        TfrmMain& f = *frmMain;
        return cluster::EntrySpot{f.edCall.Text(), f.edName.Text(), f.cbMode.Text(),
                                  f.edRSTs.Text(), f.edGrid.Text()};
    };
    Cluster = std::make_unique<cluster::ClusterWindow>(UI, std::move(h));
    Cluster->CurrentLogin = [this] {
        const config::Settings& s = Settings;
        return cluster::Login{s.DX_Cluster_Host, s.DX_Cluster_Port, s.DX_Cluster_Login,
                              s.DX_Cluster_Password};
    };
    Cluster->MainFont = [this] { return frmMain->GetFont(); };
    // Made on demand, so scaled on its own like the windows of the start.
    Cluster->OnWindowCreated = [this](ui::Form& form) {
        const ui::ScreenInfo screen = UI.Screen();
        if (screen.PixelsPerInchX != 96 || screen.PixelsPerInchY != 96)
            app::ScaleForm(form, screen.PixelsPerInchX, screen.PixelsPerInchY);
    };
}

void Tarvo::WireCluster() {
    frmMain->btnDXCluster.OnClick = [this] { Cluster->Open(); };
    // An open cluster window closes with the radio link.
    RadioLinkPtr->OnDisconnecting.Subscribe([this] { Cluster->CloseIfShowing(); });
}

void Tarvo::StartCluster() {
    std::string error;
    if (!cluster::InstallClusterList(ShippedFiles, DataFolder, error)) Status->Show(error);
}
