// A log for the exchange tests: a real log file in a temporary folder behind
// the narrow interface the exchange is given, counting its rewrites, and
// helpers that build records.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

#include "../app/temp_dir.h"
#include "exchange/log_store.h"
#include "logbook/log_file.h"
#include "logbook/log_record.h"
#include "platform/atomic_file.h"

namespace exchange_test {

inline const std::string kAdifFixtures = TARVO_SOURCE_DIR "/tests/fixtures/adif/";

class FileLogStore : public exchange::LogStore {
public:
    explicit FileLogStore(const std::string& logText = {}) : path_(dir_.File("tarvo.log")) {
        if (!logText.empty()) {
            dir_.Write("tarvo.log", logText);
            lines_ = logbook::SplitFileLines(logText);
        }
    }

    const logbook::LogList& Lines() const override { return lines_; }
    const std::string& LogFileName() const override { return path_; }
    // Writes the file and loads the list from it again, as the logbook does.
    platform::WriteResult RewriteLog(const logbook::LogList& lines) override {
        ++Rewrites;
        platform::WriteResult r = logbook::WriteLogFile(path_, lines);
        if (!r.ok) return r;
        std::string text;
        platform::ReadFile(path_, text);
        lines_ = logbook::SplitFileLines(text);
        return r;
    }

    // Points the log into a folder that does not exist: every write fails.
    void MakeUnwritable() { path_ = dir_.File("missing/tarvo.log"); }
    // Changes the in-memory log only, as a contact logged meanwhile would.
    logbook::LogList& MutableLines() { return lines_; }

    std::string FileText() const { return dir_.Read("tarvo.log"); }
    std::string BackupText() const { return dir_.Read("tarvo.bak"); }
    bool BackupExists() const { return platform::FileExists(dir_.File("tarvo.bak")); }
    const app_test::TempDir& Dir() const { return dir_; }

    int Rewrites = 0;

private:
    app_test::TempDir dir_;
    std::string path_;
    logbook::LogList lines_;
};

// A record with the given fields set and every other field empty.
inline logbook::TLogItems Record(
    std::initializer_list<std::pair<std::size_t, std::string>> fields) {
    logbook::TLogItems r;
    for (const auto& [k, v] : fields) r[k] = v;
    return r;
}

inline std::string Line(std::initializer_list<std::pair<std::size_t, std::string>> fields) {
    return logbook::JoinLogItems(Record(fields));
}

}  // namespace exchange_test
