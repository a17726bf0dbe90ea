// The main window's receive and transmit groups as the terminal sees them,
// with the logging fields the received words and macros fill: references to
// the window's own controls.
#pragma once

#include <array>

#include "entry/entry_view.h"
#include "ui/controls.h"
#include "ui/form.h"

namespace terminal {

struct TerminalView : logbook::EntryView {
    ui::Memo& RxPanel;
    ui::Memo& TypeAhead;
    ui::Button& btnTxRx;
    ui::CheckBox& cbRxUpperCase;
    ui::CheckBox& cbCWUpperCase;
    ui::PopupMenu& RXPopupMenu;
    ui::MenuItem* mnuRxEnable;
    ui::MenuItem* mnuCopyToCall;
    ui::MenuItem* mnuCopyToName;
    ui::MenuItem* mnuCopyToRST;
    ui::MenuItem* mnuCopyToExch;
    ui::MenuItem* mnuCopyToQTH;
    ui::MenuItem* mnuAddToQTH;
    ui::MenuItem* mnuCopyToGrid;
    ui::MenuItem* mnuAddToNotes;
    ui::MenuItem* mnuOpenURL;
    ui::MenuItem* mnuCopyToClipboard;
    ui::MenuItem* mnuCharset;
    std::array<ui::Button*, 16> Macros;  // btnMacro01 .. btnMacro16
    ui::Button& btnSaveMacros;
    ui::Timer& mr_Timer;
    ui::Button& Macro(int n) const { return *Macros.at(static_cast<size_t>(n - 1)); }
};

}  // namespace terminal
