#include "prop/prop_form.h"

namespace prop {

namespace {
constexpr int kCaptionRight = 200;
constexpr int kValueLeft = 210;
constexpr int kClientWidth = 400;
}  // namespace

std::string TrendPictureFile(const std::string& shippedFiles, int index) {
    return shippedFiles + "prop/trend" + std::to_string(index) + ".png";
}

std::string SunPictureFile(const std::string& shippedFiles, int index) {
    return shippedFiles + "prop/sun" + std::to_string(index) + ".png";
}

TfrmProp::TfrmProp(ui::Application& ui, ui::Timer& updateTimer, const Propagation& data,
                   std::string shippedFiles)
    : ui::Form(ui, "frmProp", "Propagation Data"), timer_(updateTimer), data_(data),
      shipped_(std::move(shippedFiles)) {
    BorderStyle = ui::BorderStyle::Dialog;
    SetBounds(0, 0, kClientWidth, 240);
    struct Row {
        ui::Label* caption;
        ui::Label* value;
        int top;
    };
    for (const Row& r :
         {Row{&Label1, &lbDate, 16}, Row{&Label2, &lbSSN, 32}, Row{&Label3, &lbSF, 48},
          Row{&Label4, &lbA, 64}, Row{&Label5, &lbK, 80}, Row{&Label8, &lbLF, 128},
          Row{&Label9, &lbMF, 144}, Row{&Label10, &lbHF, 160}}) {
        r.caption->SetTop(r.top);
        r.value->SetBounds(kValueLeft, r.top, 120, 16);
    }
    bmpA.SetBounds(232, 64, 16, 16);
    bmpK.SetBounds(232, 80, 16, 16);
    Label7.SetTop(104);
    lbForecast.SetTop(184);
    cbEnableUpdates.SetBounds(8, 206, 300, 22);
    btnOK.SetBounds(kClientWidth - 78, 204, 70, 28);
    btnOK.ModalRes = ui::ModalResult::Ok;
    cbEnableUpdates.OnClick = [this] { cbEnableUpdatesClick(); };
    OnShow = [this] { FormShow(); };
}

void TfrmProp::Centre(ui::Label& l) {
    l.SetLeft(std::max(0, (kClientWidth - l.TextWidth(l.Caption())) / 2));
}

void TfrmProp::FormShow() {
    for (ui::Label* l : {&Label1, &lbDate, &Label7, &lbForecast}) {
        ui::Font f = l->GetFont();
        f.Bold = true;
        l->SetFont(f);
    }
    // Captions end where the values begin.
    for (ui::Label* l : {&Label1, &Label2, &Label3, &Label4, &Label5, &Label8, &Label9, &Label10})
        l->SetLeft(kCaptionRight - l->TextWidth(l->Caption()));
    Centre(Label7);
    cbEnableUpdates.SetEnabled(CanFetch && HostSet);
    cbEnableUpdates.SetHint(HostSet ? "" : "No propagation service is set (Update_Host)");
    if (!cbEnableUpdates.Enabled()) cbEnableUpdates.SetChecked(false);
    ShowPropagation();
}

void TfrmProp::cbEnableUpdatesClick() { timer_.SetEnabled(cbEnableUpdates.Checked()); }

void TfrmProp::ShowPropagation() {
    const PropFields& f = data_.Fields();
    if (f[Date].empty()) return;
    lbDate.SetCaption(f[Date]);
    lbSSN.SetCaption(f[Sunspots]);
    lbSF.SetCaption(f[SolarFlux]);
    const auto withoutTrend = [](const std::string& s) {
        return s.empty() ? s : s.substr(0, s.size() - 1);
    };
    lbA.SetCaption(withoutTrend(f[AIndex]));
    bmpA.PictureName = TrendPictureFile(shipped_, TrendPicture(f[AIndex]));
    bmpA.Invalidate();
    lbK.SetCaption(withoutTrend(f[KIndex]));
    bmpK.PictureName = TrendPictureFile(shipped_, TrendPicture(f[KIndex]));
    bmpK.Invalidate();
    for (auto [label, pos] :
         {std::pair{&lbLF, LowBand}, std::pair{&lbMF, MidBand}, std::pair{&lbHF, HighBand}}) {
        const BandCondition c = BandConditionOf(f[pos]);
        label->SetCaption(c.Name);
        ui::Font font = label->GetFont();
        font.Colour = c.Colour;
        label->SetFont(font);
    }
    lbForecast.SetCaption(f[Forecast]);
    std::uint32_t rgb = 0;
    if (ForecastColour(f[Condition], rgb)) {
        ui::Font font = lbForecast.GetFont();
        font.Colour = rgb;
        lbForecast.SetFont(font);
    }
    Centre(lbForecast);
}

}  // namespace prop
