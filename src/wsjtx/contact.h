// What the link makes of WSJT-X's messages, without state: a logged contact
// from QSOLogged or from the ADIF text of LoggedADIF, its log record, and the
// station a decoded message invites to a contact.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "logbook/geometry.h"
#include "logbook/log_index.h"
#include "logbook/log_record.h"
#include "wsjtx/message.h"

namespace wsjtx {

// One contact as WSJT-X logged it.
struct Contact {
    std::string Call, Grid;
    std::int64_t Start = 0;  // seconds since 1970, UTC
    std::int64_t End = 0;    // the same; 0 when not known
    std::uint64_t FreqHz = 0;
    std::string Mode;  // FT8, FT4, JT65, ...: the submode when ADIF gives one
    std::string RstSent, RstRcvd, Name, Comments, ExchSent, ExchRcvd;
    std::string OperatorCall, MyCall;

    bool operator==(const Contact&) const = default;
};

// Nothing when the message holds no call or no valid time on.
// localOffsetSeconds: what local time (a date-time of spec 0) is ahead of UTC.
std::optional<Contact> ContactOf(const QSOLogged& q, std::int32_t localOffsetSeconds = 0);
// The first record of the ADIF text; nothing without a call, a date and a time on.
std::optional<Contact> ContactOfAdif(std::string_view adif);
// The log's mode name of an ADIF mode and submode: the submode when there
// is one (MFSK with SUBMODE FT4 is FT4), else the mode.
std::string ModeOfAdif(std::string_view mode, std::string_view submode);

// What a record takes from the program besides the contact.
struct RecordContext {
    std::string MyCall;        // the own call when WSJT-X gives none
    bool ContestMode = false;  // the exchanges are kept in contest mode only
    logbook::LatLon Own;       // for the distance to a 6-character locator
};

// The record in the form the entry saves: own call (WSJT-X's operator
// call, else its own call, else MyCall), call, start as yyyymmddhhnnss,
// duration in seconds, frequency in Hz, mode, reports, the contest
// exchanges, name, comments as notes, locator and its distance text.
logbook::TLogItems RecordOf(const Contact& c, const RecordContext& ctx);

// Whether the log holds a contact with the record's call, start minute, band
// and mode: a contact WSJT-X sends again is not logged twice.
bool AlreadyLogged(const logbook::LogIndex& index, const logbook::TLogItems& record);

// The call of the station a decoded message invites to a contact: the
// caller of a CQ or QRZ ("CQ K1ABC FN42", "CQ DX K1ABC FN42"), or the
// station calling myCall ("MYCALL K1ABC FN42"). Nothing for any other
// message, for a hashed call ("<...>") and for a word that is no call.
std::optional<std::string> CallToAnswer(std::string_view message, std::string_view myCall);

// "#RRGGBB" as a colour; nothing for any other text.
std::optional<QColor> ParseColor(std::string_view text);

}  // namespace wsjtx
