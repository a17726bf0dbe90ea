// The pictures: the rate graph from the statistics window's "Rate graph"
// button, the great-circle map (with the band activity) from the log menu and
// the status bar. The map follows the entry's call, new contacts and the
// cluster's spots while it is open.
#include <cmath>

#include "app/main_form.h"
#include "app/tarvo.h"
#include "cluster/cluster_form.h"
#include "cluster/cluster_window.h"
#include "entry/contact_entry.h"
#include "logbook/field_checks.h"
#include "logbook/logbook.h"
#include "logwin/log_window.h"
#include "logwin/stats_form.h"
#include "config/settings_table.h"
#include "pictures/picture_windows.h"
#include "settings/settings_form.h"

std::optional<pictures::MapTarget> Tarvo::MapTargetNow() const {
    const TfrmMain& f = *frmMain;
    const std::string call = f.edCall.Text();
    if (call.empty()) return std::nullopt;
    const std::string grid = f.edGrid.Text();
    if ((grid.size() == 4 || grid.size() == 6) && logbook::IsValidLocator(grid))
        return pictures::MapTarget{call, logbook::LocatorToLatLon(grid)};
    if (!Countries.CountryDataLoaded()) return std::nullopt;
    const logbook::CountryInfo info = logbook::LookupCountry(Countries, call);
    if (!info.Found) return std::nullopt;
    return pictures::MapTarget{call, {info.Latitude, info.Longitude}};
}

long long Tarvo::UtcMinuteNow() const {
    // The entry's clock: days since 1899-12-30, 25569 of them before 1970.
    return static_cast<long long>(std::floor((Entry->UtcNow() - 25569.0) * 1440.0));
}

void Tarvo::OpenGreatCircleMap() {
    if (!WorldMap)
        WorldMap =
            std::make_unique<pictures::WorldOutlines>(pictures::LoadWorldOutlines(ShippedFiles));
    if (!frmMap) {
        pictures::TfrmGreatCircleMap::Sources src;
        src.MyLocator = [this] { return Settings.My_Locator; };
        src.Lines = [this]() -> const logbook::LogList& { return Log->Lines(); };
        src.Countries = [this]() -> const logbook::CountryData* {
            return Countries.CountryDataLoaded() ? &Countries : nullptr;
        };
        src.Target = [this] { return MapTargetNow(); };
        src.NowMinute = [this] { return UtcMinuteNow(); };
        src.Spots = &Spots;
        frmMap = std::make_unique<pictures::TfrmGreatCircleMap>(UI, *WorldMap, std::move(src));
    }
    if (frmMap->Visible()) frmMap->Refresh();
    else frmMap->Show();
}

void Tarvo::WirePictures() {
    TfrmMain& f = *frmMain;
    frmStats->OnRateGraph = [this](std::size_t first, std::size_t last) {
        if (!frmRateGraph) frmRateGraph = std::make_unique<pictures::TfrmRateGraph>(UI);
        frmRateGraph->ShowRates(Log->Lines(), first, last);
    };
    LogWin->OnGreatCircleMap = [this] { OpenGreatCircleMap(); };
    // A new locator moves the map's centre at once.
    frmSettings->OnSettingsChanged.Subscribe(
        [this](const config::Settings&, const config::ChangedKeys& changed) {
            if (frmMap && frmMap->Visible() && changed.HasAny({"My_Locator"})) frmMap->RedrawMap();
        });
    f.btnMap.OnClick = [this] { OpenGreatCircleMap(); };

    auto callChange = f.edCall.OnChange;
    f.edCall.OnChange = [this, callChange] {
        if (callChange) callChange();
        if (frmMap && frmMap->Visible()) frmMap->RedrawMap();
    };
    auto gridChange = f.edGrid.OnChange;
    f.edGrid.OnChange = [this, gridChange] {
        if (gridChange) gridChange();
        if (frmMap && frmMap->Visible()) frmMap->RedrawMap();
    };
    Entry->OnContactSaved.Subscribe([this](const logbook::SavedContact&) {
        if (frmMap && frmMap->Visible()) frmMap->Refresh();
    });
    // The spots of the last hour, for the band activity, kept from the start
    // so that a map opened later shows them.
    auto onSpot = Cluster->OnSpot;
    Cluster->OnSpot = [this, onSpot](const cluster::Spot& spot, const cluster::FrequencyClass& fc) {
        if (onSpot) onSpot(spot, fc);
        Spots.Add(UtcMinuteNow(), spot.Frequency, spot.DxCall);
        if (frmMap && frmMap->Visible()) frmMap->Redraw();
    };
}
