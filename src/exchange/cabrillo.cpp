/*
 * Builds the text of a Cabrillo contest log from a template and the log's contacts, and writes it
 * to a file. ExportCabrillo drives it: blank header lines are filled from the station's data,
 * required ones still blank are put to the user, and the filled template then goes through
 * BuildCabrillo. There header lines are copied as they are, while a QSO line is expanded once per
 * chosen contact, its letter runs giving way to values of the same width. Filling has to come
 * before the check, or headers the station can supply would be reported as empty.
 */
#include "exchange/cabrillo.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/printf.h>

#include "logbook/log_file.h"
#include "platform/atomic_file.h"
#include "platform/text.h"

namespace exchange {

namespace {

namespace f = logbook::field;

// Counts from 1, as the stamp positions below do. A start past the end gives an empty view, where
// substr alone would throw, so a short or empty stamp yields blanks instead of an exception.
std::string_view Part(std::string_view s, std::size_t start1, std::size_t count) {
    if (start1 == 0 || start1 > s.size()) return {};
    return s.substr(start1 - 1, count);
}

// The Cabrillo mode codes, found by the position of the whole mode.
constexpr std::string_view kCabrilloModes =
    "SSBCWRTTYBPSK31BPSK63FMAMUSBLSBASCIIATVCLOFAXGTORHELLHFSKJT44MFSK8MFSK16MTTYMT63PACPAC2PAC3PCW"
    "PKTPSK125"
    "PSK125FQ15Q15X25SSTVTHRBTOR";

// What a placeholder stands for, apart from how wide it is: several runs of different length can
// share one value. Grid gives the whole locator, Grid4 its first four characters.
enum class Value {
    Band,
    Mode,
    Date,
    Time,
    OwnCall,
    RstSent,
    ExchSent,
    Call,
    RstRcvd,
    ExchRcvd,
    Grid,
    Grid4
};

// Run is both the text searched for in the template and, by its length, the width of the column
// that replaces it.
struct Placeholder {
    std::string_view Run;
    Value What;
    Fit How;
};

// In the order they are replaced; longer runs of a letter before shorter.
constexpr Placeholder kPlaceholders[] = {
    {"ffffff", Value::Band, Fit::Right},
    {"fffff", Value::Band, Fit::Right},
    {"mm", Value::Mode, Fit::Left},
    {"dddddddddd", Value::Date, Fit::Left},
    {"tttt", Value::Time, Fit::Left},
    {"yyyyyyyyyyyyyy", Value::OwnCall, Fit::Left},
    {"yyyyyyyyyyyyy", Value::OwnCall, Fit::Left},
    {"yyyyyyyyyyyy", Value::OwnCall, Fit::Left},
    {"sss", Value::RstSent, Fit::Left},
    {"xxxxxx", Value::ExchSent, Fit::Left},
    {"xxxxx", Value::ExchSent, Fit::Left},
    {"xxxx", Value::ExchSent, Fit::Left},
    {"0000x", Value::ExchSent, Fit::Serial},
    {"000x", Value::ExchSent, Fit::Serial},
    {"00x", Value::ExchSent, Fit::Serial},
    {"0x", Value::ExchSent, Fit::Serial},
    {"cccccccccccccc", Value::Call, Fit::Left},
    {"ccccccccccccc", Value::Call, Fit::Left},
    {"cccccccccccc", Value::Call, Fit::Left},
    {"rrr", Value::RstRcvd, Fit::Left},
    {"wwwwww", Value::ExchRcvd, Fit::Left},
    {"wwwww", Value::ExchRcvd, Fit::Left},
    {"wwww", Value::ExchRcvd, Fit::Left},
    {"0000w", Value::ExchRcvd, Fit::Serial},
    {"000w", Value::ExchRcvd, Fit::Serial},
    {"00w", Value::ExchRcvd, Fit::Serial},
    {"0w", Value::ExchRcvd, Fit::Serial},
    {"gggggg", Value::Grid, Fit::Left},
    {"gggg", Value::Grid4, Fit::Left},
};

// The stamp is cut by position, date first: "202405171830" gives "2024-05-17" and "1830". The
// result has its natural length; FillPlaceholder cuts or pads it.
std::string ValueOf(Value v, const logbook::TLogItems& r) {
    const std::string& stamp = r[f::QsoDateTime];
    switch (v) {
        case Value::Band: return CabrilloBandCode(r[f::Freq]);
        case Value::Mode: return CabrilloModeCode(r[f::Mode]);
        case Value::Date: {
            std::string d(Part(stamp, 1, 4));
            d.append("-").append(Part(stamp, 5, 2)).append("-").append(Part(stamp, 7, 2));
            return d;
        }
        case Value::Time: return std::string(Part(stamp, 9, 4));
        case Value::OwnCall: return r[f::OwnCall];
        case Value::RstSent: return r[f::RstSent];
        case Value::ExchSent: return r[f::ExchSent];
        case Value::Call: return r[f::Call];
        case Value::RstRcvd: return r[f::RstRcvd];
        case Value::ExchRcvd: return r[f::ExchRcvd];
        case Value::Grid: return r[f::Grid];
        case Value::Grid4: return std::string(Part(r[f::Grid], 1, 4));
    }
    return {};
}

}  // namespace

// The result is exactly width bytes for any value. Left keeps the start of a long value and pads
// after it; the other fits keep its end and pad before it.
std::string FillPlaceholder(std::string_view value, std::size_t width, Fit fit) {
    if (value.size() == width) return std::string(value);
    if (fit == Fit::Left) {
        std::string out(value.substr(0, width));
        out.resize(width, ' ');
        return out;
    }
    // A serial gets two leading zeros before it is cut from the right: "7" becomes "007", which is
    // "07" in a width of 2 and "  007" in a width of 5. "1234" in a width of 3 keeps its last
    // digits, "234".
    std::string text = fit == Fit::Serial ? "00" + std::string(value) : std::string(value);
    // Filled to the whole width, however short the value: the columns after
    // the field stay where the sponsor expects them.
    if (text.size() < width) text.insert(0, width - text.size(), ' ');
    return text.substr(text.size() - width);
}

// Below 50 MHz the code is the frequency in whole kHz, so "14025500" gives "14025"; from there up
// it is a band name, so "144300000" gives "144". Text that is no number, or a higher frequency
// outside the listed ranges, gives an empty code, which leaves the column blank.
std::string CabrilloBandCode(std::string_view hz) {
    const auto v = platform::TextToFloat(hz);
    // The limit keeps the cast below within the range of long long; converting a larger double
    // would be undefined.
    if (!v || std::fabs(*v) > 1.0e15) return {};
    const long long khz = static_cast<long long>(std::trunc(*v / 1000));
    if (khz < 50000) return std::to_string(khz);
    struct Range {
        long long from, to;
        const char* code;
    };
    static constexpr Range kRanges[] = {{50000, 54000, "50"},    {70000, 71000, "70"},
                                        {144000, 148000, "144"}, {222000, 225000, "222"},
                                        {420000, 450000, "432"}, {1240000, 1300000, "1.2G"}};
    for (const Range& r : kRanges)
        if (khz >= r.from && khz <= r.to) return r.code;
    return {};
}

// The case numbers are positions, from 1, in kCabrilloModes: SSB 1, CW 4, FM 22, AM 24, USB 26,
// LSB 29. Putting a mode in before one of these shifts them, so new names belong at the end. The
// search is case-sensitive, and a mode that is not found becomes 0 and so "RY".
std::string CabrilloModeCode(std::string_view mode) {
    // Needed because find matches an empty text at the very start, which would be taken for SSB.
    if (mode.empty()) return "RY";
    const std::size_t at = kCabrilloModes.find(mode);
    switch (at == std::string_view::npos ? 0 : at + 1) {
        case 1:
        case 24:
        case 26:
        case 29: return "PH";
        case 4: return "CW";
        case 22: return "FM";
        default: return "RY";
    }
}

// The line comes out as long as the template, since each value takes exactly the width of its run;
// that keeps the columns aligned.
std::string ExpandQsoLine(std::string_view templateLine, const logbook::TLogItems& items) {
    // Each placeholder takes the first run of it in the template; a run that
    // starts inside an earlier one is no run. Where two could start at the
    // same place, the one listed first wins. The template alone decides:
    // inserted values are never read again, so a call "rrr" stays a call.
    constexpr std::size_t kCount = std::size(kPlaceholders);
    // Where each placeholder's next candidate run starts, or npos. An entry is searched again only
    // once i has moved past it.
    std::array<std::size_t, kCount> at{};
    for (std::size_t k = 0; k < kCount; ++k) at[k] = templateLine.find(kPlaceholders[k].Run);
    std::string line;
    line.reserve(templateLine.size());
    std::array<bool, kCount> used{};
    std::size_t i = 0;
    while (i < templateLine.size()) {
        std::size_t hit = kCount;
        for (std::size_t k = 0; k < kCount && hit == kCount; ++k) {
            if (used[k] || at[k] == std::string_view::npos || at[k] > i) continue;
            if (at[k] < i) {
                // Its first run was passed over inside another: the next one.
                at[k] = templateLine.find(kPlaceholders[k].Run, i);
                if (at[k] != i) continue;
            }
            hit = k;
        }
        if (hit == kCount) {
            line.push_back(templateLine[i++]);
            continue;
        }
        const Placeholder& p = kPlaceholders[hit];
        // An entry fills one run only. A later run of the same letters is left for a shorter entry
        // or copied as plain text.
        used[hit] = true;
        line.append(FillPlaceholder(ValueOf(p.What, items), p.Run.size(), p.How));
        i += p.Run.size();
    }
    return line;
}

// Both first and last are included, counted from 0, and the record count caps them. Reported line
// numbers count from 1. A template line that is too long or has no colon, an empty one too, ends
// the building, with the text made so far kept in the result.
CabrilloResult BuildCabrillo(const std::vector<std::string>& templateLines,
                             const logbook::LogList& lines, std::size_t first, std::size_t last,
                             std::string_view fromStamp) {
    CabrilloResult out;
    const std::size_t records = logbook::LoadedRecordCount(lines);
    for (std::size_t n = 0; n < templateLines.size(); ++n) {
        const std::string& t = templateLines[n];
        if (t.size() > kMaxTemplateLineBytes) {
            out.LongLine = n + 1;
            break;
        }
        const std::size_t colon = t.find(':');
        if (colon == std::string::npos) {
            out.InvalidLine = n + 1;
            break;
        }
        const std::string_view tag = std::string_view(t).substr(0, colon);
        if (tag == "QSO") {
            for (std::size_t i = first; i <= last && i < records; ++i) {
                const logbook::TLogItems items = logbook::SplitLogLine(lines[i]);
                // Stamps are compared as text, which follows time only while both are written year
                // first with the same digits. A contact at exactly fromStamp is kept.
                if (!fromStamp.empty() && items[f::QsoDateTime] < fromStamp) continue;
                out.Text.append(ExpandQsoLine(t, items)).push_back('\n');
            }
            continue;
        }
        out.Text.append(t).push_back('\n');
        if (tag == "END-OF-LOG") break;
    }
    return out;
}

namespace {

// The result points into line and is valid only as long as that string is unchanged. A line
// without a colon has an empty tag.
std::string_view Tag(std::string_view line) {
    const std::size_t colon = line.find(':');
    return colon == std::string_view::npos ? std::string_view() : line.substr(0, colon);
}

bool HasEmptyValue(std::string_view line) {
    const std::size_t colon = line.find(':');
    return colon != std::string_view::npos &&
           platform::TrimView(line.substr(colon + 1), platform::Blank::Control).empty();
}

// Both limits belong to the lower class: 5 W is QRP, 100 W is LOW, 101 W is HIGH. Zero or less
// means no category, so the header stays blank and can still be reported.
std::string PowerCategory(int watts) {
    if (watts <= 0) return {};
    return watts <= 5 ? "QRP" : watts <= 100 ? "LOW" : "HIGH";
}

}  // namespace

// Only blank values are filled; what the template already states wins over the station's data. The
// number of lines stays the same, so line numbers reported later still fit the user's template.
std::vector<std::string> FillCabrilloHeader(const std::vector<std::string>& templateLines,
                                            const CabrilloStation& station) {
    std::vector<std::string> out = templateLines;
    for (std::string& line : out) {
        const std::string_view tag = Tag(line);
        if (tag == "QSO" || tag == "END-OF-LOG") continue;
        if (!HasEmptyValue(line)) continue;
        std::string value;
        if (tag == "CALLSIGN") value = station.Call;
        else if (tag == "GRID-LOCATOR") value = station.Locator;
        else if (tag == "CATEGORY-POWER") value = PowerCategory(station.PowerWatts);
        if (value.empty()) continue;
        // The tag is a view into this same line. The right side is built as a new string before
        // the assignment, so the view is still valid when it is read.
        line = std::string(tag) + ": " + value;
    }
    return out;
}

// Reports required headers that are present but blank, in template order. One that the template
// lacks altogether is not reported.
std::vector<std::string> EmptyRequiredHeaders(const std::vector<std::string>& templateLines) {
    static constexpr std::string_view kRequired[] = {
        "CALLSIGN",      "CONTEST",       "CATEGORY-OPERATOR",
        "CATEGORY-BAND", "CATEGORY-MODE", "CATEGORY-POWER",
        "CLAIMED-SCORE", "NAME",          "EMAIL"};
    std::vector<std::string> empty;
    for (const std::string& line : templateLines) {
        const std::string_view tag = Tag(line);
        if (tag == "END-OF-LOG") break;
        if (std::find(std::begin(kRequired), std::end(kRequired), tag) != std::end(kRequired) &&
            HasEmptyValue(line))
            empty.emplace_back(tag);
    }
    return empty;
}

void ExportCabrillo(ui::Application& ui, const LogStore& log,
                    const std::vector<std::string>& templateLines, std::size_t first,
                    std::size_t last, const std::string& fileName, std::string_view fromStamp,
                    const CabrilloStation& station) {
    const std::vector<std::string> filled = FillCabrilloHeader(templateLines, station);
    if (const std::vector<std::string> empty = EmptyRequiredHeaders(filled); !empty.empty()) {
        std::string names;
        for (const std::string& n : empty) names += (names.empty() ? "" : ", ") + n;
        // Any answer but Yes ends the export before a file is written, and No is the default
        // button.
        if (ui.MessageDlg("The Cabrillo header leaves " + names +
                              " empty; contest robots may refuse the log. Export anyway?",
                          "Export", ui::MsgType::Warning,
                          ui::mbYesNo | ui::mbDefaultNo) != ui::ModalResult::Yes)
            return;
    }
    const CabrilloResult result = BuildCabrillo(filled, log.Lines(), first, last, fromStamp);
    // What was built before a bad template line is kept, as the line's
    // message says where it stopped.
    const platform::WriteResult r = platform::WriteFileAtomically(fileName, result.Text);
    if (!r.ok) {
        ui.MessageDlg(r.error, ui.Title, ui::MsgType::Error, ui::mbOK);
        return;
    }
    if (result.InvalidLine)
        ui.MessageDlg(fmt::sprintf("Invalid line in template: line %d", *result.InvalidLine),
                      "Export", ui::MsgType::Warning, ui::mbOK);
    if (result.LongLine)
        ui.MessageDlg(fmt::sprintf("Template line %d is longer than %d characters",
                                   *result.LongLine, kMaxTemplateLineBytes),
                      "Export", ui::MsgType::Warning, ui::mbOK);
}

}  // namespace exchange
