/*
 * Brings a logged contact, from a QSOLogged message or from ADIF text, into one Contact and from
 * there into a log record. ContactOf and ContactOfAdif insist only on a usable call and start time
 * and copy most other text as it came; RecordOf cleans that text for the log. AlreadyLogged
 * expects a record in RecordOf's form, since it compares the call, mode, band and stamp as written
 * there. CallToAnswer and ParseColor stand apart from this path and read a decoded message and a
 * colour setting.
 */
#include "wsjtx/contact.h"

#include <cmath>
#include <ctime>
#include <vector>

#include <fmt/format.h>

#include "exchange/adif_reader.h"
#include "logbook/country_data.h"
#include "logbook/field_checks.h"
#include "platform/text.h"

namespace wsjtx {

namespace {

namespace f = logbook::field;

// Changes a to z only, whatever the locale, so the bytes of UTF-8 characters pass through intact.
std::string UpperAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

// Empty text fails, so a caller never takes a missing word or number for a valid one.
bool AllOf(std::string_view s, bool (*pred)(char)) {
    if (s.empty()) return false;
    for (char c : s)
        if (!pred(c)) return false;
    return true;
}
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// Outside text as a log field: control bytes become blanks, bytes that are
// not UTF-8 are taken as Latin-1, and the log's separators go.
std::string FieldText(std::string_view bytes) {
    std::string s(bytes);
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and accented
    // letters would turn into blanks.
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    return logbook::CleanField(platform::AsUtf8(s));
}

// A call as the log keeps it: letters, digits and '/' only, upper case.
std::optional<std::string> LogCall(std::string_view bytes) {
    std::string call = UpperAscii(FieldText(bytes));
    // One unsuitable character refuses the whole call instead of being cut out, as the shortened
    // call could be another station's: "dl1abc/p" becomes "DL1ABC/P", while a '-' left after
    // cleaning gives nothing.
    if (call.empty() || call.size() > 20) return std::nullopt;
    for (char c : call)
        if (!IsDigit(c) && !(c >= 'A' && c <= 'Z') && c != '/') return std::nullopt;
    return call;
}

// yyyymmdd and hhmm or hhmmss as seconds since 1970 (UTC).
std::optional<std::int64_t> AdifMoment(std::string_view date, std::string_view time) {
    if (date.size() != 8 || !AllOf(date, IsDigit)) return std::nullopt;
    if ((time.size() != 4 && time.size() != 6) || !AllOf(time, IsDigit)) return std::nullopt;
    // Checks nothing itself; the length and digit tests above must come first.
    auto num = [](std::string_view s, std::size_t at, std::size_t n) {
        int v = 0;
        for (char c : s.substr(at, n)) v = v * 10 + (c - '0');
        return v;
    };
    // tm counts years from 1900 and months from 0: "20240229" with "1830" becomes 124, 1, 29,
    // 18:30:00, which is 1709231400.
    std::tm tm{};
    tm.tm_year = num(date, 0, 4) - 1900;
    tm.tm_mon = num(date, 4, 2) - 1;
    tm.tm_mday = num(date, 6, 2);
    tm.tm_hour = num(time, 0, 2);
    tm.tm_min = num(time, 2, 2);
    tm.tm_sec = time.size() == 6 ? num(time, 4, 2) : 0;
    if (tm.tm_year < 0 || tm.tm_mon < 0 || tm.tm_mon > 11 || tm.tm_mday < 1 || tm.tm_mday > 31 ||
        tm.tm_hour > 23 || tm.tm_min > 59 || tm.tm_sec > 59)
        return std::nullopt;
    // timegm normalises tm in place, so the date asked for is kept to compare with: 31 February
    // 2024 comes back as 2 March and is refused.
    const std::tm asked = tm;
    const std::time_t t = timegm(&tm);
    // 31 February would have moved on into March.
    if (tm.tm_mday != asked.tm_mday || tm.tm_mon != asked.tm_mon) return std::nullopt;
    return static_cast<std::int64_t>(t);
}

// The way back from AdifMoment, also in UTC: 1709231400 gives "20240229183000". AlreadyLogged
// relies on the fixed 14-digit layout.
std::string Stamp(std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d%H%M%S", &tm);
    return buf;
}

// The words are views into text and hold only as long as its bytes do. Runs of blanks give no
// empty words.
std::vector<std::string_view> Words(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        const std::size_t start = i;
        while (i < text.size() && text[i] != ' ') ++i;
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

// A call as a message writes it: "<K1ABC>" is a call the decoder knew from
// its hash; "<...>" is one it did not.
std::optional<std::string> CallWord(std::string_view w) {
    // Brackets come off before the check, so "<...>" is tested as "..." and refused. The size test
    // leaves "<>" as it is.
    if (w.size() > 2 && w.front() == '<' && w.back() == '>') w = w.substr(1, w.size() - 2);
    if (!logbook::IsValidCall(w)) return std::nullopt;
    return UpperAscii(w);
}

// The word between CQ and the call: "DX", "NA", "POTA", "TEST" or a
// three-digit frequency.
bool IsCqModifier(std::string_view w) {
    // A call such as K1ABC mixes letters and digits and so passes neither test.
    return (w.size() <= 4 && AllOf(w, IsLetter)) || (w.size() == 3 && AllOf(w, IsDigit));
}

}  // namespace

std::optional<Contact> ContactOf(const QSOLogged& q, std::int32_t localOffsetSeconds) {
    const std::optional<std::int64_t> on = UnixSeconds(q.TimeOn, localOffsetSeconds);
    const std::optional<std::string> call = LogCall(q.DxCall);
    if (!on || !call) return std::nullopt;
    Contact c;
    c.Call = *call;
    c.Grid = q.DxGrid;
    c.Start = *on;
    // A bad end time does not lose the contact; 0 later becomes a duration of 0 in RecordOf.
    c.End = UnixSeconds(q.TimeOff, localOffsetSeconds).value_or(0);
    c.FreqHz = q.TxFrequency;
    c.Mode = q.Mode;
    c.RstSent = q.ReportSent;
    c.RstRcvd = q.ReportReceived;
    c.Name = q.Name;
    c.Comments = q.Comments;
    c.ExchSent = q.ExchangeSent;
    c.ExchRcvd = q.ExchangeReceived;
    c.OperatorCall = q.OperatorCall;
    c.MyCall = q.MyCall;
    return c;
}

std::string ModeOfAdif(std::string_view mode, std::string_view submode) {
    return UpperAscii(
        platform::TrimView(submode.empty() ? mode : submode, platform::Blank::Control));
}

std::optional<Contact> ContactOfAdif(std::string_view adif) {
    const exchange::AdifReadResult read = exchange::ReadAdif(adif);
    if (read.Records.empty()) return std::nullopt;
    const exchange::AdifRecord& r = read.Records.front();
    const auto get = [&](std::string_view name) { return std::string(r.Get(name)); };
    const std::optional<std::int64_t> on = AdifMoment(r.Get("QSO_DATE"), r.Get("TIME_ON"));
    const std::optional<std::string> call = LogCall(r.Get("CALL"));
    if (!on || !call) return std::nullopt;
    Contact c;
    c.Call = *call;
    c.Grid = get("GRIDSQUARE");
    c.Start = *on;
    // Without an end date the start date serves. A contact from 2359 to 0001 then ends before it
    // starts, and RecordOf writes a duration of 0.
    const std::string_view dateOff =
        r.Has("QSO_DATE_OFF") ? r.Get("QSO_DATE_OFF") : r.Get("QSO_DATE");
    c.End = AdifMoment(dateOff, r.Get("TIME_OFF")).value_or(0);
    // ADIF gives MHz. Rounding matters because a product such as 14.074 * 1e6 may fall just below
    // the whole number and truncation would lose a hertz. Unreadable, zero or negative text leaves
    // FreqHz at 0.
    if (const std::optional<double> mhz = platform::TextToFloat(r.Get("FREQ")); mhz && *mhz > 0)
        c.FreqHz = static_cast<std::uint64_t>(std::llround(*mhz * 1e6));
    c.Mode = ModeOfAdif(r.Get("MODE"), r.Get("SUBMODE"));
    c.RstSent = get("RST_SENT");
    c.RstRcvd = get("RST_RCVD");
    c.Name = get("NAME");
    c.Comments = get("COMMENT");
    // The text exchange goes before the plain serial number when the record has both.
    c.ExchSent = r.Has("STX_STRING") ? get("STX_STRING") : get("STX");
    c.ExchRcvd = r.Has("SRX_STRING") ? get("SRX_STRING") : get("SRX");
    c.OperatorCall = get("OPERATOR");
    c.MyCall = get("STATION_CALLSIGN");
    return c;
}

logbook::TLogItems RecordOf(const Contact& c, const RecordContext& ctx) {
    logbook::TLogItems r;
    // Each fallback is tested after cleaning, so a call that cleans to nothing gives way to the
    // next one.
    std::string own = FieldText(c.OperatorCall);
    if (own.empty()) own = FieldText(c.MyCall);
    if (own.empty()) own = ctx.MyCall;
    r[f::OwnCall] = UpperAscii(own);
    // Checked again because a Contact can be filled in elsewhere; for one made above this changes
    // nothing.
    r[f::Call] = LogCall(c.Call).value_or(std::string());
    r[f::QsoDateTime] = Stamp(c.Start);
    // An unknown end (0) or one before the start counts as no duration; 18:30:00 to 18:31:15 gives
    // "75".
    r[f::Duration] = std::to_string(c.End > c.Start ? c.End - c.Start : 0);
    r[f::Freq] = std::to_string(c.FreqHz);
    r[f::RxFreq].assign(1, '0');  // not = "0": g++ 12 warns wrongly (-Wrestrict)
    r[f::Mode] = FieldText(c.Mode);
    r[f::RstSent] = FieldText(c.RstSent);
    r[f::RstRcvd] = FieldText(c.RstRcvd);
    if (ctx.ContestMode) {
        r[f::ExchSent] = FieldText(c.ExchSent);
        r[f::ExchRcvd] = FieldText(c.ExchRcvd);
    }
    r[f::Name] = FieldText(c.Name);
    r[f::Notes] = FieldText(c.Comments);
    r[f::Grid] = FieldText(c.Grid);
    // Reads the cleaned locator, so the Grid field must be filled before this line.
    r[f::Custom] = logbook::QrbOfLocator(r[f::Grid], ctx.Own);
    return r;
}

bool AlreadyLogged(const logbook::LogIndex& index, const logbook::TLogItems& record) {
    const logbook::StringPool& texts = index.Texts();
    const auto call = texts.Find(record[f::Call]);
    const auto band = texts.Find(logbook::BandOfFreq(record[f::Freq]));
    const auto mode = texts.Find(record[f::Mode]);
    // A text the pool does not hold cannot occur in an entry, so the scan is spared. Otherwise the
    // loop compares what the pool returned, not the strings.
    if (!call || !band || !mode) return false;
    // Twelve characters are yyyymmddhhmm: 18:30:05 and 18:30:50 count as the same contact,
    // 18:30:59 and 18:31:00 do not.
    const std::string_view minute = std::string_view(record[f::QsoDateTime]).substr(0, 12);
    const auto& entries = index.Entries();
    // Replays are of recent contacts: the newest are looked at first.
    for (std::size_t i = entries.size(); i-- > 0;) {
        const logbook::LogIndex::Entry& e = entries[i];
        if (e.Loaded && e.Call == *call && e.Band == *band && e.Mode == *mode &&
            std::string_view(e.Stamp).substr(0, 12) == minute)
            return true;
    }
    return false;
}

std::optional<std::string> CallToAnswer(std::string_view message, std::string_view myCall) {
    const std::vector<std::string_view> w = Words(message);
    if (w.size() < 2) return std::nullopt;
    const std::string first = UpperAscii(w[0]);
    if (first == "CQ" || first == "QRZ") {
        // In "CQ DX K1ABC FN42" the second word is a modifier, so the third is tried. If that is
        // no call, the second word is still tried as one below.
        if (w.size() >= 3 && IsCqModifier(w[1]))
            if (auto call = CallWord(w[2])) return call;
        return CallWord(w[1]);
    }
    if (myCall.empty()) return std::nullopt;
    // Goes through CallWord, so the own call in angle brackets is recognised too.
    const std::optional<std::string> to = CallWord(w[0]);
    if (!to || *to != UpperAscii(myCall)) return std::nullopt;
    return CallWord(w[1]);
}

std::optional<QColor> ParseColor(std::string_view text) {
    text = platform::TrimView(text, platform::Blank::Control);
    // Admitting hex digits only keeps stoi below from throwing, and keeps out signs and blanks it
    // would accept.
    if (text.size() != 7 || text[0] != '#' || !AllOf(text.substr(1), IsHex)) return std::nullopt;
    // Offsets count the '#': "#FF8000" gives 255, 128 and 0 from positions 1, 3 and 5.
    const auto byte = [&](std::size_t at) {
        return static_cast<std::uint8_t>(std::stoi(std::string(text.substr(at, 2)), nullptr, 16));
    };
    return QColor::Rgb(byte(1), byte(3), byte(5));
}

}  // namespace wsjtx
