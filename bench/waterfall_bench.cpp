// DataReady for one 1024-sample block, with the transforms and the drawing
// it does, at the CW waterfall's 800 Hz setting (16000 Hz, one line every
// 2560 samples) and the PSK/RTTY waterfall's 16000 Hz with decimation 4 (one
// line every 2048). A block lasts 64 ms at 16000 Hz, 128 ms at 8000 Hz.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "ui/controls.h"
#include "ui/form.h"
#include "ui/headless.h"
#include "waterfall/waterfall.h"

namespace {

void BM_DataReady(benchmark::State& state) {
    ui::HeadlessApplication ui;
    platform::JobRunner jobs([&ui](std::function<void()> fn) { ui.QueueAsync(std::move(fn)); });
    ui::Form form(ui, "frmBench");
    ui::Image display(form, "WaterfallDisplay");
    display.SetBounds(0, 0, 137, 26);
    waterfall::TWaterfall wf(ui, jobs);
    wf.Image = &display;
    const int rate = static_cast<int>(state.range(0));
    wf.SetSampleRate(rate, static_cast<int>(state.range(1)));
    wf.Prepare();
    // Some seconds of a tone in noise, so lines fall at every phase of a block.
    std::vector<std::uint8_t> audio(static_cast<size_t>(rate) * 4);
    unsigned seed = 1;
    for (size_t i = 0; i < audio.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        const double noise = static_cast<double>((seed >> 16) % 41) - 20;
        audio[i] = static_cast<std::uint8_t>(std::lround(
            128 + 60 * std::sin(2 * std::numbers::pi * 800 * static_cast<double>(i) / rate) +
            noise));
    }
    size_t at = 0;
    for (auto _ : state) {
        wf.DataReady(audio.data() + at, 1024);
        at += 1024;
        if (at + 1024 > audio.size()) at = 0;
    }
    state.SetItemsProcessed(state.iterations() * 1024);
    state.counters["lines_per_block"] = 1024.0 / (512.0 * wf.Decimation);
}

}  // namespace

BENCHMARK(BM_DataReady)
    ->Args({16000, 800})
    ->Args({16000, 1000})
    ->Args({8000, 1000})
    ->Args({24000, 600})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
