// A decode from WSJT-X against a busy operator's log of 100,000 contacts:
// the datagram read, the call it invites, the worked-before check and the
// mark sent back, as the link does it for each CQ of a period; and the
// check alone, indexed and splitting every record.
#include <benchmark/benchmark.h>

#include "bench_data.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "config/settings.h"
#include "logbook/logbook.h"
#include "platform/udp_socket.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/headless.h"
#include "wsjtx/message.h"
#include "wsjtx/wsjtx_link.h"

namespace {

// The set-up aborts unless the log loads back with exactly this many records, so the timings
// cannot come from a shorter log.
constexpr int kRecords = 100000;

// The constructor writes random contacts to a file in a new temporary directory and has the
// logbook load it, so the log is filled by LoadLog rather than by hand. The random seed is fixed,
// which keeps the data the same from run to run of one build.
struct Log {
    Log() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "wsjtx_bench.XXXXXX").string();
        // mkdtemp replaces the X's in the string itself, so the directory's real name is known
        // only after this call.
        if (!::mkdtemp(tmpl.data())) std::abort();
        dir = tmpl;
        std::mt19937 rng(42);
        calls = bench::CallPool(rng);
        static const char* const hz[] = {"3573000",  "7074000",  "10136000", "14074000",
                                         "18100000", "21074000", "28074000", "50313000"};
        static const char* const modes[] = {"FT8", "FT4", "CW", "SSB"};
        logbook::LogList lines;
        for (int i = 0; i < kRecords; ++i)
            lines.push_back(logbook::JoinLogItems(
                bench::PlainRecord(i, calls[rng() % calls.size()], hz[rng() % std::size(hz)],
                                   modes[rng() % std::size(modes)])));
        if (!logbook::WriteLogFile(dir + "/tarvo.log", lines).ok) std::abort();
        log.Countries = &bench::Countries();
        log.SetUpGrid();
        log.SetLogFileName(dir + "/tarvo.log");
        log.LoadLog();
        if (log.RecordCount() != kRecords) std::abort();
        // Decoded CQs: calls of the log, and calls of countries never worked.
        for (int i = 0; i < 256; ++i) {
            // About one call in four is made up, such as VP8QX; with only 26 letters to choose
            // from, some of these repeat.
            const std::string call = rng() % 4 ? calls[rng() % calls.size()]
                                               : "VP8" + std::string(1, 'A' + rng() % 26) + "X";
            heard.push_back(call);
            cqs.push_back("CQ " + call + " FN42");
        }
    }
    ~Log() { std::filesystem::remove_all(dir); }

    // Members are built in this order and each one takes those above it, so the application and
    // form must stay first and the logbook after its grid and status line.
    ui::HeadlessApplication app;
    ui::Form form{app, "frmMain"};
    ui::StringGrid grid{form, "sgLog"};
    ui::Label statusBar{form, "StatusBar"};
    ui::StatusLine status{statusBar};
    logbook::Logbook log{app, grid, status};
    std::string dir;
    std::vector<std::string> calls, heard, cqs;
};

Log& Data() {
    // Built on the first call and shared by the benchmarks after it. Callers fetch it before their
    // timed loop, so the loading is not measured.
    static Log* d = new Log;
    return *d;
}

std::string DecodeDatagram(const std::string& message) {
    wsjtx::Message m;
    m.Type = wsjtx::MessageType::Decode;
    m.Id = "WSJT-X";
    wsjtx::Decode d;
    d.New = true;
    d.Mode = "~";
    d.Message = message;
    m.Fields = d;
    return wsjtx::WriteMessage(m);
}

