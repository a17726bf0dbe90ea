// The application object: owns the configuration, the windows and the
// subsystems, runs the start-up steps and the main tick in their order, and
// wires the subsystems' events to one another (one src/app/wire_<name>.cpp
// file per subsystem). Nothing of the program lives outside it, so several
// instances can run in one test process.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "radio/simulated_radio.h"
#include "config/config_store.h"
#include "config/settings.h"
#include "fldigi/xmlrpc.h"
#include "logbook/country_data.h"
#include "logbook/geometry.h"
#include "pictures/band_activity.h"
#include "pictures/great_circle_map.h"
#include "platform/job_runner.h"
#include "radio/radio_state.h"
#include "terminal/terminal_state.h"
#include "ui/application.h"
#include "ui/status_line.h"

class TfrmMain;
class TfrmTrace;
class TfrmBand;
class TfrmShortcut;
class TfrmMacro;
class TfrmChooser;
class MainShell;
namespace radio {
class RadioLink;
class DisplayPresenter;
class RadioModem;
struct Modems;
class BandControl;
class ShortcutList;
}  // namespace radio
namespace pictures {
class TfrmRateGraph;
class TfrmGreatCircleMap;
class WorldOutlines;
}  // namespace pictures
namespace platform {
class SerialPort;
class HttpClient;
class JobRunner;
}  // namespace platform
namespace fldigi {
class FldigiLink;
class FldigiModem;
}  // namespace fldigi
namespace logbook {
class Logbook;
class ContactEntry;
class LogEntryQueue;
}  // namespace logbook
namespace logbook {
class TfrmEditRec;
class TfrmDetail;
class TfrmStats;
class LogWindow;
class TfrmLog;
}  // namespace logbook
namespace rotator {
class Rotator;
}  // namespace rotator
namespace awards {
class TfrmAwards;
}  // namespace awards
namespace terminal {
class Receiver;
class Transmitter;
class Macros;
}  // namespace terminal
namespace settings {
class TfrmSettings;
}
namespace waterfall {
class Waterfalls;
}
namespace rigserver {
class RigServer;
}
namespace exchange {
class LogStore;
class AdifImporter;
class TfrmExport;
class EqslUploader;
struct EqslAccount;
}  // namespace exchange
namespace prop {
class Propagation;
class TfrmProp;
}  // namespace prop
namespace cluster {
class ClusterWindow;
class TfrmClusterClient;
}  // namespace cluster
namespace contest {
class ContestAids;
}
namespace app {
class LinkedRig;
class ClusterPeers;
}  // namespace app
namespace stationnet {
class StationNet;
class TfrmPositions;
}  // namespace stationnet
namespace lotw {
class Lotw;
}
namespace callbook {
class Callbook;
}
namespace wsjtx {
class Link;
struct Instance;
}  // namespace wsjtx

// What the program was started with.
struct StartArgs {
    std::vector<std::string> Words;  // command-line words after the program name
    std::function<std::string(const std::string&)> GetEnv;  // environment lookup
    std::string ExePath;                                    // the running executable
    // Serial port factory; tests may give a fake. Empty: the real termios port.
    std::function<std::unique_ptr<platform::SerialPort>()> MakePort;
    // Key of the log-entry message queue; tests give one of their own.
    int LogEntryQueueKey = 1238;
    // The radio of --simulate (src/simulate/); empty: the option cannot be used.
    radio::SimulatorFactory MakeSimulator;
    // How fldigi's XML-RPC requests travel; tests may give one. Empty: HTTP to
    // fldigi on this machine.
    fldigi::RpcTransport FldigiTransport;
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

    ui::Application& UI;
    StartArgs Args;
    // The one way work leaves the main thread: every subsystem that runs
    // something off it is handed this runner. Made before the subsystems and
    // ended after them, so no result arrives for a subsystem that is gone.
    platform::JobRunner Jobs;

    // Folders and file names (decided at creation).
    std::string ProgramFolder, ConfigFileName, DataFolder, ShortcutsFileName;
    // Where the files shipped with the program are read from.
    std::string ShippedFiles;
    config::ConfigStore Config;
    config::Settings Settings;
    // Options of ours given on the command line.
    bool Simulate = false;
    // The simulated radio of --simulate; its terminal is the serial port of
    // this run only, never written to the configuration.
    std::unique_ptr<radio::SimulatedRadio> Sim;

