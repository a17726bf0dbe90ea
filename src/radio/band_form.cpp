/*
 * Edits one band button's entry in a modal dialog: the configuration, backed by the built-in
 * table, fills the text fields, and OK writes them back. The fields_ table pairs each frequency
 * box with its attribute name and mode code, and layout, loading and saving all loop over it.
 * EditBand raises OnBandChanged only after SaveFields, so a listener that reads the store finds
 * the new entry. Cancel leaves the configuration untouched.
 */
#include "radio/band_form.h"

#include "radio/band_control.h"

TfrmBand::TfrmBand(ui::Application& ui, config::ConfigStore& config)
    : ui::Form(ui, "frmBand", "Edit Band"), fields_{{&edDefault, "Default", 1},
                                                    {&edCW, "CW", 3},
                                                    {&edDigital, "Digital", 6},
                                                    {&edFM, "FM", 4},
                                                    {&edAM, "AM", 5},
                                                    {&edQRPSSB, "QRP-SSB", 11},
                                                    {&edQRPCW, "QRP-CW", 13}},
      ui_(ui), config_(config) {
    BorderStyle = ui::BorderStyle::Dialog;
    SetBounds(200, 150, 268, 350);
    lbCaption.SetBounds(12, 14, 100, 18);
    edCaption.SetBounds(120, 10, 70, 24);
    edCaption.MaxLength = 5;
    GroupBox1.SetBounds(8, 42, 252, 222);
    // Both arrays run parallel to fields_, so a new or moved column has to change in all three.
    // Row i starts at 20 + i * 28, which puts the seventh at 188 inside the 222 high group box.
    ui::Label* labels[] = {&lbDefault, &lbCW, &lbDigital, &lbFM, &lbAM, &lbQRPSSB, &lbQRPCW};
    ui::Label* units[] = {&lbMHz1, &lbMHz2, &lbMHz3, &lbMHz4, &lbMHz5, &lbMHz6, &lbMHz7};
    for (int i = 0; i < 7; ++i) {
        const int top = 20 + i * 28;
        labels[i]->SetBounds(10, top + 4, 90, 18);
        fields_[i].edit->SetBounds(104, top, 90, 24);
        units[i]->SetBounds(200, top + 4, 36, 18);
        ui::Edit* e = fields_[i].edit;
        e->OnExit = [this, e] { FreqFieldExit(*e); };
    }
    lbExtra.SetBounds(12, 276, 110, 18);
    edExtra.SetBounds(120, 272, 140, 24);
    btnDefault.SetBounds(8, 310, 76, 28);
    btnOK.SetBounds(96, 310, 76, 28);
    btnCancel.SetBounds(184, 310, 76, 28);
    btnOK.ModalRes = ui::ModalResult::Ok;
    btnCancel.ModalRes = ui::ModalResult::Cancel;
    btnDefault.OnClick = [this] { btnDefaultClick(); };
}

bool TfrmBand::EditBand(const std::string& buttonName) {
    FillFields(buttonName);
    if (ShowModal() != ui::ModalResult::Ok) return false;
    SaveFields(buttonName);
    OnBandChanged();
    return true;
}

void TfrmBand::FillFields(const std::string& buttonName) {
    using radio::DefaultBandValue;
    using radio::kBandSection;
    const int n = radio::BandButtonNumber(buttonName);
    // The loop below skips a column whose value equals the built-in default, so text left from the
    // previously edited button would stay visible without this clearing.
    btnDefaultClick();
    edCaption.SetText(
        config_.ConfigGetAttribute(kBandSection, buttonName, "Caption", DefaultBandValue(n, 0)));
    const std::string builtInDefault = DefaultBandValue(n, 1);
    edDefault.SetText(
        config_.ConfigGetAttribute(kBandSection, buttonName, "Default", builtInDefault));
    // An empty column field means "the same as Default".
    for (const FreqField& f : fields_) {
        if (f.edit == &edDefault) continue;
        const std::string v = config_.ConfigGetAttribute(kBandSection, buttonName, f.attribute,
                                                         DefaultBandValue(n, f.modeCode));
        if (v != builtInDefault) f.edit->SetText(v);
    }
    edExtra.SetText(config_.ConfigGetAttribute(kBandSection, buttonName, "Extra", ""));
}

void TfrmBand::SaveFields(const std::string& buttonName) {
    using radio::kBandSection;
    if (edCaption.Text().empty()) {
        // Without a caption the button goes back to its built-in values.
        config_.ConfigDeletePath(kBandSection, buttonName);
        return;
    }
    config_.ConfigSetAttribute(kBandSection, buttonName, "Caption", edCaption.Text());
    for (const FreqField& f : fields_)
        config_.ConfigSetAttribute(kBandSection, buttonName, f.attribute, f.edit->Text());
    config_.ConfigSetAttribute(kBandSection, buttonName, "Extra", edExtra.Text());
}

// Blanks the fields without touching the store. If OK follows, SaveFields finds the empty caption
// and deletes the entry, which is how the button returns to its built-in values.
void TfrmBand::btnDefaultClick() {
    edCaption.SetText("");
    for (const FreqField& f : fields_) f.edit->SetText("");
    edExtra.SetText("");
}

// Empty text passes because an empty column stands for the Default frequency; other text has to
// satisfy IsTunableFreq, or the operator gets the error box.
void TfrmBand::FreqFieldExit(ui::Edit& field) {
    if (field.Text().empty() || radio::IsTunableFreq(field.Text())) return;
    ui_.ErrorBox("Frequency format invalid");
}
