/*
 * Turns log lines into an upload file and report text into marks on log lines, working only on the
 * values passed in. For an upload, PlanUpload notes the index and text of each contact it writes,
 * and MarkUploaded later uses both to find the contacts again. For a download, ReadReport reduces
 * each record to a normalised call, band, mode key and start minute, and MarkConfirmations brings
 * the log to the same form before comparing. ModeKey and StampMinutes serve both sides of that
 * comparison, so a change to either must suit the log and the report alike.
 */
#include "lotw/lotw_log.h"

#include <cstdint>
#include <cstdlib>
#include <unordered_map>

#include "exchange/adif_export.h"
#include "exchange/adif_import.h"
#include "exchange/adif_reader.h"
#include "exchange/eqsl.h"
#include "logbook/country_data.h"
#include "logbook/log_record.h"

namespace lotw {

namespace {

namespace f = logbook::field;

// Inclusive: starts 15 minutes apart still match, 16 do not.
constexpr long long kMatchMinutes = 15;

// Changes ASCII letters only and keeps the length, so a position found in the result is valid in
// the original text too; ReadReport relies on that.
std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Strips control characters as well as spaces. Without the unsigned cast, bytes above 127 could be
// negative and be stripped too. The result views the caller's text.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
    return s;
}

// Days from 1970-01-01 in the Gregorian calendar. The year is taken to begin in March, which puts
// the leap day last. For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe 135080; 4 *
// 146097 + 135080 - 719468 = 0.
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

// The call of a log line without splitting all of it.
std::string_view CallOfLine(std::string_view line) {
    const std::size_t a = line.find(';');
    if (a == std::string_view::npos) return {};
    const std::size_t b = line.find(';', a + 1);
    // A line that ends with the call has no second ';', so the rest of it is taken.
    return line.substr(a + 1, b == std::string_view::npos ? std::string_view::npos : b - a - 1);
}

}  // namespace

UploadPlan PlanUpload(const logbook::LogList& lines,
                      std::optional<std::pair<std::size_t, std::size_t>> range) {
    UploadPlan plan;
    plan.Adif = exchange::AdifHeader();
    std::size_t first = 0, last = lines.size();
    if (range) {
        first = range->first;
        // The range includes its last index, hence the + 1; one that reaches past the log stops at
        // its end.
        last = std::min(lines.size(), range->second + 1);
    }
    for (std::size_t i = first; i < last; ++i) {
        if (Trim(lines[i]).empty()) continue;
        const logbook::TLogItems r = logbook::SplitLogLine(lines[i]);
        // A contact needs a call and a start down to the minute, 12 digits, to be sent.
        if (r[f::Call].empty() || r[f::QsoDateTime].size() < 12) continue;
        // An explicit range sends contacts again even if they already have an uploaded date.
        if (!range && !r[f::LotwSent].empty()) continue;
        const std::optional<std::string> line =
            exchange::AdifRecordLine(r, exchange::AdifFieldSet::All);
        if (!line) {
            plan.Unwritable.push_back(r[f::Call] + " (" + r[f::Mode] + ")");
            continue;
        }
        plan.Adif += *line;
        plan.Adif += '\n';
        // The untouched line is kept so that MarkUploaded can tell whether this index still holds
        // the same contact.
        plan.Items.push_back(UploadItem{i, lines[i]});
    }
    return plan;
}

namespace {

// What names a contact whatever else changed on its line meanwhile (an eQSL
// or QSL date, an edited name): own call, call, start, frequency and mode.
std::string ContactKey(std::string_view line) {
    // The uploaded date is not part of the key either, so marking a line does not change its key.
    const logbook::TLogItems r = logbook::SplitLogLine(line);
    return r[f::OwnCall] + ';' + r[f::Call] + ';' + r[f::QsoDateTime] + ';' + r[f::Freq] + ';' +
           r[f::Mode];
}

}  // namespace

// Tries each item's old index first and searches the whole log only when another contact stands
// there. An item whose contact is gone is skipped.
std::size_t MarkUploaded(logbook::LogList& lines, const std::vector<UploadItem>& items,
                         const std::string& date) {
    std::size_t changed = 0;
    std::unordered_map<std::string, std::vector<std::size_t>> byKey;
    bool indexed = false;
    // Lets each line answer for one item only. Of two contacts with equal keys, the first item
    // takes one line and the second item the other.
    std::vector<bool> taken(lines.size(), false);
    for (const UploadItem& item : items) {
        const std::string key = ContactKey(item.Line);
        std::optional<std::size_t> at;
        // Comparing the full text first avoids splitting both lines when nothing has changed.
        if (item.Index < lines.size() && !taken[item.Index] &&
            (lines[item.Index] == item.Line || ContactKey(lines[item.Index]) == key)) {
            at = item.Index;
        } else {
            // The log moved (a record added before it, a re-sort): by the contact.
            if (!indexed) {
                // Built at most once, and only if some contact has moved. Lines marked earlier in
                // the loop may already be in their new form, which does no harm as their keys are
                // the same.
                for (std::size_t i = 0; i < lines.size(); ++i)
                    byKey[ContactKey(lines[i])].push_back(i);
                indexed = true;
            }
            if (auto it = byKey.find(key); it != byKey.end())
                for (const std::size_t i : it->second)
                    if (!taken[i]) {
                        at = i;
                        break;
                    }
        }
        if (!at) continue;
        // Set before the date is looked at, so that a line already marked is used up as well.
        taken[*at] = true;
        logbook::TLogItems r = logbook::SplitLogLine(lines[*at]);
        if (!r[f::LotwSent].empty()) continue;
        r[f::LotwSent] = date;
        lines[*at] = logbook::JoinLogItems(r);
        ++changed;
    }
    return changed;
}

