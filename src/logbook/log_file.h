// The log file: reading its lines, appending one record, rewriting it whole
// and re-sorting it. The lines are kept verbatim; a record is split only when
// it is read (log_record.h).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/atomic_file.h"

namespace logbook {

// The file's lines in file order; record i is line i.
using LogList = std::vector<std::string>;

// The lines of a text, ended by LF, CR LF or CR. A final line end adds no
// empty line; every other byte (NUL included) stays in its line.
LogList SplitFileLines(std::string_view text);

// The number of records that are loaded: the lines before the first empty or
// all-blank line. Lines after it stay in the list but are not records.
std::size_t LoadedRecordCount(const LogList& lines);

enum class LogReadStatus {
    Ok,
    Empty,      // the file gave no line: "Error opening log file"
    ReadError,  // the file could not be opened or read
};

struct LogReadResult {
    LogReadStatus status = LogReadStatus::ReadError;
    LogList lines;
    std::string error;  // with the path, for ReadError
};

LogReadResult ReadLogFile(const std::string& path);

// The whole file as this program writes it: every line followed by LF.
std::string LogFileText(const LogList& lines);

// Replaces the file with the lines, atomically.
platform::WriteResult WriteLogFile(const std::string& path, const LogList& lines);

// Adds one line (and its LF) to the end of the file, creating the file when
// it is missing. A file whose last line has no line end gets one first. The
// line goes out in one write (a second one for the rest after a short write,
// which also tells the reason); if it fails part-way, the file is cut back to
// its old length, so it never holds half a record.
platform::WriteResult AppendLogLine(const std::string& path, std::string_view line);

// The path with its extension replaced by ".bak" (or ".bak" added when it
// has none): the copy that re-sorting keeps and the default backup target.
std::string BackupFileName(const std::string& logFileName);

// The index of the last record of call, or -1.
int LastRecordOfCall(const LogList& log, const std::string& call);
// Marks the last record of call as eQSL-sent on date (yyyymmdd); false, and
// log unchanged, when the call has no record.
bool MarkEqslSent(LogList& log, const std::string& call, const std::string& date);

// Orders the lines by their field 2 (the stamp), then by the whole line,
// both without regard to ASCII case; a 12-digit stamp comes before a 14-digit
// one of the same minute. Lines that compare equal keep their order. Empty
// and all-blank lines go to the end, so that they cannot hide the records
// behind them.
LogList SortLogLines(const LogList& lines);

// Writes logList unchanged to BackupFileName(logFileName), then the sorted
// lines to logFileName. On success logList holds the sorted lines and the
// caller reloads; on failure nothing after the failed write happens and
// logList is unchanged.
platform::WriteResult SortLog(const std::string& logFileName, LogList& logList);

}  // namespace logbook
