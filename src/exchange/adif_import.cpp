#include "exchange/adif_import.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <unistd.h>

#include <fmt/printf.h>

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
        return at < hhmmss.size() ? logbook::TextToInt(hhmmss.substr(at, 2), 0) : 0;
    };
    return part(0) * 3600 + part(2) * 60 + part(4);
}

void RemoveFirst(std::string& s, char c) {
    const std::size_t at = s.find(c);
    if (at != std::string::npos) s.erase(at, 1);
}

bool IsTimeText(std::string_view t) { return t.size() == 4 || t.size() == 6; }

}  // namespace

std::string DurationOf(std::string_view start, std::string_view end) {
    long long d = SecondsOfDay(end) - SecondsOfDay(start);
    if (d < 0) d += 86400;
    return std::to_string(d);
}

std::optional<std::string> AdifFreqToHz(std::string_view mhz) {
    std::string text(Trim(mhz));
    // Some programs write the decimal mark of their locale.
    if (text.find('.') == std::string::npos && text.find(',') == text.rfind(',')) {
        const std::size_t comma = text.find(',');
        if (comma != std::string::npos) text[comma] = '.';
    }
    const auto v = platform::TextToFloat(text);
    if (!v) return std::nullopt;
    const double hz = std::round(*v * 1000000.0);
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
    r[f::QslSent] = get("QSLSDATE");
    r[f::QslRcvd] = get("QSLRDATE");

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
    r[f::Custom] = get("COMMENT");

    const bool valid =
        !r[f::QsoDateTime].empty() && !r[f::Freq].empty() && freqIsNumber && !r[f::Mode].empty();
    out.Status = valid ? ImportStatus::Ok : ImportStatus::Invalid;
    return out;
}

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
    if (!platform::ReadFile(path, text)) {
        const int err = errno;
        Error("Cannot read the ADIF file " + path + ": " + std::strerror(err));
        return;
    }
    const AdifReadResult read = ReadAdif(text);
    const std::string myCall = my_call_ ? my_call_() : std::string();

    logbook::LogList imported;
    std::optional<std::size_t> errorLine;
    std::uint64_t lastProgress = 0;
    for (std::size_t i = 0; i < read.Records.size(); ++i) {
        const std::uint64_t now = ui_.TickCount();
        if (i == 0 || now - lastProgress >= kProgressEveryMs) {
            lastProgress = now;
            Status("Importing contact " + std::to_string(imported.size() + 1));
            ui_.ProcessMessages();
        }
        const ImportedRecord rec = ImportRecord(read.Records[i], myCall);
        if (rec.Status == ImportStatus::Skipped) continue;
        if (rec.Status == ImportStatus::Invalid) {
            errorLine = read.Records[i].Line;
            break;
        }
        imported.push_back(logbook::JoinLogItems(rec.Items));
    }
    if (!errorLine && read.Error) errorLine = read.Error->Line;

    const std::size_t count = imported.size();
    if (count > 0) {
        // The log as it was, before the first record joins it.
        const platform::WriteResult bak =
            logbook::WriteLogFile(logbook::BackupFileName(log_.LogFileName()), log_.Lines());
        if (!bak.ok) {
            Status("** Import errors **");
            Error(bak.error);
            return;
        }
        // Taken now, not at the start: a contact logged while the import ran
        // stays. Blank lines at the end would hide the new records on loading.
        logbook::LogList lines = log_.Lines();
        while (!lines.empty() && platform::TrimView(lines.back(), platform::Blank::Control).empty())
            lines.pop_back();
        lines.reserve(lines.size() + imported.size());
        lines.insert(lines.end(), std::make_move_iterator(imported.begin()),
                     std::make_move_iterator(imported.end()));
        // Saved and loaded again in one step.
        const platform::WriteResult r = log_.RewriteLog(lines);
        if (!r.ok) {
            Status("** Import errors **");
            Error(r.error);
            return;
        }
    }

    if (errorLine) {
        Status("** Import errors **");
        Error(fmt::sprintf("Invalid ADIF input at line %d", *errorLine));
        return;
    }
    if (count == 0) {
        ui_.MessageDlg("No contacts found in " + path, ui_.Title, ui::MsgType::Warning, ui::mbOK);
        return;
    }
    if (ui_.MessageDlg("Delete import file?", ui_.Title, ui::MsgType::Confirmation, ui::mbYesNo) ==
        ui::ModalResult::Yes) {
        if (::unlink(path.c_str()) != 0) {
            const int err = errno;
            Error("Cannot delete " + path + ": " + std::strerror(err));
        }
    }
}

}  // namespace exchange
