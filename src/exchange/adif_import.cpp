#include "exchange/adif_import.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

#include <fmt/printf.h>

#include "exchange/adif_export.h"
#include "logbook/country_data.h"
#include "logbook/field_checks.h"
#include "logbook/log_file.h"
#include "platform/atomic_file.h"
#include "platform/text.h"

namespace exchange {

namespace {

namespace f = logbook::field;

// Status refreshes at most this often while records are converted: each one
// lets the window system draw, which costs far more than a record.
constexpr std::uint64_t kProgressEveryMs = 100;

std::string_view Trim(std::string_view s) {
    return platform::TrimView(s, platform::Blank::Control);
}

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

long long SecondsOfDay(std::string_view hhmmss) {
    const auto part = [&](std::size_t at) {
        // The bounds test lets short texts through: "1405" has no seconds and gives 50700, and an
        // empty text gives 0 instead of making substr throw.
        return at < hhmmss.size() ? logbook::TextToInt(hhmmss.substr(at, 2), 0) : 0;
    };
    return part(0) * 3600 + part(2) * 60 + part(4);
}

void RemoveFirst(std::string& s, char c) {
    const std::size_t at = s.find(c);
    if (at != std::string::npos) s.erase(at, 1);
}

bool IsTimeText(std::string_view t) { return t.size() == 4 || t.size() == 6; }

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

// Minutes since 1970 of a stamp "yyyymmddhhnn[ss]"; nothing for another text.
std::optional<long long> StampMinutes(std::string_view s) {
    if (s.size() < 12) return std::nullopt;
    for (std::size_t i = 0; i < 12; ++i)
        if (s[i] < '0' || s[i] > '9') return std::nullopt;
    const auto num = [&](std::size_t at, std::size_t n) {
        long long v = 0;
        for (std::size_t i = at; i < at + n; ++i) v = v * 10 + (s[i] - '0');
        return v;
    };
    const long long month = num(4, 2), day = num(6, 2);
    if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
    return DaysFromCivil(num(0, 4), static_cast<unsigned>(month), static_cast<unsigned>(day)) *
               1440 +
           num(8, 2) * 60 + num(10, 2);
}

// Two log modes are the same when they are, or when ADIF names them alike:
// the log's "BPSK31" goes out as PSK31 and "USB" as SSB, and come back so.
bool SameMode(std::string_view a, std::string_view b) {
    if (a == b) return true;
    const std::optional<AdifMode> ma = MapAdifMode(a), mb = MapAdifMode(b);
    return ma && mb && ma->Mode == mb->Mode && ma->Submode == mb->Submode;
}

// The import file as it was read, to tell later whether it changed.
struct FileIdentity {
    dev_t Dev = 0;
    ino_t Ino = 0;
    off_t Size = 0;
    long long MtimeNs = 0;
    bool operator==(const FileIdentity&) const = default;
};

FileIdentity IdentityOf(const struct stat& st) {
    return {st.st_dev, st.st_ino, st.st_size,
            static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
}

std::string SizeLimitText() { return std::to_string(kMaxImportBytes >> 20) + " MB"; }

// Reads a regular file of at most kMaxImportBytes. The open never waits (a
// FIFO with no writer), and devices, FIFOs and folders are refused before a
// byte is read. pump runs every few megabytes, so that the window stays live.
bool ReadImportFile(const std::string& path, std::string& text, FileIdentity& id,
                    std::string& error, const std::function<void()>& pump) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = "Cannot read the ADIF file " + path + ": " + std::strerror(errno);
        return false;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = "Cannot read the ADIF file " + path + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "Cannot import " + path + ": it is not a regular file";
        return false;
    }
    const std::string tooBig =
        "Cannot import " + path + ": the file is larger than " + SizeLimitText();
    if (static_cast<unsigned long long>(st.st_size) > kMaxImportBytes) {
        error = tooBig;
        return false;
    }
    id = IdentityOf(st);
    std::string s;
    s.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = "Cannot read the ADIF file " + path + ": " + std::strerror(errno);
            return false;
        }
        if (n == 0) break;
        // A file that grows while it is read is held to the same limit.
        if (s.size() + static_cast<std::size_t>(n) > kMaxImportBytes) {
            error = tooBig;
            return false;
        }
        const std::size_t before = s.size();
        s.append(buf, static_cast<std::size_t>(n));
        if ((before >> 22) != (s.size() >> 22)) pump();
    }
    text = std::move(s);
    return true;
}

