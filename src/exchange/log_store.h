// What the log exchange needs of the logbook: its lines, its file and a
// whole rewrite. The logbook's owner passes an implementation in.
#pragma once

#include <string>

#include "logbook/log_file.h"
#include "platform/atomic_file.h"

namespace exchange {

class LogStore {
public:
    virtual ~LogStore() = default;
    // The log file's lines; record i is line i.
    virtual const logbook::LogList& Lines() const = 0;
    virtual const std::string& LogFileName() const = 0;
    // Replaces the whole log with these lines: the file is rewritten
    // atomically and, when that worked, loaded again (the list, the grid and
    // the cache). On failure file and memory stay as they were.
    virtual platform::WriteResult RewriteLog(const logbook::LogList& lines) = 0;
};

}  // namespace exchange
