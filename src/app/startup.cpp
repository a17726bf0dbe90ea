// The main window's creation, show, close and destroy steps.
#include <ctime>

#include <fmt/format.h>

#include "app/data_folder.h"
#include "app/main_form.h"
#include "app/main_shell.h"
#include "app/tarvo.h"
#include "contest/contest_aids.h"
#include "app/linked_rig.h"
#include "cluster/cluster_window.h"
#include "rigserver/rig_server.h"
#include "app/window_pos.h"
#include "platform/atomic_file.h"
#include "platform/serial_port.h"
#include "prop/prop_form.h"
#include "radio/band_control.h"
#include "radio/band_form.h"
#include "radio/display_presenter.h"
#include "radio/radio_link.h"
#include "radio/shortcut_form.h"
#include "radio/shortcuts.h"
#include "radio/trace_form.h"
#include "entry/contact_entry.h"
#include "logbook/geometry.h"
#include "backup/log_backup.h"
#include "entry/log_entry_queue.h"
#include "logbook/logbook.h"
#include "platform/code_pages.h"
#include "terminal/macros.h"
#include "terminal/receive_text.h"
#include "terminal/transmit.h"
#include "waterfall/waterfalls.h"
#include "wsjtx/wsjtx_link.h"

namespace {
const char* const kSection = config::kSettingsSection;
constexpr ui::Color kDisplayText = 0x101810;
}  // namespace

void Tarvo::MainWindowCreate() {
    TfrmMain& f = *frmMain;
    f.DoubleBuffered = true;
    f.WaterfallPanel.DoubleBuffered = true;
    f.lbFreq.SetTop(14);
    f.lbFreq2.SetTop(16);
    f.btnProp.Tag = 0;  // the first picture of the sun images

    Link.ParserEnabled = true;
    Link.Connected = false;
    CreateRadio();
    Display->ShowIdle();
    CreateLog();
    CreateTerminal();
    CreateWaterfall();
    CreateFldigi();
    CreateRigServer();
    CreateExchange();
    CreateOnline();
    CreateCluster();
    CreateContest();
    CreateStationNet();
    CreateLotw();
    CreateCallbook();
    CreateWsjtx();
    WireMainWindow();
    WireRadio();
    WireLog();
    WireTerminal();
    WireWaterfall();
    WireExchange();
    WireFldigi();
    WireOnline();
    WireCluster();
    WireContest();
    WireStationNet();
    WireLotw();
    WireCallbook();
    WireWsjtx();

    app::StartEnvironment env = app::StartEnvironment::FromProcess();
    const std::string home = Args.GetEnv("HOME");
    if (!home.empty()) env.Home = home;
    if (!Args.ExePath.empty()) env.ExePath = Args.ExePath;
    const app::AppPaths paths = app::DecidePaths(env, Args.Words);
    ProgramFolder = paths.ProgramFolder;
    ShippedFiles = paths.ShippedFiles;
    ConfigFileName = paths.ConfigFileName;
    DataFolder = paths.DataFolder;

    // The status bar's pictures are among the shipped files, known only now.
    f.btnProp.SetPicture(prop::SunPictureFile(ShippedFiles, f.btnProp.Tag));
    f.btnDXCluster.SetPicture(ShippedFiles + "status/cluster.png");
    f.btnFldigi.SetPicture(ShippedFiles + "status/fldigi.png");
    f.btnSndProps.SetPicture(ShippedFiles + "status/sound.png");

    app::FolderResult folder = app::CreateDataFolder(paths);
    if (!folder) {
        UI.ErrorBox(fmt::format("Unable to create data folder in {}", DataFolder));
        exit_code_ = 0;
        UI.Terminate(0);
        return;
    }
    first_start_ = !platform::FileExists(paths.ConfigFile);
    config::StoreResult opened = Config.ConfigOpen(paths.ConfigFile);
    if (!opened) {
        UI.ErrorBox(fmt::format("Unable to open configuration file {}\n{}", paths.ConfigFile,
                                opened.error));
        UI.Terminate(0);
        return;
    }
    config_open_ = true;
    platform::RemoveStaleTemporaries(paths.ConfigFile, std::time(nullptr));
    // Read before the simulated radio starts, which takes the radio named.
    const config::StartContext ctx =
        config::StartContext::FromSystem(DataFolder, platform::SystemCharset(Args.GetEnv));
    Settings = config::ReadStartSettings(Config, ctx);
    saved_settings_ = Settings;
    ShortcutsFileName = paths.ShortcutsFileName;
    app::RestoreWindowPos(Config, kSection, "WindowPos", f);
}

