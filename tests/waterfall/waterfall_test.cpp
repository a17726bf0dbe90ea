// The waterfall without a device: tables, decimation, the transform, the
// drawing into the picture, the centre frequencies and click to tune.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/jobs.h"
#include "waterfall/waterfalls.h"
#include "waterfall_fixture.h"

using namespace waterfall;
using waterfall_test::kH;
using waterfall_test::kW;
using waterfall_test::Tone;
using waterfall_test::WaterfallFixture;

TEST(WaterfallTables, SineAndCosineScaledTo32) {
    const auto sin = MakeSinTable(), cos = MakeCosTable();
    struct Row {
        int k, sin, cos;
    };
    // 32 sin(2πk/512): k 64 is 45° (22.63), k 21 is 14.77° (8.16), k 85 59.77° (27.65).
    const Row rows[] = {{0, 0, 32},    {21, 8, 31},   {64, 23, 23},   {85, 28, 16}, {128, 32, 0},
                        {256, 0, -32}, {384, -32, 0}, {448, -23, 23}, {511, 0, 32}};
    for (const Row& r : rows) {
        EXPECT_EQ(sin[static_cast<size_t>(r.k)], r.sin) << "k " << r.k;
        EXPECT_EQ(cos[static_cast<size_t>(r.k)], r.cos) << "k " << r.k;
    }
    // A quarter turn is 512 / 4 = 128 steps. The modulo keeps both lookups inside the table: k 400
    // reads sine at 16, and k 0 mirrors onto itself instead of reading entry 512.
    for (int k = 0; k < 512; ++k) {
        // The two tables are a quarter turn apart and odd/even around 0.
        EXPECT_EQ(sin[static_cast<size_t>((k + 128) % 512)], cos[static_cast<size_t>(k)]) << k;
        EXPECT_EQ(sin[static_cast<size_t>((512 - k) % 512)], -sin[static_cast<size_t>(k)]) << k;
    }
}

// The default centre follows from the other two values: rate / (4 × decimation) = 8000 / 8 = 1000
// Hz.
TEST_F(WaterfallFixture, ConstructionUsesTheCaptureDefaults) {
    EXPECT_EQ(wf.DeviceName, "/dev/dsp");
    EXPECT_EQ(wf.SampleRate, 8000);
    EXPECT_EQ(wf.Decimation, 2);
    EXPECT_EQ(wf.CenterFrequency, 1000);
    EXPECT_EQ(wf.WriteIndex, 0);
    EXPECT_EQ(wf.SubCount, 0);
    EXPECT_FALSE(wf.Running());
}

// AddSample adds Decimation input samples into one slot and moves WriteIndex on when the slot is
// complete. SubCount tells how many samples the open slot holds.
TEST_F(WaterfallFixture, AddSampleSumsDecimationSamplesAndWraps) {
    wf.Decimation = 3;
    for (int v : {1, 2, 3, -4, -5}) wf.AddSample(v);
    EXPECT_EQ(wf.Samples[0], 6);
    EXPECT_EQ(wf.Samples[1], -9);  // two of three summed so far
    EXPECT_EQ(wf.WriteIndex, 1);
    EXPECT_EQ(wf.SubCount, 2);
    // The third sample closes slot 1: -4 - 5 + 7 = -2, and the index moves on to 2.
    wf.AddSample(7);
    EXPECT_EQ(wf.Samples[1], -2);
    EXPECT_EQ(wf.WriteIndex, 2);

    // SubCount is 0 at this point, so the next sample opens a new slot. That is where the wrap
    // happens and where the old 99 must be replaced, not added to.
    wf.WriteIndex = 512;  // a full line: the next sample starts over, replacing what is there
    wf.Samples[0] = 99;
    wf.AddSample(5);
    // One of three samples is in, so the index has wrapped to 0 but has not moved on yet.
    EXPECT_EQ(wf.WriteIndex, 0);
    EXPECT_EQ(wf.Samples[0], 5);
}

