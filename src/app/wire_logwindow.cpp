// Where the log window, the record editor and the statistics join the
// program: their windows in the creation order, the grid's and the look-up
// links' events, and the settings and services they use.
#include "app/main_form.h"
#include "app/main_shell.h"
#include "app/tarvo.h"
#include "app/window_pos.h"
#include "cluster/cluster_form.h"
#include "cluster/cluster_window.h"
#include "exchange/adif_import.h"
#include "exchange/eqsl.h"
#include "exchange/export_form.h"
#include "entry/contact_entry.h"
#include "logwin/detail_form.h"
#include "logwin/editrec_form.h"
#include "awards/awards_form.h"
#include "logwin/log_form.h"
#include "logwin/log_window.h"
#include "logbook/logbook.h"
#include "logwin/stats_form.h"
#include "ui/status_line.h"

namespace {

// Creates the record editor and the statistics, awards and log windows, joins them to the main
// window's grid and menu through LogWin, and takes them down again. Both Create methods come
// before WireLogWindow, which hands the editor and the statistics form to LogWin and sets handlers
// on the log form. Export and spot requests from the grid and from the log form end in the same
// handlers. Settings reach the windows as a snapshot made at each call, so a change shows at the
// next request.
logbook::LogWindowSettings LogWindowSettingsOf(const Tarvo& app) {
    logbook::LogWindowSettings s;
    s.My_Call = app.Settings.My_Call;
    s.Own = app.OwnPosition;
    s.Contest_mode = app.Settings.Contest_mode;
    s.ContestStart = app.Settings.ContestStart;
    s.LookupURL1 = app.Settings.LookupURL1;
    s.LookupURL2 = app.Settings.LookupURL2;
    s.LookupHint1 = app.Settings.LookupHint1;
    s.LookupHint2 = app.Settings.LookupHint2;
    s.eQSL_Call = app.Settings.eQSL_Call;
    return s;
}

}  // namespace

void Tarvo::CreateRecordEditor() {
    frmEditRec = std::make_unique<logbook::TfrmEditRec>(UI);
    windows_.push_back(frmEditRec.get());
    frmEditRec->Settings = [this] { return LogWindowSettingsOf(*this); };
    frmEditRec->RestorePos = [this](ui::Form& f) {
        app::RestoreWindowPos(Config, config::kSettingsSection, "EditRecWinPos", f);
    };
    frmEditRec->SavePos = [this](ui::Form& f) {
        app::SaveWindowPos(Config, config::kSettingsSection, "EditRecWinPos", f);
    };
}

void Tarvo::CreateStatisticsWindows() {
    // Built first because the statistics and awards forms are both constructed on it.
    frmDetail = std::make_unique<logbook::TfrmDetail>(UI);
    windows_.push_back(frmDetail.get());
    frmStats = std::make_unique<logbook::TfrmStats>(UI, *Log, *frmDetail);
    windows_.push_back(frmStats.get());
    frmStats->Settings = [this] { return LogWindowSettingsOf(*this); };
    frmLog = std::make_unique<logbook::TfrmLog>(UI, *Log);
    windows_.push_back(frmLog.get());
    frmAwards = std::make_unique<awards::TfrmAwards>(UI, *Log, *frmDetail);
    windows_.push_back(frmAwards.get());
}

void Tarvo::ShowLogWindow() {
    // Ctrl+L stays wired after ReleaseLogWindow has destroyed the form, and then ends here.
    if (!frmLog) return;
    if (!frmLog->Visible()) {
        // The stored position is applied only when a hidden window is brought up; one already open
        // stays where the user put it.
        app::RestoreWindowPos(Config, config::kSettingsSection, "LogWinPos", *frmLog);
        frmLog->Show();
    } else {
        frmLog->Refresh();
    }
}