// The call field of a log line, unsplit.
std::string_view CallOfLine(std::string_view line) {
    const std::size_t a = line.find(';');
    if (a == std::string_view::npos) return {};
    const std::size_t b = line.find(';', a + 1);
    return line.substr(a + 1, b == std::string_view::npos ? b : b - a - 1);
}

// Copies the confirmations an import brings onto a logged contact; a field
// the import leaves empty keeps what the log holds.
bool MergeConfirmations(logbook::TLogItems& logged, const logbook::TLogItems& imported) {
    bool changed = false;
    for (const std::size_t k :
         {f::QslSent, f::QslRcvd, f::EqslSent, f::EqslRcvd, f::LotwSent, f::LotwRcvd}) {
        if (imported[k].empty() || imported[k] == logged[k]) continue;
        logged[k] = imported[k];
        changed = true;
    }
    return changed;
}

}  // namespace

bool IsLotwRecord(const AdifRecord& record) {
    for (const AdifField& fld : record.Fields)
        if (fld.Name.size() > 9 && SameAdifName(fld.Name.substr(0, 9), "APP_LOTW_")) return true;
    return false;
}

bool IsSameContact(const logbook::TLogItems& logged, const logbook::TLogItems& imported) {
    if (logged[f::Call] != imported[f::Call]) return false;
    const std::string band = logbook::BandOfFreq(logged[f::Freq]);
    if (band != logbook::BandOfFreq(imported[f::Freq])) return false;
    // Outside every band only the same frequency is the same place.
    if (band.empty() && (logged[f::Freq].empty() || logged[f::Freq] != imported[f::Freq]))
        return false;
    if (!SameMode(logged[f::Mode], imported[f::Mode])) return false;
    const auto ta = StampMinutes(logged[f::QsoDateTime]);
    const auto tb = StampMinutes(imported[f::QsoDateTime]);
    return ta && tb && std::llabs(*ta - *tb) <= 15;
}

std::string DurationOf(std::string_view start, std::string_view end) {
    long long d = SecondsOfDay(end) - SecondsOfDay(start);
    // An end before the start is taken as the next day: "2350" to "0010" is 600 - 85800 = -85200,
    // which becomes 1200 seconds. The result therefore stays below one day.
    if (d < 0) d += 86400;
    return std::to_string(d);
}

std::optional<std::string> AdifFreqToHz(std::string_view mhz) {
    std::string text(Trim(mhz));
    // Some programs write the decimal mark of their locale.
    if (text.find('.') == std::string::npos && text.find(',') == text.rfind(',')) {
        // Equal first and last positions mean one comma or none, so the npos test is still needed.
        // "14,074" becomes "14.074", while a text with two commas or a point is passed on
        // unchanged.
        const std::size_t comma = text.find(',');
        if (comma != std::string::npos) text[comma] = '.';
    }
    const auto v = platform::TextToFloat(text);
    if (!v) return std::nullopt;
    // Rounded, not cut off, because a decimal fraction is rarely exact in binary and the product
    // may land just below the whole number of Hz.
    const double hz = std::round(*v * 1000000.0);
    // Keeps the cast below within the range of long long. Written as a negated "less than" so that
    // NaN, which fails every comparison, is refused too.
    if (!(std::fabs(hz) < 9.0e18)) return std::nullopt;
    return std::to_string(static_cast<long long>(hz));
}

