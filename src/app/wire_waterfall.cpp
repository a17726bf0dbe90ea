// The waterfalls: created with the main window, shown in the receive group,
// started and stopped with the radio's mode class, closed at disconnect;
// a click in the picture tunes the radio.
#include "app/main_form.h"
#include "app/tarvo.h"
#include "radio/band_control.h"
#include "radio/radio_link.h"
#include "radio/radio_model.h"
#include "radio/reply_parser.h"
#include "waterfall/waterfalls.h"

void Tarvo::CreateWaterfall() {
    waterfall::Waterfalls::Events events;
    events.TuneRadio = [this](const std::string& mhz, int modeType, const std::string& extra) {
        Bands->TuneRadio(mhz, modeType, extra);
    };
    events.ShowStatus = [this](const std::string& text) { Status->Show(text, 10); };
    Waterfalls = std::make_unique<waterfall::Waterfalls>(UI, Jobs, frmMain->WaterfallDisplay,
                                                         std::move(events));
}

void Tarvo::WireWaterfall() {
    using radio::ModeClass;
    // After the main window's own subscriber, which shows and hides the panel.
    RadioLinkPtr->Events().OnModeClassChanged.Subscribe([this](ModeClass from, ModeClass to) {
        const config::Settings& st = Settings;
        const bool k3 = radio::IsK3Family(st.RadioModel);
        // The CW instance is closed, not only stopped: a new centre setting
        // may have changed its rate, which only a new open applies.
        if (from == ModeClass::CW && to != ModeClass::CW && st.CwWaterfallOn)
            Waterfalls->CloseWaterfall(waterfall::Kind::CW);
        if (from == ModeClass::Data && to != ModeClass::Data && k3 && st.PskWaterfallOn)
            Waterfalls->StopWaterfall(waterfall::Kind::PSK);
        if (to == ModeClass::CW && st.CwWaterfallOn)
            Waterfalls->StartWaterfall(waterfall::Kind::CW);
        if (to == ModeClass::Data && k3 && !st.Use_Fldigi && st.PskWaterfallOn)
            Waterfalls->StartWaterfall(waterfall::Kind::PSK);
    });
    RadioLinkPtr->OnShutdownSent.Subscribe([this] { Waterfalls->CloseRunning(); });

    frmMain->WaterfallDisplay.OnMouseUp = [this](ui::MouseButton button, ui::ShiftState, int x,
                                                 int) {
        waterfall::ClickState st;
        st.ModeClass = static_cast<int>(Radio.ModeClass);
        st.RadioMode = Radio.RadioMode;
        st.DataSubMode = Radio.DataSubMode;
        st.RadioModel = static_cast<int>(Settings.RadioModel);
        st.FrequencyKHz = Radio.FrequencyKHz;
        st.CwWaterfallOn = Settings.CwWaterfallOn;
        st.PskWaterfallOn = Settings.PskWaterfallOn;
        Waterfalls->WaterfallDisplayMouseUp(st, button, x);
    };
}
