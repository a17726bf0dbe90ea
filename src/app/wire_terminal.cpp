// The terminal: the receive pane and its menu, the transmit path and the
// typing box, the macro set with its editor and chooser.
#include "app/main_form.h"
#include "app/main_shell.h"
#include "app/main_views.h"
#include "app/tarvo.h"
#include "entry/contact_entry.h"
#include "radio/modem.h"
#include "terminal/chooser_form.h"
#include "terminal/macro_form.h"
#include "terminal/macros.h"
#include "terminal/receive_text.h"
#include "terminal/transmit.h"

// Builds the receiver, the transmitter and the macro set on one shared Terminal state and one view
// of the main window, then connects them to the controls. The modems and the entry must exist
// first, and the macro set comes last because it takes the transmitter. Calls the other way, from
// receiver and transmitter to the macros, go through callbacks set in WireTerminal.
// WireTerminalWindows adds the two dialogs the macro set asks for.
void Tarvo::CreateTerminal() {
    TfrmMain& f = *frmMain;
    const terminal::TerminalView view = app::TerminalViewOf(f);
    Receiver = std::make_unique<terminal::Receiver>(UI, Config, Settings, Radio, Terminal, *Status,
                                                    *Modems, *Entry, view);
    Transmitter = std::make_unique<terminal::Transmitter>(UI, Link, Radio, Terminal, *Status,
                                                          *Modems, *Entry, view);
    MacroSet = std::make_unique<terminal::Macros>(
        terminal::MacroContext{UI, Config, Settings, Radio, Terminal, *Status, *Transmitter, *Entry,
                               view, DataFolder, ShippedFiles, CustomFontName});
}

void Tarvo::WireTerminal() {
    TfrmMain& f = *frmMain;
    terminal::Receiver& rx = *Receiver;
    // The receiver is made before the macro set, so it cannot be given a reference to it; the
    // callback finds the macro set when called and hands its answer back.
    rx.StopMacroRepeat = [this] { return MacroSet->StopRepeat(); };
    rx.FormState = [this] { return FormState; };
    rx.OnOpenUrl.Subscribe([this](const std::string& url) { Shell->OpenUrl(url); });
    Transmitter->StopMacroRepeat = [this] { return MacroSet->StopRepeat(); };
    // Pasted text takes the macro set's Expand, the same object that handles the macro buttons.
    Transmitter->OnPaste.Subscribe([this](const std::string& text) { MacroSet->Expand(text); });

    f.RxPanel.OnMouseDown = [this](ui::MouseButton b, ui::ShiftState s, int x, int y) {
        Receiver->RxPanelMouseDown(b, s, x, y);
    };
    f.RxPanel.OnDblClick = [this] { Receiver->RxPanelDblClick(); };
    f.RxPanel.OnMouseUp = [this](ui::MouseButton b, ui::ShiftState s, int x, int y) {
        Receiver->RxPanelMouseUp(b, s, x, y);
    };
    f.RxPanel.OnKeyDown = [this](ui::Key& key, ui::ShiftState s) {
        Receiver->RxPanelKeyDown(key, s);
    };
    f.btnClearRx.OnClick = [this] { Receiver->btnClearRxClick(); };
    f.RXPopupMenu.OnPopup = [this] { Receiver->RXPopupMenuPopup(); };
    using RxItem = void (terminal::Receiver::*)();
    // Each row ties a menu item to the receiver's method for it, so a new item needs only a row
    // here. The items are used at once below, so the menu must be built before this runs.
    const std::pair<ui::MenuItem*, RxItem> rxItems[] = {
        {f.mnuRxEnable, &terminal::Receiver::mnuRxEnableClick},
        {f.mnuCopyToCall, &terminal::Receiver::mnuCopyToCallClick},
        {f.mnuCopyToName, &terminal::Receiver::mnuCopyToNameClick},
        {f.mnuCopyToRST, &terminal::Receiver::mnuCopyToRSTClick},
        {f.mnuCopyToExch, &terminal::Receiver::mnuCopyToExchClick},
        {f.mnuCopyToQTH, &terminal::Receiver::mnuCopyToQTHClick},
        {f.mnuAddToQTH, &terminal::Receiver::mnuAddToQTHClick},
        {f.mnuCopyToGrid, &terminal::Receiver::mnuCopyToGridClick},
        {f.mnuAddToNotes, &terminal::Receiver::mnuAddToNotesClick},
        {f.mnuOpenURL, &terminal::Receiver::mnuOpenURLClick},
        {f.mnuSelectAll, &terminal::Receiver::mnuSelectAllClick},
        {f.mnuCopyToClipboard, &terminal::Receiver::mnuCopyToClipboardClick},
        {f.mnuSaveTextToFile, &terminal::Receiver::mnuSaveTextClick}};
    // The method pointer is copied into each handler, since the loop's own names end with the
    // pass. The call goes through get() because unique_ptr has no ->* operator.
    for (const auto& [item, fn] : rxItems)
        item->OnClick = [this, fn = fn] { (Receiver.get()->*fn)(); };
    for (auto& item : f.mnuCharset->Items()) {
        // The tag is read now, not at the click: the menu must be filled and its tags set
        // beforehand, and a tag changed later has no effect.
        const int page = static_cast<int>(item->Tag);
        item->OnClick = [this, page] { Receiver->mnuCharsetClick(page); };
    }

    f.btnTxRx.OnClick = [this] { Transmitter->StartOrStop(); };
    f.btnClearTx.OnClick = [this] { Transmitter->btnClearTxClick(); };
    // The typing box is shared: key down and key press go to the transmitter, key up to the macro
    // set. Key and character pass by reference, so a handler can change what its caller sees.
    f.TypeAhead.OnKeyDown = [this](ui::Key& key, ui::ShiftState s) {
        Transmitter->TypeAheadKeyDown(key, s);
    };
    f.TypeAhead.OnKeyPress = [this](char32_t& ch) { Transmitter->TypeAheadKeyPress(ch); };
    f.TypeAhead.OnKeyUp = [this](ui::Key& key, ui::ShiftState s) {
        MacroSet->TypeAheadKeyUp(key, s);
    };
    f.btnOpenMacros.OnClick = [this] { MacroSet->btnOpenMacrosClick(); };
    f.btnSaveMacros.OnClick = [this] { MacroSet->btnSaveMacrosClick(); };
    for (int n = 1; n <= terminal::kMacroCount; ++n) {
        ui::Button* b = &f.Macro(n);
        // Here the tag is read at the click, unlike the character sets above, so the tag and not
        // the loop's n decides which macro runs.
        b->OnClick = [this, b] { MacroSet->MacroClick(static_cast<int>(b->Tag)); };
        b->OnMouseUp = [this, b](ui::MouseButton m, ui::ShiftState, int, int) {
            MacroSet->MacroMouseUp(static_cast<int>(b->Tag), m);
        };
    }
    f.mr_Timer.OnTimer = [this] { MacroSet->mr_TimerTimer(); };
}

// Both windows are used without a test, but only when a callback fires: they must exist before the
// first macro is edited or choice asked for, not yet at this call.
void Tarvo::WireTerminalWindows() {
    // Caption, hint and text are references, so the editor's changes return through them; the key
    // is const and cannot be changed there.
    MacroSet->EditDialog = [this](std::string& caption, const std::string& key, std::string& hint,
                                  std::string& text) {
        return frmMacro->EditMacro(caption, key, hint, text);
    };
    MacroSet->Choose = [this](const std::string& prompt, const std::vector<std::string>& choices) {
        return frmChooser->Choose(prompt, choices);
    };
}
