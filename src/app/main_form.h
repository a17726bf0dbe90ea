// The main window: its controls at their design places. Its events are
// connected to the subsystems that own the behaviour in src/app/wire_*.cpp.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "ui/controls.h"
#include "ui/form.h"

class TfrmMain : public ui::Form {
public:
    explicit TfrmMain(ui::Application& ui);
    ~TfrmMain() override;

    // " Radio status "
    ui::GroupBox GroupBox1{*this, "GroupBox1", " Radio status "};
    ui::Button btnConnect{GroupBox1, "btnConnect", "Connect"};
    ui::Button btnSettings{GroupBox1, "btnSettings", "Settings"};
    ui::Panel pnDisplay{GroupBox1, "pnDisplay"};
    ui::Image imgDisplayBkg{pnDisplay, "imgDisplayBkg"};
    ui::Label lbTime{pnDisplay, "lbTime", "--:--:--"};
    ui::Label lbFreq{pnDisplay, "lbFreq", "--.---"};
    ui::Label lbFreq2{pnDisplay, "lbFreq2", "---"};
    ui::Label lbMHz{pnDisplay, "lbMHz", "MHz"};
    ui::Label lbMode{pnDisplay, "lbMode", "---"};
    ui::Label lbRIT{pnDisplay, "lbRIT"};
    ui::Label lbSplit{pnDisplay, "lbSplit"};
    ui::Label lbTxRx{pnDisplay, "lbTxRx"};
    ui::Image imgMeterBkg{pnDisplay, "imgMeterBkg"};
    ui::Image imgMeterFg{pnDisplay, "imgMeterFg"};

    // " Logging "
    ui::GroupBox GroupBox2{*this, "GroupBox2", " Logging "};
    ui::Label lbDate{GroupBox2, "lbDate", "Date"};
    ui::Label lbTimeOn{GroupBox2, "lbTimeOn", "Time"};
    ui::Label lbFreqCap{GroupBox2, "lbFreqCap", "MHz"};
    ui::Label lbModeCap{GroupBox2, "lbModeCap", "Mode"};
    ui::Label lbCall{GroupBox2, "lbCall", "Call"};
    ui::Label lbRSTs{GroupBox2, "lbRSTs", "RST s"};
    ui::Label lbExchs{GroupBox2, "lbExchs", "Exch s"};
    ui::Label lbRSTr{GroupBox2, "lbRSTr", "RST r"};
    ui::Label lbExchr{GroupBox2, "lbExchr", "Exch r"};
    ui::Label lbName{GroupBox2, "lbName", "Name"};
    ui::Label lbQTH{GroupBox2, "lbQTH", "QTH"};
    ui::Label lbGrid{GroupBox2, "lbGrid", "Locator"};
    ui::Label lbNotes{GroupBox2, "lbNotes", "Notes"};
    ui::Edit edDate{GroupBox2, "edDate"};
    ui::Edit edTime{GroupBox2, "edTime"};
    ui::Edit edFreq{GroupBox2, "edFreq"};
    ui::ComboBox cbMode{GroupBox2, "cbMode"};
    ui::Edit edCall{GroupBox2, "edCall"};
    ui::Label txLookup{GroupBox2, "txLookup", " ? "};
    ui::Label txLookup2{GroupBox2, "txLookup2", " ? "};
    ui::Edit edRSTs{GroupBox2, "edRSTs"};
    ui::Edit edExchs{GroupBox2, "edExchs"};
    ui::Edit edRSTr{GroupBox2, "edRSTr"};
    ui::Edit edExchr{GroupBox2, "edExchr"};
    ui::Edit edName{GroupBox2, "edName"};
    ui::Edit edQTH{GroupBox2, "edQTH"};
    ui::Edit edGrid{GroupBox2, "edGrid"};
    ui::Edit edNotes{GroupBox2, "edNotes"};
    ui::Button btnLogStart{GroupBox2, "btnLogStart", "Log &start"};
    ui::Button btnLogNew{GroupBox2, "btnLogNew", "&New"};
    ui::Button btnLogEnd{GroupBox2, "btnLogEnd", "Log &end"};
    ui::Button btnLogSave{GroupBox2, "btnLogSave", "Save"};
    ui::Image imgSpot{GroupBox2, "imgSpot"};
    ui::Button btnTurnAntenna{GroupBox2, "btnTurnAntenna", "Turn antenna"};
    ui::StringGrid sgLog{GroupBox2, "sgLog"};

    // " Receiving "
    ui::GroupBox GroupBox3{*this, "GroupBox3", " Receiving "};
    ui::Memo RxPanel{GroupBox3, "RxPanel"};
    ui::Button btnClearRx{GroupBox3, "btnClearRx", "Clear"};
    ui::CheckBox cbRxUpperCase{GroupBox3, "cbRxUpperCase", "Uppercase"};
    ui::Panel WaterfallPanel{GroupBox3, "WaterfallPanel"};
    ui::Image WaterfallDisplay{WaterfallPanel, "WaterfallDisplay"};
    ui::CheckBox cbPSK31AFC{GroupBox3, "cbPSK31AFC", "AFC"};
    ui::CheckBox cbTXLock{GroupBox3, "cbTXLock", "TX Lock"};
    ui::Button btnSpot{GroupBox3, "btnSpot", "Spot"};

