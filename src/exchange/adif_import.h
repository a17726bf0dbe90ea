// ADIF import: turning read records into log lines (pure), and the import of
// a chosen file into the log with its backup, reload and questions.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "exchange/adif_reader.h"
#include "exchange/log_store.h"
#include "logbook/log_record.h"

#include "ui/application.h"

namespace exchange {

// Seconds from start to end, each "hhmm" or "hhmmss" (parts that are not
// numbers count as 0), plus a day when the end is earlier: the contact ran
// past midnight. As decimal text.
std::string DurationOf(std::string_view start, std::string_view end);

// An ADIF frequency in MHz, with '.' or ',' as decimal mark, as whole Hz
// digits; nothing for a text that is not a number.
std::optional<std::string> AdifFreqToHz(std::string_view mhz);

enum class ImportStatus {
    Skipped,  // no usable call: header remains, empty records
    Invalid,  // no date and time in an accepted form, no frequency or no mode
    Ok,
};

struct ImportedRecord {
    ImportStatus Status = ImportStatus::Skipped;
    logbook::TLogItems Items;
};

// The log record of one ADIF record; myCall stands in when the record names
// neither OPERATOR nor STATION_CALLSIGN.
ImportedRecord ImportRecord(const AdifRecord& record, std::string_view myCall);

class AdifImporter {
public:
    AdifImporter(ui::Application& ui, LogStore& log, std::function<std::string()> myCall);

    // "Import ADIF file": asks for the file, then imports it.
    void ImportADIF();
    // Appends the contacts of the file to the log: a ".bak" copy of the log
    // first, then one atomic rewrite that loads the log again. After an invalid record
    // the contacts before it are kept the same way and the line where that
    // record starts is reported.
    void ImportFile(const std::string& path);
    bool Busy() const { return busy_; }

    ui::FileDialog ImportADIFDialog;

    // Progress for the main window's status line.
    std::function<void(const std::string&)> OnStatus;

private:
    void Status(const std::string& text);
    void Error(const std::string& text);

    ui::Application& ui_;
    LogStore& log_;
    std::function<std::string()> my_call_;
    bool busy_ = false;
};

}  // namespace exchange
