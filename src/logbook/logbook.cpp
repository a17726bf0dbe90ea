/*
 * Holds the open log as three parts that must agree: the list of lines, one index entry per line,
 * and the grid, where row 0 is the header and row i + 1 shows line i. Record changes go to the
 * file at once; when the write fails the user is told and the record change is taken back or was
 * not yet made. A new record is appended only while the file still looks as it was last
 * remembered, otherwise the whole list is written. Deleting and undoing build a new list, write
 * it, and only then take it over.
 */
#include "logbook/logbook.h"
#include "platform/text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "ui/application.h"
#include "ui/controls.h"

namespace logbook {

namespace {

// Progress on the status line at most this often while a log loads: each
// refresh lets the window system draw, which costs far more than a record.
constexpr std::uint64_t kProgressEveryMs = 100;

}  // namespace

Logbook::Logbook(ui::Application& ui, ui::StringGrid& sgLog, ui::StatusLine& status)
    : ui_(ui), grid_(sgLog), status_(status) {}

Logbook::~Logbook() {
    // The grid would be left with a pointer into this object. A source that someone else has set
    // since is left alone.
    if (grid_.RowSource() == &rows_) grid_.SetRowSource(nullptr);
}

int Logbook::GridRows::Count() const { return static_cast<int>(log_.lines_.size()); }

void Logbook::GridRows::Cells(int i, std::vector<std::string>& cells) const {
    const auto r = static_cast<std::size_t>(i);
    // A line behind the first blank one keeps its row, but the cells stay as they were passed in.
    if (!log_.IsLoaded(r)) return;
    const LogGridRow row = LogGridRowOf(SplitLogLine(log_.lines_[r]));
    cells.assign(row.begin(), row.end());
}

void Logbook::SetUpGrid() {
    grid_.SetColCount(static_cast<int>(kLogGridColumns));
    grid_.FixedRows = 1;
    grid_.FixedCols = 0;
    grid_.DefaultRowHeight = kLogGridRowHeight;
    grid_.SetRowCount(1);
    grid_.SetRowSource(&rows_);
    for (std::size_t c = 0; c < kLogGridColumns; ++c) {
        grid_.SetColWidth(static_cast<int>(c), kLogGridColumnWidths[c]);
        grid_.SetCell(static_cast<int>(c), 0, std::string(kLogGridHeaders[c]));
    }
}

void Logbook::SetLogFileName(const std::string& name) {
    if (name == log_file_name_) return;
    log_file_name_ = name;
    // The remembered state belongs to the old file. While it is unknown FileUnchanged() is false,
    // so a save writes the whole list instead of appending.
    file_ = {};
    // What was deleted from another log cannot go back into this one.
    deleted_.clear();
    backed_up_for_delete_ = false;
}

void Logbook::SetStatus(const std::string& text) { status_.Show(text); }

void Logbook::ShowWriteError(const platform::WriteResult& r) {
    ui_.MessageDlg(r.error, ui_.Title, ui::MsgType::Error, ui::mbOK);
}

// To be called only right after a load or a write, when the file is known to match the list.
// Called later, it could take another program's change for our own, and the next record would be
// appended to a file that differs from the list.
void Logbook::RememberFile() {
    struct stat st {};
    if (::stat(log_file_name_.c_str(), &st) != 0) {
        file_ = {};
        return;
    }
    file_.Known = true;
    file_.Dev = st.st_dev;
    file_.Ino = st.st_ino;
    file_.Size = st.st_size;
    file_.MtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

// A replaced file normally shows by its inode, an edit in place by its size or time. Any doubt
// gives false, which costs a full rewrite where an append would have done.
bool Logbook::FileUnchanged() const {
    if (!file_.Known) return false;
    struct stat st {};
    if (::stat(log_file_name_.c_str(), &st) != 0) return false;
    const long long mtime =
        static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return st.st_dev == file_.Dev && st.st_ino == file_.Ino && st.st_size == file_.Size &&
           mtime == file_.MtimeNs;
}

// OnReloaded runs after each attempt, also when the file could not be read and the old lines are
// still in place.
void Logbook::LoadLog() {
    ReadLogFile();
    if (OnReloaded) OnReloaded();
}

void Logbook::ReadLogFile() {
    SetStatus("Loading log...");
    // Lets the status text be drawn before the read, which blocks.
    ui_.ProcessMessages();

    std::string text;
    if (!platform::ReadFile(log_file_name_, text)) {
        const int err = errno;
        ui_.MessageDlg("Cannot read the log file " + log_file_name_ + ": " + std::strerror(err),
                       ui_.Title, ui::MsgType::Error, ui::mbOK);
        return;
    }
    lines_ = SplitFileLines(text);
    index_.Clear();
    // The file holds exactly what writing the list would give: appending a
    // record then keeps it that way.
    const bool asWritten =
        text.find('\r') == std::string::npos && (text.empty() || text.back() == '\n');
    // "A;\nB;\n" passes the test. With CR LF ends or an unfinished last line the state stays
    // unknown, so the first save rewrites the file with LF throughout instead of mixing line ends.
    if (asWritten) RememberFile();
    else file_ = {};

    if (lines_.empty()) {
        grid_.SetRowCount(1);
        ui_.MessageDlg("Error opening log file", ui_.Title, ui::MsgType::Warning, ui::mbOK);
        return;
    }

    const std::size_t count = lines_.size();
    index_.Reserve(count);
    grid_.BeginUpdate();
    // Rows that a save or the editor gave texts of their own show the new file's records.
    grid_.SetRowCount(1);
    grid_.SetRowCount(static_cast<int>(count) + 1);
    std::size_t i = 0;
    std::uint64_t lastProgress = 0;
    bool shownAny = false;
    for (; i < count && !platform::TrimView(lines_[i], platform::Blank::Control).empty(); ++i) {
        const TLogItems items = SplitLogLine(lines_[i]);
        // The clock is asked at every tenth record only. Record 10 is shown at once, later ones
        // when 100 ms have passed; without shownAny a small tick count would hold back the first
        // text.
        if ((i + 1) % 10 == 0) {
            const std::uint64_t now = ui_.TickCount();
            if (!shownAny || now - lastProgress >= kProgressEveryMs) {
                shownAny = true;
                lastProgress = now;
                SetStatus("Loading record " + std::to_string(i + 1));
                ui_.ProcessMessages();
            }
        }
        index_.AddRecord(items, Countries);
    }
    const std::size_t loaded = i;
    // The lines that are not records still need entries, or index and list would no longer match
    // by position.
    for (; i < count; ++i) index_.AddUnloaded();
    grid_.EndUpdate();
    // The progress is over: its last text would read as a load still running.
    SetStatus("");
    // The header takes row 0, so the number of loaded records is also the row of the last one.
    if (loaded > 0) grid_.SetSelectedRow(static_cast<int>(loaded));

    if (count > 3) {
        // The top visible row is line count - 3 counted from the first
        // record, grid row count - 2: the three newest contacts are in view.
        grid_.SetTopRow(static_cast<int>(count) - 2);
        ui_.Delay(50);
    }
}

platform::WriteResult Logbook::WriteLog() {
    platform::WriteResult r = WriteLogFile(log_file_name_, lines_);
    // After a failed write the state is unknown, so the next save writes everything again and does
    // not append to a file in doubt.
    if (r.ok) RememberFile();
    else file_ = {};
    return r;
}

void Logbook::DropBlankTail() {
    // Loading stops at the first blank line: a record saved behind blank
    // lines at the end would not be shown at the next start. They go, and
    // the file is rewritten without them.
    std::size_t blanks = 0;
    // The count is tested first, so the index cannot wrap when every line is blank or the list is
    // empty.
    while (blanks < lines_.size() &&
           platform::TrimView(lines_[lines_.size() - 1 - blanks], platform::Blank::Control).empty())
        ++blanks;
    if (blanks > 0) {
        // Each deleted row lets the next one move up, so the same number is deleted every time: of
        // 5 lines with 2 blank at the end, row 4 goes twice.
        const int firstRow = static_cast<int>(lines_.size() - blanks) + 1;
        for (std::size_t k = 0; k < blanks && firstRow < grid_.RowCount(); ++k)
            grid_.DeleteRow(firstRow);
        lines_.resize(lines_.size() - blanks);
        for (std::size_t k = 0; k < blanks; ++k) index_.RemoveLast();
        // An append would land behind the blank lines that are still in the file, so its state is
        // forgotten and the save becomes a full rewrite.
        file_ = {};
    }
}

platform::WriteResult Logbook::AddRecords(const std::vector<std::string>& lines) {
    if (lines.empty()) return platform::WriteResult::Ok();
    DropBlankTail();
    const std::size_t first = lines_.size();
    // The records become one text with LF between them, and AppendLogLine adds the last LF: "A;"
    // and "B;" give "A;\nB;". The batch thus costs one append and one fsync, and is cut back as a
    // whole when it fails.
    std::string text;
    for (const std::string& line : lines) {
        lines_.push_back(line);
        index_.AddRecord(SplitLogLine(line), Countries);
        if (!text.empty()) text += '\n';
        text += line;
    }
    const bool wasChanged = LogChanged;
    LogChanged = true;
    platform::WriteResult r;
    if (FileUnchanged()) {
        r = AppendLogLine(log_file_name_, text);
        if (r.ok) RememberFile();
        else file_ = {};
    } else {
        r = WriteLog();
    }
    if (!r.ok) {
        // List and index shrink together, back to the length before the first new record.
        while (lines_.size() > first) {
            lines_.pop_back();
            index_.RemoveLast();
        }
        // The earlier value and not false, since changes made before this call still count.
        LogChanged = wasChanged;
        ShowWriteError(r);
    } else if (OnRecordAdded) {
        // Told only after the write has worked, because a failed batch is taken out again and its
        // indexes would point at nothing.
        for (std::size_t i = first; i < lines_.size(); ++i) OnRecordAdded(i);
    }
    return r;
}

platform::WriteResult Logbook::AddRecord(const std::string& line) {
    DropBlankTail();
    // The line goes into the list before the write, since WriteLog() writes lines_ as it stands.
    lines_.push_back(line);
    index_.AddRecord(SplitLogLine(line), Countries);
    const bool wasChanged = LogChanged;
    LogChanged = true;
    platform::WriteResult r;
    if (FileUnchanged()) {
        r = AppendLogLine(log_file_name_, line);
        if (r.ok) RememberFile();
        else file_ = {};
    } else {
        r = WriteLog();
    }
    if (!r.ok) {
        // Neither write leaves the record in the file.
        lines_.pop_back();
        index_.RemoveLast();
        LogChanged = wasChanged;
        ShowWriteError(r);
    } else if (OnRecordAdded) {
        OnRecordAdded(lines_.size() - 1);
    }
    return r;
}

platform::WriteResult Logbook::ReplaceRecord(std::size_t i, const TLogItems& items) {
    platform::WriteResult r;
    if (i >= lines_.size()) {
        r.error = "No record " + std::to_string(i);
        return r;
    }
    std::string old = std::move(lines_[i]);
    lines_[i] = JoinLogItems(items);
    grid_.RefreshRow(static_cast<int>(i) + 1);
    // The index gets the joined line split again, not items, so it holds what a later load would
    // read: a ';' inside a value is gone from both.
    index_.ReplaceRecord(i, SplitLogLine(lines_[i]), Countries);
    const bool wasChanged = LogChanged;
    LogChanged = true;
    // A line in the middle may change its length, so appending is no choice here and the whole
    // list is written.
    r = WriteLog();
    if (!r.ok) {
        // The file still holds the old line: so does the list.
        lines_[i] = std::move(old);
        grid_.RefreshRow(static_cast<int>(i) + 1);
        index_.ReplaceRecord(i, SplitLogLine(lines_[i]), Countries);
        LogChanged = wasChanged;
        ShowWriteError(r);
    }
    return r;
}

platform::WriteResult Logbook::RemoveRecord(std::size_t i) {
    platform::WriteResult r;
    if (i >= lines_.size()) {
        r.error = "No record " + std::to_string(i);
        return r;
    }
    std::string old = std::move(lines_[i]);
    // The line leaves the list first because WriteLog() writes lines_. Index and grid wait until
    // the write has worked, so a failure only has to put the line back.
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
    const bool wasChanged = LogChanged;
    LogChanged = true;
    r = WriteLog();
    if (!r.ok) {
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(i), std::move(old));
        LogChanged = wasChanged;
        ShowWriteError(r);
        return r;
    }
    // The index is by position: the records after i move up one.
    index_.Clear();
    index_.Reserve(lines_.size());
    for (const std::string& line : lines_) index_.AddRecord(SplitLogLine(line), Countries);
    if (static_cast<int>(i) + 1 < grid_.RowCount()) grid_.DeleteRow(static_cast<int>(i) + 1);
    return r;
}

void Logbook::SortLog() {
    // The qualified name picks the free function; the plain one would find this member. It leaves
    // file_ as it is, so both outcomes have to renew it: the failure below by forgetting,
    // LoadLog() by reading the file again.
    platform::WriteResult r = logbook::SortLog(log_file_name_, lines_);
    if (!r.ok) {
        file_ = {};
        ShowWriteError(r);
        return;
    }
    LoadLog();
}

// Rebuilds the index and the grid rows from lines_ without reading the file, for changes that move
// many lines. As in loading, the records end at the first blank line.
void Logbook::Reindex() {
    index_.Clear();
    index_.Reserve(lines_.size());
    std::size_t i = 0;
    for (; i < lines_.size() && !platform::TrimView(lines_[i], platform::Blank::Control).empty();
         ++i)
        index_.AddRecord(SplitLogLine(lines_[i]), Countries);
    for (; i < lines_.size(); ++i) index_.AddUnloaded();
    grid_.BeginUpdate();
    // Rows given texts of their own by a save or the editor would show the old records.
    grid_.SetRowCount(1);
    grid_.SetRowCount(static_cast<int>(lines_.size()) + 1);
    grid_.EndUpdate();
}

platform::WriteResult Logbook::DeleteRecords(const std::vector<std::size_t>& records) {
    std::vector<std::size_t> take;
    for (std::size_t i : records)
        if (i < lines_.size()) take.push_back(i);
    std::sort(take.begin(), take.end());
    take.erase(std::unique(take.begin(), take.end()), take.end());
    platform::WriteResult r;
    if (take.empty()) {
        r.ok = true;
        return r;
    }
    // Made once per log file name, so the backup keeps the log as it was before the first delete
    // and later deletes do not overwrite it.
    if (!backed_up_for_delete_) {
        r = WriteLogFile(BackupFileName(log_file_name_), lines_);
        if (!r.ok) {
            ShowWriteError(r);
            return r;
        }
        backed_up_for_delete_ = true;
    }
    LogList kept;
    kept.reserve(lines_.size() - take.size());
    DeletedLines gone;
    gone.reserve(take.size());
    std::size_t next = 0;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        // A line is remembered with its index in the full list: taking 1 and 3 from A B C D leaves
        // A C and remembers 1 with B and 3 with D.
        if (next < take.size() && take[next] == i) {
            gone.emplace_back(i, lines_[i]);
            ++next;
        } else {
            kept.push_back(lines_[i]);
        }
    }
    // lines_ is still the old list here, so a failure has nothing to put back.
    r = WriteLogFile(log_file_name_, kept);
    if (!r.ok) {
        file_ = {};
        ShowWriteError(r);
        return r;
    }
    lines_ = std::move(kept);
    RememberFile();
    LogChanged = true;
    // All lines of one call form one undo step.
    deleted_.push_back(std::move(gone));
    Reindex();
    return r;
}

