/*
 * Turns log records into ADIF text and writes a range of them to a file. A record that passes the
 * date and exclusion tests goes to AdifRecordLine, which maps its mode first and then adds the
 * fields whose mask holds the bit of the chosen field set. The whole text is gathered in memory
 * and written in one call, and only after that succeeds are sent dates put on the log. Window
 * events run during the loop, so the log can change meanwhile; each stamp therefore carries the
 * old line to compare against.
 */
#include "exchange/adif_export.h"

#include <vector>

#include <fmt/printf.h>

#include "logbook/country_data.h"
#include "logbook/field_checks.h"
#include "logbook/log_file.h"
#include "platform/text.h"
#include "platform/atomic_file.h"

namespace exchange {

namespace {

namespace f = logbook::field;

// Limits how often the export loop shows progress and lets window events run.
constexpr std::uint64_t kProgressEveryMs = 100;

// Pascal-style Copy with 1-based start: never reads outside the text.
std::string_view Part(std::string_view s, std::size_t start1, std::size_t count) {
    // A start past the end would make substr throw, and a start of 0 would wrap round. A count
    // that runs past the end is simply cut short by substr.
    if (start1 == 0 || start1 > s.size()) return {};
    return s.substr(start1 - 1, count);
}

std::string_view Trim(std::string_view s) {
    return platform::TrimView(s, platform::Blank::Control);
}

// The keys of the mode table, found by the first three characters of a mode.
constexpr std::string_view kModeKeys =
    "SSBUSBLSBCWRTTBPSKFMAMASCATV4CLOFAXGTOHELHFSJT4JT6MFSMT6OLIPACPKTQPSSTHRTOR";

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Which field sets write a field.
enum : unsigned { kEqsl = 1, kQsl = 2, kContest = 4, kAll = 8, kEvery = 15 };

// Relies on the order of AdifFieldSet matching the masks: QslCard is 1, so it gives 2, which is
// kQsl.
unsigned SetBit(AdifFieldSet set) { return 1u << static_cast<unsigned>(set); }

// Hz digits as MHz with all six decimals, so that no Hz are lost
// (14074150 gives "14.074150", 500000 gives "0.500000").
std::string MHzText(std::string_view hz) {
    std::string digits;
    // Padding to seven digits leaves at least one digit before the point and keeps size() - 6 from
    // going below 1.
    if (hz.size() < 7) digits.assign(7 - hz.size(), '0');
    digits.append(hz);
    digits.insert(digits.size() - 6, ".");
    return digits;
}

}  // namespace

void AddADIFField(std::string& line, std::string_view name, std::string_view value) {
    // Dropping empty values here lets AdifRecordLine pass optional fields without testing them
    // first.
    if (value.empty()) return;
    line.push_back('<');
    line.append(name);
    line.push_back(':');
    // The length tells a reader where the value ends, so a '<' inside the value needs no escaping.
    // SSB as MODE gives <MODE:3>SSB.
    line.append(std::to_string(value.size()));
    line.push_back('>');
    line.append(value);
}

std::optional<AdifMode> MapAdifMode(std::string_view mode) {
    const std::string_view whole = Trim(mode);
    // Modes of today that the table predates, as ADIF names them.
    if (whole == "FT8") return AdifMode{"FT8", {}};
    if (whole == "FT4") return AdifMode{"MFSK", "FT4"};

    const std::string_view key = Trim(mode.substr(0, 3));
    if (key.empty()) return std::nullopt;
    // The key's place in the packed table selects the case. Entries may share letters: QPS starts
    // at 66 and SST at 68, on the last letter of QPS. Adding or removing a key shifts the case
    // numbers of the keys after it.
    const std::size_t at = kModeKeys.find(key);
    if (at == std::string_view::npos) return std::nullopt;
    const std::string same(mode);
    // Cases are 1-based positions. A key that matches across two entries, such as BUS at 3, lands
    // on a number without a case and gives nothing.
    switch (at + 1) {
        case 1:
        case 4:
        case 7: return AdifMode{"SSB", {}};
        case 10: return AdifMode{"CW", {}};
        case 12: return AdifMode{"RTTY", {}};
        // Drops the leading B, so BPSK31 becomes PSK31.
        case 15: return AdifMode{same.substr(1), {}};
        case 16:
        case 19:
        case 21:
        case 26:
        case 28:
        case 30:
        case 33:
        case 51:
        case 60:
        case 63:
        case 66: return AdifMode{same, {}};
        case 23: return AdifMode{"ASCI", {}};
        case 36: return AdifMode{"GTOR", {}};
        case 39: return AdifMode{"HELL", {}};
        case 42: return AdifMode{"HFSK", {}};
        case 45: return AdifMode{"JT44", {}};
        case 48: return AdifMode{"JT65", {}};
        case 54: return AdifMode{"MT63", {}};
        case 57: return AdifMode{"OLIVIA", {}};
        case 68: return AdifMode{"SSTV", {}};
        case 70: return AdifMode{"THRB", {}};
        case 73: return AdifMode{"TOR", {}};
        default: return std::nullopt;
    }
}

std::string AdifTimeOff(std::string_view stamp, std::string_view duration) {
    // Positions are 1-based: hours at 9, minutes at 11, seconds at 13. In a 12-digit stamp the
    // seconds part is empty.
    const auto num = [&](std::size_t at) { return logbook::TextToInt(Part(stamp, at, 2), 0); };
    long long t = num(9) * 3600 + num(11) * 60 + num(13) + logbook::TextToInt(duration, 0);
    // A start at 23:59:30 with 90 seconds gives 86460, which wraps to 60 and shows as 0001.
    t %= 86400;
    // The remainder keeps the sign of a negative sum, so a day is added to bring it back into
    // range.
    if (t < 0) t += 86400;
    return fmt::sprintf("%02d%02d", static_cast<int>(t / 3600), static_cast<int>(t / 60 % 60));
}

bool IsIotaReference(std::string_view t) {
    // The size test comes first, so the indexes after it stay inside the text.
    return t.size() == 6 && IsLetter(t[0]) && IsLetter(t[1]) && t[2] == '-' && IsDigit(t[3]) &&
           IsDigit(t[4]) && IsDigit(t[5]);
}

std::optional<std::string> AdifRecordLine(const logbook::TLogItems& r, AdifFieldSet set) {
    // The mode is settled before any field is written, so a record without an ADIF mode yields no
    // partial line.
    const auto mode = MapAdifMode(r[f::Mode]);
    if (!mode) return std::nullopt;
    const unsigned bit = SetBit(set);
    std::string line;
    line.reserve(256);
    const auto add = [&](unsigned sets, std::string_view name, std::string_view value) {
        if (sets & bit) AddADIFField(line, name, value);
    };
    const std::string& stamp = r[f::QsoDateTime];
    const std::string& hz = r[f::Freq];

    add(kEvery, "CALL", r[f::Call]);
    // QSL_VIA is also added further down for kAll. Only one bit is set per call, so a line gets it
    // at most once.
    add(kQsl, "QSL_VIA", r[f::QslVia]);
    add(kEvery, "QSO_DATE", Part(stamp, 1, 8));
    add(kEvery, "TIME_ON", Part(stamp, 9, 4));
    // The eQSL set goes without these two fields; the test also spares it the work of computing
    // them.
    if (bit & (kQsl | kContest | kAll)) {
        add(kEvery, "TIME_OFF", AdifTimeOff(stamp, r[f::Duration]));
        if (!hz.empty()) add(kEvery, "FREQ", MHzText(hz));
    }
    add(kEvery, "BAND", logbook::BandOfFreq(hz));
    add(kEvery, "MODE", mode->Mode);
    add(kEvery, "SUBMODE", mode->Submode);
    add(kEvery, "RST_SENT", r[f::RstSent]);
    add(kContest | kAll, "RST_RCVD", r[f::RstRcvd]);
    add(kContest | kAll, "STX", r[f::ExchSent]);
    add(kContest | kAll, "SRX", r[f::ExchRcvd]);
    add(kAll, "NAME", r[f::Name]);
    add(kAll, "QTH", r[f::Qth]);
    add(kAll, "CNTY", r[f::County]);
    if (IsIotaReference(r[f::Iota])) add(kAll, "IOTA", r[f::Iota]);
    if (logbook::IsValidLocator(r[f::Grid])) add(kAll, "GRIDSQUARE", r[f::Grid]);
    add(kAll, "COMMENT", r[f::Notes]);
    add(kAll, "QSL_VIA", r[f::QslVia]);
    add(kAll, "QSLSDATE", r[f::QslSent]);
    add(kAll, "QSLRDATE", r[f::QslRcvd]);
    // The log holds only a date, so the flag is derived from whether that date is present.
    add(kQsl, "QSL_RCVD", r[f::QslRcvd].empty() ? "" : "Y");
    add(kAll, "LOTW_QSL_SENT", r[f::LotwSent].empty() ? "" : "Y");
    add(kAll, "LOTW_QSLSDATE", r[f::LotwSent]);
    add(kAll, "LOTW_QSL_RCVD", r[f::LotwRcvd].empty() ? "" : "Y");
    add(kAll, "LOTW_QSLRDATE", r[f::LotwRcvd]);
    line.append("<EOR>");
    return line;
}

bool IsExcluded(const logbook::TLogItems& r, AdifFieldSet set, const AdifExclusions& exc) {
    // "All fields" writes the QSL dates: a card already sent stays out when asked.
    if (set == AdifFieldSet::All) return exc.ExcludeQslSent && !r[f::QslSent].empty();
    if (set != AdifFieldSet::QslCard) return false;
    // A sent exchange is what marks a record as a contest contact here.
    if (exc.ExcludeContest && !r[f::ExchSent].empty()) return true;
    // FM is left out only above 144 MHz: 145500000 is excluded, while 29600000 stays.
    if (exc.ExcludeFM && logbook::TextToInt(r[f::Freq], 999000000) > 144000000 &&
        r[f::Mode] == "FM")
        return true;
    return exc.ExcludeQslSent && !r[f::QslSent].empty();
}

std::string AdifHeader() {
    // The lengths 4 and 5 are written by hand and must change along with the values they count.
    return "Data exported by Tarvo " TARVO_VERSION "\n<ADIF_VER:4>2.00\n<LOG_PGM:5>Tarvo\n<EOH>\n";
}

std::string UtcDateText(std::time_t t) {
    std::tm tm{};
    ::gmtime_r(&t, &tm);
    // tm_year counts from 1900 and tm_mon from 0, so time 0 gives 19700101.
    return fmt::sprintf("%04d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

AdifExporter::AdifExporter(ui::Application& ui, LogStore& log) : ui_(ui), log_(log) {}

void AdifExporter::Progress(const std::string& text) {
    // Calling an empty std::function would throw, so an unset OnProgress is skipped.
    if (OnProgress) OnProgress(text);
}

void AdifExporter::ExportADIF(std::size_t first, std::size_t last, AdifFieldSet set,
                              const AdifExclusions& exc, const std::string& fileName,
                              std::string_view fromStamp) {
    // Window events handled in the loop could start a second export, which returns here. The Done
    // guard clears the flag on every way out, exceptions included.
    if (busy_) return;
    busy_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{busy_};

    struct Stamp {
        std::size_t Index;
        std::string Old, New;
    };
    std::vector<Stamp> stamps;
    // Taken once, so all records of a run get the same date even when it passes midnight.
    const std::string today = UtcDateText(Now());
    const std::size_t records = logbook::LoadedRecordCount(log_.Lines());
    // Without the test for 0, records - 1 would wrap to a huge index; the loop also checks records
    // > 0.
    if (last >= records) last = records == 0 ? 0 : records - 1;

    std::string out = AdifHeader();
    std::size_t exported = 0;
    std::uint64_t lastProgress = 0;
    bool shown = false;
    // The log's size is read again on each pass because events may have shortened it.
    for (std::size_t i = first; records > 0 && i <= last && i < log_.Lines().size(); ++i) {
        // Copied: the window events below may change the log.
        const std::string line = log_.Lines()[i];
        logbook::TLogItems items = logbook::SplitLogLine(line);
        // Stamps are compared as text, which follows time order because the largest unit comes
        // first.
        if (!fromStamp.empty() && items[logbook::field::QsoDateTime] < fromStamp) continue;
        if (IsExcluded(items, set, exc)) continue;
        const std::uint64_t now = ui_.TickCount();
        // The shown flag makes the first exported record report at once, whatever the tick count
        // is.
        if (!shown || now - lastProgress >= kProgressEveryMs) {
            shown = true;
            lastProgress = now;
            Progress("Exporting record " + std::to_string(i));
            ui_.ProcessMessages();
        }
        const auto record = AdifRecordLine(items, set);
        if (!record) {
            ui_.MessageDlg(fmt::sprintf("%s - Invalid ADIF mode: %s", items[logbook::field::Call],
                                        items[logbook::field::Mode]),
                           ui_.Title, ui::MsgType::Warning, ui::mbOK);
            continue;
        }
        out.append(*record).push_back('\n');
        ++exported;
        if (set == AdifFieldSet::Eqsl) items[logbook::field::EqslSent] = today;
        else if (set == AdifFieldSet::QslCard) items[logbook::field::QslSent] = today;
        else continue;
        // Only noted for now: if writing the file fails, no record is marked as sent.
        stamps.push_back({i, line, logbook::JoinLogItems(items)});
    }

    const platform::WriteResult written = platform::WriteFileAtomically(fileName, out);
    if (!written.ok) {
        Progress("");
        ui_.MessageDlg(written.error, ui_.Title, ui::MsgType::Error, ui::mbOK);
        return;
    }
    Progress(fmt::sprintf("Finished: %d record%s exported", exported, exported == 1 ? "" : "s"));
    if (stamps.empty()) return;

    // Stamps go onto the log as it is now; a record changed meanwhile keeps
    // its change and goes without the stamp.
    logbook::LogList lines = log_.Lines();
    bool changed = false;
    for (const Stamp& s : stamps) {
        // The index alone is not enough, since lines may have moved or been edited. Equal old and
        // new lines, as when the same date is already there, cause no rewrite.
        if (s.Index < lines.size() && lines[s.Index] == s.Old && s.Old != s.New) {
            lines[s.Index] = s.New;
            changed = true;
        }
    }
    if (!changed) return;
    // The export file is already written at this point, so an error here concerns only the stamps.
    const platform::WriteResult r = log_.RewriteLog(lines);
    if (!r.ok) ui_.MessageDlg(r.error, ui_.Title, ui::MsgType::Error, ui::mbOK);
}

}  // namespace exchange
