// The settings dialog: its pages in their order, the controls of each page,
// the rules between them and the checks on leaving a box. Which key each
// control shows is the settings table's (config/settings_table.h). Opening
// fills it from the program's current values; OK decides the new values
// (DecideSettings), stores the table's keys and raises the events through
// which the rest of the program applies them at once.
#pragma once

#include <array>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/config_store.h"
#include "config/settings.h"
#include "config/settings_table.h"
#include "settings/settings_values.h"
#include "ui/controls.h"
#include "ui/event.h"
#include "ui/form.h"

namespace settings {

class TfrmSettings : public ui::Form {
public:
    // store: the configuration, whose section "Settings" the dialog reads
    // and writes. clusterListFile: the path of the cluster list, whose
    // presence enables the chooser button beside the cluster host.
    TfrmSettings(ui::Application& ui, config::ConfigStore& store, std::string clusterListFile);
    ~TfrmSettings() override;

    ui::PageControl PageControl1{*this, "PageControl1"};

    // "Logging"
    ui::TabSheet tsLogging{PageControl1, "tsLogging", "Logging"};
    ui::GroupBox gbLog{tsLogging, "gbLog", " Log settings "};
    ui::Label lbMyCall{gbLog, "lbMyCall", "Your call:"};
    ui::Edit edMyCall{gbLog, "edMyCall"};
    ui::Label lbLogFile{gbLog, "lbLogFile", "Log file:"};
    ui::Edit edLogFile{gbLog, "edLogFile"};
    ui::Button btnBrwse{gbLog, "btnBrwse", "..."};
    ui::CheckBox cbBackupLog{gbLog, "cbBackupLog", "Back up log at shutdown"};
    ui::Label lbBackupFile{gbLog, "lbBackupFile", "Backup:"};
    ui::Edit edBackupFile{gbLog, "edBackupFile"};
    ui::Button btnBrwse1{gbLog, "btnBrwse1", "..."};
    ui::CheckBox cbRpts{gbLog, "cbRpts", "Real signal reports"};
    ui::Label lbLocator{gbLog, "lbLocator", "Locator:"};
    ui::Edit edLocator{gbLog, "edLocator"};
    ui::Label lbPwr{gbLog, "lbPwr", "Power:"};
    ui::Edit edPwr{gbLog, "edPwr"};
    ui::Label lbW{gbLog, "lbW", "W"};
    ui::Label lbAnt1{gbLog, "lbAnt1", "Antenna 1:"};
    ui::Edit edAnt1{gbLog, "edAnt1"};
    ui::Label lbAnt2{gbLog, "lbAnt2", "2:"};
    ui::Edit edAnt2{gbLog, "edAnt2"};
    ui::CheckBox cbAutoParse{gbLog, "cbAutoParse", "Parse received text into log fields"};
    ui::CheckBox cbAutoSpot{gbLog, "cbAutoSpot", "Spot calls from received text"};

    // "Radio control"
    ui::TabSheet tsRadio{PageControl1, "tsRadio", "Radio control"};
    ui::GroupBox gbRadio{tsRadio, "gbRadio", " Radio control settings "};
    ui::Label lbRadio{gbRadio, "lbRadio", "Radio:"};
    ui::ComboBox cbRadio{gbRadio, "cbRadio"};
    ui::Label lbComPort{gbRadio, "lbComPort", "Port:"};
    ui::ComboBox cbComPort{gbRadio, "cbComPort", ui::ComboBox::Style::DropDown};
    ui::Label lbSpeed{gbRadio, "lbSpeed", "Speed:"};
    ui::ComboBox cbSpeed{gbRadio, "cbSpeed"};
    ui::CheckBox cbRev204{gbRadio, "cbRev204", "Rev 2.04+ f/w"};
    ui::CheckBox cbCommTrace{gbRadio, "cbCommTrace", "Debug Window"};
    ui::CheckBox cbCWRev{gbRadio, "cbCWRev", "Use CW Rev"};
    ui::CheckBox cbPowerMate{gbRadio, "cbPowerMate", "Enable Griffin PowerMate support"};