    // Country and prefix data, loaded once at start, and the own position
    // (longitudes positive to the west).
    logbook::CountryData Countries;
    logbook::LatLon OwnPosition;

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
    std::unique_ptr<logbook::TfrmEditRec> frmEditRec;
    std::unique_ptr<logbook::TfrmDetail> frmDetail;
    std::unique_ptr<logbook::TfrmStats> frmStats;
    std::unique_ptr<logbook::TfrmLog> frmLog;
    std::unique_ptr<awards::TfrmAwards> frmAwards;
    std::unique_ptr<exchange::TfrmExport> frmExport;

    // The status line of the main window, shared by every subsystem.
    std::unique_ptr<ui::StatusLine> Status;
    // The subsystems, each the owner of its behaviour.
    std::unique_ptr<MainShell> Shell;
    std::unique_ptr<radio::RadioLink> RadioLinkPtr;
    std::unique_ptr<radio::DisplayPresenter> Display;
    std::unique_ptr<radio::RadioModem> OwnModem;
    std::unique_ptr<radio::Modems> Modems;
    std::unique_ptr<logbook::Logbook> Log;
    std::unique_ptr<logbook::ContactEntry> Entry;
    std::unique_ptr<logbook::LogEntryQueue> LogQueue;
    std::unique_ptr<logbook::LogWindow> LogWin;
    std::unique_ptr<rotator::Rotator> AntennaRotator;
    std::unique_ptr<terminal::Receiver> Receiver;
    std::unique_ptr<terminal::Transmitter> Transmitter;
    std::unique_ptr<terminal::Macros> MacroSet;
    std::unique_ptr<radio::BandControl> Bands;
    std::unique_ptr<radio::ShortcutList> Shortcuts;
    // The CW and PSK/RTTY waterfalls.
    std::unique_ptr<waterfall::Waterfalls> Waterfalls;
    std::unique_ptr<platform::HttpClient> FldigiHttp;
    std::unique_ptr<fldigi::RpcClient> FldigiRpc;
    std::unique_ptr<fldigi::FldigiLink> Fldigi;
    std::unique_ptr<fldigi::FldigiModem> FldigiModem;
    std::unique_ptr<app::LinkedRig> SharedRig;
    std::unique_ptr<rigserver::RigServer> RigServer;
    // The log as the log exchange sees it, and the ADIF import.
    std::unique_ptr<exchange::LogStore> ExchangeLog;
    std::unique_ptr<exchange::AdifImporter> Importer;
    std::unique_ptr<exchange::EqslUploader> Eqsl;
    std::unique_ptr<prop::Propagation> Prop;
    // The propagation window, while it is open.
    std::unique_ptr<prop::TfrmProp> frmProp;

    // After an upload: the call's last record marked eQSL-sent, the log rewritten.
    void EQSLSent(const std::string& call);
    // A propagation reply arrived: the button's picture and hint, the version notice.
    void PropagationDone();
    void btnPropClick();
    // The eQSL account and service address as set now.
    exchange::EqslAccount EqslAccountNow() const;
    // What the cluster asks of the rest of the program, and its window, at
    // most one, opened on demand.
    std::unique_ptr<app::ClusterPeers> ClusterPeers;
    std::unique_ptr<cluster::ClusterWindow> Cluster;
    // The partial call check, the call history, the band map and the rate.
    std::unique_ptr<contest::ContestAids> Contest;
    // The station network (several positions sharing one log).
    std::unique_ptr<stationnet::StationNet> Net;
    std::unique_ptr<stationnet::TfrmPositions> frmPositions;  // made when first opened
    void StartStationNet();
    void OpenPositions();
    // The pictures (wire_pictures.cpp): windows made when first opened, the
    // outlines read then, the cluster's spots of the last hour.
    std::unique_ptr<pictures::TfrmRateGraph> frmRateGraph;
    std::unique_ptr<pictures::TfrmGreatCircleMap> frmMap;
    std::unique_ptr<pictures::WorldOutlines> WorldMap;
    pictures::RecentSpots Spots;
    void OpenGreatCircleMap();
    // Logbook of the World (upload through tqsl, confirmations) and the
    // call-book look-up of the entry (wire_lotw.cpp, wire_callbook.cpp).
    std::unique_ptr<lotw::Lotw> Lotw;
    std::unique_ptr<callbook::Callbook> Callbook;
    // The link with WSJT-X, listening while WSJTX_UDP is on.
    std::unique_ptr<wsjtx::Link> Wsjtx;

