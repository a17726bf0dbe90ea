// The log grid as the way into the logbook: a click shows the contact's
// country, a double click opens the record editor (or the export window for
// several rows), and the middle button opens the log menu with search,
// statistics, export, import, re-sorting and spotting. Also the call look-up
// links of the main window.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "logbook/log_file.h"
#include "logbook/log_index.h"
#include "logwin/log_window_settings.h"
#include "ui/form.h"
#include "ui/types.h"

namespace ui {
class Application;
class StatusLine;
class StringGrid;
}  // namespace ui

namespace logbook {

class Logbook;
class TfrmEditRec;
class TfrmStats;

// A range of record indexes, both included. With From set (a start
// yyyymmddhhnnss), the records in it that start before From are no part of it.
struct RecordRange {
    std::size_t First = 0, Last = 0;
    std::string From;
    bool operator==(const RecordRange&) const = default;
};

// The records that start at or after contestStart (plain comparison),
// wherever they stand in the log: from the first of them to the last, with
// From the start. Nothing for an empty start or when no loaded record starts
// in the contest.
std::optional<RecordRange> ContestRange(const LogIndex& index, const std::string& contestStart);

// The first record from `from` whose call begins with searchText (already
// upper-cased; compared as plain text). Lines that are not loaded records are
// skipped.
std::optional<std::size_t> FindCall(const LogList& lines, const LogIndex& index,
                                    const std::string& searchText, std::size_t from);

class LogWindow {
public:
    // sgLog and LogPopupMenu belong to the main window; the editor and the
    // statistics window are kept for the run by whoever created them.
    LogWindow(ui::Application& ui, Logbook& log, ui::StatusLine& status, ui::PopupMenu& menu,
              TfrmEditRec& editor, TfrmStats& stats);

    // Services of the program.
    std::function<LogWindowSettings()> Settings;
    std::function<bool()> SavingRecord;          // a contact is being added
    std::function<bool()> ClusterConnected;      // the cluster window exists and is connected
    std::function<void(bool open)> ModalDialog;  // the main window's modal-dialog flag
    std::function<void(const std::string& url)> OpenUrl;
    // Today's UTC date "yyyymmdd", for a QSL box ticked in the editor.
    std::function<std::string()> TodayUtc;

    // What other windows do with the log.
    std::function<void(const RecordRange& records)> OnExportRange;
    std::function<void()> OnImport;
    std::function<void(std::size_t record)> OnSpot;
    std::function<void(std::size_t record)> OnSendEqsl;
    std::function<void()> OnGreatCircleMap;
    std::function<void()> OnShowLogWindow;
    std::function<void()> OnShowAwards;
    std::function<void()> OnUndoDelete;
    std::function<bool()> CanUndoDelete;

    // The grid's events.
    void sgLogClick();
    void sgLogDblClick();
    void sgLogMouseUp(ui::MouseButton button, int x, int y);
    void sgLogKeyDown(ui::Key& key, ui::ShiftState shift);

    // The menu: its items when it opens, and their actions.
    void LogPopupMenuPopup();
    void mnuSpotToClusterClick();
    void mnuSrchCallClick();
    void mnuSrchNextClick();
    void mnuStats0Click();
    void mnuStats1Click();
    void mnuStats2Click();
    void mnuExport1Click();
    void mnuExport2Click();
    void mnuImportADIFClick();
    void mnuSortLogClick();

    // The main window's look-up links (1 or 2) for the call in its call field.
    void txLookupClick(int link, const std::string& call);

    // Opens the editor on record i; true when the record changed (or was
    // deleted from the editor) and was written. A failed write leaves the record, its grid row and the file
    // as they were.
    bool EditRecord(std::size_t i);
    // Shows the statistics of a range modally.
    void ShowStatistics(RecordRange range);

    std::string SearchText;
    std::size_t SearchPosition = 0;

    ui::MenuItem* mnuSpotToCluster = nullptr;
    ui::MenuItem* mnuSrchCall = nullptr;
    ui::MenuItem* mnuSrchNext = nullptr;
    ui::MenuItem* mnuStats0 = nullptr;
    ui::MenuItem* mnuStats1 = nullptr;
    ui::MenuItem* mnuStats2 = nullptr;
    ui::MenuItem* mnuMap = nullptr;
    ui::MenuItem* mnuExport1 = nullptr;
    ui::MenuItem* mnuExport2 = nullptr;
    ui::MenuItem* mnuImportADIF = nullptr;
    ui::MenuItem* mnuSortLog = nullptr;
    ui::MenuItem* mnuLogWindow = nullptr;
    ui::MenuItem* mnuAwards = nullptr;
    ui::MenuItem* mnuUndoDelete = nullptr;

private:
    void BuildMenu();
    LogWindowSettings CurrentSettings() const;
    void Status(const std::string& text, int hold);
    void SetModal(bool open);
    std::string InfoLine(std::size_t i) const;
    void Search();
    std::optional<RecordRange> SelectedRange() const;
    std::optional<RecordRange> CurrentContestRange() const;

    ui::Application& ui_;
    Logbook& log_;
    ui::StatusLine& status_;
    ui::StringGrid& grid_;
    ui::PopupMenu& menu_;
    TfrmEditRec& editor_;
    TfrmStats& stats_;
    std::size_t editing_ = 0;
};

}  // namespace logbook
