#include "app/main_views.h"

#include "app/main_form.h"

namespace app {

radio::DisplayView DisplayViewOf(TfrmMain& f) {
    return {f,        f.btnConnect, f.btnSettings, f.lbTime, f.lbFreq,    f.lbFreq2,
            f.lbMode, f.lbRIT,      f.lbSplit,     f.lbTxRx, f.imgMeterFg};
}

radio::BandView BandViewOf(TfrmMain& f) {
    radio::BandView v{{},        f.btnLSB,   f.btnUSB, f.btnAM,   f.btnFM,  f.btnCW, f.btnCWR,
                      f.btnData, f.mnuModes, f.lbFreq, f.lbFreq2, f.lbMode, f.cbMode};
    for (int n = 1; n <= radio::kBandButtonCount; ++n)
        v.Bands[static_cast<size_t>(n - 1)] = &f.Band(n);
    return v;
}

radio::ShortcutView ShortcutViewOf(TfrmMain& f) {
    return {f.lbShortcuts, f.ShortcutsPopupMenu, f.edCall};
}

logbook::EntryView EntryViewOf(TfrmMain& f) {
    return {f.edDate,  f.edTime,   f.edFreq,    f.cbMode,     f.edCall, f.edRSTs,
            f.edExchs, f.edRSTr,   f.edExchr,   f.edName,     f.edQTH,  f.edGrid,
            f.edNotes, f.txLookup, f.txLookup2, f.btnLogSave, f.lbMode, f.cbTXLock};
}

terminal::TerminalView TerminalViewOf(TfrmMain& f) {
    terminal::TerminalView v{
        EntryViewOf(f),  f.RxPanel,       f.TypeAhead,          f.btnTxRx,       f.cbRxUpperCase,
        f.cbCWUpperCase, f.RXPopupMenu,   f.mnuRxEnable,        f.mnuCopyToCall, f.mnuCopyToName,
        f.mnuCopyToRST,  f.mnuCopyToExch, f.mnuCopyToQTH,       f.mnuAddToQTH,   f.mnuCopyToGrid,
        f.mnuAddToNotes, f.mnuOpenURL,    f.mnuCopyToClipboard, f.mnuCharset,    {},
        f.btnSaveMacros, f.mr_Timer};
    for (int n = 1; n <= 16; ++n) v.Macros[static_cast<size_t>(n - 1)] = &f.Macro(n);
    return v;
}

}  // namespace app
