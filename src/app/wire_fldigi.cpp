// fldigi: the link and its poll timer, fldigi as the second modem, the
// status-bar button that starts it, and what the rest of the window does
// when fldigi starts, stops, transmits or changes frequency and modem.
#include <memory>

#include "app/main_form.h"
#include "app/main_shell.h"
#include "app/tarvo.h"
#include "fldigi/fldigi_link.h"
#include "fldigi/fldigi_modem.h"
#include "fldigi/xmlrpc.h"
#include "entry/contact_entry.h"
#include "platform/atomic_file.h"
#include "platform/http_client.h"
#include "radio/band_control.h"
#include "radio/display_presenter.h"
#include "radio/modem.h"
#include "radio/radio_link.h"
#include "terminal/macros.h"
#include "terminal/transmit.h"

// Ties fldigi to the window in both directions. The poll timer drives the link, whose callbacks
// update the shared Radio state, the labels and the transmit handling; band control, the contact
// entry and the macros call back into the link for mode, frequency and version. Modems must exist
// before CreateFldigi, and Bands, Entry and MacroSet before WireFldigi, since both reach into them
// directly. Link.Connected decides whether fldigi may set the mode class and the caption or must
// leave them to the radio.
void Tarvo::CreateFldigi() {
    TfrmMain& f = *frmMain;
    // A transport passed in through Args replaces HTTP, and FldigiHttp then stays null.
    if (Args.FldigiTransport) {
        FldigiRpc = std::make_unique<fldigi::RpcClient>(Args.FldigiTransport);
    } else {
        // fldigi runs on this machine: a hung fldigi holds the window for a second at most.
        FldigiHttp = std::make_unique<platform::HttpClient>(platform::HttpOptions{
            .ConnectTimeoutMs = 500, .TotalTimeoutMs = 1000, .MaxBodyBytes = 1u << 20});
        FldigiRpc = std::make_unique<fldigi::RpcClient>(fldigi::HttpTransport(*FldigiHttp));
    }
    // The callbacks are matched by position: connected, fldigi wanted, transmitting, mode class,
    // frequency text. Swapping two of the same type would still compile.
    fldigi::FldigiLink::Host host{
        [this] { return Link.Connected; },      [this] { return Settings.Use_Fldigi; },
        [this] { return Radio.Transmitting; },  [this] { return Radio.ModeClass; },
        [this] { return Radio.FrequencyText; },
    };
    Fldigi = std::make_unique<fldigi::FldigiLink>(*FldigiRpc, f.Fl_Timer, std::move(host));
    FldigiModem = std::make_unique<fldigi::FldigiModem>(*Fldigi);
    // Modems gets a raw pointer, so FldigiModem must live as long as Modems may use it.
    Modems->External = FldigiModem.get();
}

void Tarvo::WireFldigi() {
    TfrmMain& f = *frmMain;
    fldigi::FldigiLink& fl = *Fldigi;
    f.Fl_Timer.OnTimer = [this] { Fldigi->Fl_TimerTimer(); };
    f.btnFldigi.OnClick = [this] { btnFldigiClick(); };

    // Whether fldigi's last report was "transmitting".
    auto fldigiSending = std::make_shared<bool>(false);
    fl.OnStopped = [this, fldigiSending] {
        TfrmMain& m = *frmMain;
        if (*fldigiSending) {
            // Gone in the middle of a transmission: back to receive, and the
            // text not sent yet stays in the box for when fldigi runs again.
            *fldigiSending = false;
            if (Link.Connected) RadioLinkPtr->SendCommand("RX;");
            Display->ShowTransmit(false);
            Radio.Transmitting = false;
            Terminal.SendState = terminal::kIdle;
            m.btnTxRx.SetCaption("Start sending");
            Status->Show("Fldigi stopped while transmitting", 15);
        }
        Bands->UpdateBandModeButtons();
        Shell->LayoutStatusButtons();
        m.btnFldigi.SetHint("Start Fldigi");
        if (!Link.Connected) {
            Radio.ModeClass = radio::ModeClass::None;
            m.SetCaption("Tarvo - not connected");
        }
    };
    fl.OnActive = [this] {
        TfrmMain& m = *frmMain;
        Bands->UpdateBandModeButtons();
        Shell->LayoutStatusButtons();
        Display->ShowTransmit(false);
        m.btnFldigi.SetHint("Fldigi is running");
        if (!Link.Connected) {
            m.SetCaption("Tarvo - using Fldigi");
            Radio.ModeClass = radio::ModeClass::Data;
        }
        Radio.PowerWatts = Settings.PowerWatts;
        Radio.Antenna = 1;
        Settings.AntennaNames = {std::string(), Settings.Ant_1, Settings.Ant_2};
    };
    fl.OnTransmitChanged = [this, fldigiSending](bool tx) {
        *fldigiSending = tx;
        if (tx) {
            Display->ShowTransmit(true);
            Status->Show("Transmitting", 15);
            Terminal.SendState = terminal::kSending;
        } else {
            if (Link.Connected) RadioLinkPtr->SendCommand("RX;");
            Display->ShowTransmit(false);
            // Set before ending the contact, whose waits run the other timers.
            Radio.Transmitting = false;
            // "Transmission finished", the queue emptied, the contact ended when asked.
            Transmitter->EndTransmission();
            MacroSet->RestartRepeatIfPending();
        }
        Radio.Transmitting = tx;
    };
    fl.OnFrequency = [this](const fldigi::FrequencyDisplay& d) {
        TfrmMain& m = *frmMain;
        Radio.FrequencyText = d.FrequencyText;
        Radio.FrequencyKHz = d.FrequencyKHz;
        m.lbFreq.SetCaption(d.Freq);
        m.lbFreq2.SetCaption(d.Freq2);
        Radio.DisplayedFrequency = d.DisplayText;
    };
    fl.OnModemName = [this](const std::string& name) {
        TfrmMain& m = *frmMain;
        m.lbMode.SetCaption(name);
        if (m.cbMode.Text() != name) Entry->ModeShown(name);
    };

    Bands->OnExternalModemMode.Subscribe(
        [this](const std::string& mode) { Fldigi->SetFldigiMode(mode); });
    Bands->OnExternalModemFrequency.Subscribe(
        [this](double hz) { Fldigi->FldigiSetFrequency(hz); });
    Entry->ExternalModemCarrier = [this] { return Fldigi->FldigiGetCarrier(); };
    Entry->ExternalModemLogKHz = [this] { return Fldigi->FldigiGetLogFrequency(); };
    MacroSet->ExternalModemVersion = [this]() -> std::optional<std::string> {
        if (!Fldigi->FldigiActive()) return std::nullopt;
        return Fldigi->FldigiVersion();
    };
}

// At the start and after the settings dialog's OK: the port may have changed.
void Tarvo::StartFldigiTimer() {
    Fldigi->SetUrl(fldigi::FldigiUrl(Settings.Fldigi_Port));
    if (Settings.Use_Fldigi) frmMain->Fl_Timer.SetEnabled(true);
}

void Tarvo::btnFldigiClick() {
    const auto [program, params] = fldigi::SplitFldigiCommand(
        Settings.Fldigi, [](const std::string& p) { return platform::FileExists(p); });
    if (program.empty() || !platform::FileExists(program) || Fldigi->FldigiRunning()) return;
    Radio.Transmitting = !Link.Connected;
    if (Shell->RunProgram(program, params)) Fldigi->Started();
}
