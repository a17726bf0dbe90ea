// ADIF files as other programs write them: read, every record turned into a
// log line, and each imported record exported and read back again. The
// first line also serves as a Cabrillo QSO template, whose placeholders
// keep the line's length.
#include <cstddef>
#include <cstdint>
#include <string>

#include "exchange/adif_export.h"
#include "exchange/adif_import.h"
#include "exchange/adif_reader.h"
#include "exchange/cabrillo.h"
#include "fuzz_support.h"
#include "logbook/log_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const exchange::AdifReadResult read = exchange::ReadAdif(text);
    const std::string templ = "QSO: " + text.substr(0, text.find('\n'));
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    for (const exchange::AdifRecord& rec : read.Records) {
        for (const exchange::AdifField& f : rec.Fields)
            if (f.Value.data() < begin || f.Value.data() + f.Value.size() > end)
                fuzz::Mismatch("a value outside the text");
        const exchange::ImportedRecord imported = exchange::ImportRecord(rec, "OH2XX");
        if (imported.Status != exchange::ImportStatus::Ok) continue;
        const std::string line = logbook::JoinLogItems(imported.Items);
        if (line.find_first_of("\r\n") != std::string::npos)
            fuzz::Mismatch("a log line with a line break");
        const logbook::TLogItems items = logbook::SplitLogLine(line);
        if (logbook::JoinLogItems(items) != line)
            fuzz::Mismatch("an imported line that does not settle");

        const auto out = exchange::AdifRecordLine(items, exchange::AdifFieldSet::All);
        if (!out) continue;
        // A value that reads as a record end cannot be told from a length that
        // merges two records: the reader refuses it, so its record cannot read back.
        bool endLike = false;
        for (const std::string& item : items)
            endLike = endLike || exchange::AdifValueReadsAsRecordEnd(item);
        if (endLike) continue;
        const exchange::AdifReadResult again = exchange::ReadAdif(*out);
        if (again.Error || again.Records.size() != 1)
            fuzz::Mismatch("an exported record that does not read back");
        if (again.Records[0].Get("CALL") != items[logbook::field::Call])
            fuzz::Mismatch("the call read back");

        if (exchange::ExpandQsoLine(templ, items).size() != templ.size())
            fuzz::Mismatch("a QSO line whose fields do not keep their width");
    }
    if (exchange::ExpandQsoLine(templ, logbook::TLogItems{}).size() != templ.size())
        fuzz::Mismatch("a QSO line of an empty record whose fields do not keep their width");
    return 0;
}