// At 16000 Hz and decimation 5 the transform sees 3200 slots a second. Over 512 slots a bin is
// 6.25 Hz wide, so 800 Hz falls in bin 800 / 6.25 = 128. The other centres land there too, because
// the centre is a quarter of the decimated rate.
TEST_F(WaterfallFixture, TransformPutsTheCentreToneInBin128) {
    wf.SetSampleRate(16000, 800);
    std::vector<std::uint8_t> tone = Tone(800, 16000, 512 * wf.Decimation);
    // Unsigned 8-bit audio rests at 128. Subtracting it gives signed samples around zero, which is
    // what AddSample sums.
    for (std::uint8_t v : tone) wf.AddSample(v - 128);
    // A full line leaves the index at 512. It goes back to 0 with the next sample, so Transform
    // has to run before more input arrives.
    ASSERT_EQ(wf.WriteIndex, 512);
    wf.Transform();
    int best = 0;
    long long bestPower = -1;
    for (int i = 0; i < 256; ++i) {
        // Power is the sum of both squares, so the result does not depend on the phase of the
        // tone. The 1LL factor makes the products 64-bit.
        long long p = 1LL * wf.SinSum[static_cast<size_t>(i)] * wf.SinSum[static_cast<size_t>(i)] +
                      1LL * wf.CosSum[static_cast<size_t>(i)] * wf.CosSum[static_cast<size_t>(i)];
        if (p > bestPower) {
            bestPower = p;
            best = i;
        }
    }
    EXPECT_EQ(best, 128);
}

TEST_F(WaterfallFixture, TransformTruncatesTowardZero) {
    // One sample: the sums are Samples[0] × table[a] ÷ 512, cut toward zero.
    wf.Samples.fill(0);
    wf.Samples[0] = -100;  // bin a reads the tables at a for the first sample
    wf.Transform();
    // Integer division in C++ cuts toward zero, while an arithmetic right shift by 9 would round
    // down to -7. Replacing the division with a shift would change negative sums.
    EXPECT_EQ(wf.CosSum[0], -100 * 32 / 512);  // -6.25 gives -6, not -7
    EXPECT_EQ(wf.CosSum[0], -6);
    EXPECT_EQ(wf.SinSum[128], -100 * 32 / 512);  // b = 128 at n = 0: sin is 32
}

// A column is one bin wide, 6.25 Hz here, so 200 Hz is 32 columns. The centre bin sits in column
// 137 / 2 = 68, which puts 1000 Hz in column 100 and 600 Hz in column 36.
TEST_F(WaterfallFixture, ToneColumnsAtCentreAndTwoHundredHzAbove) {
    struct Case {
        double hz;
        int column;
    };
    const Case cases[] = {{800, kW / 2}, {1000, kW / 2 + 32}, {600, kW / 2 - 32}};
    for (const Case& c : cases) {
        // A new waterfall for each tone keeps the brightness reference, the history and
        // half-filled slots of the previous case out of this one.
        waterfall::TWaterfall w{ui, jobs};
        w.Image = &display;
        w.SetSampleRate(16000, 800);
        w.Prepare();
        // Three lines are 7680 samples. The loop below passes on whole blocks, 7 × 1024 = 7168,
        // which complete two lines and leave the third unfinished.
        std::vector<std::uint8_t> s = Tone(c.hz, 16000, 512 * w.Decimation * 3);
        for (size_t i = 0; i + 1024 <= s.size(); i += 1024) w.DataReady(s.data() + i, 1024);
        int best = 0, level = -1;
        // The first kW entries of Bitmap are the newest line, so the search stays in that row.
        for (int x = 0; x < kW; ++x) {
            int g = Green(w.Bitmap[static_cast<size_t>(x)]);
            if (g > level) {
                level = g;
                best = x;
            }
        }
        EXPECT_EQ(best, c.column) << c.hz << " Hz";
        // The reference moves a fifth of the way per line, so after two lines it is still well
        // below the power of the tone and green reaches its maximum.
        EXPECT_EQ(level, 255) << c.hz << " Hz";
    }
}

