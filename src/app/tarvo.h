// The application object: owns the windows, the configuration store, the
// in-memory settings and the state of every subsystem. Nothing of the program
// lives outside it, so several instances can run in one test process.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/config_store.h"
#include "app/settings.h"
#include "log/country_data.h"
#include "radio/radio_state.h"
#include "terminal/terminal_state.h"
#include "ui/application.h"

class TfrmMain;
class TfrmTrace;
class TfrmBand;
class TfrmShortcut;
class MainShell;
namespace radio { class RadioLink; class ReplyParser; class BandControl; class ShortcutList; }
namespace platform { class SerialPort; }
namespace k3sim { class Simulator; }
namespace logbook { class Logbook; class ContactEntry; class LogEntryQueue; struct SavedContact; }
namespace terminal { class Receiver; }
namespace terminal { class Transmitter; class Macros; }
class TfrmMacro;
class TfrmChooser;
namespace settings { class TfrmSettings; class KeyStore; }

// What the program was started with.
struct StartArgs {
    std::vector<std::string> Words;  // command-line words after the program name
    std::function<std::string(const std::string&)> GetEnv;  // environment lookup
    std::string ExePath;             // the running executable
    // Serial port factory; tests may give a fake. Empty: the real termios port.
    std::function<std::unique_ptr<platform::SerialPort>()> MakePort;
    // Key of the log-entry message queue; tests give one of their own.
    int LogEntryQueueKey = 1238;
};

class Tarvo {
public:
    Tarvo(ui::Application& ui, StartArgs args);
    ~Tarvo();
    Tarvo(const Tarvo&) = delete;
    Tarvo& operator=(const Tarvo&) = delete;

    // Creates the windows in their order, decides the data folder and opens the
    // configuration store. Returns false when the program must stop (a message
    // has been shown; ExitCode() tells the code).
    bool Create();
    int ExitCode() const { return exit_code_; }
    // Every window that exists now, the main window first.
    const std::vector<ui::Form*>& Windows() const { return windows_; }
    // Runs the event loop with the main window until it closes.
    int Run();
    // Releases the windows, then the configuration store, which writes the
    // file when anything changed. Runs once; the destructor calls it too.
    void Shutdown();

    // Status line message kept for `hold` ticks before the radio status may replace it.
    void ShowStatus(const std::string& text, int hold);
    // An error box titled with the application title.
    void ErrorBox(const std::string& text);
    void WarningBox(const std::string& text);

    ui::Application& UI;
    StartArgs Args;

    // Folders and file names (decided at creation).
    std::string ProgramFolder, ConfigFileName, DataFolder, ShortcutsFileName;
    // Where the files shipped with the program are read from.
    std::string ShippedFiles;
    app::ConfigStore Config;
    app::Settings Settings;
    // Options of ours given on the command line.
    bool Simulate = false;
    // The simulated radio of --simulate; its terminal is the serial port of
    // this run only, never written to the configuration.
    std::unique_ptr<k3sim::Simulator> Sim;

    // Country and prefix data, loaded once at start, and the own position
    // (longitudes positive to the west).
    logbook::CountryData Countries;
    double OwnLatitude = 0, OwnLongitude = 0;

    radio::LinkState Link;
    radio::RadioState Radio;
    terminal::TerminalState Terminal;
    int FormState = 2;
    std::string CustomFontName;

    // Windows created at start, in their creation order (see Create).
    std::unique_ptr<TfrmMain> frmMain;
    std::unique_ptr<settings::TfrmSettings> frmSettings;
    std::unique_ptr<TfrmMacro> frmMacro;
    std::unique_ptr<TfrmChooser> frmChooser;
    std::unique_ptr<TfrmTrace> frmTrace;
    std::unique_ptr<TfrmBand> frmBand;
    std::unique_ptr<TfrmShortcut> frmShortcut;