void Tarvo::ApplyFonts() {
    TfrmMain& f = *frmMain;
    const ui::Font windowFont = f.GetFont();
    for (ui::Control* c : std::initializer_list<ui::Control*>{&f.lbFreq, &f.lbFreq2, &f.lbRIT,
                                                              &f.lbSplit, &f.lbTxRx, &f.cbMode})
        c->SetFont(windowFont);

    ui::Font font = f.GetFont();
    CustomFontName.clear();
    if (app::RestoreFont(Config, kSection, "Font", font)) {
        f.SetFont(font);
        CustomFontName = font.Name;
    }
    const int size = f.GetFont().Size;
    const int small = size == 0 ? 7 : size - 1;

    auto isIn = [](ui::Control* c, ui::Control* group) {
        for (ui::Control* p = c->Parent(); p; p = p->Parent())
            if (p == group) return true;
        return false;
    };
    f.ForEachControl([&](ui::Control& c) {
        ui::Font cf = c.GetFont();
        if (c.GetKind() == ui::Kind::Label) {
            if (!CustomFontName.empty()) cf.Name = CustomFontName;
            if (isIn(&c, &f.GroupBox2)) cf.Size = small;
            else if (isIn(&c, &f.pnDisplay)) {
                cf.Size = size;
                // The display is a fixed pale picture: its texts stay dark
                // whatever text colour the desktop's theme gives labels.
                if (cf.Colour == ui::clDefault) cf.Colour = kDisplayText;
            }
        } else if (c.GetKind() == ui::Kind::Button) {
            if (!CustomFontName.empty()) cf.Name = CustomFontName;
            if (c.Tag == 20) cf.Size = small;
        } else {
            return;
        }
        c.SetFont(cf);
    });

    auto with = [](ui::Control& c, auto fn) {
        ui::Font x = c.GetFont();
        fn(x);
        c.SetFont(x);
    };
    with(f.lbFreq, [](ui::Font& x) {
        x.Size = 12;
        x.Bold = true;
    });
    with(f.lbFreq2, [](ui::Font& x) { x.Size = 10; });
    with(f.lbRIT, [](ui::Font& x) { x.Colour = ui::clRed; });
    with(f.lbSplit, [](ui::Font& x) { x.Colour = ui::clRed; });
    with(f.lbTxRx, [](ui::Font& x) { x.Bold = true; });
    with(f.cbMode, [&](ui::Font& x) { x.Size = small; });
    f.cbMode.SetHeight(f.edFreq.Height());

    if (!CustomFontName.empty()) {
        const ui::Font custom = f.GetFont();
        with(f.btnConnect, [&](ui::Font& x) {
            x = custom;
            x.Bold = true;
        });
        f.sgLog.SetFont(custom);
        for (auto& b : f.btnMacro)
            with(*b, [&](ui::Font& x) {
                x.Name = custom.Name;
                x.Size = custom.Size;
            });
        for (ui::Form* w : Windows())
            if (w != frmMain.get()) w->SetFont(custom);
    }
    if (Cluster) Cluster->ApplyFont(f.GetFont());
}