TEST_F(WaterfallFixture, DrawLineMovesTheHistoryDownAndDrawsTheRedCentreLine) {
    wf.SetSampleRate(16000, 800);
    wf.Prepare();
    ASSERT_EQ(display.BitmapWidth(), kW);
    ASSERT_EQ(display.BitmapHeight(), kH);
    EXPECT_EQ(Pixel(3, 5), kClearColour);
    EXPECT_EQ(Pixel(kW / 2, 5), kClearColour);  // a cleared picture has no centre line

    Feed(Tone(800, 16000, SamplesPerLine() * 2));  // five blocks hold two lines
    EXPECT_EQ(Green(wf.Bitmap[static_cast<size_t>(kW + kW / 2)]),
              255);  // the first line, one row down
    EXPECT_EQ(wf.Bitmap[static_cast<size_t>(2 * kW + 3)], kClearColour);  // below: still cleared
    // The centre line covers the full height of the picture, including rows that hold no signal
    // yet.
    for (int y = 0; y < kH; ++y) EXPECT_EQ(Pixel(kW / 2, y), kCentreLineColour) << y;
    // If the red line were stored in the history, it would move down with the lines and hide the
    // signal in the centre column.
    EXPECT_NE(wf.Bitmap[static_cast<size_t>(kW / 2)],
              kCentreLineColour);                    // the history has no line
    // The mask keeps the two outer colour bytes and drops green. The column next to the centre is
    // used because the centre itself is covered by the red line.
    EXPECT_EQ(Pixel(kW / 2 + 1, 0) & 0xFF00FF, 0u);  // lines are green only
}

TEST_F(WaterfallFixture, SilenceDrawsBlackAndScaleDecaysToOne) {
    wf.SetSampleRate(16000, 800);
    wf.Prepare();
    const std::vector<std::uint8_t> silence(static_cast<size_t>(SamplesPerLine()), 128);
    // 1000 loses a fifth per line: 800, 640, 512, ... 2 after 25 lines, 1 after 26, then 0 becomes 1.
    std::vector<int> scales;
    // The three steps are called by hand rather than through DataReady so that Scale can be read
    // after every single line.
    for (int line = 0; line < 30; ++line) {
        std::vector<std::uint8_t> s = silence;
        for (int i = 0; i < SamplesPerLine(); ++i) wf.AddSample(s[static_cast<size_t>(i)] - 128);
        wf.Transform();
        wf.DrawLine();
        scales.push_back(wf.Scale);
    }
    EXPECT_EQ(scales[0], 800);
    EXPECT_EQ(scales[1], 640);
    // Each step is scale × 4 / 5 in integers, so fractions are lost on the way: 512 gives 409, not
    // 409.6. Changing the rounding would move the line at which 2 and 1 are reached.
    EXPECT_EQ(scales[24], 2);
    EXPECT_EQ(scales[25], 1);
    for (size_t i = 26; i < scales.size(); ++i) EXPECT_EQ(scales[i], 1) << i;
    // Drawn silence is 0, which differs from the dark green of a cleared picture.
    for (int x = 0; x < kW; ++x) EXPECT_EQ(wf.Bitmap[static_cast<size_t>(x)], 0u) << x;
}

TEST_F(WaterfallFixture, ScaleFollowsTheStrongestBin) {
    wf.SetSampleRate(16000, 800);
    wf.Prepare();
    // Two lines are 5120 samples, exactly five blocks. Nothing is left over, so the weaker tone
    // below starts on a fresh line.
    Feed(Tone(800, 16000, SamplesPerLine() * 2));
    // Each line moves the reference a fifth of the way to its strongest bin.
    const int before = wf.Scale;
    const std::vector<std::uint8_t> t = Tone(800, 16000, SamplesPerLine(), 40);
    for (std::uint8_t v : t) wf.AddSample(v - 128);
    wf.Transform();
    int max = 0;
    for (int i = 0; i < 256; ++i) {
        // The sums are divided by 8 before squaring, in the same order as the drawing does it.
        // Dividing afterwards would give another maximum and break the exact comparison below.
        int s = wf.SinSum[static_cast<size_t>(i)] / 8, c = wf.CosSum[static_cast<size_t>(i)] / 8;
        max = std::max(max, s * s + c * c);
    }
    // With a weaker tone the reference has to fall, so the check below covers movement downward
    // under a signal and not just under silence.
    ASSERT_LT(max, before);  // a weaker tone than before
    wf.DrawLine();
    EXPECT_EQ(wf.Scale, (before * 4 + max) / 5);
}

