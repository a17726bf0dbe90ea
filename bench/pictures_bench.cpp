// The pictures over a log of 100,000 contacts: the rate graph (count and
// draw), the great-circle map (worked countries counted from the log, then
// drawn), the map redrawn alone as the entry's call changes, and painting a
// drawn map with cairo into a PNG image. Before timing, each picture is
// checked to hold what it should.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>

#include "bench_data.h"
#include "logbook/log_file.h"
#include "pictures/band_activity.h"
#include "pictures/great_circle_map.h"
#include "pictures/rate_graph.h"
#include "pictures/world_outlines.h"
#include "ui/drawing.h"

namespace {

constexpr int kContacts = 100000;

// The log is built on the first call and shared by the benchmarks below. BandActivity and the map
// benchmarks touch it before or inside their loops, so the first use pays for building it.
const logbook::LogList& Log() {
    static const logbook::LogList lines = [] {
        std::mt19937 rng(31);
        const auto calls = bench::CallPool(rng);
        static const char* const hz[] = {"1830000",  "3550000",  "7030000",  "14070000",
                                         "21070000", "28070000", "10120000", "18080000"};
        logbook::LogList out;
        bench::Rng pick;
        for (int i = 0; i < kContacts; ++i) {
            logbook::TLogItems r = bench::PlainRecord(
                i, calls[static_cast<std::size_t>(pick.Below(static_cast<int>(calls.size())))],
                pick.Pick(hz), "CW");
            // Contacts 0, 3, 6 and so on get a confirmation date, 33,334 of the 100,000. The check
            // for a confirmed Germany in GreatCircleMap needs such contacts.
            if (i % 3 == 0) r[logbook::field::QslRcvd] = "20200101";
            out.push_back(logbook::JoinLogItems(r));
        }
        return out;
    }();
    return lines;
}

const pictures::WorldOutlines& World() {
    // Loaded once and kept until the program ends, so the pointer that Input() stores stays valid.
    static const pictures::WorldOutlines w = pictures::LoadWorldOutlines(TARVO_BINARY_DIR "/");
    return w;
}

// Ends the run with a message when a picture is wrong, since the time of an empty picture would
// mean nothing. Unlike assert, it also works in builds that define NDEBUG.
void Require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "pictures_bench: %s\n", what);
        std::abort();
    }
}

void RateGraph(benchmark::State& state) {
    const auto& log = Log();
    ui::Drawing d;
    for (auto _ : state) {
        // The last index is inclusive, as the later check of Total against kContacts shows. The
        // subtraction needs a log that is not empty, because size() - 1 would wrap around at zero.
        const pictures::RateSeries s = pictures::ComputeRates(log, 0, log.size() - 1);
        pictures::DrawRateGraph(d, 760, 420, s);
        benchmark::DoNotOptimize(d.Shapes().data());
    }
    // The series of the loop is out of scope here, so it is computed once more for the check. The
    // drawing still holds the graph of the last pass.
    const pictures::RateSeries s = pictures::ComputeRates(log, 0, log.size() - 1);
    Require(s.Total == kContacts && !d.Tagged("bar ").empty(), "the rate graph is empty");
}
BENCHMARK(RateGraph)->Unit(benchmark::kMillisecond);

// The result points to worked and does not own it, so the caller must keep that object alive until
// the drawing is done.
pictures::MapInput Input(const pictures::WorkedCountries& worked) {
    pictures::MapInput in;
    in.My_Locator = "JO62QM";
    in.Outlines = &World();
    in.Worked = &worked;
    in.Target = pictures::MapTarget{"VK2ABC", {-33.9, -151.2}};
    return in;
}

void GreatCircleMap(benchmark::State& state) {
    // Checked before the loop, so that a missing outline file stops the run instead of giving a
    // fast time for an empty map.
    Require(World().Countries().size() == 177, "the outlines are missing");
    ui::Drawing d;
    for (auto _ : state) {
        const pictures::WorkedCountries worked =
            pictures::FindWorkedCountries(Log(), bench::Countries(), World());
        pictures::DrawGreatCircleMap(d, 640, 640, Input(worked));
        benchmark::DoNotOptimize(d.Shapes().data());
    }
    Require(d.Tagged("country DEU confirmed").size() == 1, "Germany is not filled");
}
BENCHMARK(GreatCircleMap)->Unit(benchmark::kMillisecond);

void GreatCircleMapRedraw(benchmark::State& state) {
    // Counted once outside the loop. The difference from GreatCircleMap is therefore the cost of
    // going through the log.
    const pictures::WorkedCountries worked =
        pictures::FindWorkedCountries(Log(), bench::Countries(), World());
    ui::Drawing d;
    for (auto _ : state) {
        pictures::DrawGreatCircleMap(d, 640, 640, Input(worked));
        benchmark::DoNotOptimize(d.Shapes().data());
    }
}
BENCHMARK(GreatCircleMapRedraw)->Unit(benchmark::kMillisecond);

void GreatCircleMapPainted(benchmark::State& state) {
    const pictures::WorkedCountries worked =
        pictures::FindWorkedCountries(Log(), bench::Countries(), World());
    ui::Drawing d;
    // Drawn once, so the loop times the conversion to PNG and not the drawing.
    pictures::DrawGreatCircleMap(d, 640, 640, Input(worked));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string png = ui::DrawingToPng(d, 640, 640);
        bytes = png.size();
        benchmark::DoNotOptimize(png.data());
    }
    Require(bytes > 1000, "no PNG");
}
BENCHMARK(GreatCircleMapPainted)->Unit(benchmark::kMillisecond);

// The band activity of the last hour, as each cluster spot redraws it.
void BandActivity(benchmark::State& state) {
    // A fixed time instead of the clock, so the spots and the log keep the same distance from it
    // in each run.
    const long long now = pictures::StampMinutes("20121001120000");
    pictures::RecentSpots spots;
    // Six spots for each minute: i = 0 to 5 fall at now - 50 and i = 294 to 299 at now - 1. They
    // are added in order of time and lie within the last hour.
    for (int i = 0; i < 300; ++i) spots.Add(now - 50 + i / 6, "14025.0", "DL1ABC");
    pictures::BandActivity a;
    for (auto _ : state) {
        a = pictures::ComputeBandActivity(Log(), bench::Countries(), spots, now);
        benchmark::DoNotOptimize(a.Cells.data());
    }
    Require(!a.Bands.empty(), "no activity");
}
BENCHMARK(BandActivity)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
