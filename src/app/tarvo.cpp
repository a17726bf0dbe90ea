#include "app/tarvo.h"
#include "callbook/callbook.h"
#include "exchange/eqsl.h"
#include "lotw/lotw.h"
#include "prop/prop_form.h"
#include "prop/propagation.h"
#include "app/cluster_peers.h"
#include "app/linked_rig.h"
#include "cluster/cluster_window.h"
#include "contest/contest_aids.h"
#include "rigserver/rig_server.h"
#include "stationnet/positions_form.h"
#include "stationnet/station_net.h"
#include "wsjtx/wsjtx_link.h"

#include <fmt/format.h>

#include "app/main_form.h"
#include "app/main_shell.h"
#include "app/window_pos.h"
#include "exchange/adif_import.h"
#include "exchange/export_form.h"
#include "exchange/log_store.h"
#include "fldigi/fldigi_link.h"
#include "fldigi/fldigi_modem.h"
#include "entry/contact_entry.h"
#include "logwin/detail_form.h"
#include "logwin/editrec_form.h"
#include "awards/awards_form.h"
#include "platform/job_runner.h"
#include "rotator/rotator.h"
#include "logwin/log_form.h"
#include "logwin/log_window.h"
#include "logwin/stats_form.h"
#include "pictures/picture_windows.h"
#include "entry/log_entry_queue.h"
#include "logbook/logbook.h"
#include "platform/http_client.h"
#include "platform/serial_port.h"
#include "radio/band_control.h"
#include "radio/band_form.h"
#include "radio/display_presenter.h"
#include "radio/radio_link.h"
#include "radio/radio_modem.h"
#include "radio/shortcut_form.h"
#include "radio/shortcuts.h"
#include "radio/trace_form.h"
#include "settings/settings_form.h"
#include "terminal/chooser_form.h"
#include "terminal/macro_form.h"
#include "terminal/macros.h"
#include "terminal/receive_text.h"
#include "terminal/transmit.h"
#include "waterfall/waterfalls.h"

Tarvo::Tarvo(ui::Application& ui, StartArgs args)
    : UI(ui), Args(std::move(args)),
      Jobs([&ui](std::function<void()> fn) { ui.QueueAsync(std::move(fn)); }) {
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
    frmMain = std::make_unique<TfrmMain>(UI);
    Status = std::make_unique<ui::StatusLine>(frmMain->StatusBar);
    Shell = std::make_unique<MainShell>(*this);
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
        for (ui::Form* f : Windows())
            app::ScaleForm(*f, screen.PixelsPerInchX, screen.PixelsPerInchY);
        frmMain->SetBounds(left, top, frmMain->Width(), frmMain->Height());
    }
    return true;
}

// The windows of the run after the main window, in their order: settings,
// macro editor, record editor, chooser, export, detail, statistics, trace,
// band editor, shortcut editor, partial call check.
void Tarvo::CreateWindows() {
    windows_ = {frmMain.get()};
    CreateSettingsDialog();
    windows_.push_back(frmSettings.get());
    frmMacro = std::make_unique<TfrmMacro>(UI, *frmMain);
    windows_.push_back(frmMacro.get());
    CreateRecordEditor();
    frmChooser = std::make_unique<TfrmChooser>(UI, *frmMain);
    windows_.push_back(frmChooser.get());
    frmExport = std::make_unique<exchange::TfrmExport>(UI, *ExchangeLog,
                                                       [this] { return Settings.My_Call; });
    windows_.push_back(frmExport.get());
    CreateStatisticsWindows();
    frmTrace = std::make_unique<TfrmTrace>(UI, *RadioLinkPtr, Link);
    windows_.push_back(frmTrace.get());
    frmBand = std::make_unique<TfrmBand>(UI, Config);
    windows_.push_back(frmBand.get());
    frmShortcut = std::make_unique<TfrmShortcut>(UI);
    windows_.push_back(frmShortcut.get());
    windows_.push_back(&Contest->ScpWindow());
    WireRadioWindows();
    WireTerminalWindows();
    WireLogWindow();
    WireRotator();
    WireExchangeWindows();
    WireContestWindows();
    WirePictures();
    WireLotwWindows();
}

int Tarvo::Run() { return UI.Run(*frmMain); }

