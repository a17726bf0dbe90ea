#include "app/tarvo.h"

#include <fmt/format.h>

#include "app/main_form.h"
#include "app/main_shell.h"
#include "k3sim/simulator.h"
#include "app/window_pos.h"
#include "log/contact_entry.h"
#include "log/log_entry_queue.h"
#include "log/logbook.h"
#include "platform/serial_port.h"
#include "radio/band_control.h"
#include "radio/band_form.h"
#include "radio/radio_link.h"
#include "radio/shortcut_form.h"
#include "radio/shortcuts.h"
#include "radio/trace_form.h"
#include "settings/key_store.h"
#include "settings/settings_form.h"
#include "terminal/chooser_form.h"
#include "terminal/macro_form.h"
#include "terminal/macros.h"
#include "terminal/receive_text.h"
#include "terminal/transmit.h"

Tarvo::Tarvo(ui::Application& ui, StartArgs args) : UI(ui), Args(std::move(args)) {
    if (!Args.GetEnv) {
        Args.GetEnv = [](const std::string& name) {
            const char* v = std::getenv(name.c_str());
            return std::string(v ? v : "");
        };
    }
    for (const std::string& w : Args.Words)
        if (w == "--simulate") Simulate = true;
}

Tarvo::~Tarvo() { Shutdown(); }

bool Tarvo::Create() {
    UI.Title = "Tarvo";
    Shell = std::make_unique<MainShell>(*this);
    frmMain = std::make_unique<TfrmMain>(*this);
    MainWindowCreate();
    if (exit_code_ != 0 || !config_open_) return false;
    if (Simulate) StartSimulator();
    CreateWindows();
    created_ = true;

    const ui::ScreenInfo screen = UI.Screen();
    if (screen.PixelsPerInchX != 96 || screen.PixelsPerInchY != 96) {
        // The main window's place was restored in screen pixels; scaling it
        // again would move the window a little further at every start.
        const int left = frmMain->Left(), top = frmMain->Top();
        for (ui::Form* f : Windows()) app::ScaleForm(*f, screen.PixelsPerInchX, screen.PixelsPerInchY);
        frmMain->SetBounds(left, top, frmMain->Width(), frmMain->Height());
    }
    return true;
}

// The windows of the run after the main window, in their order: settings,
// macro editor, record editor, chooser, export, detail, statistics, trace,
// band editor, shortcut editor.
void Tarvo::CreateWindows() {
    windows_ = {frmMain.get()};
    CreateSettingsDialog();
    windows_.push_back(frmSettings.get());
    frmMacro = std::make_unique<TfrmMacro>(*this);
    windows_.push_back(frmMacro.get());
    frmChooser = std::make_unique<TfrmChooser>(*this);
    windows_.push_back(frmChooser.get());
    frmTrace = std::make_unique<TfrmTrace>(*this);
    windows_.push_back(frmTrace.get());
    frmBand = std::make_unique<TfrmBand>(*this);
    windows_.push_back(frmBand.get());
    frmShortcut = std::make_unique<TfrmShortcut>(*this);
    windows_.push_back(frmShortcut.get());
}

int Tarvo::Run() { return UI.Run(*frmMain); }

void Tarvo::Shutdown() {
    if (shut_down_) return;
    shut_down_ = true;
    if (frmMain) MainWindowDestroy();
    // Windows first (their handlers refer to the subsystems), then the subsystems.
    frmShortcut.reset();
    frmBand.reset();
    frmTrace.reset();
    frmChooser.reset();
    frmMacro.reset();
    frmSettings.reset();
    frmMain.reset();
    Shortcuts.reset();
    Bands.reset();
    MacroSet.reset();
    Transmitter.reset();
    Receiver.reset();
    RadioLinkPtr.reset();
    LogQueue.reset();
    Entry.reset();
    Log.reset();
    Sim.reset();
    // Releasing the store at termination writes it once, when it changed.
    // The operator must learn when this run's settings are lost.
    if (config_open_) {
        app::StoreResult r = Config.Flush();
        if (!r.ok) {
            std::fprintf(stderr, "tarvo: %s\n", r.error.c_str());
            ErrorBox(fmt::format("Unable to save configuration file {}\n{}", Config.Path(), r.error));
        }
    }
}

void Tarvo::ShowStatus(const std::string& text, int hold) {
    frmMain->StatusBar.SetCaption(text);
    Link.StatusHold = hold;
}

void Tarvo::ErrorBox(const std::string& text) { UI.MessageDlg(text, UI.Title, ui::MsgType::Error, ui::mbOK); }

void Tarvo::WarningBox(const std::string& text) {
    UI.MessageDlg(text, UI.Title, ui::MsgType::Warning, ui::mbOK);
}

void Tarvo::StartSimulator() {
    k3sim::Options o;
    const std::string radio = Config.ConfigGetString(app::kSettingsSection, "Radio", "");
    if (radio == "Elecraft K2") o.model = k3sim::Model::K2;
    else if (radio == "Elecraft KX3") o.model = k3sim::Model::KX3;
    // CW on 20 m, with a stream of contacts for the decoder to show.
    o.mode = 3;
    o.frequencyHz = 14025000;
    o.cannedContact = true;
    Sim = std::make_unique<k3sim::Simulator>(o);
    if (!Sim->Start()) {
        ErrorBox("Cannot start the simulated radio: " + Sim->LastError());
        Sim.reset();
    }
}

std::string Tarvo::ComPortName() const {
    if (Sim) return Sim->DevicePath();
    return Config.ConfigGetString(app::kSettingsSection, "Com_Port", app::defaults::Com_Port);
}

void Tarvo::ShowIdleDisplay() {
    TfrmMain& f = *frmMain;
    f.lbTime.SetCaption("--:--:--");
    f.lbFreq.SetCaption("--.---");
    f.lbFreq2.SetCaption("---");
    f.lbMode.SetCaption("---");
    f.lbRIT.SetCaption("");
    f.lbSplit.SetCaption("");
    f.lbTxRx.SetCaption("");
    f.imgMeterFg.SetWidth(1);
    Radio.MeterWidth = 1;
}

void Tarvo::OnRadioStateReset() {
    Terminal.TxQueue.clear();
    Terminal.SendState = 0;
    Terminal.LastKeyWasBackspace = false;
    Terminal.RxPending.clear();
    Terminal.ParseWindow.clear();
    Terminal.RxHoldTicks = 0;
    if (frmMain && frmMain->mnuRxEnable) frmMain->mnuRxEnable->Checked = true;
}

void Tarvo::StartUpdateTimer() {
    frmMain->Update_Timer.SetEnabled(Settings.Update_Check);
    frmMain->btnProp.SetHint(Settings.Update_Check ? "Waiting for update" : "Propagation updates not enabled");
}

void Tarvo::TimerTimer() {
    Shell->ShowUtcTime();
    if (FldigiActive() && (Radio.ModeClass == 3 || Radio.ModeClass == 2)) AppendFldigiText();
    ReleaseReceiveText();
    RadioLinkPtr->ReceiveStep();
    if (((Link.Connected && !Link.Disconnecting) || FldigiActive()) && !Terminal.TxQueue.empty()) TransmitStep();
    RadioLinkPtr->PollStep();
    PollLogEntryQueue();
    UpdateSaveButton();
}
