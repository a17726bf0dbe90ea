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
// neither OPERATOR nor STATION_CALLSIGN. The QSL dates of a LoTW report are
// LoTW's confirmations, not a paper card's: they are left out.
ImportedRecord ImportRecord(const AdifRecord& record, std::string_view myCall);

// Whether a record comes from a LoTW report: it carries APP_LOTW_ fields.
bool IsLotwRecord(const AdifRecord& record);

// Whether an imported record is a logged contact: the same call, band and
// mode (modes that ADIF names alike, such as USB and SSB or BPSK31 and
// PSK31, counting as one; outside the bands the same frequency) and starts
// no more than 15 minutes apart.
bool IsSameContact(const logbook::TLogItems& logged, const logbook::TLogItems& imported);

// The largest file the import reads: its text and its records are held in
// memory while it runs.
inline constexpr std::size_t kMaxImportBytes = std::size_t{128} << 20;

class AdifImporter {
public:
    AdifImporter(ui::Application& ui, LogStore& log, std::function<std::string()> myCall);

    // "Import ADIF file": asks for the file, then imports it.
    void ImportADIF();
    // Appends the contacts of the file to the log: a ".bak" copy of the log
    // first, then one atomic rewrite that loads the log again. A record of a
    // contact already logged updates that contact's confirmation fields
    // instead of adding it again. After an invalid record the contacts
    // before it are kept the same way and the line where that record starts
    // is reported. Only a regular file of at most kMaxImportBytes is read;
    // it is deleted on request only when it is still as it was read.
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
