// The radio: the link, the reply parser's events, the display, band control
// and shortcuts, and their windows (trace, band editor, shortcut editor).
#include "app/main_form.h"
#include "app/main_shell.h"
#include "app/main_views.h"
#include "app/tarvo.h"
#include "entry/contact_entry.h"
#include "platform/serial_port.h"
#include "radio/band_control.h"
#include "radio/band_form.h"
#include "radio/display_presenter.h"
#include "radio/radio_link.h"
#include "radio/radio_modem.h"
#include "radio/shortcut_form.h"
#include "radio/shortcuts.h"
#include "radio/trace_form.h"
#include "terminal/macros.h"
#include "terminal/receive_text.h"

// Builds the radio side of the program and joins its parts by callbacks. CreateRadio makes the
// link first, because the modem, band control and shortcut list are each handed a reference to it.
// WireRadio then routes the link's events to the display, entry, macros, receiver and shell, and
// sends the main window's clicks and keys to band control and the shortcuts. It has to run after
// CreateRadio, since it uses the link, display, band control and shortcuts at once; the macro set,
// receiver and entry are looked up only when an event fires.
void Tarvo::CreateRadio() {
    TfrmMain& f = *frmMain;
    // Without a port factory in Args the link gets a null port. The port's name goes in as a
    // callback, so the link gets the name current when it asks, not the one at creation.
    RadioLinkPtr = std::make_unique<radio::RadioLink>(UI, Config, Settings, Link, Radio, *Status,
                                                      Args.MakePort ? Args.MakePort() : nullptr,
                                                      [this] { return ComPortName(); });
    Display =
        std::make_unique<radio::DisplayPresenter>(app::DisplayViewOf(f), *Status, Radio, Settings);
    OwnModem = std::make_unique<radio::RadioModem>(*RadioLinkPtr, Link, Radio, Settings);
    Modems = std::make_unique<radio::Modems>(*OwnModem);
    Bands = std::make_unique<radio::BandControl>(UI, Config, Settings, Link, Radio, *Status,
                                                 *RadioLinkPtr, *Modems, app::BandViewOf(f));
    Shortcuts = std::make_unique<radio::ShortcutList>(
        UI, Link, Radio, *RadioLinkPtr, app::ShortcutViewOf(f), ShortcutsFileName, DataFolder);
}

