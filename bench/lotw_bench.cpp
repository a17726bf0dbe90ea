// The confirmations of a LoTW report of 100,000 records read and matched
// against a log of 100,000 contacts, as one download does it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>

#include "logbook/log_record.h"
#include "lotw/lotw_log.h"

namespace {

constexpr int kRecords = 100000;

// One loop in Data() fills both members, so each contact in the log has one matching record in the
// report. BM_MarkConfirmations relies on this when it expects kRecords new confirmations.
struct Fixture {
    logbook::LogList log;
    std::string report;
};

const Fixture& Data() {
    // Built on the first call and then shared by both benchmarks. The fixed seed gives the same
    // data in each run.
    static const Fixture data = [] {
        Fixture d;
        std::mt19937 rng(29);
        static const char* const bands[][2] = {
            {"14070000", "20M"}, {"7030000", "40M"}, {"3530000", "80M"}, {"21070000", "15M"}};
        static const char* const modes[] = {"CW", "SSB", "BPSK31", "FT8"};
        static const char* const reportModes[][2] = {
            {"CW", ""}, {"SSB", ""}, {"PSK", "PSK31"}, {"FT8", ""}};
        d.report = "ARRL Logbook of the World Status Report\n<PROGRAMID:4>LoTW\n<eoh>\n";
        long long minute = 0;
        for (int i = 0; i < kRecords; ++i) {
            // A step of 1 to 4 minutes makes the time strictly increasing, so no two contacts
            // share a date and time.
            minute += 1 + static_cast<long long>(rng() % 4);
            const int day = static_cast<int>(minute / 1440);
            char date[16], time[16];
            // Months have 28 days here, which keeps each date valid without calendar rules, and a
            // year is 12 * 28 = 336 days. Day 30 gives month 1 + 30 / 28 = 2 and day 1 + 30 % 28 =
            // 3, so 20100203.
            std::snprintf(date, sizeof date, "%04d%02d%02d", 2010 + day / 336, 1 + (day / 28) % 12,
                          1 + day % 28);
            std::snprintf(time, sizeof time, "%02d%02d", static_cast<int>(minute / 60 % 24),
                          static_cast<int>(minute % 60));
            const std::string call = "DL" + std::to_string(rng() % 10) + "A" +
                                     static_cast<char>('A' + rng() % 26) +
                                     static_cast<char>('A' + rng() % 26);
            // One draw of each index serves both sides. With b = 1 and m = 2 the log gets 7030000
            // and BPSK31, and the report gets 40M, PSK and PSK31.
            const unsigned b = rng() % 4, m = rng() % 4;
            logbook::TLogItems r;
            r[logbook::field::OwnCall] = "DL9TST";
            r[logbook::field::Call] = call;
            r[logbook::field::QsoDateTime] = std::string(date) + time + "00";
            r[logbook::field::Freq] = bands[b][0];
            r[logbook::field::Mode] = modes[m];
            d.log.push_back(logbook::JoinLogItems(r));
            // Appends one ADIF field whose tag carries the length of the value, such as <CALL:6>
            // before a six-character call. An empty value writes nothing, so SUBMODE appears for
            // PSK alone.
            const auto field = [&](const char* n, const std::string& v) {
                if (!v.empty())
                    d.report +=
                        std::string("<") + n + ":" + std::to_string(v.size()) + ">" + v + "\n";
            };
            field("CALL", call);
            field("BAND", bands[b][1]);
            field("MODE", reportModes[m][0]);
            field("SUBMODE", reportModes[m][1]);
            field("QSO_DATE", date);
            // Written by hand because a remark follows the value. The length 6 covers the hours,
            // minutes and 00, so the remark lies outside the field.
            d.report += std::string("<TIME_ON:6>") + time + "00 // QSO time\n";
            field("QSL_RCVD", "Y");
            field("QSLRDATE", "20240101");
            d.report += "<eor>\n\n";
        }
        return d;
    }();
    return data;
}

void BM_ReadReport(benchmark::State& state) {
    const Fixture& d = Data();
    for (auto _ : state) benchmark::DoNotOptimize(lotw::ReadReport(d.report));
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_ReadReport)->Unit(benchmark::kMillisecond);

void BM_MarkConfirmations(benchmark::State& state) {
    const Fixture& d = Data();
    // Read once before the loop, which leaves the matching as the timed work.
    const lotw::ReportRead report = lotw::ReadReport(d.report);
    for (auto _ : state) {
        state.PauseTiming();
        // Marking changes the lines, so each pass needs a fresh unmarked copy, made while the
        // timer is paused.
        logbook::LogList lines = d.log;
        state.ResumeTiming();
        const lotw::MatchCounts c =
            lotw::MarkConfirmations(lines, report.Confirmations, "20240102");
        if (c.New != kRecords) state.SkipWithError("not every contact matched");
        benchmark::DoNotOptimize(lines);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_MarkConfirmations)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