// One decode through the link, from the datagram to the mark sent back. The
// marks are forgotten now and then (a band change), so that calls are marked
// again rather than found marked.
void BM_DecodeAnsweredWithAMark(benchmark::State& state) {
    Log& d = Data();
    config::Settings settings;
    settings.My_Call = "OH2XX";
    logbook::LatLon own{60.2, -24.9};
    wsjtx::Link link(d.form, d.log, settings, own, d.status);
    wsjtx::LinkSettings ls;
    ls.Address = "127.0.0.1";
    ls.Port = 0;
    ls.Colors = wsjtx::MarkColorsOf("#FF60FF", "#FFB040", "#B0B0B0");
    // SkipWithError does not leave the function: the set-up goes on, and the timed loop then runs
    // no iterations.
    if (!link.Start(ls)) state.SkipWithError(link.LastError().c_str());
    platform::UdpSocket peer;
    if (!peer.Open("127.0.0.1", 0)) state.SkipWithError(peer.LastError().c_str());
    // The peer socket stands in for WSJT-X. Datagrams are handed straight to Handle with this
    // loopback address as their sender, so the marks sent back arrive at the peer.
    const platform::UdpEndpoint from{0x7f000001, static_cast<std::uint16_t>(peer.Port())};
    auto status = [](std::uint64_t hz) {
        wsjtx::Message m;
        m.Type = wsjtx::MessageType::Status;
        m.Id = "WSJT-X";
        wsjtx::Status s;
        s.DialFrequency = hz;
        s.Mode = "FT8";
        m.Fields = s;
        return wsjtx::WriteMessage(m);
    };
    const std::string on20 = status(14074000), on40 = status(7074000);
    // The link hears a dial frequency before the first decode.
    link.Handle(on20, from);
    std::vector<std::string> decodes;
    for (const std::string& cq : d.cqs) decodes.push_back(DecodeDatagram(cq));
    std::size_t i = 0;
    for (auto _ : state) {
        link.Handle(decodes[i % decodes.size()], from);
        // After each pass over the 256 decodes the band changes: i = 256 gives 1, odd, so 40 m; i
        // = 512 gives 2, so 20 m. The peer's queue is emptied here too, untimed, so that answers
        // do not pile up in it.
        if (++i % decodes.size() == 0) {
            state.PauseTiming();
            link.Handle(i / decodes.size() % 2 ? on40 : on20, from);
            while (peer.Receive(wsjtx::kMaxDatagram)) {}
            state.ResumeTiming();
        }
    }
    // A total over the whole run, not a rate, so it grows with the iterations.
    state.counters["marks"] = static_cast<double>(link.Counts().Marks);
}
BENCHMARK(BM_DecodeAnsweredWithAMark)->Unit(benchmark::kMicrosecond);

// Plain is settled at compile time, so both variants run the same loop without a branch for it.
template <bool Plain>
void CheckWorked(benchmark::State& state, bool onlyNewCountries = false) {
    Log& d = Data();
    static const char* const bands[] = {"20m", "40m", "15m", "6m"};
    logbook::CheckSettings cs;
    std::size_t i = 0;
    for (auto _ : state) {
        // A country never worked is the slowest: every record is looked at.
        const std::string& call = onlyNewCountries ? "VP8ZZX" : d.heard[i % d.heard.size()];
        // i moves on only here, so call and band come from the same step. As 256 is a multiple of
        // 4, a heard call meets the same band on each pass: heard[5] goes with 40m.
        const char* band = bands[i++ % std::size(bands)];
        const logbook::CheckInput in{d.log.Lines(), d.log.Index(), d.log.Countries, {}, cs};
        if constexpr (Plain)
            benchmark::DoNotOptimize(logbook::CheckWorkedPlain(in, call, band, "FT8"));
        else benchmark::DoNotOptimize(logbook::CheckWorked(in, call, band, "FT8"));
    }
}
void BM_CheckWorked(benchmark::State& state) { CheckWorked<false>(state); }
BENCHMARK(BM_CheckWorked)->Unit(benchmark::kMicrosecond);
void BM_CheckWorkedNewCountry(benchmark::State& state) { CheckWorked<false>(state, true); }
BENCHMARK(BM_CheckWorkedNewCountry)->Unit(benchmark::kMicrosecond);
void BM_CheckWorkedSplittingEveryRecord(benchmark::State& state) { CheckWorked<true>(state); }
// The fixed count means a run checks only the first ten heard calls.
BENCHMARK(BM_CheckWorkedSplittingEveryRecord)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
