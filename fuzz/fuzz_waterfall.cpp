// Sound-card audio through the waterfall: any samples at any of the centre
// settings (the first byte picks it) are transformed and drawn without
// overflow, and the picture keeps its colours. The second byte and the next
// two give a click to tune, the fifth and sixth the scale a running waterfall
// has reached. An input feeds just enough samples for one line: a transform
// is the costly part, and a campaign wants millions of inputs; the scale
// stands in for the lines before it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ui/controls.h"
#include "platform/job_runner.h"
#include "ui/form.h"
#include "ui/headless.h"
#include "waterfall/waterfalls.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 7) return 0;
    static ui::HeadlessApplication app;
    ui::Form form(app, "frmFuzz");
    ui::Image display(form, "WaterfallDisplay");
    display.SetBounds(0, 0, 137, 26);
    // The waterfall only starts jobs when it captures; the fuzzer feeds it blocks itself.
    static platform::JobRunner jobs{
        [](std::function<void()> fn) { app.QueueAsync(std::move(fn)); }};
    waterfall::TWaterfall wf(app, jobs);
    wf.Image = &display;
    const std::vector<int> settings = waterfall::CwCentreSettings();
    const std::size_t pick = data[0] % (settings.size() + 1);
    if (pick < settings.size()) {
        const auto c = *waterfall::LookupCwCentre(settings[pick]);
        wf.SetSampleRate(c.SampleRate, c.Centre);
    } else {
        wf.SetSampleRate(16000, 1000);
    }
    wf.Prepare();
    // Any scale a run can reach: at least 1, at most what a clipped input gives.
    wf.Scale = 1 + ((data[4] << 8 | data[5]) << (data[4] % 16));
    // The input's samples repeated up to one line's worth.
    const std::size_t perLine = static_cast<std::size_t>(waterfall::kPoints) *
                                static_cast<std::size_t>(std::max(1, wf.Decimation));
    std::vector<std::uint8_t> block(perLine);
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = data[6 + i % (size - 6)];
    wf.DataReady(block.data(), static_cast<int>(block.size()));
    for (std::uint32_t px : display.Pixels())
        if ((px & 0xFF00FF) != 0 && px != waterfall::kCentreLineColour) std::abort();
    if (wf.Scale < 1) std::abort();

    waterfall::ClickState st;
    st.ModeClass = 2 + (data[1] & 1);
    st.RadioMode = (data[1] >> 1) % 10;
    st.DataSubMode = (data[1] >> 5) % 4;
    st.RadioModel = data[1] & 0x80 ? 0 : 1;
    st.FrequencyKHz = 1800 + data[2] * 200;
    st.CwWaterfallOn = st.PskWaterfallOn = true;
    const auto mhz =
        waterfall::ClickTuneText(st, ui::MouseButton::Left, data[3], 137, wf.CenterFrequency);
    if (!mhz || mhz->empty() || mhz->find(' ') != std::string::npos) std::abort();
    return 0;
}
