// A Cabrillo template as the export expands it: its lines copied and its QSO
// line written for a few contacts of fixed values; and contacts whose values
// come from the input, made of the placeholders' letters, each of which must
// come back whole in its own column.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/cabrillo.h"
#include "fuzz_support.h"
#include "logbook/log_record.h"

namespace {

// Built on the first input and then reused unchanged, so a result depends only on the fuzzer's
// bytes.
const logbook::LogList& Contacts() {
    static const logbook::LogList lines = [] {
        logbook::LogList l;
        // Row by row: an ordinary contact; a short call with a ten-digit frequency and a time
        // without seconds; and an overlong call with a frequency that is no number and a time that
        // is only a year.
        const char* calls[] = {"DL1ABC", "K1A", "VERYLONGCALLSIGN/P/MM"};
        const char* freqs[] = {"14025000", "1296100000", "abc"};
        const char* modes[] = {"CW", "USB", "RTTY"};
        const char* times[] = {"20260101120000", "202601011200", "2026"};
        namespace f = logbook::field;
        for (int i = 0; i < 3; ++i) {
            logbook::TLogItems items{};
            items[f::OwnCall] = "N0CALL";
            items[f::Call] = calls[i];
            items[f::Freq] = freqs[i];
            items[f::Mode] = modes[i];
            items[f::QsoDateTime] = times[i];
            items[f::RstSent] = "599";
            items[f::RstRcvd] = "5NN";
            items[f::ExchSent] = "14";
            items[f::ExchRcvd] = "1234567";
            l.push_back(logbook::JoinLogItems(items));
        }
        return l;
    }();
    return lines;
}

// Every placeholder kind once, the serial forms included.
constexpr std::string_view kQso =
    "QSO: fffff mm dddddddddd tttt yyyyyyyyyyyy sss xxxxxx cccccccccccc rrr wwwwww gggg 000x 00w";

void CheckColumns(std::string_view text) {
    static constexpr char kLetters[] = "fmdtyscxrwg0 W";
    constexpr std::size_t kValues = 7;
    std::string v[kValues];  // own call, reports, exchanges, call, grid
    for (std::size_t i = 0; i < text.size() && i < 140; ++i)
        v[i % kValues] += kLetters[static_cast<unsigned char>(text[i]) % (sizeof kLetters - 1)];
    namespace f = logbook::field;
    logbook::TLogItems items{};
    items[f::OwnCall] = v[0];
    items[f::RstSent] = v[1];
    items[f::ExchSent] = v[2];
    items[f::Call] = v[3];
    items[f::RstRcvd] = v[4];
    items[f::ExchRcvd] = v[5];
    items[f::Grid] = v[6];
    items[f::QsoDateTime] = "20260101120000";
    items[f::Freq] = "14025000";
    items[f::Mode] = "CW";
    using exchange::FillPlaceholder;
    using exchange::Fit;
    const std::string want =
        "QSO: 14025 CW 2026-01-01 1200 " + FillPlaceholder(v[0], 12, Fit::Left) + " " +
        FillPlaceholder(v[1], 3, Fit::Left) + " " + FillPlaceholder(v[2], 6, Fit::Left) + " " +
        FillPlaceholder(v[3], 12, Fit::Left) + " " + FillPlaceholder(v[4], 3, Fit::Left) + " " +
        FillPlaceholder(v[5], 6, Fit::Left) + " " +
        FillPlaceholder(std::string_view(v[6]).substr(0, 4), 4, Fit::Left) + " " +
        FillPlaceholder(v[2], 4, Fit::Serial) + " " + FillPlaceholder(v[5], 3, Fit::Serial);
    if (exchange::ExpandQsoLine(kQso, items) != want)
        fuzz::Mismatch("a value not whole in its own column");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> lines = fuzz::Lines(text);
    const exchange::CabrilloResult r =
        exchange::BuildCabrillo(lines, Contacts(), 0, Contacts().size() - 1);
    if (r.InvalidLine && (*r.InvalidLine == 0 || *r.InvalidLine > lines.size()))
        fuzz::Mismatch("an invalid line outside the template");
    if (!r.Text.empty() && r.Text.back() != '\n') fuzz::Mismatch("output not ended by a line feed");
    // Any line as a QSO line, and the start of the bytes as a value of any width.
    if (!lines.empty())
        exchange::ExpandQsoLine(lines.back(), logbook::SplitLogLine(Contacts()[size % 3]));
    const std::size_t width = size % 12;
    for (exchange::Fit fit : {exchange::Fit::Left, exchange::Fit::Right, exchange::Fit::Serial}) {
        if (exchange::FillPlaceholder(text.substr(0, 16), width, fit).size() != width)
            fuzz::Mismatch("a placeholder not filled to its width");
    }
    CheckColumns(text);
    exchange::CabrilloBandCode(text.substr(0, 16));
    exchange::CabrilloModeCode(text.substr(0, 16));
    return 0;
}
