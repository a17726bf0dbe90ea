// Log lines as the log window reads them: the statistics of every record for
// each extra type (the first byte picks the filter), the record editor's
// fields and the record an unchanged OK gives back, the search and the
// contest range.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "logwin/log_window.h"
#include "logwin/record_editor.h"
#include "logbook/statistics.h"

namespace {

const logbook::CountryData& Countries() {
    static const logbook::CountryData data(
        "",
        "Germany:                  14:  28:  EU:   51.00:   -10.00:    -1.0:  DL:\n"
        "    DA,DB,DC,DD,DE,DF,DG,DH,DI,DJ,DK,DL,DM,DN,DO,DP,DQ,DR,Y2,Y3,Y4;\n"
        "United States:            05:  08:  NA:   37.53:    91.67:     5.0:  K:\n"
        "    AA,K,N,W;\n");
    return data;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);
    const logbook::LogList lines = fuzz::Lines(text);
    logbook::LogIndex index;
    for (const std::string& line : lines)
        index.AddRecord(logbook::SplitLogLine(line), &Countries());
    if (lines.empty()) return 0;

    for (int extra = 0; extra <= 9; ++extra) {
        logbook::StatsRequest q{lines};
        q.Index = &index;
        q.LastRecord = lines.size() - 1;
        q.Countries = &Countries();
        q.My_Call = "W1AW";
        q.Extra = static_cast<logbook::ExtraType>(extra);
        q.Filter = static_cast<logbook::StatsFilter>(data[0] % 9);
        q.FilterValue = lines[0].substr(0, 8);
        const logbook::StatsResult r = logbook::ComputeStatistics(q);
        const std::vector<logbook::StatsRow> rows = logbook::StatsRows(r);
        if (rows.empty() || rows.back().Cells[0] != "All") fuzz::Mismatch("no total row");
        for (const logbook::StatsBand& b : r.Bands)
            for (const logbook::StatsList& l : b.Lists) logbook::SortedDetails(l);
    }

    for (const std::string& line : lines) {
        const logbook::TLogItems record = logbook::SplitLogLine(line);
        const logbook::EditorFields shown = logbook::EditorFieldsOf(record);
        logbook::EditorFields edited = shown;
        edited.Mode = record[logbook::field::Mode];
        const logbook::TLogItems back = logbook::EditedRecord(record, shown, edited, "20120405");
        // What the editor writes for fields it leaves as shown: the cleaned
        // texts only, never a changed stamp, frequency or duration.
        if (back[logbook::field::QsoDateTime] != record[logbook::field::QsoDateTime] ||
            back[logbook::field::Freq] != record[logbook::field::Freq] ||
            back[logbook::field::Duration] != record[logbook::field::Duration])
            fuzz::Mismatch("an unchanged editor changed the stamp, frequency or duration");
        logbook::EditorGridRow(shown);
        logbook::DurationBetween(shown.Time, shown.TimeEnded);
    }
    logbook::FindCall(lines, index, lines[0].substr(0, 3), data[1] % lines.size());
    logbook::ContestRange(index, lines[0].substr(0, 14));
    return 0;
}
