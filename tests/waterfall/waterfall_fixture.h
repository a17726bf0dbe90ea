// A waterfall drawing into a 137 x 26 picture on the headless backend, and
// generated audio blocks to feed it.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "support/jobs.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/headless.h"
#include "waterfall/waterfall.h"

namespace waterfall_test {

inline constexpr int kW = 137, kH = 26;

// Unsigned 8-bit samples of a sine at hz, amplitude amp around 128.
inline std::vector<std::uint8_t> Tone(double hz, int rate, int count, double amp = 100,
                                      double phase = 0.3) {
    std::vector<std::uint8_t> v(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        v[static_cast<size_t>(i)] = static_cast<std::uint8_t>(
            std::lround(128 + amp * std::sin(2 * std::numbers::pi * hz * i / rate + phase)));
    return v;
}

class WaterfallFixture : public ::testing::Test {
protected:
    WaterfallFixture() {
        display.SetBounds(0, 0, kW, kH);
        wf.Image = &display;
    }
    // Feeds samples in 1024-sample blocks, as capture hands them over.
    void Feed(const std::vector<std::uint8_t>& samples) {
        for (size_t i = 0; i + 1024 <= samples.size(); i += 1024)
            wf.DataReady(samples.data() + i, 1024);
    }
    // Lines drawn for n input samples.
    int SamplesPerLine() const { return 512 * wf.Decimation; }
    std::uint32_t Pixel(int x, int y) const {
        return display.Pixels()[static_cast<size_t>(y * display.BitmapWidth() + x)];
    }
    static int Green(std::uint32_t px) { return static_cast<int>((px >> 8) & 0xFF); }
    // The brightest column of the top row of the stored history.
    int BrightestColumn() const {
        int best = -1, level = -1;
        for (int x = 0; x < kW; ++x) {
            int g = Green(wf.Bitmap[static_cast<size_t>(x)]);
            if (g > level) {
                level = g;
                best = x;
            }
        }
        return best;
    }

    ui::HeadlessApplication ui;
    platform::JobRunner jobs{test_support::PostTo(ui)};
    ui::Form form{ui, "frmTest"};
    ui::Image display{form, "WaterfallDisplay"};
    waterfall::TWaterfall wf{ui, jobs};
};

}  // namespace waterfall_test