void Tarvo::Shutdown() {
    if (shut_down_) return;
    shut_down_ = true;
    ReleaseRotator();
    if (frmMain) MainWindowDestroy();
    // Windows first (their handlers refer to the subsystems), then the subsystems.
    frmShortcut.reset();
    frmBand.reset();
    frmTrace.reset();
    ReleaseLogWindow();
    frmExport.reset();
    frmChooser.reset();
    frmMacro.reset();
    frmSettings.reset();
    Cluster.reset();
    if (Log) Log->OnRecordAdded = nullptr, Log->OnReloaded = nullptr;
    frmPositions.reset();
    Net.reset();  // says goodbye to the broker
    Contest.reset();
    Callbook.reset();
    Lotw.reset();
    Wsjtx.reset();
    Waterfalls.reset();
    RigServer.reset();
    SharedRig.reset();
    // Uploads under way end within their time-outs; the fetch likewise.
    Prop.reset();
    Eqsl.reset();
    Shortcuts.reset();
    Bands.reset();
    MacroSet.reset();
    Transmitter.reset();
    Receiver.reset();
    FldigiModem.reset();
    Fldigi.reset();
    FldigiRpc.reset();
    FldigiHttp.reset();
    Modems.reset();
    OwnModem.reset();
    Display.reset();
    RadioLinkPtr.reset();
    Importer.reset();
    ExchangeLog.reset();
    LogQueue.reset();
    Entry.reset();
    Log.reset();
    Shell.reset();
    Status.reset();
    frmMain.reset();
    Sim.reset();
    // Releasing the store at termination writes it once, when it changed.
    // The operator must learn when this run's settings are lost.
    if (config_open_) {
        config::StoreResult r = Config.Flush();
        if (!r.ok) {
            std::fprintf(stderr, "tarvo: %s\n", r.error.c_str());
            UI.ErrorBox(
                fmt::format("Unable to save configuration file {}\n{}", Config.Path(), r.error));
        }
    }
}

void Tarvo::StartSimulator() {
    const std::string radio = Settings.Radio;
    std::string error = "not built into this program";
    if (Args.MakeSimulator) Sim = Args.MakeSimulator(radio);
    if (!Sim || !Sim->Start(error)) {
        UI.ErrorBox("Cannot start the simulated radio: " + error);
        Sim.reset();
    }
}

std::string Tarvo::ComPortName() const {
    if (Sim) return Sim->DevicePath();
    return Settings.Com_Port.empty() ? config::defaults::Com_Port : Settings.Com_Port;
}

void Tarvo::StoreRunningValues(bool atExit) {
    TfrmMain& f = *frmMain;
    Settings.CW_Uppercase_1 = f.cbRxUpperCase.Checked();
    Settings.CW_Uppercase_2 = f.cbCWUpperCase.Checked();
    const std::string& macros = MacroSet->CurrentMacroFile;
    if (!macros.empty()) Settings.Default_Macros = macros;
    Settings.FormState = FormState;
    if (atExit) {
        for (const char* key : {"CW_Uppercase_1", "CW_Uppercase_2", "FormState"})
            config::StoreSetting(Config, Settings, key);
        if (!macros.empty()) config::StoreSetting(Config, Settings, "Default_Macros");
    }
    config::StoreChangedSettings(Config, saved_settings_, Settings);
    app::SaveWindowPos(Config, config::kSettingsSection, "WindowPos", f);
}

void Tarvo::SaveConfigWhenIdle() {
    if (!config_open_ || !shown_ || shut_down_) return;
    StoreRunningValues(false);
    if (!Config.Modified()) return;
    const config::StoreResult r = Config.Flush();
    // Said once; the exit tries again and shows the reason.
    if (!r.ok && !config_save_failed_) {
        std::fprintf(stderr, "tarvo: %s\n", r.error.c_str());
        Status->Show("Configuration not saved: " + r.error, 15);
    }
    config_save_failed_ = !r.ok;
}

void Tarvo::TimerTimer() {
    Shell->ShowUtcTime();
    Receiver->TakeModemText();
    Receiver->ReleaseReceiveText();
    RadioLinkPtr->ReceiveStep();
    if (!Terminal.TxQueue.empty()) Transmitter->TransmitStep();
    RadioLinkPtr->PollStep();
    LogQueue->Poll();
    Entry->UpdateSaveButton();
    SaveConfigWhenIdle();
}
