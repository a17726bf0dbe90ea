// The log exchange at a busy operator's scale: ADIF export and import of
// 100,000 contacts and a Cabrillo export of 10,000.
#include <benchmark/benchmark.h>

#include "bench_data.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "exchange/adif_export.h"
#include "exchange/adif_import.h"
#include "exchange/adif_reader.h"
#include "exchange/cabrillo.h"
#include "logbook/log_file.h"
#include "logbook/log_record.h"
#include "platform/atomic_file.h"
#include "ui/headless.h"

namespace {

namespace f = logbook::field;

// The size of the log, the inclusive end of the export ranges (kRecords - 1), the item rates and
// the checks after the imports are taken from this one number, so they change together.
constexpr int kRecords = 100000;
constexpr int kContestRecords = 10000;

using bench::Rng;

// Builds log lines as the logbook stores them: each record is filled field by field and then
// joined into one string. Times rise from record to record, while calls, bands and modes are drawn
// at random.
logbook::LogList MakeLog(int count) {
    static const char* const prefixes[] = {"DL", "G",  "K",  "W",  "OH", "SM",
                                           "UA", "JA", "VK", "PY", "EA", "F"};
    static const char* const modes[] = {"CW", "SSB", "BPSK31", "RTTY", "FM", "FT8", "FT4"};
    static const long bandsHz[] = {1810000,  3500000,  7000000, 14000000,
                                   21000000, 28000000, 50000000};
    // The last name is spelled out in UTF-8 bytes, so its byte length differs from its letter
    // count, and the empty entries give records without a name.
    static const char* const names[] = {"John", "Hans", "Pekka", "Jos\xc3\xa9", "", ""};
    // The last note starts with the character that opens a tag in ADIF, so a reader that searched
    // for tags instead of going by the field lengths would trip over it.
    static const char* const notes[] = {"", "", "tnx QSO", "QSL via bureau", "<3 fb sig"};
    Rng rng;
    logbook::LogList lines;
    lines.reserve(static_cast<std::size_t>(count));
    long long minute = 0;
    for (int i = 0; i < count; ++i) {
        // The step is at least one minute, so no two records share a stamp and the log comes out
        // in time order.
        minute += 1 + rng.Below(5);
        // Months have 28 days here and years 336, so each date is valid without calendar code.
        // Minute 500000 is day 347 with 320 minutes over, which gives year 2011, month 1, day 12
        // and the stamp 20110112052000.
        const int day = static_cast<int>(minute / 1440);
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d00", 2010 + day / 336,
                      1 + (day / 28) % 12, 1 + day % 28, static_cast<int>(minute / 60 % 24),
                      static_cast<int>(minute % 60));
        logbook::TLogItems r;
        r[f::OwnCall] = "OH2XX";
        // The prefix is made a std::string first, so that + appends to it; on the bare pointer it
        // would be pointer arithmetic. Twelve prefixes, ten digits and two letters allow 81,120
        // calls, so a log of 100,000 contacts is certain to work some stations more than once.
        r[f::Call] = std::string(rng.Pick(prefixes)) + static_cast<char>('0' + rng.Below(10)) +
                     static_cast<char>('A' + rng.Below(26)) +
                     static_cast<char>('A' + rng.Below(26));
        r[f::QsoDateTime] = stamp;
        r[f::Duration] = std::to_string(rng.Below(600));
        // Whole kilohertz above the lower figure of the band, in Hz: 14000000 with a draw of 70
        // gives 14070000.
        r[f::Freq] = std::to_string(rng.Pick(bandsHz) + rng.Below(200) * 1000);
        r[f::RxFreq] = "0";
        r[f::Mode] = rng.Pick(modes);
        r[f::RstSent] = "599";
        r[f::RstRcvd] = rng.Below(2) ? "579" : "599";
        r[f::ExchSent] = std::to_string(i % 1000);
        r[f::ExchRcvd] = std::to_string(rng.Below(40));
        r[f::Name] = rng.Pick(names);
        r[f::Notes] = rng.Pick(notes);
        if (rng.Below(2)) r[f::Grid] = "KP20le";
        lines.push_back(logbook::JoinLogItems(r));
    }
    return lines;
}