// Counts the lines that the next undo would bring back, not the undo steps.
std::size_t Logbook::UndoDeleteCount() const {
    return deleted_.empty() ? 0 : deleted_.back().size();
}

platform::WriteResult Logbook::UndoDelete() {
    platform::WriteResult r;
    if (deleted_.empty()) {
        r.error = "Nothing to undo";
        return r;
    }
    // In rising order each line goes back to its old index: the lines before
    // it are the ones that stood before it then.
    LogList back = lines_;
    // Into A C, B goes back at 1 and gives A B C, then D at 3 gives A B C D. An index beyond the
    // end of the list is lowered to its end, since inserting past it is undefined.
    for (const auto& [at, line] : deleted_.back())
        back.insert(back.begin() + static_cast<std::ptrdiff_t>(std::min(at, back.size())), line);
    r = WriteLogFile(log_file_name_, back);
    if (!r.ok) {
        file_ = {};
        ShowWriteError(r);
        return r;
    }
    lines_ = std::move(back);
    RememberFile();
    LogChanged = true;
    // The step is dropped only after the write, so a failed undo can be tried again.
    deleted_.pop_back();
    Reindex();
    return r;
}

CheckCallResult Logbook::CheckCall(std::string_view call, std::string_view band,
                                   std::string_view mode, LatLon own,
                                   const CheckSettings& settings) const {
    const CheckInput in{lines_, index_, Countries, own, settings};
    return logbook::CheckCall(in, call, band, mode);
}

WorkedState Logbook::CheckWorked(std::string_view call, std::string_view band,
                                 std::string_view mode, const CheckSettings& settings) const {
    // The caller gives no position for this check, so the input carries the default 0, 0.
    const CheckInput in{lines_, index_, Countries, LatLon{}, settings};
    return logbook::CheckWorked(in, call, band, mode);
}

}  // namespace logbook