    // "Contest"
    ui::TabSheet tsContest{PageControl1, "tsContest", "Contest"};
    ui::GroupBox gbContest{tsContest, "gbContest", " Contest settings "};
    ui::CheckBox cbContest{gbContest, "cbContest", "Contest mode"};
    ui::Label lbContestStart{gbContest, "lbContestStart", "Contest start:"};
    ui::Edit edContestStartDate{gbContest, "edContestStartDate"};
    ui::Edit edContestStartTime{gbContest, "edContestStartTime"};
    ui::RadioGroup rgDuplicates{gbContest, "rgDuplicates", " Duplicate checking "};
    ui::CheckBox cbIncExch{gbContest, "cbIncExch", "Increment exchange"};
    ui::GroupBox cgAlerts{gbContest, "cgAlerts", " Alerts "};
    std::array<std::unique_ptr<ui::CheckBox>, 4> cbAlert;  // cgAlerts0 .. cgAlerts3

    // "eQSL"
    ui::TabSheet tsEQSL{PageControl1, "tsEQSL", "eQSL"};
    ui::GroupBox gbEQSL{tsEQSL, "gbEQSL", " eQSL settings "};
    ui::Label lbEQSLUser{gbEQSL, "lbEQSLUser", "eQSL username:"};
    ui::Edit edEQSLUser{gbEQSL, "edEQSLUser"};
    ui::Label lbEQSLPassword{gbEQSL, "lbEQSLPassword", "eQSL password:"};
    ui::Edit edEQSLPassword{gbEQSL, "edEQSLPassword"};
    ui::Label lbAutoEQSL{gbEQSL, "lbAutoEQSL", "Auto eQSL:"};
    ui::ComboBox cbAutoEQSL{gbEQSL, "cbAutoEQSL"};

    // "Soundcard"
    ui::TabSheet tsSoundcard{PageControl1, "tsSoundcard", "Soundcard"};
    ui::GroupBox gbSoundcard{tsSoundcard, "gbSoundcard", " Soundcard and Datamode settings  "};
    ui::CheckBox cbUseSoundcard{gbSoundcard, "cbUseSoundcard", "Use Soundcard"};
    ui::Label lbRxSoundCard{gbSoundcard, "lbRxSoundCard"};
    ui::ComboBox cbRxSoundCard{gbSoundcard, "cbRxSoundCard", ui::ComboBox::Style::DropDown};
    ui::Label lbTxSoundCard{gbSoundcard, "lbTxSoundCard"};
    ui::ComboBox cbTxSoundCard{gbSoundcard, "cbTxSoundCard", ui::ComboBox::Style::DropDown};
    ui::CheckBox cbCWWaterfall{gbSoundcard, "cbCWWaterfall", "Use CW waterfall"};
    ui::Label lbCWCenterFreq{gbSoundcard, "lbCWCenterFreq", "Center freq:"};
    ui::ComboBox cbCWCenterFreq{gbSoundcard, "cbCWCenterFreq"};
    ui::Label lbHz{gbSoundcard, "lbHz", "Hz"};
    ui::CheckBox cbPSKWaterfall{gbSoundcard, "cbPSKWaterfall", "Use PSK/RTTY waterfall"};
    ui::CheckBox cbUseK3DSP{gbSoundcard, "cbUseK3DSP", "Use K3 DSP modems"};

    // "DX Cluster"
    ui::TabSheet tsDXCluster{PageControl1, "tsDXCluster", "DX Cluster"};
    ui::GroupBox gbDXCluster{tsDXCluster, "gbDXCluster", "DX Cluster settings "};
    ui::Label lbHost{gbDXCluster, "lbHost", "Host:"};
    ui::Edit edHost{gbDXCluster, "edHost"};
    ui::Button btnDXBrwse{gbDXCluster, "btnDXBrwse", "..."};
    ui::Label lbPort{gbDXCluster, "lbPort", "Port:"};
    ui::Edit edPort{gbDXCluster, "edPort"};
    ui::Label lbUserID{gbDXCluster, "lbUserID", "Call:"};
    ui::Edit edUserID{gbDXCluster, "edUserID"};
    ui::Label lbPassword{gbDXCluster, "lbPassword", "Password:"};
    ui::Edit edPassword{gbDXCluster, "edPassword"};
    ui::CheckBox cbShowInfo{gbDXCluster, "cbShowInfo", "Show new countries / prefixes"};