void Tarvo::MainWindowShow() {
    if (shown_) return;
    shown_ = true;
    TfrmMain& f = *frmMain;

    ApplyFonts();
    UI.ProcessMessages();

    if (Sim && Settings.RadioModel == config::Model::None) {
        // The demo is a K3 when no radio is set; in memory only.
        Settings.Radio = "Elecraft K3";
        Settings.RadioModel = config::Model::K3;
    }
    FormState = Settings.FormState;
    Shell->ArrangePanels(FormState);

    f.btnSaveMacros.SetEnabled(false);
    f.txLookup.SetHint(Settings.LookupHint1);
    f.txLookup2.SetHint(Settings.LookupHint2);
    f.txLookup.SetVisible(false);
    f.txLookup2.SetVisible(false);
    f.imgSpot.SetVisible(false);

    Countries = logbook::LoadCountryData(ShippedFiles);
    f.btnConnect.SetVisible(Settings.ComPortSet || Sim != nullptr);

    Radio.PowerWatts = Settings.PowerWatts;
    Radio.Antenna = 1;
    f.KeyPreview = Settings.Enable_PowerMate;

    f.edExchs.SetEnabled(Settings.Contest_mode);
    f.edExchr.SetEnabled(Settings.Contest_mode);

    f.cbRxUpperCase.SetChecked(Settings.CW_Uppercase_1);
    f.cbCWUpperCase.SetChecked(Settings.CW_Uppercase_2);

    Terminal.RxCharset = Settings.RX_Charset;
    Terminal.TxCharset = Settings.TX_Charset;
    for (auto& item : f.mnuCharset->Items()) item->Checked = item->Tag == Settings.RX_Charset;

    LogQueue->Open(Args.LogEntryQueueKey);
    Waterfalls->Create(Settings.Sound_Device, Settings.CW_Center_Freq);

    Bands->UpdateBandModeButtons();
    Shell->LayoutStatusButtons();
    for (ui::Control* c :
         std::initializer_list<ui::Control*>{&f.WaterfallPanel, &f.btnSpot, &f.cbRxUpperCase,
                                             &f.cbPSK31AFC, &f.cbTXLock, &f.cbCWUpperCase})
        c->SetVisible(false);

    if (auto pos = logbook::OwnPosition(Countries, Settings.My_Locator, Settings.My_Call))
        OwnPosition = *pos;
    if (!Countries.CountryDataLoaded()) Status->Show("Warning: Country/prefix data not found");

    // What rewrites of an earlier run left when it was killed before their rename.
    if (!Settings.Log_File.empty()) {
        const std::time_t start = std::time(nullptr);
        platform::RemoveStaleTemporaries(Settings.Log_File, start);
        platform::RemoveStaleTemporaries(logbook::BackupFileName(Settings.Log_File), start);
    }
    Log->SetLogFileName(Settings.Log_File);
    if (platform::FileExists(Settings.Log_File)) Log->LoadLog();
    MacroSet->LoadDefaultMacros();

    StartFldigiTimer();
    f.Update_Timer.SetEnabled(Settings.Update_Check);
    f.btnProp.SetHint(Settings.Update_Check ? "Waiting for update"
                                            : "Propagation updates not enabled");
    StartRigServer();
    StartWsjtx();
    StartCluster();
    StartStationNet();
    Contest->ApplySettings();
    Shell->LayoutStatusButtons();
    // The settings dialog shows the values just read.
    f.btnSettings.SetEnabled(true);
    // A new operator sets the call, locator and radio before logging or
    // connecting; Cancel keeps the built-in values.
    if (first_start_) {
        first_start_ = false;
        btnSettingsClick(true);
    }
}

void Tarvo::MainWindowCloseQuery(bool& canClose) {
    TfrmMain& f = *frmMain;
    canClose = true;
    if (Entry->QsoInProgress && !f.edCall.Text().empty()) {
        if (UI.MessageDlg("Abandon contact with " + f.edCall.Text() + "?", UI.Title,
                          ui::MsgType::Confirmation, ui::mbYesNo) == ui::ModalResult::No) {
            canClose = false;
            return;
        }
    }
    if (f.btnSaveMacros.Enabled()) {
        if (UI.MessageDlg("Discard unsaved macro changes?", UI.Title, ui::MsgType::Confirmation,
                          ui::mbYesNo) == ui::ModalResult::No)
            canClose = false;
    }
}

void Tarvo::MainWindowClose() {
    // Before the disconnect, so a client's transmitter key is released first.
    RigServer->Stop();
    // The marks it set in WSJT-X go with the program.
    Wsjtx->Stop();
    // Its settings are written while the store is still open.
    Cluster->Close();
    if (Link.Connected) {
        RadioLinkPtr->DisconnectRadio();
        UI.Delay(1000);
    }
    StoreRunningValues(true);
    const std::string target = Settings.Backup_File.empty()
                                   ? logbook::BackupFileName(Log->LogFileName())
                                   : Settings.Backup_File;
    logbook::BackupLog(*Log, Settings.Backup_Log, target);
}

void Tarvo::MainWindowDestroy() {
    if (Waterfalls) Waterfalls->Release();
    if (RadioLinkPtr && RadioLinkPtr->PortOpen()) {
        RadioLinkPtr->Port().Purge();
        UI.Delay(1000);
    }
    if (RadioLinkPtr) RadioLinkPtr->Port().Close();
}
