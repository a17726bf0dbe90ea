// The in-memory log: the file's lines, the index and country cache beside
// them, the log grid of the main window, and the operations that load, add,
// replace, rewrite and re-sort the log file.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>
#include <sys/types.h>

#include "logbook/alerts.h"
#include "logbook/country_data.h"
#include "logbook/log_file.h"
#include "logbook/log_index.h"
#include "logbook/log_record.h"
#include "platform/atomic_file.h"
#include "ui/controls.h"
#include "ui/status_line.h"

namespace ui {
class Application;
}  // namespace ui

namespace logbook {

class Logbook {
public:
    // The grid and the status line belong to the main window.
    Logbook(ui::Application& ui, ui::StringGrid& sgLog, ui::StatusLine& status);
    ~Logbook();
    Logbook(const Logbook&) = delete;
    Logbook& operator=(const Logbook&) = delete;

    // Columns, headers, widths and row height of the grid; an empty log.
    // The grid reads the records' texts from the list when they are shown.
    void SetUpGrid();

    const std::string& LogFileName() const { return log_file_name_; }
    // A new name: the next save writes every record to it; deletes of the
    // old log can no longer be undone.
    void SetLogFileName(const std::string& name);
    bool LogChanged = false;
    // The country data the cache is made from; null or not loaded: no cache.
    const CountryData* Countries = nullptr;

    const LogList& Lines() const { return lines_; }
    std::size_t RecordCount() const { return lines_.size(); }
    const LogIndex& Index() const { return index_; }
    // The country cache entry of record i, when one was made.
    std::optional<CountryCacheEntry> CountryOf(std::size_t i) const { return index_.CountryOf(i); }
    // Whether record i was loaded (it has a grid row with its texts).
    bool IsLoaded(std::size_t i) const { return i < index_.Size() && index_.At(i).Loaded; }

    // Reads LogFileName into the list, the grid and the cache, up to the
    // first empty line, with progress on the status line.
    void LoadLog();

    // Adds one record line to the list, the index and the file and sets
    // LogChanged. When the file is known to hold exactly the list, the line
    // is appended; otherwise the whole list is written. Blank lines at the
    // end of the list are dropped first (a rewrite), so that the record is
    // shown at the next load. A failed write shows its error and takes the
    // record back out, so that the list stays what the file holds and a
    // retried save adds it once.
    platform::WriteResult AddRecord(const std::string& line);
    // Adds several records with one write of the file, all or none; told to
    // OnRecordAdded one by one.
    platform::WriteResult AddRecords(const std::vector<std::string>& lines);
    // Told of each record AddRecord wrote (its index), and of a list read
    // anew (LoadLog, SortLog): how the station network follows the log
    // whichever caller saved the contact.
    std::function<void(std::size_t index)> OnRecordAdded;
    std::function<void()> OnReloaded;
    // Replaces record i, rewrites the file and sets LogChanged. A failed
    // write shows its error and keeps the old record, as the file does.
    platform::WriteResult ReplaceRecord(std::size_t i, const TLogItems& items);
    // Takes record i out and rewrites the file; a failed write keeps it, as
    // the file does.
    platform::WriteResult RemoveRecord(std::size_t i);
    // Writes the whole list to LogFileName.
    platform::WriteResult WriteLog();

    // Copies the list to the ".bak" file, sorts it by time, writes it and
    // loads it again.
    void SortLog();

    // Takes the given lines (record indexes; repeats and indexes past the end
    // are ignored) out of the list in one atomic rewrite of the file, after a
    // copy of the log to the ".bak" file before the first delete of a run.
    // A failed backup or write shows its error and leaves list and file as
    // they were. What was taken out can be put back with UndoDelete until
    // the program ends; nothing else in the records changes.
    platform::WriteResult DeleteRecords(const std::vector<std::size_t>& records);
    // The number of records the last delete that is not undone took out.
    std::size_t UndoDeleteCount() const;
    // Puts the records of the last delete back where they were, in one
    // atomic rewrite; a failed write keeps them deleted and undoable.
    platform::WriteResult UndoDelete();

    CheckCallResult CheckCall(std::string_view call, std::string_view band, std::string_view mode,
                              LatLon own, const CheckSettings& settings) const;
    WorkedState CheckWorked(std::string_view call, std::string_view band, std::string_view mode,
                            const CheckSettings& settings) const;

    ui::StringGrid& Grid() { return grid_; }
    ui::Application& UI() { return ui_; }
    // The status line, left for the radio status to replace as usual.
    void SetStatusText(const std::string& text) { SetStatus(text); }

private:
    // Grid row i + 1 shows record i when it was loaded: the grid holds no copy.
    class GridRows final : public ui::GridRows {
    public:
        explicit GridRows(const Logbook& log) : log_(log) {}
        int Count() const override;
        void Cells(int i, std::vector<std::string>& cells) const override;

    private:
        const Logbook& log_;
    };

    void SetStatus(const std::string& text);
    void ReadLogFile();
    void DropBlankTail();
    // The index made again from the list, and the grid told so.
    void Reindex();
    void ShowWriteError(const platform::WriteResult& r);
    void RememberFile();  // the file now holds exactly the list
    bool FileUnchanged() const;

    ui::Application& ui_;
    ui::StringGrid& grid_;
    ui::StatusLine& status_;
    std::string log_file_name_;
    LogList lines_;
    LogIndex index_;
    GridRows rows_{*this};

    // The lines a delete took out, each with its index in the list before it.
    using DeletedLines = std::vector<std::pair<std::size_t, std::string>>;
    std::vector<DeletedLines> deleted_;
    bool backed_up_for_delete_ = false;

    // What the log file was when it last held exactly the list: appending a
    // line then gives the same file as writing the whole list.
    struct FileState {
        bool Known = false;
        dev_t Dev = 0;
        ino_t Ino = 0;
        off_t Size = 0;
        long long MtimeNs = 0;
    };
    FileState file_;
};

}  // namespace logbook