ImportedRecord ImportRecord(const AdifRecord& record, std::string_view myCall) {
    const auto get = [&](std::string_view name) { return Trim(record.Get(name)); };
    ImportedRecord out;
    logbook::TLogItems& r = out.Items;

    r[f::Call] = Upper(get("CALL"));
    if (r[f::Call].size() < 3) return out;

    std::string_view own = get("OPERATOR");
    if (own.empty()) own = get("STATION_CALLSIGN");
    if (own.empty()) own = myCall;
    r[f::OwnCall] = own;

    const std::string_view date = get("QSO_DATE"), timeOn = get("TIME_ON");
    if (date.size() == 8 && IsTimeText(timeOn)) {
        // Six digits keep their seconds: the 14-digit stamp of the log.
        r[f::QsoDateTime].append(date).append(timeOn);
        const std::string_view timeOff = get("TIME_OFF");
        r[f::Duration] = IsTimeText(timeOff) ? DurationOf(timeOn, timeOff) : "0";
    }
    // A LoTW report's QSL_RCVD and QSLRDATE tell of LoTW, not of a card.
    if (!IsLotwRecord(record)) {
        r[f::QslSent] = get("QSLSDATE");
        r[f::QslRcvd] = get("QSLRDATE");
    }

    bool freqIsNumber = true;
    if (const std::string_view freq = get("FREQ"); !freq.empty()) {
        if (auto hz = AdifFreqToHz(freq)) r[f::Freq] = *hz;
        else freqIsNumber = false;
    } else if (auto edge = logbook::BandLowerEdgeHz(get("BAND"))) {
        // Without a frequency the band's lower edge stands in for it.
        r[f::Freq] = std::to_string(*edge);
    }

    if (const std::string_view rx = get("FREQ_RX"); !rx.empty()) {
        std::string digits(rx);
        RemoveFirst(digits, '.');
        RemoveFirst(digits, digits.find('.') != std::string::npos ? '.' : ',');
        r[f::RxFreq] = digits;
    } else {
        r[f::RxFreq] = "0";
    }

    r[f::Mode] = Upper(get("MODE"));
    // FT4 is written as a submode of MFSK.
    if (r[f::Mode] == "MFSK" && Upper(get("SUBMODE")) == "FT4") r[f::Mode] = "FT4";

    r[f::RstSent] = get("RST_SENT");
    r[f::RstRcvd] = get("RST_RCVD");
    r[f::ExchSent] = get("STX");
    if (r[f::ExchSent].empty()) r[f::ExchSent] = get("STX_STRING");
    r[f::ExchRcvd] = get("SRX");
    if (r[f::ExchRcvd].empty()) r[f::ExchRcvd] = get("SRX_STRING");
    r[f::Name] = get("NAME");
    r[f::Qth] = get("QTH");
    r[f::Notes] = get("NOTES");
    r[f::QslVia] = get("QSL_VIA");
    const std::string_view county = get("CNTY"), state = get("STATE");
    if (!county.empty() && !state.empty()) r[f::County].append(county).append(", ").append(state);
    else r[f::County] = county.empty() ? state : county;
    r[f::Iota] = get("IOTA");
    r[f::Grid] = get("GRIDSQUARE");
    r[f::EqslSent] = get("EQSL_QSLSDATE");
    r[f::EqslRcvd] = get("EQSL_QSLRDATE");
    // The LoTW dates, unless the status beside them says the card is not
    // (yet) sent or confirmed.
    const auto lotw = [&](std::string_view status, std::string_view date, const char* yes) {
        const std::string s = Upper(get(status));
        return s.empty() || s.find_first_of(yes) != std::string::npos ? std::string(get(date))
                                                                      : std::string();
    };
    r[f::LotwSent] = lotw("LOTW_QSL_SENT", "LOTW_QSLSDATE", "Y");
    r[f::LotwRcvd] = lotw("LOTW_QSL_RCVD", "LOTW_QSLRDATE", "YV");
    // LoTW's own report says its confirmation in the plain QSL fields.
    if (r[f::LotwRcvd].empty() && IsLotwRecord(record) && Upper(get("QSL_RCVD")) == "Y")
        r[f::LotwRcvd] = get("QSLRDATE");
    r[f::Custom] = get("COMMENT");

    const bool valid =
        !r[f::QsoDateTime].empty() && !r[f::Freq].empty() && freqIsNumber && !r[f::Mode].empty();
    out.Status = valid ? ImportStatus::Ok : ImportStatus::Invalid;
    return out;
}

// The application and the log store are held by reference and must outlive the importer. The own
// call is a function, so each import asks for its current value.
AdifImporter::AdifImporter(ui::Application& ui, LogStore& log, std::function<std::string()> myCall)
    : ui_(ui), log_(log), my_call_(std::move(myCall)) {
    ImportADIFDialog.Title = "Import ADIF file";
    ImportADIFDialog.Filter = "ADIF file (*.adi,*.adif)|*.adi;*.adif|All files (*.*)|*.*";
    ImportADIFDialog.OverwritePrompt = false;
}

void AdifImporter::Status(const std::string& text) {
    if (OnStatus) OnStatus(text);
}

void AdifImporter::Error(const std::string& text) {
    ui_.MessageDlg(text, ui_.Title, ui::MsgType::Error, ui::mbOK);
}

void AdifImporter::ImportADIF() {
    if (busy_) return;
    // Works on a copy, so a cancelled dialog leaves the stored one as it was. After a choice only
    // the file name is carried back, for the next time it opens.
    ui::FileDialog dlg = ImportADIFDialog;
    if (!ui_.OpenDialog(dlg)) return;
    ImportADIFDialog.FileName = dlg.FileName;
    ImportFile(dlg.FileName);
}

