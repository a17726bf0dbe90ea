// The record editor's values: what its controls show of one record, and the
// record they give back after OK. Plain functions; the window is editrec_form.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "logbook/log_record.h"

namespace logbook {

// The texts and boxes of the editor, named after its controls.
struct EditorFields {
    std::string Date, Time, TimeEnded, Freq, Mode, Call, RSTs, RSTr, Exchs, Exchr, Name, QTH, Grid,
        Notes, IOTA, QSLMgr, Custom, Domain, County;
    bool QSLSent = false, QSLRcvd = false, eQSLSent = false, eQSLRcvd = false;
    bool LoTWSent = false, LoTWRcvd = false;

    bool operator==(const EditorFields&) const = default;
};

// "hh:nn" of the start (characters 9-14 of the stamp; seconds 0 when a
// 12-digit stamp has none) plus the duration in seconds, as a time of day.
std::string EndTimeText(std::string_view stamp, std::string_view durationSeconds);

// Seconds from one "hh:nn" to the other, plus a day when the end is earlier
// (a contact across midnight); nothing when either is not a time.
std::optional<long long> DurationBetween(std::string_view start, std::string_view end);

// Two letters, '-' and three digits, e.g. "EU-005"; either case.
bool IsValidIota(std::string_view text);

EditorFields EditorFieldsOf(const TLogItems& items);

// The record after OK. The stamp and the frequency are rebuilt from their
// texts only when those texts changed, so that a record of 12 digits, with
// seconds or with Hz below the shown kHz keeps them when only other fields
// are edited; the duration likewise follows "Time ended" only when that
// changed. A mode that is not in the list (nothing chosen) stays as stored.
// QSL, eQSL and LoTW boxes: unticked empties the date, ticked without a date gets today
// ("yyyymmdd", UTC), ticked with a date keeps it.
TLogItems EditedRecord(const TLogItems& original, const EditorFields& shown,
                       const EditorFields& edited, const std::string& todayUtc);

// The grid row of the edited record, from the editor's texts.
LogGridRow EditorGridRow(const EditorFields& f);

}  // namespace logbook