    // " Transmitting "
    ui::GroupBox GroupBox4{*this, "GroupBox4", " Transmitting "};
    ui::Memo TypeAhead{GroupBox4, "TypeAhead"};
    ui::Button btnTxRx{GroupBox4, "btnTxRx", "Start sending"};
    ui::Button btnClearTx{GroupBox4, "btnClearTx", "Clear"};
    ui::CheckBox cbCWUpperCase{GroupBox4, "cbCWUpperCase", "Uppercase"};
    ui::Button btnOpenMacros{GroupBox4, "btnOpenMacros", "Open"};
    ui::Button btnSaveMacros{GroupBox4, "btnSaveMacros", "Save"};
    std::array<std::unique_ptr<ui::Button>, 16> btnMacro;  // btnMacro01 .. btnMacro16

    // " Band ", " Mode ", " Shortcuts ", " Waterfall "
    ui::GroupBox GroupBox5{*this, "GroupBox5", " Band "};
    std::array<std::unique_ptr<ui::Button>, 16> btnB;  // btnB01 .. btnB16
    ui::GroupBox GroupBox6{*this, "GroupBox6", " Mode "};
    ui::Button btnLSB{GroupBox6, "btnLSB", "LSB"};
    ui::Button btnUSB{GroupBox6, "btnUSB", "USB"};
    ui::Button btnAM{GroupBox6, "btnAM", "AM"};
    ui::Button btnFM{GroupBox6, "btnFM", "FM"};
    ui::Button btnCW{GroupBox6, "btnCW", "CW"};
    ui::Button btnCWR{GroupBox6, "btnCWR", "CWR"};
    ui::Button btnData{GroupBox6, "btnData", "DATA"};
    ui::GroupBox GroupBox7{*this, "GroupBox7", " Shortcuts "};
    ui::ListBox lbShortcuts{GroupBox7, "lbShortcuts"};
    ui::GroupBox GroupBox8{*this, "GroupBox8", " Waterfall "};

    // Status bar
    ui::Panel pnStatusBar{*this, "pnStatusBar"};
    ui::Label StatusBar{pnStatusBar, "StatusBar"};
    ui::Button btnSndProps{pnStatusBar, "btnSndProps"};
    ui::Button btnCWSkimmer{pnStatusBar, "btnCWSkimmer"};
    ui::Button btnMRP40{pnStatusBar, "btnMRP40"};
    ui::Button btnPSKBrowser{pnStatusBar, "btnPSKBrowser"};
    ui::Image bmpIPC{pnStatusBar, "bmpIPC"};
    ui::Label lbWSJTX{pnStatusBar, "lbWSJTX", "WSJT-X"};  // shown while the link listens
    ui::Button btnProp{pnStatusBar, "btnProp"};
    ui::Button btnFldigi{pnStatusBar, "btnFldigi"};
    ui::Button btnDXCluster{pnStatusBar, "btnDXCluster"};
    ui::Button btnBandMap{pnStatusBar, "btnBandMap", "B"};
    ui::Button btnMap{pnStatusBar, "btnMap", "M"};
    ui::Label lbRate{pnStatusBar, "lbRate"};  // contest mode only
    ui::Label lbNet{pnStatusBar, "lbNet"};    // the station network, when it is on
    ui::Button btnRollUp{pnStatusBar, "btnRollUp", "^"};

    // Menus
    ui::PopupMenu RXPopupMenu{*this, "RXPopupMenu"};
    ui::MenuItem* mnuRxEnable = nullptr;
    ui::MenuItem* mnuCopyToCall = nullptr;
    ui::MenuItem* mnuCopyToName = nullptr;
    ui::MenuItem* mnuCopyToRST = nullptr;
    ui::MenuItem* mnuCopyToExch = nullptr;
    ui::MenuItem* mnuCopyToQTH = nullptr;
    ui::MenuItem* mnuAddToQTH = nullptr;
    ui::MenuItem* mnuCopyToGrid = nullptr;
    ui::MenuItem* mnuAddToNotes = nullptr;
    ui::MenuItem* mnuOpenURL = nullptr;
    ui::MenuItem* mnuSelectAll = nullptr;
    ui::MenuItem* mnuCopyToClipboard = nullptr;
    ui::MenuItem* mnuCharset = nullptr;
    ui::MenuItem* mnuSaveTextToFile = nullptr;
    ui::PopupMenu mnuModes{*this, "mnuModes"};  // the data modes, under btnData
    ui::PopupMenu ShortcutsPopupMenu{*this, "ShortcutsPopupMenu"};
    ui::PopupMenu LogPopupMenu{*this, "LogPopupMenu"};  // filled by the log window

    // Timers
    ui::Timer Timer{*this, "Timer", 500, true};
    ui::Timer Fl_Timer{*this, "Fl_Timer", 1200, false};
    ui::Timer mr_Timer{*this, "mr_Timer", 1000, false};
    ui::Timer Update_Timer{*this, "Update_Timer", 5000, false};

    ui::Button& Macro(int n) { return *btnMacro.at(static_cast<size_t>(n - 1)); }
    ui::Button& Band(int n) { return *btnB.at(static_cast<size_t>(n - 1)); }

private:
    void PlaceControls();
    void BuildMenus();
};