void AdifImporter::ImportFile(const std::string& path) {
    if (busy_) return;
    busy_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{busy_};

    std::string text;
    FileIdentity read{};
    std::string readError;
    if (!ReadImportFile(path, text, read, readError, [this] { ui_.ProcessMessages(); })) {
        Error(readError);
        return;
    }
    const std::string myCall = my_call_ ? my_call_() : std::string();

    // Each record is converted as soon as it is read: only the file's text
    // and the log lines it gives are held, never every record's fields.
    logbook::LogList imported;
    std::optional<std::size_t> errorLine;
    std::uint64_t lastProgress = 0;
    bool first = true;
    const AdifReadResult result = ReadAdif(text, [&](const AdifRecord& record) {
        const std::uint64_t now = ui_.TickCount();
        if (first || now - lastProgress >= kProgressEveryMs) {
            first = false;
            lastProgress = now;
            Status("Importing contact " + std::to_string(imported.size() + 1));
            ui_.ProcessMessages();
        }
        const ImportedRecord rec = ImportRecord(record, myCall);
        if (rec.Status == ImportStatus::Skipped) return true;
        if (rec.Status == ImportStatus::Invalid) {
            errorLine = record.Line;
            return false;
        }
        imported.push_back(logbook::JoinLogItems(rec.Items));
        return true;
    });
    if (!errorLine && result.Error) errorLine = result.Error->Line;
    std::string().swap(text);

    std::size_t added = 0, matched = 0;
    if (!imported.empty()) {
        // Taken now, not at the start: a contact logged while the import ran
        // stays. No window events run from here to the rewrite, so none can
        // be logged between. Blank lines at the end would hide the new
        // records on loading.
        logbook::LogList lines = log_.Lines();
        while (!lines.empty() && platform::TrimView(lines.back(), platform::Blank::Control).empty())
            lines.pop_back();

        // The logged contacts by call.
        std::unordered_map<std::string, std::vector<std::size_t>> logged;
        logged.reserve(lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i)
            logged[std::string(CallOfLine(lines[i]))].push_back(i);

        bool changed = false;
        for (std::string& l : imported) {
            // Only a record whose call is logged is split and compared.
            std::optional<std::size_t> same;
            logbook::TLogItems items;
            if (auto it = logged.find(std::string(CallOfLine(l))); it != logged.end()) {
                items = logbook::SplitLogLine(l);
                for (const std::size_t i : it->second) {
                    if (!IsSameContact(logbook::SplitLogLine(lines[i]), items)) continue;
                    same = i;
                    break;
                }
            }
            if (!same) {
                lines.push_back(std::move(l));
                ++added;
                changed = true;
                continue;
            }
            ++matched;
            logbook::TLogItems mine = logbook::SplitLogLine(lines[*same]);
            if (MergeConfirmations(mine, items)) {
                lines[*same] = logbook::JoinLogItems(mine);
                changed = true;
            }
        }
        logbook::LogList().swap(imported);

        if (changed) {
            // The log as it was, before the first record joins it.
            const platform::WriteResult bak =
                logbook::WriteLogFile(logbook::BackupFileName(log_.LogFileName()), log_.Lines());
            if (!bak.ok) {
                Status("** Import errors **");
                Error(bak.error);
                return;
            }
            // Saved and loaded again in one step.
            const platform::WriteResult r = log_.RewriteLog(lines);
            if (!r.ok) {
                Status("** Import errors **");
                Error(r.error);
                return;
            }
        }
    }

    if (errorLine) {
        Status("** Import errors **");
        Error(fmt::sprintf("Invalid ADIF input at line %d", *errorLine));
        return;
    }
    if (added == 0 && matched == 0) {
        ui_.MessageDlg("No contacts found in " + path, ui_.Title, ui::MsgType::Warning, ui::mbOK);
        return;
    }
    Status(matched == 0
               ? fmt::sprintf("%d contacts imported.", added)
               : fmt::sprintf("%d contacts imported, %d already in the log.", added, matched));
    if (ui_.MessageDlg("Delete import file?", ui_.Title, ui::MsgType::Confirmation,
                       ui::mbYesNo | ui::mbDefaultNo) != ui::ModalResult::Yes)
        return;
    // Another program may have written to the file while the question was
    // open: what it added is in neither the log nor anywhere else after a
    // delete.
    struct stat now {};
    if (::stat(path.c_str(), &now) != 0 || !(IdentityOf(now) == read)) {
        ui_.MessageDlg(path + " was changed after it was read and is kept.", ui_.Title,
                       ui::MsgType::Warning, ui::mbOK);
        return;
    }
    if (::unlink(path.c_str()) != 0) {
        const int err = errno;
        Error("Cannot delete " + path + ": " + std::strerror(err));
    }
}

}  // namespace exchange
