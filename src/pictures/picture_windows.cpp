/*
 * Fills the two picture windows: records or map data are computed into a result, drawn into a
 * paint box's picture, and the box is invalidated so that it repaints. Saving encodes that same
 * picture, so the PNG holds what was last drawn. In the map window Refresh counts the worked
 * countries into worked_ and then redraws, while Redraw and RedrawMap reuse the count already
 * held; showing the window runs Refresh first. A source that is not set is replaced by empty data,
 * or left out of the input.
 */
#include "pictures/picture_windows.h"

#include "platform/atomic_file.h"
#include "ui/application.h"

namespace pictures {

namespace {
// A named constant, not a temporary, lets the conditional expressions below yield a reference, so
// no country data is copied.
const logbook::CountryData kNoCountries;
}

bool SavePictureAs(ui::Application& app, const ui::PaintBox& box, const std::string& suggested) {
    ui::FileDialog dlg;
    dlg.Title = "Save picture";
    dlg.FileName = suggested;
    dlg.DefaultExt = ".png";
    dlg.Filter = "PNG image (*.png)|*.png|All files|*";
    if (!app.SaveDialog(dlg)) return false;
    // An empty result counts as failure and returns before the write, so a file already at that
    // path is not replaced by an empty one.
    const std::string png = ui::DrawingToPng(box.Picture(), box.Width(), box.Height());
    if (png.empty()) {
        app.ErrorBox("The picture could not be made.");
        return false;
    }
    const platform::WriteResult r = platform::WriteFileAtomically(dlg.FileName, png);
    if (!r.ok) {
        app.ErrorBox("The picture was not saved: " + r.error);
        return false;
    }
    return true;
}

TfrmRateGraph::TfrmRateGraph(ui::Application& app) : ui::Form(app, "frmRateGraph", "Rate graph") {
    BorderStyle = ui::BorderStyle::Single;
    SetBounds(0, 0, 760, 460);
    pbGraph.SetBounds(0, 0, 760, 420);
    btnSave.SetBounds(8, 426, 110, 28);
    btnClose.SetBounds(672, 426, 80, 28);
    btnSave.OnClick = [this] { SavePictureAs(App(), pbGraph, "rate-graph.png"); };
    btnClose.OnClick = [this] {
        // A modal run is ended through its modal result; Close is for the window shown without
        // one.
        if (InModal()) SetModalResult(ui::ModalResult::Cancel);
        else Close();
    };
}

void TfrmRateGraph::ShowRates(const logbook::LogList& lines, std::size_t first, std::size_t last) {
    // Kept in the member so that Series() can still give it later; the drawing is done before
    // ShowModal so that the picture is ready when the window opens.
    series_ = ComputeRates(lines, first, last);
    DrawRateGraph(pbGraph.Picture(), pbGraph.Width(), pbGraph.Height(), series_);
    pbGraph.Invalidate();
    // Opened from the modal statistics window, so modal itself.
    ShowModal();
}

TfrmGreatCircleMap::TfrmGreatCircleMap(ui::Application& app, const WorldOutlines& outlines,
                                       Sources sources)
    : ui::Form(app, "frmGreatCircleMap", "Great-circle map"), outlines_(outlines),
      sources_(std::move(sources)) {
    BorderStyle = ui::BorderStyle::Single;
    SetBounds(0, 0, 900, 680);
    pbMap.SetBounds(0, 0, 640, 640);
    pbActivity.SetBounds(644, 0, 256, 640);
    btnRefresh.SetBounds(8, 646, 90, 28);
    btnSave.SetBounds(106, 646, 110, 28);
    btnClose.SetBounds(812, 646, 80, 28);
    btnRefresh.OnClick = [this] { Refresh(); };
    btnSave.OnClick = [this] { SavePictureAs(App(), pbMap, "great-circle-map.png"); };
    btnClose.OnClick = [this] { Close(); };
    OnShow = [this] { Refresh(); };
}

void TfrmGreatCircleMap::Refresh() {
    const logbook::CountryData* countries = sources_.Countries ? sources_.Countries() : nullptr;
    static const logbook::LogList kNoLines;
    // Has to come before Redraw, which hands worked_ to the map without counting again.
    worked_ = FindWorkedCountries(sources_.Lines ? sources_.Lines() : kNoLines,
                                  countries ? *countries : kNoCountries, outlines_);
    Redraw();
}

void TfrmGreatCircleMap::RedrawMap() {
    MapInput in;
    in.My_Locator = sources_.MyLocator ? sources_.MyLocator() : std::string();
    // The input points at the window's own outlines and count instead of copying them, so it must
    // not outlive the window.
    in.Outlines = &outlines_;
    in.Worked = &worked_;
    if (sources_.Target) in.Target = sources_.Target();
    DrawGreatCircleMap(pbMap.Picture(), pbMap.Width(), pbMap.Height(), in);
    pbMap.Invalidate();
}

void TfrmGreatCircleMap::Redraw() {
    RedrawMap();
    const logbook::CountryData* countries = sources_.Countries ? sources_.Countries() : nullptr;
    static const logbook::LogList kNoLines;
    static const RecentSpots kNoSpots;
    const long long now = sources_.NowMinute ? sources_.NowMinute() : 0;
    const BandActivity a = ComputeBandActivity(sources_.Lines ? sources_.Lines() : kNoLines,
                                               countries ? *countries : kNoCountries,
                                               sources_.Spots ? *sources_.Spots : kNoSpots, now);
    DrawBandActivity(pbActivity.Picture(), pbActivity.Width(), pbActivity.Height(), a);
    pbActivity.Invalidate();
}

}  // namespace pictures
