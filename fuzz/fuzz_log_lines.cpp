// Log lines as the log file holds them: split and joined again, indexed as
// the logbook loads them, and the worked-before check through the index
// compared with the plain scan of every record.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "logbook/alerts.h"
#include "logbook/log_record.h"

namespace {

const logbook::CountryData& Countries() {
    static const logbook::CountryData data(
        "",
        "Germany:                  14:  28:  EU:   51.00:   -10.00:    -1.0:  DL:\n"
        "    DA,DB,DC,DD,DE,DF,DG,DH,DI,DJ,DK,DL,DM,DN,DO,DP,DQ,DR,Y2,Y3,Y4;\n"
        "England:                  14:  27:  EU:   52.77:     1.47:     0.0:  G:\n"
        "    2E,G,M,=GB100ABC;\n");
    return data;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);
    const logbook::LogList lines = fuzz::Lines(text);
    logbook::LogIndex index;
    for (const std::string& l : lines) {
        const logbook::TLogItems items = logbook::SplitLogLine(l);
        const std::string joined = logbook::JoinLogItems(items);
        if (joined.find_first_of("\r\n") != std::string::npos)
            fuzz::Mismatch("a joined record holds a line break");
        if (logbook::SplitLogLine(joined) !=
            logbook::SplitLogLine(logbook::JoinLogItems(logbook::SplitLogLine(joined))))
            fuzz::Mismatch("split and join do not settle");
        index.AddRecord(items, &Countries());
    }
    logbook::CheckSettings settings;
    settings.Contest_mode = data[0] & 1;
    settings.Duplicate_check = (data[0] >> 1) % 3;
    settings.Alert_0 = data[0] & 8;
    settings.Alert_1 = data[0] & 16;
    settings.Alert_2 = data[0] & 32;
    settings.Alert_3 = data[0] & 64;
    settings.ContestStart = (data[1] & 1) ? "20120101000000" : "";
    const logbook::CheckInput in{lines, index, &Countries(), logbook::LocatorToLatLon("JO31"),
                                 settings};
    // The calls, bands and modes of the records themselves, and one of none.
    std::vector<logbook::TLogItems> probes;
    for (std::size_t i = 0; i < lines.size() && i < 4; ++i)
        probes.push_back(logbook::SplitLogLine(lines[i]));
    probes.emplace_back();
    for (const logbook::TLogItems& p : probes) {
        const std::string band = logbook::BandOfFreq(p[logbook::field::Freq]);
        const std::string& call = p[logbook::field::Call];
        const std::string& mode = p[logbook::field::Mode];
        if (logbook::CheckCall(in, call, band, mode) !=
            logbook::CheckCallPlain(in, call, band, mode))
            fuzz::Mismatch("CheckCall and the plain scan");
    }
    return 0;
}
