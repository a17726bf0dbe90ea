// The contest aids: the partial call check beside the call field, the call
// history behind it, the band map of the cluster's spots and the rate on the
// status bar.
#include <cmath>

#include "app/main_form.h"
#include "app/main_shell.h"
#include "app/tarvo.h"
#include "app/window_pos.h"
#include "config/settings_table.h"
#include "cluster/cluster_form.h"
#include "cluster/cluster_window.h"
#include "contest/contest_aids.h"
#include "entry/contact_entry.h"
#include "logbook/logbook.h"
#include "radio/radio_link.h"
#include "settings/settings_form.h"
#include "terminal/receive_text.h"

namespace {
const char* const kSection = config::kSettingsSection;
}

void Tarvo::CreateContest() {
    TfrmMain& f = *frmMain;
    contest::AidHooks h;
    h.RadioKHz = [this]() -> std::optional<double> {
        if (!Link.Connected || Radio.FrequencyKHz <= 0) return std::nullopt;
        return static_cast<double>(Radio.FrequencyKHz);
    };
    h.TuneToSpot = [this](const std::string& freqKHz, const std::string& call) {
        if (Cluster) cluster::TuneToSpot(UI, Cluster->Seams, call, freqKHz);
    };
    h.NowUtcSeconds = [this] {
        // The entry's clock: days since 1899-12-30, 25569 of them before 1970.
        return static_cast<long long>(std::llround((Entry->UtcNow() - 25569.0) * 86400.0));
    };
    h.RestoreWindowPos = [this](ui::Form& form, const std::string& key) {
        app::RestoreWindowPos(Config, kSection, key, form);
    };
    h.SaveWindowPos = [this](ui::Form& form, const std::string& key) {
        app::SaveWindowPos(Config, kSection, key, form);
    };
    h.ScpShownChanged = [this](bool shown) {
        Settings.SCP_Show = shown;
        config::StoreSetting(Config, Settings, "SCP_Show");
    };
    h.Report = [this](const std::string& text) { Status->Show(text, 15); };
    Contest = std::make_unique<contest::ContestAids>(
        UI, f, Settings, Log->Index(), Countries,
        contest::EntryFields{f.edCall, f.edFreq, f.cbMode, f.edName, f.edQTH, f.edExchr, f.lbRate},
        std::move(h));
}

void Tarvo::WireContest() {
    TfrmMain& f = *frmMain;
    f.edCall.OnChange = [this] { Contest->CallChanged(); };
    for (ui::Edit* e : {&f.edName, &f.edQTH, &f.edExchr})
        e->OnChange = [this, e] { Contest->FieldChanged(*e); };
    // History fills after the worked-before check, which sets the earlier
    // contact's name and QTH (and in contest mode may clear a dupe's call).
    auto exit = f.edCall.OnExit;
    f.edCall.OnExit = [this, exit] {
        if (exit) exit();
        Contest->CallLeft();
    };
    Receiver->OnCallTaken.Subscribe([this](const std::string&) { Contest->CallLeft(); });
    auto keyDown = f.edCall.OnKeyDown;
    f.edCall.OnKeyDown = [this, keyDown](ui::Key& key, ui::ShiftState shift) {
        Contest->CallKeyDown(key, shift);
        if (key != 0 && keyDown) keyDown(key, shift);
    };
    Entry->OnContactSaved.Subscribe(
        [this](const logbook::SavedContact&) { Contest->UpdateRate(); });

    // The cluster's spots, whatever its window shows, reach the band map.
    Cluster->OnSpot = [this](const cluster::Spot& spot, const cluster::FrequencyClass& fc) {
        const int model = static_cast<int>(Settings.RadioModel);
        Contest->AddSpot(spot.DxCall, spot.Frequency, cluster::SpotModeName(model, fc.Mode),
                         spot.Spotter, spot.Comment);
    };
    f.btnBandMap.OnClick = [this] { Contest->OpenBandMap(); };
    RadioLinkPtr->Events().OnFrequencyChanged.Subscribe(
        [this](const std::string&) { Contest->RadioMoved(); });
}

void Tarvo::WireContestWindows() {
    // After the program has taken the dialog's values (an earlier subscriber).
    frmSettings->OnSettingsChanged.Subscribe(
        [this](const config::Settings&, const config::ChangedKeys&) {
            Contest->ApplySettings();
            Shell->LayoutStatusButtons();
        });
}