// 10,000,000 × 255 is 2,550,000,000, above the 32-bit limit of 2,147,483,647. Brightness worked
// out in 32 bits would overflow and the strongest signal could come out dark.
TEST_F(WaterfallFixture, ClippedInputAtDecimationTenShowsBright) {
    // The 600 Hz setting: 24000 Hz, decimation 10. A clipped (square) centre
    // tone gives p above 10^7, so p × 255 passes 2^31.
    wf.SetSampleRate(24000, 600);
    ASSERT_EQ(wf.Decimation, 10);
    wf.Prepare();
    std::vector<std::uint8_t> square(static_cast<size_t>(SamplesPerLine() * 2));
    // Twenty samples high and twenty low make a period of 40, and 24000 / 40 = 600 Hz. After
    // removing 128 the samples are 127 and -128, the full range.
    for (size_t i = 0; i < square.size(); ++i) square[i] = (i / 20) % 2 ? 0 : 255;  // 600 Hz
    for (int line = 0; line < 2; ++line) {
        for (int i = 0; i < SamplesPerLine(); ++i)
            wf.AddSample(square[static_cast<size_t>(line * SamplesPerLine() + i)] - 128);
        wf.Transform();
        int s = wf.SinSum[128] / 8, c = wf.CosSum[128] / 8;
        ASSERT_GT(1LL * s * s + 1LL * c * c, 10'000'000LL);
        wf.DrawLine();
    }
    EXPECT_EQ(Green(wf.Bitmap[static_cast<size_t>(kW / 2)]), 255);
}

TEST_F(WaterfallFixture, ClearDisplayFillsDarkGreenAtThePictureSize) {
    // A wrong bitmap size is set first, to show that ClearDisplay brings it back to the bounds of
    // the control, 137 x 26.
    display.SetBitmapSize(3, 3);
    wf.ClearDisplay();
    EXPECT_EQ(display.BitmapWidth(), kW);
    EXPECT_EQ(display.BitmapHeight(), kH);
    for (std::uint32_t px : display.Pixels()) ASSERT_EQ(px, 0x001F00u);
    EXPECT_EQ(wf.Bitmap.size(), static_cast<size_t>(kW * kH));

    waterfall::TWaterfall none{ui, jobs};  // without a picture nothing is drawn
    none.Prepare();
    std::vector<std::uint8_t> s = Tone(1000, 8000, 2048);
    none.DataReady(s.data(), 1024);
    none.DataReady(s.data() + 1024, 1024);
    EXPECT_TRUE(none.Bitmap.empty());
    // Samples are still collected without a picture: at decimation 2 each block of 1024 fills 512
    // slots, so the second block wraps and ends at 512 again.
    EXPECT_EQ(none.WriteIndex, 512);
}

