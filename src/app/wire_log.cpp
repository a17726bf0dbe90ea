// The log: the logbook and its grid, the contact entry of the "Logging"
// group, and the log-entry queue other programs fill.
#include "app/main_form.h"
#include "app/main_views.h"
#include "app/tarvo.h"
#include "entry/contact_entry.h"
#include "entry/log_entry_queue.h"
#include "logbook/logbook.h"
#include "radio/modem.h"

// Builds the logbook over the main window's grid, then the contact entry and the log-entry queue,
// in that order because the entry works on the logbook and the queue on the entry. WireLog then
// passes the events of the entry's buttons and boxes on to the contact entry. It assigns the box
// handlers outright, while WireContest and WireLogWindow wrap what they find there, so it has to
// run before both.
void Tarvo::CreateLog() {
    TfrmMain& f = *frmMain;
    Log = std::make_unique<logbook::Logbook>(UI, f.sgLog, *Status);
    Log->Countries = &Countries;
    Log->SetUpGrid();
    Entry = std::make_unique<logbook::ContactEntry>(UI, Config, Settings, Link, Radio, *Status,
                                                    *Log, OwnPosition, app::EntryViewOf(f));
    Entry->SetUpControls();
    LogQueue = std::make_unique<logbook::LogEntryQueue>(UI, *Status, *Entry, app::EntryViewOf(f),
                                                        f.bmpIPC);
    // Shown once the queue is open.
    f.bmpIPC.SetVisible(false);
}

void Tarvo::WireLog() {
    TfrmMain& f = *frmMain;
    logbook::ContactEntry& entry = *Entry;
    // Asked anew at each call, so an external modem that comes or goes during the session needs no
    // rewiring.
    entry.ExternalModemActive = [this] { return Modems->ExternalReady() != nullptr; };
    // Both flags belong to one contact; left set, they would carry over into the new one.
    entry.OnContactStarted.Subscribe([this] {
        Terminal.ReportTaken = false;
        Terminal.EndQsoAfterSending = false;
    });
    entry.OnContactCleared.Subscribe([this] { Terminal.EndQsoAfterSending = false; });

    f.btnLogStart.OnClick = [this] { Entry->StartContact(); };
    f.btnLogNew.OnClick = [this] { Entry->NewContact(); };
    f.btnLogEnd.OnClick = [this] { Entry->EndContact(); };
    f.btnLogSave.OnClick = [this] { Entry->SaveContact(); };
    f.edCall.OnKeyPress = [this](char32_t& ch) { Entry->edCallKeyPress(ch); };
    f.edExchs.OnKeyPress = [this](char32_t& ch) { Entry->edExchKeyPress(ch); };
    f.edExchr.OnKeyPress = [this](char32_t& ch) { Entry->edExchKeyPress(ch); };
    f.edName.OnKeyPress = [this](char32_t& ch) { Entry->edNameKeyPress(ch); };
    f.edQTH.OnKeyPress = [this](char32_t& ch) { Entry->edQTHKeyPress(ch); };
    f.edGrid.OnKeyPress = [this](char32_t& ch) { Entry->edGridKeyPress(ch); };
    f.edDate.OnExit = [this] { Entry->edDateExit(); };
    f.edTime.OnExit = [this] { Entry->edTimeExit(); };
    f.edFreq.OnExit = [this] { Entry->edFreqExit(); };
    // Becomes the inner step of the call box's exit: WireContest saves this handler and runs it
    // before Contest->CallLeft.
    f.edCall.OnExit = [this] { Entry->edCallExit(); };
    f.edGrid.OnExit = [this] { Entry->edGridExit(); };
    for (ui::Edit* e : {&f.edDate, &f.edTime, &f.edFreq, &f.edCall, &f.edRSTs, &f.edExchs,
                        &f.edRSTr, &f.edExchr, &f.edName, &f.edQTH, &f.edGrid, &f.edNotes})
        e->OnKeyDown = [this](ui::Key& key, ui::ShiftState s) { Entry->EntryKeyDown(key, s); };
}