    // The main timer's tick: every step of the program's own, in its order.
    void TimerTimer();
    // Starts the fldigi poll when Use_Fldigi is on (at start, after the settings dialog).
    void StartFldigiTimer();

private:
    // Steps of the main window's life, in the order they run (startup.cpp).
    void MainWindowCreate();
    void MainWindowShow();
    void MainWindowCloseQuery(bool& canClose);
    void MainWindowClose();
    void MainWindowDestroy();
    void ApplyFonts();
    void CreateWindows();
    void StartSimulator();
    // The serial device name the connect uses ("COM 2" when none is set).
    std::string ComPortName() const;
    // Takes the values the program changes as it runs (the window position,
    // the panels, the case boxes, the macro set) into the store; at exit
    // the ones saved then are written whether or not they changed.
    void StoreRunningValues(bool atExit);
    // Writes the configuration file when anything in it changed, so that a
    // crash loses nothing the operator set; from the main tick and after OK.
    void SaveConfigWhenIdle();

    // The subsystems are made in this order, then wired (wire_<name>.cpp).
    void CreateRadio();
    void CreateLog();
    void CreateTerminal();
    void CreateWaterfall();
    void CreateFldigi();
    void CreateRigServer();
    void CreateExchange();
    void CreateOnline();
    // Listens when Rig_Server is set; again after the settings change.
    void StartRigServer();
    // The WSJT-X link (wire_wsjtx.cpp): listens when WSJTX_UDP is set, again
    // after its settings change; its state on the status bar; a DX call of
    // WSJT-X into an empty entry.
    void CreateWsjtx();
    void WireWsjtx();
    void StartWsjtx();
    void ShowWsjtxState();
    void WsjtxDxCall(const wsjtx::Instance& instance);
    void CreateCluster();
    void WireCluster();
    void CreateContest();
    void CreateStationNet();
    void WireStationNet();
    void ShowNetState();
    void WireContest();
    void WireContestWindows();
    void CreateLotw();
    void WireLotw();
    void WireLotwWindows();
    void CreateCallbook();
    void WireCallbook();
    // Puts the shipped node list into a data folder that has none.
    void StartCluster();
    void WireMainWindow();
    void WireRadio();
    void WireLog();
    void WireTerminal();
    void WireWaterfall();
    void WireExchange();
    void WireOnline();
    void WireFldigi();
    // The status-bar button that starts fldigi.
    void btnFldigiClick();
    // The windows other than the main window, as CreateWindows makes them.
    void WireRadioWindows();
    void WireTerminalWindows();
    // The record editor, the details and statistics windows, and the log
    // window over the main window's grid and menu (wire_logwindow.cpp).
    void CreateRecordEditor();
    void CreateStatisticsWindows();
    void WireLogWindow();
    void ReleaseLogWindow();
    void ShowLogWindow();
    void WireRotator();
    void ReleaseRotator();
    void ConfigureRotator(const config::Settings& v);
    // Turns the antenna to the call (or locator) in the entry.
    void TurnAntenna(bool longPath);
    void TurnAntennaTo(const std::string& call, const std::string& grid, bool longPath);
    void WireRotatorKeys(cluster::TfrmClusterClient& form);
    void WireExchangeWindows();
    void WirePictures();
    std::optional<pictures::MapTarget> MapTargetNow() const;
    long long UtcMinuteNow() const;
    // The settings dialog (wire_settings.cpp).
    void CreateSettingsDialog();
    // firstStart: nothing has been stored yet, and nothing is written before
    // the operator's answer.
    void btnSettingsClick(bool firstStart = false);

    std::vector<ui::Form*> windows_;
    // Settings as the store holds them, to write only what changed since.
    config::Settings saved_settings_;
    bool config_save_failed_ = false;
    // The DX call and grid the link put into the entry, until they are logged.
    std::string wsjtx_call_, wsjtx_grid_;
    bool created_ = false;
    bool shown_ = false;
    bool shut_down_ = false;
    bool config_open_ = false;
    // No configuration file existed at the start: the settings dialog opens
    // first, so that the call, locator and radio are set before anything else.
    bool first_start_ = false;
    int exit_code_ = 0;
};