// The centre reached is rate / (4 × decimation) with the fraction cut: 16000 / 24 gives 666 and
// 11025 / 20 gives 551. The message depends on whether that equals the value asked for, so 551 is
// silent and 550, one hertz away, is reported.
TEST_F(WaterfallFixture, CentreFrequencyTheRateCannotGiveIsSaid) {
    struct Case {
        int rate, asked, decimation, centre;
        bool message;
    };
    const Case cases[] = {{16000, 800, 5, 800, false},
                          {16000, 650, 6, 666, true},
                          {8000, 1000, 2, 1000, false},
                          {11025, 551, 5, 551, false},
                          {11025, 550, 5, 551, true}};
    for (const Case& c : cases) {
        ui.Messages.clear();
        wf.SetSampleRate(c.rate, c.asked);
        EXPECT_EQ(wf.Decimation, c.decimation) << c.asked;
        EXPECT_EQ(wf.CenterFrequency, c.centre) << c.asked;
        if (c.message) {
            ASSERT_EQ(ui.Messages.size(), 1u) << c.asked;
            EXPECT_EQ(ui.Messages[0].Text,
                      "Center frequency set to " + std::to_string(c.centre) + " Hz. A " +
                          std::to_string(c.asked) +
                          " Hz center frequency cannot be used at this sample rate");
            // This is information and not an error, because the rate and the nearest centre have
            // been applied.
            EXPECT_EQ(ui.Messages[0].Type, ui::MsgType::Information);
            EXPECT_EQ(ui.Messages[0].Buttons, ui::mbOK);
        } else {
            EXPECT_TRUE(ui.Messages.empty()) << c.asked;
        }
    }
}

// ---- the pair of waterfalls and clicks

class WaterfallsFixture : public ::testing::Test {
protected:
    WaterfallsFixture() {
        display.SetBounds(0, 0, kW, kH);
        // The recorder joins the three arguments into one string, such as "7.029940|-1|", so a
        // test can compare a whole tune request at once.
        events.TuneRadio = [this](const std::string& f, int mode, const std::string& extra) {
            tunes.push_back(f + "|" + std::to_string(mode) + "|" + extra);
        };
        events.ShowStatus = [this](const std::string& s) { status.push_back(s); };
    }
    // The order of these members matters: the job runner, the form and the picture are built on
    // ui, so it has to be constructed first and destroyed last.
    ui::HeadlessApplication ui;
    platform::JobRunner jobs{test_support::PostTo(ui)};
    ui::Form form{ui, "frmTest"};
    ui::Image display{form, "WaterfallDisplay"};
    Waterfalls::Events events;
    std::vector<std::string> tunes, status;
};

// Each setting has its own pair of rate and decimation, and shown is the centre that results:
// 22050 / (4 × 8) gives 689 for the 700 setting.
TEST_F(WaterfallsFixture, CwCentreTableRows) {
    struct Row {
        int setting, rate, decimation, shown;
    };
    const Row rows[] = {{400, 8000, 5, 400},   {500, 8000, 4, 500},  {550, 11025, 5, 551},
                        {600, 24000, 10, 600}, {650, 16000, 6, 666}, {700, 22050, 8, 689},
                        {750, 24000, 8, 750},  {800, 16000, 5, 800}, {1000, 16000, 4, 1000}};
    Waterfalls w(ui, jobs, display, events);
    w.Create("/dev/dsp", 800);
    ASSERT_NE(w.CW(), nullptr);
    ASSERT_NE(w.PSK(), nullptr);
    // The PSK waterfall has its own fixed centre, 16000 / (4 × 4) = 1000 Hz, whatever CW setting
    // is passed to Create.
    EXPECT_EQ(w.PSK()->SampleRate, 16000);
    EXPECT_EQ(w.PSK()->Decimation, 4);
    EXPECT_EQ(w.PSK()->CenterFrequency, 1000);
    for (const Row& r : rows) {
        w.SetCWCenterFrequency(r.setting);
        EXPECT_EQ(w.CW()->SampleRate, r.rate) << r.setting;
        EXPECT_EQ(w.CW()->Decimation, r.decimation) << r.setting;
        EXPECT_EQ(w.CW()->CenterFrequency, r.shown) << r.setting;
    }
    // SetSampleRate reports a centre it cannot reach, such as 650 at 16000 Hz, so the table must
    // hand it the reachable 666 for this to stay silent.
    EXPECT_TRUE(ui.Messages.empty());  // every row reaches its centre exactly
    EXPECT_EQ(CwCentreSettings(), (std::vector<int>{400, 500, 550, 600, 650, 700, 750, 800, 1000}));
}