// MFSK with submode FT4 gives "FT4"; SSB with submode USB gives "SSB", as does a plain "LSB". A
// submode of blanks counts as none.
std::string ModeKey(std::string_view mode, std::string_view submode) {
    std::string key = Upper(Trim(Trim(submode).empty() ? mode : submode));
    if (key == "USB" || key == "LSB") key = "SSB";
    return key;
}

std::string LogModeKey(std::string_view logMode) {
    if (const auto m = exchange::MapAdifMode(logMode)) return ModeKey(m->Mode, m->Submode);
    // A mode without an ADIF mapping is compared under its own name.
    return ModeKey(logMode, {});
}

// Only the first 12 characters are read, so seconds are ignored. "197001020130" gives 1 day * 1440
// + 1 * 60 + 30 = 1530.
std::optional<long long> StampMinutes(std::string_view s) {
    if (s.size() < 12) return std::nullopt;
    for (std::size_t i = 0; i < 12; ++i)
        if (s[i] < '0' || s[i] > '9') return std::nullopt;
    const auto num = [&](std::size_t at, std::size_t n) {
        long long v = 0;
        for (std::size_t i = at; i < at + n; ++i) v = v * 10 + (s[i] - '0');
        return v;
    };
    const long long month = num(4, 2), day = num(6, 2), hour = num(8, 2), minute = num(10, 2);
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59)
        return std::nullopt;
    return DaysFromCivil(num(0, 4), static_cast<unsigned>(month), static_cast<unsigned>(day)) *
               1440 +
           hour * 60 + minute;
}

ReportRead ReadReport(std::string_view adif) {
    ReportRead out;
    // Only the first 4096 bytes are searched for the end of the header; if it lies further on,
    // LastQsl stays empty and the records are still read.
    if (const std::size_t eoh =
            Upper(adif.substr(0, std::min<std::size_t>(adif.size(), 4096))).find("<EOH>");
        eoh != std::string::npos) {
        const std::string head = Upper(adif.substr(0, eoh));
        const std::size_t at = head.find("<APP_LOTW_LASTQSL:");
        if (at != std::string::npos) {
            const std::size_t gt = head.find('>', at);
            // The value runs to the next tag or to the end of the header, whatever length its own
            // tag states.
            const std::size_t lt = std::min(head.find('<', gt == std::string::npos ? at : gt), eoh);
            if (gt != std::string::npos && gt < lt)
                out.LastQsl = std::string(Trim(adif.substr(gt + 1, lt - gt - 1)));
        }
    }
    const exchange::AdifReadResult read = exchange::ReadAdif(adif);
    // The error is passed on beside the records that were read, which are still used.
    if (read.Error) out.Error = read.Error->Reason;
    out.Confirmations.reserve(read.Records.size());
    for (const exchange::AdifRecord& r : read.Records) {
        const auto get = [&](std::string_view name) { return Trim(r.Get(name)); };
        // Only a value other than "Y" rules a record out; one without the field is accepted.
        if (const std::string_view rcvd = get("QSL_RCVD"); !rcvd.empty() && Upper(rcvd) != "Y")
            continue;
        Confirmation c;
        c.Call = Upper(get("CALL"));
        c.Band = Lower(get("BAND"));
        // A record that gives only a frequency gets its band from that, by the same BandOfFreq the
        // log side uses.
        if (c.Band.empty())
            if (const auto hz = exchange::AdifFreqToHz(get("FREQ")))
                c.Band = Lower(logbook::BandOfFreq(*hz));
        c.ModeKey = ModeKey(get("MODE"), get("SUBMODE"));
        // Date and time are joined into the form of a log stamp: "20240305" and "1230" give
        // "202403051230".
        std::string stamp(get("QSO_DATE"));
        stamp += get("TIME_ON");
        const std::optional<long long> minutes = StampMinutes(stamp);
        if (c.Call.empty() || c.Band.empty() || c.ModeKey.empty() || !minutes) continue;
        c.Minutes = *minutes;
        const std::string_view date = get("QSLRDATE");
        // A date of another length is left empty, and MarkConfirmations then uses today's.
        if (date.size() == 8) c.Date = date;
        out.Confirmations.push_back(std::move(c));
    }
    return out;
}