    // "Digimode software"
    ui::TabSheet tsDigimode{PageControl1, "tsDigimode", "Digimode software"};
    ui::GroupBox gbFldigi{tsDigimode, "gbFldigi", " Fldigi "};
    ui::CheckBox cbUseFldigi{gbFldigi, "cbUseFldigi", "Enable Fldigi integration"};
    ui::Label lbFldigiPath{gbFldigi, "lbFldigiPath", "Path to Fldigi:"};
    ui::Edit edFldigiPath{gbFldigi, "edFldigiPath"};
    ui::Button btnBrwseFldigi{gbFldigi, "btnBrwseFldigi", "..."};
    ui::GroupBox gbWSJTX{tsDigimode, "gbWSJTX", " WSJT-X "};

    // "Lookups"
    ui::TabSheet tsLookups{PageControl1, "tsLookups", "Lookups"};
    ui::GroupBox gbLookups{tsLookups, "gbLookups", " Call Lookup URLs "};
    ui::Label lbLookupURL1{gbLookups, "lbLookupURL1", "URL1:"};
    ui::Edit edLookupURL1{gbLookups, "edLookupURL1"};
    ui::Button btnDefault1{gbLookups, "btnDefault1", "Default"};
    ui::Label lbLookupHint1{gbLookups, "lbLookupHint1", "Hint:"};
    ui::Edit edLookupHint1{gbLookups, "edLookupHint1"};
    ui::Label lbLookupURL2{gbLookups, "lbLookupURL2", "URL2:"};
    ui::Edit edLookupURL2{gbLookups, "edLookupURL2"};
    ui::Button btnDefault2{gbLookups, "btnDefault2", "Default"};
    ui::Label lbLookupHint2{gbLookups, "lbLookupHint2", "Hint:"};
    ui::Edit edLookupHint2{gbLookups, "edLookupHint2"};

    // "Misc"
    ui::TabSheet tsMisc{PageControl1, "tsMisc", "Misc"};
    ui::GroupBox gbFont{tsMisc, "gbFont", " Font "};
    ui::Button btnFont{gbFont, "btnFont", "Choose Font..."};
    ui::Button btnFontDefault{gbFont, "btnFontDefault", "Reset default"};
    ui::GroupBox gbOpenURLs{tsMisc, "gbOpenURLs", " Open URLs "};
    ui::Label lbWebBrowser{gbOpenURLs, "lbWebBrowser", "Web browser:"};
    ui::Edit edWebBrowser{gbOpenURLs, "edWebBrowser"};
    ui::Button btnBrwse2{gbOpenURLs, "btnBrwse2", "..."};
    ui::GroupBox gbEncoding{tsMisc, "gbEncoding", " Character Encoding "};
    ui::Label lbEncoding{gbEncoding, "lbEncoding", "Encoding:"};
    ui::ComboBox cbEncoding{gbEncoding, "cbEncoding"};
    ui::GroupBox gbPropagation{tsMisc, "gbPropagation", " Propagation "};

    // "Online": LoTW and the call book; their boxes come from the settings table.
    ui::TabSheet tsOnline{PageControl1, "tsOnline", "Online"};
    ui::GroupBox gbLoTW{tsOnline, "gbLoTW", " Logbook of the World "};
    ui::GroupBox gbCallbook{tsOnline, "gbCallbook", " Call-book look-up "};
    ui::Label lbLookupService{gbCallbook, "lbLookupService", "Service:"};
    ui::ComboBox cbLookupService{gbCallbook, "cbLookupService"};

    ui::Button btnOK{*this, "btnOK", "OK"};
    ui::Button btnCancel{*this, "btnCancel", "Cancel"};