TEST_F(WaterfallsFixture, UnsupportedCwCentreIsSaidAndChangesNothing) {
    Waterfalls w(ui, jobs, display, events);
    w.Create("/dev/dsp", 650);
    ASSERT_TRUE(ui.Messages.empty());
    // A setting has to match a table entry exactly. 450 lies between two entries and 801 is one
    // past an entry, and neither is moved to a neighbour.
    for (int bad : {0, 450, 801, -800}) {
        ui.Messages.clear();
        w.SetCWCenterFrequency(bad);
        ASSERT_EQ(ui.Messages.size(), 1u) << bad;
        EXPECT_EQ(ui.Messages[0].Text,
                  "CW center frequency " + std::to_string(bad) + "Hz not supported");
        EXPECT_EQ(ui.Messages[0].Type, ui::MsgType::Error);
        // The values from the 650 setting must survive a refused change: 16000 / (4 × 6) = 666.
        EXPECT_EQ(w.CW()->SampleRate, 16000);
        EXPECT_EQ(w.CW()->Decimation, 6);
        EXPECT_EQ(w.CW()->CenterFrequency, 666);
    }
    // Created with an unsupported value, the CW waterfall keeps the capture defaults.
    ui.Messages.clear();
    Waterfalls fresh(ui, jobs, display, events);
    fresh.Create("/dev/dsp", 123);
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(fresh.CW()->SampleRate, 8000);
    EXPECT_EQ(fresh.CW()->CenterFrequency, 1000);
}

// The step per column is centre / 120 in whole hertz: 6 for 800, 5 for 666 and 8 for the 1000 Hz
// PSK waterfall that DATA uses. Ten columns at 800 are therefore 60 Hz. Reverse modes, the data
// sub-mode and a K2 above 20 MHz each flip the direction.
TEST_F(WaterfallsFixture, ClicksTuneByModeSubModeAndRadio) {
    Waterfalls w(ui, jobs, display, events);
    w.Create("/dev/dsp", 800);
    const int mid = kW / 2;
    struct Case {
        const char* what;
        int model, modeClass, mode, subMode, cwSetting;
        long double kHz;
        int x;
        const char* tune;
    };
    const Case cases[] = {
        {"CW: 10 right lowers 60 Hz", 1, 2, 3, 0, 800, 7030.0L, mid + 10, "7.029940"},
        {"CW: 10 left raises", 1, 2, 3, 0, 800, 7030.0L, mid - 10, "7.030060"},
        {"CW reverse raises", 1, 2, 7, 0, 800, 7030.0L, mid + 10, "7.030060"},
        {"CW at 650: 666 / 120 = 5 Hz a column", 1, 2, 3, 0, 650, 14025.0L, mid + 10, "14.024950"},
        {"DATA, PSK D raises 80 Hz", 1, 3, 6, 3, 800, 14070.0L, mid + 10, "14.070080"},
        {"DATA, FSK D lowers", 1, 3, 6, 2, 800, 14070.0L, mid + 10, "14.069920"},
        {"DATA reverse, PSK D lowers", 1, 3, 9, 3, 800, 14070.0L, mid + 10, "14.069920"},
        {"DATA reverse, FSK D raises", 1, 3, 9, 2, 800, 14070.0L, mid + 10, "14.070080"},
        {"K2 below 20 MHz as written", 0, 2, 3, 0, 800, 14025.0L, mid + 10, "14.024940"},
        {"K2 above 20 MHz the other way", 0, 2, 3, 0, 800, 21025.0L, mid + 10, "21.025060"},
        {"K2 above 20 MHz in DATA", 0, 3, 6, 0, 800, 28120.0L, mid + 10, "28.119920"},
        {"K3 above 20 MHz as written", 1, 2, 3, 0, 800, 21025.0L, mid + 10, "21.024940"},
        {"middle column: no change", 1, 2, 3, 0, 800, 7030.0L, mid, "7.030000"},
    };
    for (const Case& c : cases) {
        tunes.clear();
        // The setting is applied for every row, since the row at 650 would otherwise change the
        // step for those after it.
        w.SetCWCenterFrequency(c.cwSetting);
        ClickState st;
        st.RadioModel = c.model;
        st.ModeClass = c.modeClass;
        st.RadioMode = c.mode;
        st.DataSubMode = c.subMode;
        st.FrequencyKHz = c.kHz;
        // Both waterfalls are on, so the mode class alone decides which centre the step comes
        // from.
        st.CwWaterfallOn = st.PskWaterfallOn = true;
        w.WaterfallDisplayMouseUp(st, ui::MouseButton::Left, c.x);
        ASSERT_EQ(tunes.size(), 1u) << c.what;
        // The frequency goes out in MHz with six decimals, to the hertz: 7030 kHz less 60 Hz is
        // 7.029940.
        EXPECT_EQ(tunes[0], std::string(c.tune) + "|-1|") << c.what;
    }
}

