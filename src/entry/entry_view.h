// The main window's "Logging" group as the contact entry and the parts that
// fill it (the receive pane's word pick-up, the log-entry queue, macros)
// see it: references to the window's own controls.
#pragma once

#include "ui/controls.h"

namespace logbook {

struct EntryView {
    ui::Edit& edDate;
    ui::Edit& edTime;
    ui::Edit& edFreq;
    ui::ComboBox& cbMode;
    ui::Edit& edCall;
    ui::Edit& edRSTs;
    ui::Edit& edExchs;
    ui::Edit& edRSTr;
    ui::Edit& edExchr;
    ui::Edit& edName;
    ui::Edit& edQTH;
    ui::Edit& edGrid;
    ui::Edit& edNotes;
    ui::Label& txLookup;
    ui::Label& txLookup2;
    ui::Button& btnLogSave;
    // The radio's mode as the display shows it, and the transmit lock.
    const ui::Label& lbMode;
    ui::CheckBox& cbTXLock;
};

}  // namespace logbook
