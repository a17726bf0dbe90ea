// Sound-card audio through the waterfall: any samples at any of the centre
// settings (the first byte picks it) are transformed and drawn without
// overflow, and the picture keeps its colours. The second byte and the next
// two give a click to tune.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ui/controls.h"
#include "ui/form.h"
#include "ui/headless.h"
#include "waterfall/waterfalls.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5) return 0;
    static ui::HeadlessApplication app;
    ui::Form form(app, "frmFuzz");
    ui::Image display(form, "WaterfallDisplay");
    display.SetBounds(0, 0, 137, 26);
    waterfall::TWaterfall wf(app);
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
    // Repeated so that each input draws several lines.
    std::vector<std::uint8_t> block(1024);
    for (int round = 0; round < 6; ++round) {
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = data[4 + (round * block.size() + i) % (size - 4)];
        wf.DataReady(block.data(), 1024);
    }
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
