#include "app/main_form.h"

#include <fmt/format.h>

namespace {

void Place(ui::Control& c, int left, int top, int width, int height) {
    c.SetBounds(left, top, width, height);
}

// Captions of the character-set menu, by code page number (the item's tag).
const char* const kCharsetCaptions[14] = {
    "ASCII (7 bit)",         "CP866 (Cyrillic)",       "CP874 (Thai)",    "CP1250 (E. Europe)",
    "CP1251 (Cyrillic)",     "CP1252 (US, W. Europe)", "CP1253 (Greek)",  "CP1254 (Turkish)",
    "CP1255 (Hebrew)",       "CP1256 (Arabic)",        "CP1257 (Baltic)", "CP1258 (Vietnamese)",
    "ISO-8859-1 (European)", "KOI8 (Cyrillic)"};

}  // namespace

TfrmMain::TfrmMain(ui::Application& ui) : ui::Form(ui, "frmMain", "Tarvo - not connected") {
    for (int i = 0; i < 16; ++i) {
        const std::string number = fmt::format("{:02}", i + 1);
        btnMacro[static_cast<size_t>(i)] =
            std::make_unique<ui::Button>(GroupBox4, "btnMacro" + number);
        btnMacro[static_cast<size_t>(i)]->Tag = i + 1;
        btnB[static_cast<size_t>(i)] = std::make_unique<ui::Button>(GroupBox5, "btnB" + number);
    }
    BorderStyle = ui::BorderStyle::Single;
    PlaceControls();
    BuildMenus();
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::PlaceControls() {
    Place(*this, 0, 0, 798, 520);

    Place(GroupBox1, 8, 8, 784, 64);
    Place(btnConnect, 8, 16, 90, 28);
    Place(btnSettings, 102, 16, 80, 28);
    Place(pnDisplay, 188, 4, 588, 52);
    Place(imgDisplayBkg, 0, 0, 588, 52);
    imgDisplayBkg.Stretch = true;
    imgDisplayBkg.PictureName = "display";
    Place(lbTime, 12, 16, 80, 20);
    Place(lbFreq, 110, 16, 72, 22);
    Place(lbFreq2, 184, 16, 32, 20);
    Place(lbMHz, 220, 16, 32, 20);
    Place(lbMode, 262, 16, 70, 20);
    Place(lbRIT, 338, 16, 34, 20);
    Place(lbSplit, 376, 16, 48, 20);
    Place(lbTxRx, 430, 16, 30, 20);
    Place(imgMeterBkg, 482, 18, 96, 14);
    imgMeterBkg.PictureName = "meter";
    Place(imgMeterFg, 482, 18, 1, 14);
    imgMeterFg.PictureName = "meterbar";

    Place(GroupBox2, 8, 72, 624, 206);
    struct Field {
        ui::Label* label;
        ui::Control* edit;
        int left, width;
    };
    const Field row1[] = {{&lbDate, &edDate, 8, 80},      {&lbTimeOn, &edTime, 92, 48},
                          {&lbFreqCap, &edFreq, 144, 64}, {&lbModeCap, &cbMode, 212, 80},
                          {&lbCall, &edCall, 296, 92},    {&lbRSTs, &edRSTs, 408, 40},
                          {&lbExchs, &edExchs, 452, 56},  {&lbRSTr, &edRSTr, 512, 40},
                          {&lbExchr, &edExchr, 556, 56}};
    for (const Field& f : row1) {
        Place(*f.label, f.left, 16, f.width, 16);
        Place(*f.edit, f.left, 32, f.width, 23);
    }
    Place(txLookup, 390, 30, 16, 12);
    Place(txLookup2, 390, 44, 16, 12);
    const Field row2[] = {{&lbName, &edName, 8, 100},
                          {&lbQTH, &edQTH, 112, 120},
                          {&lbGrid, &edGrid, 236, 64},
                          {&lbNotes, &edNotes, 304, 308}};
    for (const Field& f : row2) {
        Place(*f.label, f.left, 58, f.width, 16);
        Place(*f.edit, f.left, 74, f.width, 23);
    }
    Place(btnLogStart, 8, 102, 76, 24);
    Place(btnLogNew, 88, 102, 76, 24);
    Place(btnLogEnd, 168, 102, 76, 24);
    Place(btnLogSave, 248, 102, 76, 24);
    Place(imgSpot, 332, 104, 20, 20);
    imgSpot.SetHint("Spot call to PSK Reporter");
    Place(btnTurnAntenna, 512, 102, 104, 24);
    btnTurnAntenna.SetHint(
        "Turn the antenna to the call's bearing (Ctrl+T; with Shift the long path)");
    btnTurnAntenna.SetVisible(false);
    Place(sgLog, 8, 130, 608, 68);
    for (ui::Button* b : {&btnLogStart, &btnLogNew, &btnLogEnd, &btnLogSave}) b->Tag = 20;

    Place(GroupBox3, 8, 278, 624, 96);
    Place(RxPanel, 8, 16, 512, 72);
    RxPanel.ReadOnly = true;
    Place(btnClearRx, 528, 14, 88, 22);
    Place(cbRxUpperCase, 528, 38, 94, 18);
    Place(btnSpot, 528, 64, 88, 22);
    Place(WaterfallPanel, 381, 16, 139, 28);
    Place(WaterfallDisplay, 1, 1, 137, 26);
    WaterfallDisplay.CrossCursor = true;
    Place(cbPSK31AFC, 528, 56, 44, 18);
    Place(cbTXLock, 528, 72, 90, 18);

    Place(GroupBox4, 8, 374, 624, 160);
    Place(TypeAhead, 8, 16, 512, 66);
    Place(btnTxRx, 528, 14, 88, 24);
    btnTxRx.Tag = 20;
    Place(btnClearTx, 528, 42, 88, 22);
    Place(cbCWUpperCase, 528, 66, 94, 18);
    for (int i = 0; i < 16; ++i) {
        int row = i / 8, col = i % 8;
        Place(*btnMacro[static_cast<size_t>(i)], 8 + col * 66, 88 + row * 28, 64, 26);
    }
    Place(btnOpenMacros, 540, 88, 76, 26);
    Place(btnSaveMacros, 540, 116, 76, 26);
    btnOpenMacros.SetHint("Open a new macro set");
    btnSaveMacros.SetHint("Save macro set");

    Place(GroupBox5, 640, 72, 152, 128);
    for (int i = 0; i < 16; ++i) {
        Place(*btnB[static_cast<size_t>(i)], 6 + (i % 4) * 36, 16 + (i / 4) * 26, 34, 24);
        btnB[static_cast<size_t>(i)]->Tag = 20;  // the small font: "160m" fits the button
    }

    Place(GroupBox6, 640, 200, 152, 78);
    int m = 0;
    for (ui::Button* b : {&btnLSB, &btnUSB, &btnAM, &btnFM, &btnCW, &btnCWR, &btnData}) {
        Place(*b, 6 + (m % 4) * 36, 16 + (m / 4) * 28, 34, 24);
        b->Tag = 20;
        ++m;
    }

    Place(GroupBox7, 640, 278, 152, 256);
    Place(lbShortcuts, 6, 16, 140, 231);
    Place(GroupBox8, 8, 534, 784, 96);
    GroupBox8.SetVisible(false);

    Place(pnStatusBar, 0, Height() - 24, Width(), 24);
    Place(StatusBar, 26, 4, 500, 16);
    Place(btnSndProps, 2, 2, 20, 20);
    btnSndProps.SetHint("Open sound card settings");
    btnCWSkimmer.SetHint("Start CW Skimmer");
    btnMRP40.SetHint("Start MRP40");
    btnPSKBrowser.SetHint("Start PSK Browser");
    for (ui::Button* b : {&btnCWSkimmer, &btnMRP40, &btnPSKBrowser}) {
        Place(*b, 2, 2, 20, 20);
        b->SetVisible(false);
    }
    Place(bmpIPC, 0, 2, 20, 20);
    bmpIPC.SetHint("IPC communication is enabled");
    bmpIPC.PictureName = "ipc";
    Place(lbWSJTX, 0, 4, 120, 16);
    lbWSJTX.SetVisible(false);
    Place(btnProp, 0, 2, 20, 20);
    Place(btnFldigi, 0, 2, 20, 20);
    btnFldigi.SetHint("Start Fldigi");
    Place(btnDXCluster, 0, 2, 20, 20);
    btnDXCluster.SetHint("Open DX Cluster window");
    Place(btnBandMap, 0, 2, 20, 20);
    btnBandMap.SetHint("Open the band map");
    btnBandMap.Tag = 20;
    Place(btnMap, 0, 2, 20, 20);
    btnMap.SetHint("Open the great-circle map");
    btnMap.Tag = 20;
    Place(lbRate, 0, 4, 170, 16);
    lbRate.AutoSize = false;
    lbRate.SetHint("Contacts an hour over the last 10 and the last 60 minutes");
    lbRate.SetVisible(false);
    Place(lbNet, 0, 4, 220, 16);
    lbNet.AutoSize = false;
    lbNet.SetHint("The station network: this position's state and the positions on line");
    lbNet.SetVisible(false);
    Place(btnRollUp, Width() - 22, 2, 20, 20);
    btnRollUp.Tag = 20;
    ui::Font rollFont = btnRollUp.GetFont();
    rollFont.Bold = true;
    btnRollUp.SetFont(rollFont);
}

void TfrmMain::BuildMenus() {
    mnuRxEnable = &RXPopupMenu.Add("mnuRxEnable", "Receiving enabled");
    mnuRxEnable->Checked = true;
    RXPopupMenu.Add("mnuRxSep1", "-");
    mnuCopyToCall = &RXPopupMenu.Add("mnuCopyToCall", "Copy to Call");
    mnuCopyToName = &RXPopupMenu.Add("mnuCopyToName", "Copy to Name");
    mnuCopyToRST = &RXPopupMenu.Add("mnuCopyToRST", "Copy to RST");
    mnuCopyToExch = &RXPopupMenu.Add("mnuCopyToExch", "Copy to Exchange");
    mnuCopyToQTH = &RXPopupMenu.Add("mnuCopyToQTH", "Copy to QTH");
    mnuAddToQTH = &RXPopupMenu.Add("mnuAddToQTH", "Add to QTH");
    mnuCopyToGrid = &RXPopupMenu.Add("mnuCopyToGrid", "Copy to Grid");
    mnuAddToNotes = &RXPopupMenu.Add("mnuAddToNotes", "Add to Notes");
    mnuOpenURL = &RXPopupMenu.Add("mnuOpenURL", "Open URL");
    RXPopupMenu.Add("mnuRxSep2", "-");
    mnuSelectAll = &RXPopupMenu.Add("mnuSelectAll", "Select All");  // also Ctrl+A in the pane
    mnuCopyToClipboard =
        &RXPopupMenu.Add("mnuCopyToClipboard", "Copy to Clipboard");  // also Ctrl+C
    RXPopupMenu.Add("mnuRxSep3", "-");
    mnuCharset = &RXPopupMenu.Add("mnuCharset", "Character encoding");
    for (int i = 0; i < 14; ++i) {
        ui::MenuItem& item =
            mnuCharset->Add("mnuCharset" + std::to_string(i), kCharsetCaptions[i], i);
        item.RadioItem = true;
    }
    RXPopupMenu.Add("mnuRxSep4", "-");
    mnuSaveTextToFile = &RXPopupMenu.Add("mnuSaveTextToFile", "Save Text to file...");
}
