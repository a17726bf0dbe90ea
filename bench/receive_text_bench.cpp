// One tick's received text appended to a receive pane that is already full
// (the most lines it keeps), and the parser's keyword search over its window.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "terminal/receive_text.h"
#include "entry/received_words.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/headless.h"

namespace {

void BM_AppendTickToFullPane(benchmark::State& state) {
    ui::HeadlessApplication app;
    ui::Form form(app, "frmBench");
    ui::Memo pane(form, "RxPanel");
    pane.SetLines(std::vector<std::string>(terminal::kRxPaneLines, std::string(60, 'x')));
    // About what the radio's decoder delivers in half a second, line break included.
    const std::string chunk = "de ab1cd ab1cd k\r\n";
    bool lastWasLineBreak = false;
    for (auto _ : state) {
        terminal::AppendReceivedText(pane, chunk, 12, lastWasLineBreak);
        if (pane.LineCount() > terminal::kRxPaneLines + terminal::kRxPaneTrimLines) {
            state.PauseTiming();
            pane.SetLines(std::vector<std::string>(terminal::kRxPaneLines, std::string(60, 'x')));
            state.ResumeTiming();
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long long>(chunk.size()));
}
BENCHMARK(BM_AppendTickToFullPane);

void BM_ParseKeywordOverWindow(benchmark::State& state) {
    const std::string window = "UR RST 599 599 OP NAME IS JOHN K";
    std::string value;
    for (auto _ : state) {
        benchmark::DoNotOptimize(logbook::ParseKeyword("NAME", "", "IS", "", window, value, false));
        benchmark::DoNotOptimize(
            logbook::ParseKeyword("CQ", "DE", "DE", "DX", window, value, true));
    }
}
BENCHMARK(BM_ParseKeywordOverWindow);

}  // namespace

BENCHMARK_MAIN();
