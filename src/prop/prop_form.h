// The propagation window: every figure of the last reply and the box that
// switches the service on and off.
#pragma once

#include <string>

#include "prop/propagation.h"
#include "ui/controls.h"
#include "ui/form.h"

namespace prop {

// The trend pictures, in the order of TrendPicture, and the sun pictures of
// the condition codes, as files among the program's shipped files.
std::string TrendPictureFile(const std::string& shippedFiles, int index);
std::string SunPictureFile(const std::string& shippedFiles, int index);

class TfrmProp : public ui::Form {
public:
    // canFetch: whether the operator's call and radio allow fetching;
    // hostSet: whether a service host is set.
    TfrmProp(ui::Application& ui, ui::Timer& updateTimer, const Propagation& data,
             std::string shippedFiles);

    ui::Label Label1{*this, "Label1", "Propagation Forecast for:"};
    ui::Label lbDate{*this, "lbDate", "n/a"};
    ui::Label Label2{*this, "Label2", "Daily Sunspot Number:"};
    ui::Label lbSSN{*this, "lbSSN", "n/a"};
    ui::Label Label3{*this, "Label3", "10.7cm Solar Flux:"};
    ui::Label lbSF{*this, "lbSF", "n/a"};
    ui::Label Label4{*this, "Label4", "A Index:"};
    ui::Label lbA{*this, "lbA", "n/a"};
    ui::Image bmpA{*this, "bmpA"};
    ui::Label Label5{*this, "Label5", "K Index:"};
    ui::Label lbK{*this, "lbK", "n/a"};
    ui::Image bmpK{*this, "bmpK"};
    ui::Label Label7{*this, "Label7", "Expected Conditions"};
    ui::Label Label8{*this, "Label8", "LF (1.8 - 10MHz):"};
    ui::Label lbLF{*this, "lbLF", "n/a"};
    ui::Label Label9{*this, "Label9", "MF (10 - 20MHz):"};
    ui::Label lbMF{*this, "lbMF", "n/a"};
    ui::Label Label10{*this, "Label10", "HF (20 - 30MHz):"};
    ui::Label lbHF{*this, "lbHF", "n/a"};
    ui::Label lbForecast{*this, "lbForecast"};
    ui::CheckBox cbEnableUpdates{*this, "cbEnableUpdates",
                                 "Enable propagation updates and version check"};
    ui::Button btnOK{*this, "btnOK", "OK"};

    // Set before showing: what the show step's enabling rule depends on.
    bool CanFetch = false;
    bool HostSet = false;

    void FormShow();
    void cbEnableUpdatesClick();
    void ShowPropagation();

private:
    void Centre(ui::Label& l);
    ui::Timer& timer_;
    const Propagation& data_;
    std::string shipped_;
};

}  // namespace prop
