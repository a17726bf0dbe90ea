// The picture windows: "Rate graph" (from the statistics window) and
// "Great-circle map" with the band activity beside it. Both can save what
// they show as a PNG file.
#pragma once

#include <functional>
#include <string>

#include "logbook/country_data.h"
#include "logbook/log_file.h"
#include "pictures/band_activity.h"
#include "pictures/great_circle_map.h"
#include "pictures/rate_graph.h"
#include "ui/controls.h"
#include "ui/drawing.h"
#include "ui/form.h"

namespace pictures {

// Asks for a file name and writes the box's drawing there as PNG; a failure
// is shown in a message box. Returns whether a file was written.
bool SavePictureAs(ui::Application& app, const ui::PaintBox& box, const std::string& suggested);

class TfrmRateGraph : public ui::Form {
public:
    explicit TfrmRateGraph(ui::Application& app);

    ui::PaintBox pbGraph{*this, "pbGraph"};
    ui::Button btnSave{*this, "btnSave", "Save as PNG..."};
    ui::Button btnClose{*this, "btnClose", "Close"};

    // Draws the records first .. last of the lines and shows the window.
    void ShowRates(const logbook::LogList& lines, std::size_t first, std::size_t last);
    const RateSeries& Series() const { return series_; }

private:
    RateSeries series_;
};

class TfrmGreatCircleMap : public ui::Form {
public:
    // What the map shows, asked for at each redraw.
    struct Sources {
        std::function<std::string()> MyLocator;
        std::function<const logbook::LogList&()> Lines;
        std::function<const logbook::CountryData*()> Countries;  // null while none is loaded
        std::function<std::optional<MapTarget>()> Target;        // the call in the entry
        std::function<long long()> NowMinute;                    // UTC minutes since 1970
        const RecentSpots* Spots = nullptr;                      // the cluster's, if any
    };
    TfrmGreatCircleMap(ui::Application& app, const WorldOutlines& outlines, Sources sources);

    ui::PaintBox pbMap{*this, "pbMap"};
    ui::PaintBox pbActivity{*this, "pbActivity"};
    ui::Button btnRefresh{*this, "btnRefresh", "Refresh"};
    ui::Button btnSave{*this, "btnSave", "Save as PNG..."};
    ui::Button btnClose{*this, "btnClose", "Close"};

    // Counts the worked countries again and redraws both pictures.
    void Refresh();
    // Redraws with the worked countries already counted (a spot came in).
    void Redraw();
    // Redraws the map only (the entry's call changed).
    void RedrawMap();

private:
    const WorldOutlines& outlines_;
    Sources sources_;
    WorkedCountries worked_;
};

}  // namespace pictures
