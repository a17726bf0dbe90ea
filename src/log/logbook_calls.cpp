// Where the logbook, the contact entry and the log-entry queue join the
// program's start, tick and close.
#include <ctime>

#include "app/main_form.h"
#include "app/tarvo.h"
#include "log/contact_entry.h"
#include "log/log_backup.h"
#include "log/log_entry_queue.h"
#include "log/logbook.h"

// Entry and LogQueue are handed the whole program object, so they are made after Log and its grid
// are ready. The forwarding methods further down go straight through these pointers, which means
// this has to run before any of them.
void Tarvo::CreateLogbook() {
    TfrmMain& f = *frmMain;
    Log = std::make_unique<logbook::Logbook>(UI, f.sgLog, f.StatusBar, Link.StatusHold);
    // Logbook keeps only this pointer and reads it for each record it indexes, so it is set before
    // any log is loaded.
    Log->Countries = &Countries;
    Log->SetUpGrid();
    Entry = std::make_unique<logbook::ContactEntry>(*this);
    Entry->SetUpControls();
    LogQueue = std::make_unique<logbook::LogEntryQueue>(*this);
    // Shown once the queue is open.
    f.bmpIPC.SetVisible(false);
}

void Tarvo::LoadLogIfPresent() {
    // What rewrites of an earlier run left when it was killed before their rename.
    if (!Settings.Log_File.empty()) {
        const std::time_t start = std::time(nullptr);
        platform::RemoveStaleTemporaries(Settings.Log_File, start);
        platform::RemoveStaleTemporaries(logbook::BackupFileName(Settings.Log_File), start);
    }
    // LoadLog reads the name stored here, so this comes first. With no file on disk the name still
    // stands, and the first AddRecord finds no known file state and writes the whole list instead
    // of appending.
    Log->SetLogFileName(Settings.Log_File);
    if (platform::FileExists(Settings.Log_File)) Log->LoadLog();
}

void Tarvo::BackupLogIfAsked() {
    // The fallback is built from the log's current name, so LoadLogIfPresent must already have set
    // it.
    const std::string target =
        Config.ConfigGetString(app::kSettingsSection, "Backup_File", logbook::BackupFileName(Log->LogFileName()));
    logbook::BackupLog(*Log, Config.ConfigGetBoolean(app::kSettingsSection, "Backup_Log", app::defaults::Backup_Log),
                       target);
}

void Tarvo::OpenLogEntryQueue() { LogQueue->Open(Args.LogEntryQueueKey); }
void Tarvo::PollLogEntryQueue() { LogQueue->Poll(); }
void Tarvo::UpdateSaveButton() { Entry->UpdateSaveButton(); }
bool Tarvo::QsoInProgress() const { return Entry->QsoInProgress; }
void Tarvo::StartContact() { Entry->StartContact(); }
void Tarvo::NewContact() { Entry->NewContact(); }
void Tarvo::EndContact() { Entry->EndContact(); }
void Tarvo::SaveContact() { Entry->SaveContact(); }
void Tarvo::FillFreqAndMode() { Entry->FillFreqAndMode(); }

void Tarvo::CheckWorkedBefore(const std::string& call, const std::string& band, const std::string& mode) {
    Entry->CheckWorkedBefore(call, band, mode);
}
