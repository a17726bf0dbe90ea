// What LoTW does to the log: which contacts an upload sends and the file
// tqsl signs, the uploaded date written back afterwards, and the
// confirmations of the service's report matched against the log.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "logbook/log_file.h"

namespace lotw {

// One contact given to tqsl, as the log held it then.
struct UploadItem {
    std::size_t Index = 0;
    std::string Line;
};

struct UploadPlan {
    std::string Adif;                     // the file tqsl reads
    std::vector<UploadItem> Items;        // the contacts in it
    std::vector<std::string> Unwritable;  // "CALL (MODE)" of contacts ADIF has no mode for
};

// The contacts of range (both ends included), or without one every contact
// whose uploaded date is empty.
UploadPlan PlanUpload(const logbook::LogList& lines,
                      std::optional<std::pair<std::size_t, std::size_t>> range);

// Writes date into the uploaded field of the items' records, found at
// their index or else elsewhere by own call, call, start, frequency and mode
// (the log may have changed while tqsl ran: a record added, an eQSL date
// set); a record already marked keeps its date. Returns how many changed.
std::size_t MarkUploaded(logbook::LogList& lines, const std::vector<UploadItem>& items,
                         const std::string& date);

// One confirmation of the report.
struct Confirmation {
    std::string Call;       // upper case
    std::string Band;       // lower case, "20m"
    std::string ModeKey;    // see ModeKey
    long long Minutes = 0;  // of the start, since 1970
    std::string Date;       // QSLRDATE, "yyyymmdd"; may be empty
};

// The mode as both sides are compared: the submode when there is one, else
// the mode, upper case, with the voice modes as "SSB".
std::string ModeKey(std::string_view mode, std::string_view submode);
// The log's mode as ADIF writes it, as a key.
std::string LogModeKey(std::string_view logMode);
// Minutes since 1970 of "yyyymmddhhnn[ss]"; nothing for another text.
std::optional<long long> StampMinutes(std::string_view stamp);

struct ReportRead {
    std::vector<Confirmation> Confirmations;
    std::string Error;    // the reader's fault, "" when none
    std::string LastQsl;  // APP_LOTW_LASTQSL of the header, when given
};

// The confirmations of a report (ADIF with QSL_RCVD "Y"); records without a
// call, band, mode or start are left out.
ReportRead ReadReport(std::string_view adif);
// Whether a body is a report at all: the service answers a wrong password
// with a web page.
bool LooksLikeReport(std::string_view body);

struct MatchCounts {
    std::size_t Confirmations = 0;  // in the report
    std::size_t Matched = 0;        // that found their contact
    std::size_t New = 0;            // contacts marked now
};

// Marks the confirmed date of each contact with the same call, band and
// mode that started within 15 minutes of a confirmation; a contact marked
// before keeps its date. today stands in for a confirmation without a date.
MatchCounts MarkConfirmations(logbook::LogList& lines, const std::vector<Confirmation>& report,
                              const std::string& today);

// The report address: base + "/lotwreport.adi" and its query. since is
// "yyyy-mm-dd" or empty (everything). It holds the password: never shown.
std::string ReportUrl(const std::string& base, const std::string& user, const std::string& password,
                      const std::string& since);

// "N confirmations, M new".
std::string ConfirmationsText(const MatchCounts& c);

}  // namespace lotw