// Either tag within the first 8192 bytes is enough, in upper or lower case.
bool LooksLikeReport(std::string_view body) {
    const std::string head = Upper(body.substr(0, std::min<std::size_t>(body.size(), 8192)));
    return head.find("<EOH>") != std::string::npos || head.find("<EOR>") != std::string::npos;
}

MatchCounts MarkConfirmations(logbook::LogList& lines, const std::vector<Confirmation>& report,
                              const std::string& today) {
    MatchCounts counts;
    counts.Confirmations = report.size();
    // The log's contacts of the calls the report holds (the keys view the
    // report's calls).
    std::unordered_map<std::string_view, std::vector<std::size_t>> byCall;
    byCall.reserve(report.size());
    // Every call of the report gets an entry, even if the log has no such contact. Log lines with
    // other calls are then dropped after one lookup, without being split.
    for (const Confirmation& c : report) byCall.try_emplace(c.Call);
    std::string upper;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view call = CallOfLine(lines[i]);
        if (call.empty()) continue;
        // One buffer serves the whole loop, which spares an allocation for most lines of a long
        // log.
        upper.assign(call);
        for (char& ch : upper)
            if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
        auto it = byCall.find(upper);
        if (it != byCall.end()) it->second.push_back(i);
    }
    // Each candidate contact is split once, when first compared.
    struct Known {
        logbook::TLogItems Items;
        std::string Band, ModeKey;
        std::optional<long long> Minutes;
        bool Changed = false;
    };
    // The position in known of each log line, or -1 while the line has not been split.
    std::vector<std::int32_t> slot(lines.size(), -1);
    std::vector<Known> known;
    std::size_t candidates = 0;
    // A log line is listed under one call at most, so this sum bounds the size of known, and the
    // entries are never moved by growth.
    for (const auto& [call, at] : byCall) candidates += at.size();
    known.reserve(candidates);
    // Splits and normalises a line on first use and returns the same entry afterwards, so a mark
    // set for one confirmation is seen by the next.
    const auto knownAt = [&](std::size_t i) -> Known& {
        if (slot[i] >= 0) return known[static_cast<std::size_t>(slot[i])];
        Known k;
        k.Items = logbook::SplitLogLine(lines[i]);
        k.Band = Lower(logbook::BandOfFreq(k.Items[f::Freq]));
        k.ModeKey = LogModeKey(k.Items[f::Mode]);
        k.Minutes = StampMinutes(k.Items[f::QsoDateTime]);
        slot[i] = static_cast<std::int32_t>(known.size());
        known.push_back(std::move(k));
        return known.back();
    };
    for (const Confirmation& c : report) {
        bool matched = false;
        // The loop does not stop at the first match. With contacts at 12:20 and 12:40 on the same
        // band and mode, a confirmation for 12:30 marks both: New rises by 2, Matched by 1.
        for (const std::size_t i : byCall[c.Call]) {
            Known& k = knownAt(i);
            if (!k.Minutes || std::llabs(*k.Minutes - c.Minutes) > kMatchMinutes ||
                k.Band != c.Band || k.ModeKey != c.ModeKey)
                continue;
            // Set before the date check, so a confirmation of a contact marked earlier counts as
            // matched but not as new.
            matched = true;
            if (!k.Items[f::LotwRcvd].empty()) continue;
            k.Items[f::LotwRcvd] = c.Date.empty() ? today : c.Date;
            k.Changed = true;
            ++counts.New;
        }
        if (matched) ++counts.Matched;
    }
    // Only changed lines are joined again; the others keep their exact text.
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (slot[i] >= 0 && known[static_cast<std::size_t>(slot[i])].Changed)
            lines[i] = logbook::JoinLogItems(known[static_cast<std::size_t>(slot[i])].Items);
    return counts;
}

std::string ReportUrl(const std::string& base, const std::string& user, const std::string& password,
                      const std::string& since) {
    std::string b = base;
    while (!b.empty() && b.back() == '/') b.pop_back();
    // Trailing slashes were removed above, so that the path does not begin with "//".
    std::string url = b + "/lotwreport.adi?qso_query=1&qso_qsl=yes&qso_qsldetail=yes";
    if (!since.empty()) url += "&qso_qslsince=" + exchange::URLEncode(since);
    // Encoding keeps a character such as '&' in the name or password from ending the value early.
    url += "&login=" + exchange::URLEncode(user);
    url += "&password=" + exchange::URLEncode(password);
    return url;
}

std::string ConfirmationsText(const MatchCounts& c) {
    // The second figure counts contacts, so it can exceed the first when one confirmation marks
    // several.
    return std::to_string(c.Confirmations) + " confirmations, " + std::to_string(c.New) + " new";
}

}  // namespace lotw
