// The main window's controls as each subsystem sees them.
#pragma once

#include "entry/entry_view.h"
#include "radio/band_control.h"
#include "radio/display_presenter.h"
#include "radio/shortcuts.h"
#include "terminal/terminal_view.h"

class TfrmMain;

namespace app {

radio::DisplayView DisplayViewOf(TfrmMain& f);
radio::BandView BandViewOf(TfrmMain& f);
radio::ShortcutView ShortcutViewOf(TfrmMain& f);
logbook::EntryView EntryViewOf(TfrmMain& f);
terminal::TerminalView TerminalViewOf(TfrmMain& f);

}  // namespace app
