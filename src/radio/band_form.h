// The band editor: caption, frequencies per mode column and extra commands of
// one band button, kept in the configuration section "Band".
#pragma once

#include <string>

#include "config/config_store.h"
#include "ui/controls.h"
#include "ui/event.h"
#include "ui/form.h"

class TfrmBand : public ui::Form {
public:
    TfrmBand(ui::Application& ui, config::ConfigStore& config);
    // A band button's entry was stored.
    ui::Event<> OnBandChanged;

    ui::Label lbCaption{*this, "lbCaption", "Button caption:"};
    ui::Edit edCaption{*this, "edCaption"};
    ui::GroupBox GroupBox1{*this, "GroupBox1", " Bandswitch frequencies "};
    ui::Label lbDefault{GroupBox1, "lbDefault", "Default:"};
    ui::Edit edDefault{GroupBox1, "edDefault"};
    ui::Label lbMHz1{GroupBox1, "lbMHz1", "MHz"};
    ui::Label lbCW{GroupBox1, "lbCW", "CW:"};
    ui::Edit edCW{GroupBox1, "edCW"};
    ui::Label lbMHz2{GroupBox1, "lbMHz2", "MHz"};
    ui::Label lbDigital{GroupBox1, "lbDigital", "Digital:"};
    ui::Edit edDigital{GroupBox1, "edDigital"};
    ui::Label lbMHz3{GroupBox1, "lbMHz3", "MHz"};
    ui::Label lbFM{GroupBox1, "lbFM", "FM:"};
    ui::Edit edFM{GroupBox1, "edFM"};
    ui::Label lbMHz4{GroupBox1, "lbMHz4", "MHz"};
    ui::Label lbAM{GroupBox1, "lbAM", "AM:"};
    ui::Edit edAM{GroupBox1, "edAM"};
    ui::Label lbMHz5{GroupBox1, "lbMHz5", "MHz"};
    ui::Label lbQRPSSB{GroupBox1, "lbQRPSSB", "QRP SSB:"};
    ui::Edit edQRPSSB{GroupBox1, "edQRPSSB"};
    ui::Label lbMHz6{GroupBox1, "lbMHz6", "MHz"};
    ui::Label lbQRPCW{GroupBox1, "lbQRPCW", "QRP CW:"};
    ui::Edit edQRPCW{GroupBox1, "edQRPCW"};
    ui::Label lbMHz7{GroupBox1, "lbMHz7", "MHz"};
    ui::Label lbExtra{*this, "lbExtra", "Extra commands: "};
    ui::Edit edExtra{*this, "edExtra"};
    ui::Button btnDefault{*this, "btnDefault", "Default"};
    ui::Button btnOK{*this, "btnOK", "OK"};
    ui::Button btnCancel{*this, "btnCancel", "Cancel"};

    // Opens the editor for the band button of that name; on OK stores the
    // fields and refreshes the buttons. True when OK was pressed.
    bool EditBand(const std::string& buttonName);

    // The steps of EditBand.
    void FillFields(const std::string& buttonName);
    void SaveFields(const std::string& buttonName);
    void btnDefaultClick();
    void FreqFieldExit(ui::Edit& field);

private:
    struct FreqField {
        ui::Edit* edit;
        const char* attribute;
        int modeCode;  // the built-in table's column for the field
    };
    FreqField fields_[7];
    ui::Application& ui_;
    config::ConfigStore& config_;
};
