// The DX cluster: the window behind the status bar's cluster button, what it
// asks of the radio, the log and the entry, and its end with the radio link.
#include <initializer_list>

#include "app/cluster_peers.h"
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
// The cluster's options and window places share the section that holds the program's other
// settings.
const char* const kSection = config::kSettingsSection;
}

namespace app {

// Position and check settings are taken afresh for each call, so a changed locator or option
// counts at the next check.
logbook::CheckCallResult ClusterPeers::CheckCall(const std::string& call, const std::string& band,
                                                 const std::string& mode) {
    return app_.Log->CheckCall(call, band, mode, app_.OwnPosition,
                               logbook::CheckSettingsOf(app_.Settings));
}

// Null tells the caller that no country data was loaded. Otherwise the pointer refers to the
// application's own member and must not be deleted.
const logbook::CountryData* ClusterPeers::Countries() const {
    return app_.Countries.CountryDataLoaded() ? &app_.Countries : nullptr;
}

bool ClusterPeers::Connected() const { return app_.Link.Connected; }

void ClusterPeers::TuneRadio(const std::string& mhz, int mode) {
    app_.Bands->TuneRadio(mhz, mode, "");
}

double ClusterPeers::FrequencyKHz() const { return static_cast<double>(app_.Radio.FrequencyKHz); }

int ClusterPeers::ModeClass() const { return static_cast<int>(app_.Radio.ModeClass); }

// Answers false while no fldigi link exists, so it may be asked at any time.
bool ClusterPeers::FldigiActive() const { return app_.Fldigi && app_.Fldigi->FldigiActive(); }

// Uses the link without a null check, as SetFldigiMode does, so FldigiActive must have answered
// true beforehand.
void ClusterPeers::FldigiSetFrequency(double hz) { app_.Fldigi->FldigiSetFrequency(hz); }

void ClusterPeers::SetFldigiMode(const std::string& mode) { app_.Fldigi->SetFldigiMode(mode); }

// Returns copies of the entry's texts, so later typing does not alter a spot already taken.
cluster::EntrySpot ClusterPeers::Current() const {
    const TfrmMain& f = *app_.frmMain;
    return cluster::EntrySpot{f.edCall.Text(), f.edName.Text(), f.cbMode.Text(), f.edRSTs.Text(),
                              f.edGrid.Text()};
}

void ClusterPeers::PickUpWord(const std::string& word) { app_.Receiver->PickUpWord(word); }

void ClusterPeers::FocusMainWindow() { app_.frmMain->edCall.SetFocus(); }

// Reads and writes of these options go straight to the store, past the Settings structure; a
// changed value reaches the file with the next flush.
bool ClusterPeers::GetBoolean(const std::string& key, bool def) const {
    return app_.Config.ConfigGetBoolean(kSection, key, def);
}

void ClusterPeers::SetBoolean(const std::string& key, bool value) {
    app_.Config.ConfigSetBoolean(kSection, key, value);
}

int ClusterPeers::GetInteger(const std::string& key, int def) const {
    return app_.Config.ConfigGetInteger(kSection, key, def);
}

void ClusterPeers::SetInteger(const std::string& key, int value) {
    app_.Config.ConfigSetInteger(kSection, key, value);
}

void ClusterPeers::RestoreWindowPos(ui::Form& form, const std::string& key) const {
    // The app:: prefix is needed: without it the name would find this member function, which hides
    // the free one.
    app::RestoreWindowPos(app_.Config, kSection, key, form);
}

void ClusterPeers::SaveWindowPos(const ui::Form& form, const std::string& key) {
    app::SaveWindowPos(app_.Config, kSection, key, form);
}

}  // namespace app

void Tarvo::CreateCluster() {
    ClusterPeers = std::make_unique<app::ClusterPeers>(*this);
    // The window works through what Seams() hands it, so the peers are made first and have to
    // outlive it. Shutdown releases only Cluster, and the peers go later with the other members.
    Cluster = std::make_unique<cluster::ClusterWindow>(UI, ClusterPeers->Seams());
    Cluster->MainFont = [this] { return frmMain->GetFont(); };
    // Made on demand, so scaled on its own like the windows of the start.
    Cluster->OnWindowCreated = [this](ui::Form& form) {
        const ui::ScreenInfo screen = UI.Screen();
        // At 120 pixels per inch a window designed 400 wide becomes 400 * 120 / 96 = 500.
        if (screen.PixelsPerInchX != 96 || screen.PixelsPerInchY != 96)
            app::ScaleForm(form, screen.PixelsPerInchX, screen.PixelsPerInchY);
        // The cast is unchecked, so this event may only ever pass a TfrmClusterClient.
        WireRotatorKeys(static_cast<cluster::TfrmClusterClient&>(form));
    };
}

void Tarvo::WireCluster() {
    // The window is looked up through Cluster at each click, so CreateCluster must have run before
    // the button can be used.
    frmMain->btnDXCluster.OnClick = [this] { Cluster->Open(); };
    // An open cluster window closes with the radio link.
    RadioLinkPtr->OnDisconnecting.Subscribe([this] { Cluster->CloseIfShowing(); });
}

void Tarvo::StartCluster() {
    std::string error;
    // A node list that cannot be installed is only reported on the status line; the start goes on
    // without it.
    if (!cluster::InstallClusterList(ShippedFiles, DataFolder, error)) Status->Show(error);
}