TEST_F(WaterfallsFixture, ClicksThatDoNothing) {
    Waterfalls w(ui, jobs, display, events);
    w.Create("/dev/dsp", 800);
    // This state would tune on a left click. The cases below differ from it in the button, the
    // mode or the switches, so a missing tune can be put down to that difference.
    ClickState cw;
    cw.RadioModel = 1;
    cw.ModeClass = 2;
    cw.RadioMode = 3;
    cw.FrequencyKHz = 7030;
    cw.CwWaterfallOn = true;
    ClickState data = cw;
    data.ModeClass = 3;
    data.RadioMode = 6;
    data.CwWaterfallOn = false;
    data.PskWaterfallOn = false;
    // Copied from the CW state, so both waterfalls are on here and the voice mode alone stops the
    // click.
    ClickState voice = cw;
    voice.ModeClass = 1;
    voice.RadioMode = 2;
    voice.PskWaterfallOn = true;
    struct Case {
        const char* what;
        ClickState st;
        ui::MouseButton button;
    };
    const Case cases[] = {{"right button", cw, ui::MouseButton::Right},
                          {"middle button", cw, ui::MouseButton::Middle},
                          {"data with its waterfall off", data, ui::MouseButton::Left},
                          {"voice", voice, ui::MouseButton::Left}};
    for (const Case& c : cases) {
        w.WaterfallDisplayMouseUp(c.st, c.button, kW / 2 + 10);
        EXPECT_TRUE(tunes.empty()) << c.what;
    }
    cw.CwWaterfallOn = false;
    cw.PskWaterfallOn = true;  // the other mode's waterfall does not count
    w.WaterfallDisplayMouseUp(cw, ui::MouseButton::Left, kW / 2 + 10);
    EXPECT_TRUE(tunes.empty());
}

// The four device paths come first, then the plain server entry, then one entry for each source,
// in the order given.
TEST(WaterfallDevices, ChoicesOfferOssPathsAndServerSources) {
    EXPECT_EQ(SoundDeviceChoices(std::vector<std::string>{"air.monitor", "alsa_input.usb"}),
              (std::vector<std::string>{"/dev/dsp", "/dev/dsp1", "/dev/dsp2", "/dev/dsp3", "pulse",
                                        "pulse:air.monitor", "pulse:alsa_input.usb"}));
    EXPECT_EQ(ServerSoundDevices(std::vector<std::string>{"air.monitor"}),
              (std::vector<std::string>{"pulse", "pulse:air.monitor"}));
    // The plain server entry is offered even when no sources are listed.
    EXPECT_EQ(ServerSoundDevices(std::vector<std::string>{}), std::vector<std::string>{"pulse"});
    EXPECT_TRUE(IsServerDevice("pulse"));
    EXPECT_TRUE(IsServerDevice("pulse:air.monitor"));
    EXPECT_FALSE(IsServerDevice("/dev/dsp"));
    // Starting with "pulse" is not enough: the name must be exactly that or go on with a colon.
    EXPECT_FALSE(IsServerDevice("pulseaudio"));
    EXPECT_EQ(ServerSource("pulse"), "");
    EXPECT_EQ(ServerSource("pulse:air.monitor"), "air.monitor");
}