    // The subsystems, each the owner of its behaviour.
    std::unique_ptr<MainShell> Shell;
    std::unique_ptr<radio::RadioLink> RadioLinkPtr;
    std::unique_ptr<logbook::Logbook> Log;
    std::unique_ptr<logbook::ContactEntry> Entry;
    std::unique_ptr<logbook::LogEntryQueue> LogQueue;
    std::unique_ptr<terminal::Receiver> Receiver;
    std::unique_ptr<terminal::Transmitter> Transmitter;
    std::unique_ptr<terminal::Macros> MacroSet;
    std::unique_ptr<radio::BandControl> Bands;
    std::unique_ptr<radio::ShortcutList> Shortcuts;

    MainShell& shell() { return *Shell; }
    // The settings dialog over the keys of the store (wire_settings.cpp).
    std::unique_ptr<settings::KeyStore> SettingsKeys;
    void CreateSettingsDialog();
    void btnSettingsClick();

    // Steps of the main window's life, in the order they run.
    void MainWindowCreate();
    void MainWindowShow();
    void MainWindowCloseQuery(bool& canClose);
    void MainWindowClose();
    void MainWindowDestroy();
    void ApplyFonts();
    // The main timer's tick: every step of the program's own, in its order.
    void TimerTimer();

    // The serial device name the connect uses ("COM 2" when none is set).
    std::string ComPortName() const;
    // Idle texts of the display panel (at start and at disconnect).
    void ShowIdleDisplay();
    // What a connect resets besides the radio state.
    void OnRadioStateReset();

    // Call points of subsystems that are built later: each is where that
    // subsystem joins the start, the tick, the radio's mode or the end.
    enum class Waterfall { CW, PSK };
    void LoadCountryAndPrefixData();
    void ComputeOwnPosition();
    bool CountryDataLoaded() const;
    void LoadLogIfPresent();
    void BackupLogIfAsked();
    void LoadDefaultMacros();
    bool MacroSetModified() const;
    std::string CurrentMacroFile() const;
    void SelectMacroSetForMode(int modeClass, const std::string& wantedFile);
    void RestartMacroRepeatIfPending();
    // Stops the macro-repeat countdown, running or armed, and drops its
    // text; true when there was one.
    bool AbortMacroRepeat();
    void CreateWaterfalls() {}
    void StartWaterfall(Waterfall) {}
    void StopWaterfall(Waterfall) {}
    void CloseWaterfall(Waterfall) {}
    void CloseWaterfallsForDisconnect() {}
    void ReleaseWaterfalls() {}
    void OpenLogEntryQueue();
    void PollLogEntryQueue();
    void UpdateSaveButton();
    // Contact entry and the worked-before check.
    // Creates the logbook, the contact entry and the log-entry queue.
    void CreateLogbook();
    bool QsoInProgress() const;
    void StartContact();
    void NewContact();
    void EndContact();
    void SaveContact();
    void FillFreqAndMode();
    void CheckWorkedBefore(const std::string& call, const std::string& band, const std::string& mode);
    // After a contact was saved: the eQSL decision and upload.
    void EqslAfterSave(const logbook::SavedContact& contact) {}
    void AppendFldigiText() {}
    bool FldigiActive() const { return false; }
    // The modem's audio offset in Hz; -1 when fldigi does not answer.
    int FldigiGetCarrier() { return 0; }
    // The modem program's side of the transmit path.
    std::string FldigiVersion() const { return {}; }
    void FldigiAddTx(const std::string& bytes) {}
    void FldigiTransmit() {}
    void FldigiReceive() {}
    void FldigiAbort() {}
    void FldigiClearTx() {}
    void FldigiClearRx() {}
    void FldigiSetFrequency(double hz) {}
    void SetFldigiMode(const std::string& mode) {}
    void StartFldigiTimer() {}
    void StartUpdateTimer();
    void ReleaseReceiveText();
    void TransmitStep();
    void UpdateBandModeButtons();
    void LoadShortcuts();
    void ClearShortcuts();
    void CloseClusterWindow() {}

private:
    void CreateWindows();
    void StartSimulator();
    std::vector<ui::Form*> windows_;
    bool created_ = false;
    bool shown_ = false;
    bool shut_down_ = false;
    bool config_open_ = false;
    int exit_code_ = 0;
};
