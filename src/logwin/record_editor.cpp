/*
 * Turns a log record into the texts the editor shows, and merges the edited texts back into a
 * record. EditorFieldsOf does the first step; EditedRecord does the second, comparing the date,
 * times and frequency with what was first shown, because those texts can hold less than the record
 * does. EditorGridRow builds the grid's row from the same fields. The functions keep no state
 * between calls.
 */
#include "logwin/record_editor.h"

#include <fmt/printf.h>

#include "logbook/field_checks.h"
#include "platform/text.h"

namespace logbook {

namespace {

constexpr long long kDay = 86400;

long long Digits(std::string_view text, std::size_t pos, std::size_t len) {
    // substr throws when pos lies past the end, so a short stamp gives 0 for its absent parts.
    if (pos >= text.size()) return 0;
    return TextToInt(text.substr(pos, len), 0);
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// An unticked box clears the date, and a box that stays ticked keeps the stored one. Today's date
// goes in only where none was stored.
std::string QslDate(bool ticked, const std::string& stored, const std::string& today) {
    if (!ticked) return {};
    return stored.empty() ? today : stored;
}

}  // namespace

// Hours, minutes and seconds stand at 8, 10 and 12 in the stamp. A start at 23:59:30 with 90
// seconds gives 86370 + 90 = 86460, which wraps to 60, shown as minute 1 of the next day.
std::string EndTimeText(std::string_view stamp, std::string_view durationSeconds) {
    const long long start =
        Digits(stamp, 8, 2) * 3600 + Digits(stamp, 10, 2) * 60 + Digits(stamp, 12, 2);
    long long t = (start + TextToInt(durationSeconds, 0)) % kDay;
    // The remainder keeps the sign of a negative duration, so it is moved back into the day.
    if (t < 0) t += kDay;
    return fmt::sprintf("%02d%c%02d", t / 3600, kTimeSeparator, t / 60 % 60);
}

std::optional<long long> DurationBetween(std::string_view start, std::string_view end) {
    if (!IsValidTime(start) || !IsValidTime(end)) return std::nullopt;
    const auto seconds = [](std::string_view t) {
        return Digits(t, 0, 2) * 3600 + Digits(t, 3, 2) * 60;
    };
    long long d = seconds(end) - seconds(start);
    // An end before the start is taken to be on the next day: 23:50 to 00:10 is 600 - 85800 +
    // 86400 = 1200 seconds. Equal times give 0, not a full day.
    if (d < 0) d += kDay;
    return d;
}

bool IsValidIota(std::string_view t) {
    // The length is tested first, which keeps the indexing in range. Letters of either case pass,
    // as in "EU-005".
    return t.size() == 6 && IsAsciiLetter(t[0]) && IsAsciiLetter(t[1]) && t[2] == '-' &&
           IsDigit(t[3]) && IsDigit(t[4]) && IsDigit(t[5]);
}

EditorFields EditorFieldsOf(const TLogItems& r) {
    EditorFields f;
    f.Date = FormatLogDate(r[field::QsoDateTime]);
    f.Time = FormatLogTime(r[field::QsoDateTime]);
    f.TimeEnded = EndTimeText(r[field::QsoDateTime], r[field::Duration]);
    f.Freq = FormatLogFreq(r[field::Freq], FreqUnit::MHz);
    f.Mode = r[field::Mode];
    f.Call = r[field::Call];
    f.RSTs = r[field::RstSent];
    f.RSTr = r[field::RstRcvd];
    f.Exchs = r[field::ExchSent];
    f.Exchr = r[field::ExchRcvd];
    f.Name = r[field::Name];
    f.QTH = r[field::Qth];
    f.Grid = r[field::Grid];
    f.Notes = r[field::Notes];
    f.IOTA = r[field::Iota];
    f.QSLMgr = r[field::QslVia];
    f.Custom = r[field::Custom];
    f.Domain = r[field::Domain];
    f.County = r[field::County];
    // The stored date shrinks to a tick here, which is why EditedRecord needs the original record
    // to get it back.
    f.QSLSent = !r[field::QslSent].empty();
    f.QSLRcvd = !r[field::QslRcvd].empty();
    f.eQSLSent = !r[field::EqslSent].empty();
    f.eQSLRcvd = !r[field::EqslRcvd].empty();
    f.LoTWSent = !r[field::LotwSent].empty();
    f.LoTWRcvd = !r[field::LotwRcvd].empty();
    return f;
}

TLogItems EditedRecord(const TLogItems& original, const EditorFields& shown, const EditorFields& e,
                       const std::string& todayUtc) {
    // Starting from a copy keeps whatever the editor has no field for.
    TLogItems r = original;
    // A change to either text rebuilds the whole stamp with 00 seconds, so an untouched one must
    // be skipped to keep its seconds.
    if (e.Date != shown.Date || e.Time != shown.Time)
        r[field::QsoDateTime] =
            StripChar(kDateSeparator, e.Date) + StripChar(kTimeSeparator, e.Time) + "00";
    // The shown end has no seconds, so recomputing an untouched one could alter the stored
    // duration. An invalid end time leaves the duration as it was.
    if (e.TimeEnded != shown.TimeEnded) {
        if (const auto d = DurationBetween(e.Time, e.TimeEnded))
            r[field::Duration] = std::to_string(*d);
    }
    if (e.Freq != shown.Freq)
        r[field::Freq] = StripChar(platform::kDecimalSeparator, e.Freq) + "000";
    if (!e.Mode.empty()) r[field::Mode] = e.Mode;
    r[field::Call] = CleanField(e.Call);
    r[field::RstSent] = e.RSTs;
    r[field::RstRcvd] = e.RSTr;
    r[field::ExchSent] = e.Exchs;
    r[field::ExchRcvd] = e.Exchr;
    r[field::Name] = CleanField(e.Name);
    r[field::Qth] = CleanField(e.QTH);
    r[field::Grid] = e.Grid;
    r[field::Notes] = CleanField(e.Notes);
    r[field::Iota] = e.IOTA;
    r[field::QslVia] = e.QSLMgr;
    r[field::Custom] = CleanField(e.Custom);
    r[field::Domain] = CleanField(e.Domain);
    r[field::County] = CleanField(e.County);
    r[field::QslSent] = QslDate(e.QSLSent, original[field::QslSent], todayUtc);
    r[field::QslRcvd] = QslDate(e.QSLRcvd, original[field::QslRcvd], todayUtc);
    r[field::EqslSent] = QslDate(e.eQSLSent, original[field::EqslSent], todayUtc);
    r[field::EqslRcvd] = QslDate(e.eQSLRcvd, original[field::EqslRcvd], todayUtc);
    r[field::LotwSent] = QslDate(e.LoTWSent, original[field::LotwSent], todayUtc);
    r[field::LotwRcvd] = QslDate(e.LoTWRcvd, original[field::LotwRcvd], todayUtc);
    return r;
}

LogGridRow EditorGridRow(const EditorFields& f) {
    // A report and its exchange share one cell: "599" and "14" are joined as "599 14".
    const auto joined = [](const std::string& a, const std::string& b) {
        return CleanField(a + " " + b);
    };
    return {f.Date,
            f.Time,
            f.Freq,
            f.Mode,
            CleanField(f.Call),
            joined(f.RSTs, f.Exchs),
            joined(f.RSTr, f.Exchr),
            CleanField(f.Name),
            CleanField(f.QTH),
            CleanField(f.Notes)};
}

}  // namespace logbook