void Tarvo::WireRadio() {
    TfrmMain& f = *frmMain;
    radio::RadioLink& link = *RadioLinkPtr;
    radio::RadioEvents& e = link.Events();
    // The display first: the other answers may wait, and the window shows the news meanwhile.
    Display->Attach(e);
    // Closing the port empties the shortcut list, so each connection loads it from its file again.
    e.OnConnected.Subscribe([this] {
        RadioLinkPtr->RadioAnswered();
        Bands->UpdateBandModeButtons();
        Shell->LayoutStatusButtons();
        Shortcuts->LoadShortcuts(ShortcutsFileName);
    });
    e.OnTransmitChanged.Subscribe([this](bool transmitting, bool polled) {
        // With auto-info the radio reports the return to receive in "IF" before any
        // "TQ" poll sees it, so the repeat restarts on either.
        if (!transmitting) MacroSet->RestartRepeatIfPending();
        // This depends on the poll alone: a polled report empties the parse window whether the
        // radio went to transmit or to receive.
        if (polled) Terminal.ParseWindow.clear();
    });
    // WireWaterfall subscribes to this same event and counts on coming after this handler, so keep
    // WireRadio ahead of it.
    e.OnModeClassChanged.Subscribe([this](radio::ModeClass from, radio::ModeClass to) {
        Shell->ModeClassChanged(from, to);
        Entry->ModeClassChanged(to);
        MacroSet->ModeClassChanged(to);
        Shell->LayoutStatusButtons();
    });
    e.OnModeNameChanged.Subscribe([this](const std::string& name) { Entry->ModeShown(name); });
    e.OnSignal.Subscribe([this](int bars) { Entry->SignalReport(bars); });
    e.OnFrontPanel.Subscribe(
        [this](const radio::FrontPanel& fp) { RadioLinkPtr->FrontPanelShown(fp); });
    e.OnReceivedText.Subscribe([this](const std::string& text) { Receiver->RadioText(text); });

    // Asked afresh at each call, so a modem that comes or goes later is noticed.
    link.ExternalModemActive = [this] { return Modems->ExternalReady() != nullptr; };
    // Lines that arrive while no trace window exists are dropped, not kept for later.
    link.OnTrace.Subscribe([this](const std::string& line) {
        if (frmTrace) frmTrace->TraceLine(line);
    });
    link.OnTraceStarted.Subscribe([this] {
        if (frmTrace) frmTrace->StartTrace();
    });
    link.OnRadioStateReset.Subscribe([this] { Receiver->Reset(); });
    // The counterpart of StoreContestExchange in the disconnect handler below: the exchange is put
    // away there and brought back when the next connection begins.
    link.OnConnecting.Subscribe([this] { Entry->RestoreContestExchange(); });
    link.OnPortClosed.Subscribe([this] {
        Shortcuts->ClearShortcuts();
        Display->ShowNotConnected(Modems->ExternalReady() != nullptr);
    });
    link.OnDisconnected.Subscribe([this] {
        TfrmMain& m = *frmMain;
        Entry->StoreContestExchange();
        // The clock keeps running while disconnected: only the radio's labels go idle.
        const std::string clock = m.lbTime.Caption();
        Display->ShowIdle();
        m.lbTime.SetCaption(clock);
        // Hidden before the layout calls below, so that those already run with the radio's own
        // controls gone.
        for (ui::Control* c : std::initializer_list<ui::Control*>{
                 &m.WaterfallPanel, &m.btnSpot, &m.cbRxUpperCase, &m.cbCWUpperCase, &m.cbTXLock})
            c->SetVisible(false);
        Status->Show("Disconnected");
        Bands->UpdateBandModeButtons();
        Shell->LayoutStatusButtons();
        Shell->ArrangePanels(FormState);
    });
    f.btnConnect.OnClick = [this] { RadioLinkPtr->btnConnectClick(); };

    // Polling is held only while all three hold: closing the trace window releases it even if its
    // box stays checked.
    Bands->TraceHoldsPolling = [this] {
        return frmTrace && frmTrace->Showing() && frmTrace->cbDisablePolling.Checked();
    };
    Bands->OnEditBand.Subscribe([this](const std::string& name) {
        if (frmBand) frmBand->EditBand(name);
    });
    radio::BuildModesMenu(f.mnuModes,
                          [this](const std::string& caption) { Bands->mnuModeClick(caption); });
    // Buttons count from 1, and the last number is included. Each handler captures the pointer by
    // value, because b ends with its pass of the loop, and band control tells the buttons apart by
    // name.
    for (int n = 1; n <= radio::kBandButtonCount; ++n) {
        ui::Button* b = &f.Band(n);
        b->OnClick = [this, b] { Bands->btnBandClick(b->Name()); };
        b->OnMouseUp = [this, b](ui::MouseButton m, ui::ShiftState, int, int) {
            Bands->btnBandMouseUp(b->Name(), m);
        };
    }
    f.btnLSB.OnClick = [this] { Bands->btnLSBClick(); };
    f.btnUSB.OnClick = [this] { Bands->btnUSBClick(); };
    f.btnAM.OnClick = [this] { Bands->btnAMClick(); };
    f.btnFM.OnClick = [this] { Bands->btnFMClick(); };
    f.btnCW.OnClick = [this] { Bands->btnCWClick(); };
    f.btnCWR.OnClick = [this] { Bands->btnCWRClick(); };
    f.btnData.OnClick = [this] { Bands->btnDataClick(); };
    f.btnSpot.OnClick = [this] { Bands->btnSpotClick(); };
    // The mouse button is not passed on, so a press with any of them acts alike; only the place
    // matters.
    f.lbFreq.OnMouseDown = [this](ui::MouseButton, ui::ShiftState, int x, int y) {
        Bands->lbFreqMouseDown(x, y);
    };
    f.lbFreq2.OnMouseDown = [this](ui::MouseButton, ui::ShiftState, int x, int y) {
        Bands->lbFreq2MouseDown(x, y);
    };

    // Both strings are references, so the dialog's edits come back through them. With no shortcut
    // window the answer is false and they stay as they were.
    Shortcuts->EditDialog = [this](std::string& name, std::string& command) {
        return frmShortcut && frmShortcut->Execute(name, command);
    };
    radio::BuildShortcutsMenu(f.ShortcutsPopupMenu,
                              [this](const std::string& item) { Shortcuts->MenuClick(item); });
    f.lbShortcuts.OnDblClick = [this] { Shortcuts->lbShortcutsDblClick(); };
    f.lbShortcuts.OnKeyDown = [this](ui::Key& key, ui::ShiftState shift) {
        Shortcuts->lbShortcutsKeyDown(key, shift);
    };
    f.lbShortcuts.OnMouseUp = [this](ui::MouseButton m, ui::ShiftState, int x, int y) {
        Shortcuts->lbShortcutsMouseUp(m, x, y);
    };
    f.ShortcutsPopupMenu.OnPopup = [this] { Shortcuts->ShortcutsPopupMenuPopup(); };
}

// Uses frmBand without a test, so the band editor must exist by now. The handlers in WireRadio
// test their windows for null instead and can be wired earlier.
void Tarvo::WireRadioWindows() {
    frmBand->OnBandChanged.Subscribe([this] { Bands->UpdateBandModeButtons(); });
}