    // Boxes the settings table places on the next free row of their group.
    ui::Edit* edEQSLURL = nullptr;           // eQSL_URL
    ui::CheckBox* cbRigServer = nullptr;     // Rig_Server
    ui::Edit* edRigServerPort = nullptr;     // Rig_Server_Port
    ui::Edit* edRigServerAddress = nullptr;  // Rig_Server_Address
    ui::Edit* edUpdateHost = nullptr;        // Update_Host
    ui::Edit* edFldigiPort = nullptr;        // Fldigi_Port
    ui::CheckBox* cbSCPShow = nullptr;       // SCP_Show
    ui::Edit* edSCPFile = nullptr;           // SCP_File
    ui::Edit* edCallHistoryFile = nullptr;   // Call_History_File
    ui::Edit* edBandMapAge = nullptr;        // Band_Map_Age

    // Fills every control, shows the dialog modally and, when it closes with
    // OK, stores and applies every value. Returns whether it closed with OK.
    // current: the program's values in memory.
    bool Execute(const config::Settings& current);
    // The program's values as the last OK left them.
    const config::Settings& Current() const { return current_; }

    // Lists offered by the boxes; the platform's serial ports unless set.
    std::function<std::vector<std::string>()> ListSerialPorts;
    // Inputs of a sound server, listed after the OSS devices.
    std::function<std::vector<std::string>()> ListSoundInputs;
    // The UTC clock for the contest start; the system clock unless set.
    std::function<std::time_t()> NowUtc;

    // Events of OK, raised in this order at their place among the stores;
    // any number of subscribers each.
    // The own call and locator.
    ui::Event<const std::string&, const std::string&> OnOwnPositionChanged;
    // The log file name changed and the file exists: empty the log and load it.
    ui::Event<const std::string&> OnLoadLog;
    ui::Event<bool> OnContestModeChanged;
    ui::Event<config::Model, const std::string&> OnRadioChanged;
    // Whether a port is set.
    ui::Event<bool> OnComPortChanged;
    // The hints of the two look-up links.
    ui::Event<const std::string&, const std::string&> OnLookupHintsChanged;
    // A font was chosen or reset: the main window takes this font and every
    // window's fonts are applied again.
    ui::Event<const ui::Font&> OnFontChanged;
    // Last: every key is stored. The program takes the values into memory
    // and the subsystems whose keys are among the changed ones follow them.
    ui::Event<const config::Settings&, const config::ChangedKeys&> OnSettingsChanged;
    // The cluster chooser: the node chosen from the cluster list, or nothing
    // when it was cancelled.
    std::function<std::optional<ClusterNode>()> OnChooseCluster;

    // Handlers, named after their controls.
    void FormShow();
    void cbRadioChange();
    void cbBackupLogChange();
    void cbContestClick();
    void cbUseSoundcardClick(const ui::Control* sender);
    void cbUseFldigiClick();
    void edEQSLUserExit();
    void edContestStartDateExit();
    void edContestStartTimeExit();
    void edLocatorExit();
    void edMyCallKeyPress(char32_t& ch);
    void btnBrwseClick();
    void btnBrwse1Click();
    void btnBrwse2Click();
    void btnBrwseFldigiClick();
    void btnDXBrwseClick();
    void btnDefault1Click();
    void btnDefault2Click();
    void btnFontClick();
    void btnFontDefaultClick();

private:
    void PlaceControls();
    void WireEvents();
    // The boxes of the table's rows that the dialog does not declare.
    void MakeTableControls();
    ui::Control& GroupFor(const config::DialogPlace& place);
    ui::Control* ControlOf(const config::SettingRow& row);
    // Shows v in the controls; the values the controls show.
    void Fill(const config::Settings& v);
    config::Settings ShownValues();
    void StoreAndApply();
    void Warn(const std::string& text);
    int NextRow(const ui::Control& group) const;

    config::ConfigStore& store_;
    std::string cluster_list_file_;
    // The program's values as the dialog opened with them, then as OK left them.
    config::Settings current_;
    // What the dialog showed at its opening: current_ with the stored values
    // of the rows that open from the store.
    config::Settings opened_;
    bool font_changed_ = false;
    std::vector<std::unique_ptr<ui::Control>> extra_controls_;
};

}  // namespace settings