// Owns a fresh temporary directory and removes it with its contents on destruction. The benchmarks
// declare it before the log and the exporter or importer, so it goes last, after the objects that
// use its files.
class Folder {
public:
    Folder() {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "exchange_bench.XXXXXX").string();
        // mkdtemp writes the chosen name over the six X characters in place, so it needs a
        // writable buffer, and the path is taken from that buffer afterwards.
        if (!::mkdtemp(tmpl.data())) std::abort();
        path_ = tmpl;
    }
    ~Folder() { std::filesystem::remove_all(path_); }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// The log behind the exchange's interface: the lines in memory and a file.
class BenchLog : public exchange::LogStore {
public:
    BenchLog(const Folder& dir, logbook::LogList lines)
        : path_(dir.File("tarvo.log")), lines_(std::move(lines)) {
        // The file is written at once, so that memory and disk agree before the first pass.
        if (!logbook::WriteLogFile(path_, lines_).ok) std::abort();
    }
    const logbook::LogList& Lines() const override { return lines_; }
    const std::string& LogFileName() const override { return path_; }
    // Written, then read back as the logbook's reload does.
    platform::WriteResult RewriteLog(const logbook::LogList& lines) override {
        // The lines in memory are replaced only after a successful write. On failure they stay as
        // they were and the caller gets the failed result.
        platform::WriteResult r = logbook::WriteLogFile(path_, lines);
        if (r.ok) lines_ = logbook::ReadLogFile(path_).lines;
        return r;
    }
    // Changes the memory side only. The file keeps what the last rewrite left there until the next
    // RewriteLog.
    void Reset(logbook::LogList lines) { lines_ = std::move(lines); }

private:
    std::string path_;
    logbook::LogList lines_;
};

// Built on the first call and kept, so later benchmarks reuse it. Each caller asks for it before
// its loop starts, which keeps the generation out of the timing.
const logbook::LogList& Log100k() {
    static const logbook::LogList lines = MakeLog(kRecords);
    return lines;
}

// A record for which AdifRecordLine returns nothing is left out, so the text can hold fewer
// records than there are lines. The import benchmarks would notice, as they compare counts at the
// end.
std::string ExportText(const logbook::LogList& lines) {
    std::string text = exchange::AdifHeader();
    for (const auto& l : lines)
        if (auto rec =
                exchange::AdifRecordLine(logbook::SplitLogLine(l), exchange::AdifFieldSet::All))
            text.append(*rec).push_back('\n');
    return text;
}

// Export with the all-fields set: the file is written, the log is not.
void BM_ExportAdifAllFields(benchmark::State& state) {
    Folder dir;
    BenchLog log(dir, Log100k());
    ui::HeadlessApplication ui;
    exchange::AdifExporter exporter(ui, log);
    for (auto _ : state)
        exporter.ExportADIF(0, kRecords - 1, exchange::AdifFieldSet::All, {}, dir.File("out.adi"));
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_ExportAdifAllFields)->Unit(benchmark::kMillisecond);

