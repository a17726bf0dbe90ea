// A Cabrillo template as the export expands it: its lines copied and its QSO
// line written for a few contacts of fixed values.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "exchange/cabrillo.h"
#include "fuzz_support.h"
#include "logbook/log_record.h"

namespace {

const logbook::LogList& Contacts() {
    static const logbook::LogList lines = [] {
        logbook::LogList l;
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
    exchange::CabrilloBandCode(text.substr(0, 16));
    exchange::CabrilloModeCode(text.substr(0, 16));
    return 0;
}
