// The receive text path: pending received bytes released to the receive pane
// once per tick, the automatic parser that fills the log entry from them, the
// word pick-up, and the pane's mouse handling and menu.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <functional>

#include "config/config_store.h"
#include "config/settings.h"
#include "entry/contact_entry.h"
#include "radio/modem.h"
#include "radio/radio_state.h"
#include "terminal/terminal_state.h"
#include "terminal/terminal_view.h"
#include "ui/application.h"
#include "ui/event.h"
#include "ui/status_line.h"
#include "ui/types.h"

namespace terminal {

// Lines the receive pane keeps: once it holds more than kRxPaneLines +
// kRxPaneTrimLines it is cut back to the newest kRxPaneLines in one go, so
// the pane is rebuilt only rarely.
inline constexpr int kRxPaneLines = 5000;
inline constexpr int kRxPaneTrimLines = 500;
// A received line that reaches this many bytes without a space is broken
// there, so noise without line breaks cannot build one endless line.
inline constexpr std::size_t kRxMaxLineBytes = 256;
// Received bytes kept while receiving is held or switched off; older ones go.
inline constexpr std::size_t kRxPendingMaxBytes = 65536;

// Appends raw received bytes to a multi-line box: CR and LF start a new line
// (any run of them makes one break, across calls too, by lastWasLineBreak),
// backspace removes the last character, a space after the 60th byte of a line
// starts a new line, bytes of 0x80 or more become their character in the code
// page, other control bytes are dropped. Touches only the lines it changes.
void AppendReceivedText(ui::Memo& box, std::string_view bytes, int codePage,
                        bool& lastWasLineBreak);

class Receiver {
public:
    Receiver(ui::Application& ui, config::ConfigStore& config, config::Settings& settings,
             const radio::RadioState& radio, TerminalState& terminal, ui::StatusLine& status,
             const radio::Modems& modems, logbook::ContactEntry& entry, TerminalView view)
        : ui_(ui), config_(config), settings_(settings), radio_(radio), term_(terminal),
          status_(status), modems_(modems), entry_(entry), view_(view) {}
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;

    // Ends a macro-repeat countdown, armed or running; true when there was one.
    std::function<bool()> StopMacroRepeat;
    // The main window's panel state (0 rolled up); the typing box takes the
    // focus after a pick-up only while it shows.
    std::function<int()> FormState;
    // "Open URL" of the receive menu.
    ui::Event<const std::string&> OnOpenUrl;
    // A call was put into the entry (from received text or a spot) and checked.
    ui::Event<const std::string&> OnCallTaken;

    // The other modem's text step of the main tick (in CW and data).
    void TakeModemText();
    // The receive step of the main tick (the other modem's text has been added).
    void ReleaseReceiveText();
    // Answers to radio events: text the radio decoded ("TB"); what a connect
    // resets of the terminal.
    void RadioText(const std::string& text);
    void Reset();
    // AppendReceivedText with the receive code page and the shared line-break state.
    void AppendReceivedText(ui::Memo& box, std::string_view bytes);
    // Runs the automatic parser over newly received bytes.
    void AutoParse(std::string_view bytes);
    // Puts one received word into the log entry: a report, a locator, a call
    // (only while no contact is in progress), else a name or a QTH.
    void PickUpWord(const std::string& word);

    // The receive pane's mouse and keys.
    void RxPanelMouseDown(ui::MouseButton button, ui::ShiftState shift, int x, int y);
    void RxPanelDblClick();
    void RxPanelMouseUp(ui::MouseButton button, ui::ShiftState shift, int x, int y);
    void RxPanelKeyDown(ui::Key& key, ui::ShiftState shift);

    // The receive menu (receive_menu.cpp).
    void RXPopupMenuPopup();
    void mnuRxEnableClick();
    void mnuCopyToCallClick();
    void mnuCopyToNameClick();
    void mnuCopyToRSTClick();
    void mnuCopyToExchClick();
    void mnuCopyToQTHClick();
    void mnuAddToQTHClick();
    void mnuCopyToGridClick();
    void mnuAddToNotesClick();
    void mnuOpenURLClick();
    void mnuSelectAllClick();
    void mnuCopyToClipboardClick();
    void mnuCharsetClick(int page);
    void mnuSaveTextClick();
    void btnClearRxClick();

    // The file name the save dialog suggests: date and time digits, "_", the
    // call, ".txt".
    std::string SuggestedSaveName() const;

private:
    void SetWords(const std::string& word);
    void TakeCall();
    void CheckWorkedBeforeFromEntry(const std::string& call);
    void LimitPaneLines();
    ui::Application& ui_;
    config::ConfigStore& config_;
    config::Settings& settings_;
    const radio::RadioState& radio_;
    TerminalState& term_;
    ui::StatusLine& status_;
    const radio::Modems& modems_;
    logbook::ContactEntry& entry_;
    TerminalView view_;
};

}  // namespace terminal
