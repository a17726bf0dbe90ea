// ADIF export: the fields of one record for each field set (pure), and the
// export of a range of log records to a file, marking them sent.
#pragma once

#include <cstddef>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "exchange/log_store.h"
#include "logbook/log_record.h"
#include "ui/application.h"

namespace exchange {

// The items of rgADIFExport, in their order.
enum class AdifFieldSet { Eqsl = 0, QslCard = 1, Contest = 2, All = 3 };

// Appends "<NAME:LENGTH>VALUE" to line, LENGTH being the value's bytes;
// nothing for an empty value.
void AddADIFField(std::string& line, std::string_view name, std::string_view value);

struct AdifMode {
    std::string Mode;
    std::string Submode;  // empty when the mode has none
};

// The ADIF mode of a log mode, by its first three characters; nothing for a
// mode ADIF has no name for (an empty mode included).
std::optional<AdifMode> MapAdifMode(std::string_view mode);

// The end time "hhnn" of a contact: the stamp's time plus the duration in
// seconds, as a time of day (an end past midnight shows the next day's time).
std::string AdifTimeOff(std::string_view stamp, std::string_view duration);

// "XX-nnn": two letters, a hyphen and three digits.
bool IsIotaReference(std::string_view text);

// One record's line for the field set, ended by "<EOR>"; nothing when its
// mode cannot be written in ADIF.
std::optional<std::string> AdifRecordLine(const logbook::TLogItems& items, AdifFieldSet set);

struct AdifExclusions {
    bool ExcludeContest = false;  // cbExcContest
    bool ExcludeFM = false;       // cbExcFM
    bool ExcludeQslSent = true;   // cbExcQSLSent
};

// Whether the field set leaves the record out: the QSL card set by all three
// boxes, "All fields" by the QSL-sent box, the other sets never.
bool IsExcluded(const logbook::TLogItems& items, AdifFieldSet set, const AdifExclusions& exc);

// The four lines before the records, each ended by a line feed.
std::string AdifHeader();

// "yyyymmdd" of the UTC calendar.
std::string UtcDateText(std::time_t t);

class AdifExporter {
public:
    AdifExporter(ui::Application& ui, LogStore& log);

    // Writes records first to last (indexes into the log, both included) to
    // the file, then stamps the eQSL-sent or QSL-sent date of the written
    // records with one rewrite of the log. A record whose mode has no ADIF
    // name is reported and left out, and so is one that starts before
    // fromStamp (yyyymmddhhnnss) when it is given.
    void ExportADIF(std::size_t first, std::size_t last, AdifFieldSet set,
                    const AdifExclusions& exc, const std::string& fileName,
                    std::string_view fromStamp = {});
    bool Busy() const { return busy_; }

    // The progress text (lbExportStatus).
    std::function<void(const std::string&)> OnProgress;
    // The clock of the sent stamps.
    std::function<std::time_t()> Now = [] { return std::time(nullptr); };

private:
    void Progress(const std::string& text);

    ui::Application& ui_;
    LogStore& log_;
    bool busy_ = false;
};

}  // namespace exchange
