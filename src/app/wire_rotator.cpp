// Where the antenna rotator joins the program: its settings, the "Turn
// antenna" button and Ctrl+T in the entry, and its state on the status line.
#include <cmath>
#include <memory>

#include "app/main_form.h"
#include "app/tarvo.h"
#include "cluster/cluster_form.h"
#include "logbook/field_checks.h"
#include "logbook/geometry.h"
#include "platform/job_runner.h"
#include "rotator/rotator.h"
#include "settings/settings_form.h"
#include "ui/application.h"
#include "ui/status_line.h"

namespace {

constexpr int kRotatorStatusTicks = 10;

}  // namespace

// Makes the rotator and leads the button and the entry's keys to TurnAntenna; WireRotatorKeys does
// the same for a cluster window's grid. All of them end in TurnAntennaTo. The main window and the
// settings dialog must exist already.
void Tarvo::WireRotator() {
    AntennaRotator = std::make_unique<rotator::Rotator>(Jobs);
    AntennaRotator->OnStatus = [this](const std::string& t) {
        Status->Show(t, kRotatorStatusTicks);
    };
    AntennaRotator->OnError = [this](const std::string& t) {
        Status->Show(t, kRotatorStatusTicks);
    };
    // Comes after both callbacks are set, so that a message raised while configuring reaches the
    // status line.
    ConfigureRotator(Settings);
    TfrmMain& f = *frmMain;
    // Shift held on the button turns to the long path, as Ctrl+Shift+T does.
    auto shifted = std::make_shared<bool>(false);
    // A click carries no shift state, so the press notes it for the click that follows. The flag
    // is shared because both handlers outlive this method.
    f.btnTurnAntenna.OnMouseDown = [shifted](ui::MouseButton, ui::ShiftState s, int, int) {
        *shifted = (s & ui::ssShift) != 0;
    };
    f.btnTurnAntenna.OnClick = [this, shifted] {
        // Read and cleared, so that a later click without a mouse press takes the short path.
        const bool longPath = *shifted;
        *shifted = false;
        TurnAntenna(longPath);
    };
    for (ui::Edit* e : {&f.edDate, &f.edTime, &f.edFreq, &f.edCall, &f.edRSTs, &f.edExchs,
                        &f.edRSTr, &f.edExchr, &f.edName, &f.edQTH, &f.edGrid, &f.edNotes}) {
        // The field's earlier handler is kept and called for other keys; without it the field
        // would lose them.
        auto before = e->OnKeyDown;
        e->OnKeyDown = [this, before](ui::Key& key, ui::ShiftState s) {
            // Only these three modifiers count: Ctrl+Alt+T does not match and goes to the earlier
            // handler.
            const ui::ShiftState mods = s & (ui::ssCtrl | ui::ssAlt | ui::ssShift);
            if (key == 'T' && (mods == ui::ssCtrl || mods == (ui::ssCtrl | ui::ssShift))) {
                key = 0;
                TurnAntenna((mods & ui::ssShift) != 0);
                return;
            }
            if (before) before(key, s);
        };
    }
    frmSettings->OnSettingsChanged.Subscribe(
        [this](const config::Settings& v, const config::ChangedKeys& changed) {
            if (changed.HasAny({"Rotator", "Rotator_Host", "Rotator_Port"})) ConfigureRotator(v);
        });
}

// Reads the settings it is given, not the Settings member, so it does not matter which subscriber
// to a change runs first.
void Tarvo::ConfigureRotator(const config::Settings& v) {
    rotator::RotatorSettings s;
    s.Enabled = v.Rotator;
    s.Host = v.Rotator_Host;
    s.Port = v.Rotator_Port;
    AntennaRotator->Configure(s);
    if (frmMain) frmMain->btnTurnAntenna.SetVisible(s.Enabled);
}

void Tarvo::WireRotatorKeys(cluster::TfrmClusterClient& form) {
    // Ctrl+T (Ctrl+Shift+T: long path) on the spot grid turns to the selected spot.
    ui::StringGrid& grid = form.sgCluster;
    auto before = grid.OnKeyDown;
    grid.OnKeyDown = [this, &grid, before](ui::Key& key, ui::ShiftState s) {
        const ui::ShiftState mods = s & (ui::ssCtrl | ui::ssAlt | ui::ssShift);
        if (key == 'T' && (mods == ui::ssCtrl || mods == (ui::ssCtrl | ui::ssShift))) {
            key = 0;
            const int row = grid.SelectedRow();
            // Heading rows hold no spot: with FixedRows at 1, row 0 is refused and row 1 is the
            // first accepted.
            if (row < grid.FixedRows) {
                Status->Show("Rotator: no spot selected", kRotatorStatusTicks);
                return;
            }
            // The empty locator makes TurnAntennaTo go by the call's country.
            TurnAntennaTo(grid.Cell(2, row), "", (mods & ui::ssShift) != 0);
            return;
        }
        if (before) before(key, s);
    };
}

void Tarvo::TurnAntenna(bool longPath) {
    if (!frmMain) return;
    TurnAntennaTo(frmMain->edCall.Text(), frmMain->edGrid.Text(), longPath);
}

// A valid locator wins over the call. An empty or invalid one falls back to the country's single
// position, which gives a coarser bearing; with no country found, the antenna is not turned.
void Tarvo::TurnAntennaTo(const std::string& call, const std::string& grid, bool longPath) {
    if (!AntennaRotator) return;
    logbook::LatLon to;
    if (!grid.empty() && logbook::IsValidLocator(grid)) {
        to = logbook::LocatorToLatLon(grid);
    } else {
        const logbook::CountryInfo info =
            call.empty() ? logbook::CountryInfo{} : logbook::LookupCountry(Countries, call);
        if (!info.Found) {
            Status->Show(
                "Rotator: no bearing for " + (call.empty() ? std::string("an empty call") : call),
                kRotatorStatusTicks);
            return;
        }
        to = {info.Latitude, info.Longitude};
    }
    // The long path leaves in the opposite direction: a short-path bearing of 60 degrees becomes
    // 240.
    AntennaRotator->Turn(logbook::GreatCircle(longPath, OwnPosition, to).BearingDeg);
}

// The key handlers stay in place after this; the null test in TurnAntennaTo makes them do nothing.
void Tarvo::ReleaseRotator() {
    if (frmMain) frmMain->btnTurnAntenna.OnClick = nullptr;
    AntennaRotator.reset();
}
