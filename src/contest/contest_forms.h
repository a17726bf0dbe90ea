// The contest aids' two windows: the partial call check beside the call
// field and the band map. Each declares its controls and forwards their
// events; ContestAids decides what they show.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "contest/band_map.h"
#include "ui/controls.h"
#include "ui/form.h"

namespace contest {

// "Check partial": the known calls that hold the call field's text, and
// those one character off it. A click on a call puts it into the call field;
// so does Ctrl+Enter in the call field, for the call the Up and Down arrows
// picked (the first call when none was).
class TfrmScp : public ui::Form {
public:
    explicit TfrmScp(ui::Application& app);

    ui::Label lbPartialCap{*this, "lbPartialCap", "Known calls"};
    ui::ListBox lbPartial{*this, "lbPartial"};
    ui::Label lbOneOffCap{*this, "lbOneOffCap", "One character off"};
    ui::ListBox lbOneOff{*this, "lbOneOff"};

    // The calls behind the items of the two lists, in their order.
    std::vector<std::string> PartialCalls, OneOffCalls;
    // A call was picked from a list.
    std::function<void(const std::string& call)> OnPick;
    std::function<void()> OnClosed;

    // The highlighted call, counted over both lists; -1 for none.
    int Highlighted() const;
    // Moves the highlight by step (1 down, -1 up), staying inside the lists.
    void MoveHighlight(int step);
    // The highlighted call, or the first one; empty when the lists are empty.
    std::string ChosenCall() const;

private:
    void Picked(const ui::ListBox& list, const std::vector<std::string>& calls);
};

// "Band map": the spots of the radio's band by frequency, the radio's row
// among them kept in view.
class TfrmBandMap : public ui::Form {
public:
    explicit TfrmBandMap(ui::Application& app);
    ~TfrmBandMap() override;

    ui::StringGrid sgBandMap{*this, "sgBandMap"};
    ui::Timer Timer{*this, "Timer", 1000, false};

    // Shows the rows; the radio's row selected and kept in the middle.
    void ShowView(BandMapView view, const std::string& band);
    const BandMapView& View() const { return view_; }

    // A spot's row was clicked.
    std::function<void(const BandMapRow& row)> OnSpotClick;
    std::function<void()> OnClosed;

private:
    class Rows final : public ui::GridRows {
    public:
        explicit Rows(const TfrmBandMap& form) : form_(form) {}
        int Count() const override;
        void Cells(int i, std::vector<std::string>& cells) const override;

    private:
        const TfrmBandMap& form_;
    };
    void sgBandMapClick();

    BandMapView view_;
    Rows rows_{*this};
    bool showing_view_ = false;
};

}  // namespace contest