void Tarvo::WireLogWindow() {
    TfrmMain& f = *frmMain;
    LogWin = std::make_unique<logbook::LogWindow>(UI, *Log, *Status, f.LogPopupMenu, *frmEditRec,
                                                  *frmStats);
    logbook::LogWindow& w = *LogWin;
    w.Settings = [this] { return LogWindowSettingsOf(*this); };
    w.SavingRecord = [this] { return Entry && Entry->SavingRecord; };
    w.OpenUrl = [this](const std::string& url) { Shell->OpenUrl(url); };
    w.OnExportRange = [this](const logbook::RecordRange& r) {
        frmExport->FirstRecord = r.First;
        frmExport->LastRecord = r.Last;
        frmExport->FromStamp = r.From;
        frmExport->ShowModal();
    };
    w.OnImport = [this] { Importer->ImportADIF(); };
    // The editor's contact is rebuilt as the uploader's type by position, so the order of the
    // fields matters. The editor's callback moves into the uploader's and hears only whether the
    // contact was sent.
    frmEditRec->SendEqsl = [this](const logbook::TfrmEditRec::EqslContact& c,
                                  std::function<void(bool)> done) {
        const exchange::EqslContact contact{c.Call, c.Date, c.Time, c.FreqHz, c.Mode, c.RstSent};
        Eqsl->Send(EqslAccountNow(), contact,
                   [done = std::move(done)](const exchange::EqslOutcome& o) { done(o.Sent); });
    };
    w.ClusterConnected = [this] {
        // Connected means that the cluster window exists, has not been closed and holds a Telnet
        // object.
        const cluster::TfrmClusterClient* c = Cluster ? Cluster->Window() : nullptr;
        return c && !c->Closed() && c->Telnet != nullptr;
    };
    w.OnSpot = [this](std::size_t record) {
        // Records count from 0: with 3 records, 2 is the last valid number and 3 is turned away
        // before Lines() is indexed.
        if (record >= Log->RecordCount()) return;
        namespace field = logbook::field;
        const logbook::TLogItems r = logbook::SplitLogLine(Log->Lines()[record]);
        Cluster->SendSpot(logbook::FormatLogFreq(r[field::Freq], logbook::FreqUnit::kHz),
                          r[field::Call], r[field::Name], r[field::Mode], r[field::RstSent],
                          r[field::Grid]);
    };

    w.OnShowLogWindow = [this] { ShowLogWindow(); };
    w.OnShowAwards = [this] {
        if (frmAwards->Visible()) frmAwards->Compute();
        else frmAwards->Show();
    };
    w.CanUndoDelete = [this] { return Log->UndoDeleteCount() > 0; };
    w.OnUndoDelete = [this] { frmLog->UndoDelete(); };
    logbook::TfrmLog& lw = *frmLog;
    lw.OnEdit = [this](std::size_t record) { return LogWin->EditRecord(record); };
    // Copies the handler as it stands, so this must follow its assignment above; giving w another
    // one later would not reach the log form.
    lw.OnExportRange = w.OnExportRange;
    lw.OnStatistics = [this](const logbook::RecordRange& r) { LogWin->ShowStatistics(r); };
    lw.OnSpot = [this](std::size_t record) {
        // OnSpot does not test the connection itself, so a request from the log form is checked
        // here and refused with a message.
        if (LogWin->ClusterConnected && LogWin->ClusterConnected()) LogWin->OnSpot(record);
        else Status->Show("Not connected to a DX cluster", 5);
    };
    lw.OnStatus = [this](const std::string& text) { Status->Show(text, 5); };
    lw.OnClose = [this] {
        app::SaveWindowPos(Config, config::kSettingsSection, "LogWinPos", *frmLog);
    };
    // Ctrl+L from any box of the entry opens the log window.
    for (ui::Edit* e : {&f.edDate, &f.edTime, &f.edFreq, &f.edCall, &f.edRSTs, &f.edExchs,
                        &f.edRSTr, &f.edExchr, &f.edName, &f.edQTH, &f.edGrid, &f.edNotes}) {
        // The box's present handler is copied into the new one. The loop has to follow WireLog,
        // whose plain assignments would wipe out the shortcut.
        auto before = e->OnKeyDown;
        e->OnKeyDown = [this, before](ui::Key& key, ui::ShiftState s) {
            // Ctrl must be down with Alt and Shift up, so Ctrl+Shift+L goes on to the earlier
            // handler. Setting key to 0 marks the stroke as used.
            if (key == 'L' && (s & (ui::ssCtrl | ui::ssAlt | ui::ssShift)) == ui::ssCtrl) {
                key = 0;
                ShowLogWindow();
                return;
            }
            if (before) before(key, s);
        };
    }

    f.sgLog.OnClick = [this] { LogWin->sgLogClick(); };
    f.sgLog.OnDblClick = [this] { LogWin->sgLogDblClick(); };
    f.sgLog.OnMouseUp = [this](ui::MouseButton b, ui::ShiftState, int x, int y) {
        LogWin->sgLogMouseUp(b, x, y);
    };
    f.sgLog.OnKeyDown = [this](ui::Key& key, ui::ShiftState s) { LogWin->sgLogKeyDown(key, s); };
    f.txLookup.OnClick = [this] { LogWin->txLookupClick(1, frmMain->edCall.Text()); };
    f.txLookup2.OnClick = [this] { LogWin->txLookupClick(2, frmMain->edCall.Text()); };
}

void Tarvo::ReleaseLogWindow() {
    // The handlers go first: they call LogWin without testing it, and an event after the reset
    // would meet a null pointer.
    if (frmMain) {
        TfrmMain& f = *frmMain;
        f.sgLog.OnClick = nullptr;
        f.sgLog.OnDblClick = nullptr;
        f.sgLog.OnMouseUp = nullptr;
        f.sgLog.OnKeyDown = nullptr;
        f.txLookup.OnClick = nullptr;
        f.txLookup2.OnClick = nullptr;
        f.LogPopupMenu.OnPopup = nullptr;
    }
    // LogWin was built on the editor and the statistics form, so it goes before them.
    LogWin.reset();
    // A window closed earlier stored its position in OnClose; one still open has to do it here,
    // while the form exists.
    if (frmLog && frmLog->Visible())
        app::SaveWindowPos(Config, config::kSettingsSection, "LogWinPos", *frmLog);
    frmLog.reset();
    // Awards and statistics refer to the detail form and therefore go before it.
    frmAwards.reset();
    frmStats.reset();
    frmDetail.reset();
    frmEditRec.reset();
}