// Export for QSL cards: every record gets its sent stamp and the log is
// rewritten once.
void BM_ExportAdifQslCardsWithStamps(benchmark::State& state) {
    Folder dir;
    BenchLog log(dir, Log100k());
    ui::HeadlessApplication ui;
    exchange::AdifExporter exporter(ui, log);
    for (auto _ : state) {
        state.PauseTiming();
        // The pass before left its stamps in the log. Without fresh lines, later passes would
        // export cards already marked as sent and measure other work. The copy is made with the
        // clock stopped.
        log.Reset(Log100k());
        state.ResumeTiming();
        exporter.ExportADIF(0, kRecords - 1, exchange::AdifFieldSet::QslCard, {false, false, false},
                            dir.File("out.adi"));
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_ExportAdifQslCardsWithStamps)->Unit(benchmark::kMillisecond);

void BM_ReadAdif(benchmark::State& state) {
    const std::string text = ExportText(Log100k());
    // Parsing alone: the text is ready in memory, and no log or conversion to log records takes
    // part.
    for (auto _ : state) benchmark::DoNotOptimize(exchange::ReadAdif(text));
    state.SetItemsProcessed(state.iterations() * kRecords);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadAdif)->Unit(benchmark::kMillisecond);

// The whole import of a 100,000-contact file into an empty log: read,
// convert, the backup copy, the rewrite and the reload.
void BM_ImportAdifFile(benchmark::State& state) {
    Folder dir;
    const std::string file = dir.File("in.adi");
    if (!platform::WriteFileAtomically(file, ExportText(Log100k())).ok) std::abort();
    BenchLog log(dir, {});
    ui::HeadlessApplication ui;
    ui.DefaultAnswer = ui::ModalResult::No;
    // Supplies the same own call that MakeLog puts into its records.
    exchange::AdifImporter importer(ui, log, [] { return std::string("OH2XX"); });
    for (auto _ : state) {
        state.PauseTiming();
        // Without this, the second pass would meet the contacts of the first and become the case
        // measured by the next benchmark. The messages are cleared too, so they don't pile up over
        // the passes.
        log.Reset({});
        ui.Messages.clear();
        state.ResumeTiming();
        importer.ImportFile(file);
    }
    // Looks at the state after the last pass, since each pass starts again from an empty log.
    if (log.Lines().size() != static_cast<std::size_t>(kRecords))
        state.SkipWithError("import lost records");
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_ImportAdifFile)->Unit(benchmark::kMillisecond);

// The same file into a log that holds every one of its contacts already, as
// a confirmation report is: each record is matched to its logged contact
// and nothing is added.
void BM_ImportAdifFileOfLoggedContacts(benchmark::State& state) {
    Folder dir;
    const std::string file = dir.File("in.adi");
    if (!platform::WriteFileAtomically(file, ExportText(Log100k())).ok) std::abort();
    BenchLog log(dir, Log100k());
    ui::HeadlessApplication ui;
    ui.DefaultAnswer = ui::ModalResult::No;
    exchange::AdifImporter importer(ui, log, [] { return std::string("OH2XX"); });
    for (auto _ : state) {
        state.PauseTiming();
        // Log and file both come from Log100k, so every imported record has its counterpart here
        // before each pass.
        log.Reset(Log100k());
        ui.Messages.clear();
        state.ResumeTiming();
        importer.ImportFile(file);
    }
    // An unchanged count means that no contact was added as a duplicate and none was lost.
    if (log.Lines().size() != static_cast<std::size_t>(kRecords))
        state.SkipWithError("the import added logged contacts");
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_ImportAdifFileOfLoggedContacts)->Unit(benchmark::kMillisecond);

void BM_CabrilloExport(benchmark::State& state) {
    Folder dir;
    // A smaller log of its own, made before the loop; the shared one is not touched.
    BenchLog log(dir, MakeLog(kContestRecords));
    std::string text;
    // The template is read and split once, outside the loop, so its loading is not part of the
    // export time.
    if (!platform::ReadFile(TARVO_SOURCE_DIR "/data/cabrillo/cqww_cw.txt", text)) std::abort();
    const std::vector<std::string> templ = logbook::SplitFileLines(text);
    ui::HeadlessApplication ui;
    // The template leaves NAME and EMAIL empty: the export asks, and goes on.
    ui.DefaultAnswer = ui::ModalResult::Yes;
    const exchange::CabrilloStation station{"OH2XX", "KP20", 100};
    for (auto _ : state) {
        ui.Messages.clear();
        // The range includes both ends, 0 to 9999, which matches the item count reported below.
        exchange::ExportCabrillo(ui, log, templ, 0, kContestRecords - 1, dir.File("out.cbr"), {},
                                 station);
    }
    state.SetItemsProcessed(state.iterations() * kContestRecords);
}
BENCHMARK(BM_CabrilloExport)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
