// A 64 KiB burst of mixed radio replies through the parser, as one receive
// step would hand it over after the program stalled for a while.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <stdlib.h>

#include "app/main_form.h"
#include "app/tarvo.h"
#include "radio/radio_link.h"
#include "radio/reply_parser.h"
#include "ui/headless.h"

namespace {

std::string Burst() {
    const char* const replies[] = {"IF00014070000     +000000 0002000001 ;",
                                   "TQ0;",
                                   "BG05R;",
                                   "KY0;",
                                   "PC050;",
                                   "GT002;",
                                   "KS022;",
                                   "IF00014070100     -015010 0003000001 ;",
                                   "TB005cq de;",
                                   "DT3;",
                                   "BG12R;",
                                   "DS@14\xB0"
                                   "7000\x10\x10;",
                                   "?;",
                                   "XX123;",
                                   "FB00007000000;"};
    std::string s;
    size_t i = 0;
    while (s.size() < 64 * 1024) s += replies[i++ % (sizeof replies / sizeof *replies)];
    return s;
}

void BM_ParseBurst(benchmark::State& state) {
    ui::HeadlessApplication ui;
    StartArgs args;
    char tmpl[] = "/tmp/tarvo-bench-XXXXXX";
    const std::string home = ::mkdtemp(tmpl);
    args.GetEnv = [home](const std::string& n) { return n == "HOME" ? home : std::string(); };
    Tarvo app(ui, args);
    app.Create();
    app.frmMain->Show();
    app.Settings.RadioModel = config::Model::K3;
    app.Link.Connected = true;
    const std::string burst = Burst();
    // The program's own parser, with the display and the other subscribers of its events.
    radio::ReplyParser& parser = app.RadioLinkPtr->Parser();
    for (auto _ : state) {
        app.Link.ReceiveBuffer = burst;
        app.Status->SetHold(5);  // the status line is held: no front-panel re-request
        parser.ParseReplies();
        app.Terminal.RxPending.clear();
        benchmark::DoNotOptimize(app.Radio);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(burst.size()));
    app.Shutdown();
    std::filesystem::remove_all(home);
}
BENCHMARK(BM_ParseBurst)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
