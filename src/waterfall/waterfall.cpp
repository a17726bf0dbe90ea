/*
 * Turns blocks of 8-bit audio into rows of a scrolling picture. DataReady feeds AddSample, which
 * sums raw samples into 512 slots; when the slots are full, Transform works out the sine and
 * cosine sums and DrawLine puts their power in as a new top row. Decimation and CenterFrequency
 * are derived together from SampleRate, so that the centre always falls on about bin 128, a
 * quarter of the decimated rate. The rate must therefore be set before the centre.
 */
#include "waterfall/waterfall.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/printf.h>

#include "ui/application.h"
#include "ui/controls.h"

namespace waterfall {

namespace {

// One full turn in 512 steps. For the sine, k = 128 gives 32 and k = 64 gives 22.6, rounded to 23.
std::array<int, kPoints> MakeTable(double (*fn)(double)) {
    std::array<int, kPoints> t{};
    for (int k = 0; k < kPoints; ++k)
        t[static_cast<size_t>(k)] =
            static_cast<int>(std::nearbyint(fn(2 * std::numbers::pi * k / kPoints) * 32));
    return t;
}

}  // namespace

std::array<int, kPoints> MakeSinTable() {
    return MakeTable([](double x) { return std::sin(x); });
}
std::array<int, kPoints> MakeCosTable() {
    return MakeTable([](double x) { return std::cos(x); });
}

TWaterfall::TWaterfall(ui::Application& ui)
    : TWaveIn(ui), SinTable(MakeSinTable()), CosTable(MakeCosTable()), app_(ui) {
    Decimation = SampleRate / 1000 / 4;
    OnData = [this](const std::uint8_t* buffer, int count) { DataReady(buffer, count); };
}

void TWaterfall::SetSampleRate(int rate, int centre) {
    SampleRate = rate;
    SetCenterFrequency(centre);
}

// Integer division decides what is possible. At 22050 Hz, 689 gives decimation 8 and a centre of
// exactly 689, while 700 gives decimation 7 and a centre of 787, which is reported. Zero or a
// negative f changes nothing.
void TWaterfall::SetCenterFrequency(int f) {
    if (f <= 0) return;
    Decimation = std::max(1, SampleRate / f / 4);
    CenterFrequency = SampleRate / Decimation / 4;
    if (CenterFrequency != f)
        app_.MessageDlg(
            fmt::sprintf("Center frequency set to %d Hz. A %d Hz center frequency cannot be used "
                         "at this sample rate",
                         CenterFrequency, f),
            app_.Title, ui::MsgType::Information, ui::mbOK);
}

void TWaterfall::Prepare() {
    Scale = 1000;
    ClearDisplay();
}

void TWaterfall::ClearDisplay() {
    if (!Image) return;
    BitmapWidth = std::max(0, Image->Width());
    BitmapHeight = std::max(0, Image->Height());
    Bitmap.assign(static_cast<size_t>(BitmapWidth) * static_cast<size_t>(BitmapHeight),
                  kClearColour);
    if (Image->BitmapWidth() != BitmapWidth || Image->BitmapHeight() != BitmapHeight)
        Image->SetBitmapSize(BitmapWidth, BitmapHeight);
    // The image gets a copy; Bitmap stays here as the history that DrawLine shifts.
    Image->Pixels() = Bitmap;
    Image->Invalidate();
}

void TWaterfall::StartWaterfall() {
    Prepare();
    Start();
}

void TWaterfall::StopWaterfall() {
    Stop();
    ClearDisplay();
}

void TWaterfall::DataReady(const std::uint8_t* buffer, int count) {
    for (int i = 0; i < count; ++i) {
        // Unsigned samples rest at 128, so silence becomes 0.
        AddSample(static_cast<int>(buffer[i]) - 128);
        // True once per 512 filled slots, as the next AddSample wraps the index to 0. At 16000 Hz
        // with decimation 4 that is a row every 2048 samples, or 0.128 s.
        if (WriteIndex >= kPoints) {
            Transform();
            if (Image) DrawLine();
        }
    }
}

void TWaterfall::AddSample(int value) {
    if (WriteIndex >= kPoints) WriteIndex = 0;
    // The first sample of a group overwrites what the last round left in the slot; the others add
    // to it. The sum is not divided, so levels grow with Decimation.
    if (SubCount == 0) Samples[static_cast<size_t>(WriteIndex)] = value;
    else Samples[static_cast<size_t>(WriteIndex)] += value;
    if (++SubCount >= Decimation) {
        ++WriteIndex;
        SubCount = 0;
    }
}

// Plain arithmetic with no branch worth a fuzzer's attention: without its
// coverage hooks in the inner loop a fuzz input costs a hundredth.
#if defined(__clang__)
#define TARVO_NO_COVERAGE __attribute__((no_sanitize("coverage")))
#else
#define TARVO_NO_COVERAGE
#endif

TARVO_NO_COVERAGE void TWaterfall::Transform() {
    for (int a = 0; a < kBins; ++a) {
        int b = 0;
        std::int32_t s = 0, c = 0;
        for (int n = 0; n < kPoints; ++n) {
            // Steps through the table a places at a time, so bin a sees a full turns over the 512
            // points. Starting at a instead of 0 shifts the phase, which the power does not depend
            // on.
            b = (b + a) % kPoints;
            s += Samples[static_cast<size_t>(n)] * SinTable[static_cast<size_t>(b)];
            c += Samples[static_cast<size_t>(n)] * CosTable[static_cast<size_t>(b)];
        }
        SinSum[static_cast<size_t>(a)] = s / kPoints;
        CosSum[static_cast<size_t>(a)] = c / kPoints;
    }
}

void TWaterfall::DrawLine() {
    const int w = Image->Width(), h = Image->Height();
    if (w <= 0 || h <= 0) return;
    // A resized image starts a new history, because the old rows have another length.
    if (BitmapWidth != w || BitmapHeight != h) {
        BitmapWidth = w;
        BitmapHeight = h;
        Bitmap.assign(static_cast<size_t>(w) * static_cast<size_t>(h), kClearColour);
    }
    // Puts the centre's bin in the middle column. At 16000 Hz, centre 1000 and decimation 4 the
    // bin is 128, so a width of 256 gives offset 0.
    const int offset = w / 2 - (CenterFrequency * 256 * Decimation * 2) / SampleRate;

    std::vector<std::uint32_t> scratch(Bitmap.size(), kClearColour);
    // Moves each row down by one and drops the oldest, leaving the top row clear.
    std::copy(Bitmap.begin(), Bitmap.end() - w, scratch.begin() + w);

    std::int32_t max = 0;
    for (int i = 0; i < kBins; ++i) {
        const std::int32_t s = SinSum[static_cast<size_t>(i)] / 8;
        const std::int32_t c = CosSum[static_cast<size_t>(i)] / 8;
        const std::int32_t p = s * s + c * c;
        if (p > max) max = p;
        // In 64 bits: a clipped input at a high decimation gives p × 255 beyond 2^31.
        const std::int64_t level = std::min<std::int64_t>(255, std::int64_t{p} * 255 / Scale);
        const int x = offset + i;
        if (x >= 0 && x < w)
            scratch[static_cast<size_t>(x)] = static_cast<std::uint32_t>(level) << 8;
    }
    // Follows the strongest bin slowly: a scale of 1000 and a peak of 6000 give 2000. This row was
    // still drawn with the old scale.
    Scale = static_cast<int>((std::int64_t{Scale} * 4 + max) / 5);
    // Silence lets the scale decay to 0, and the next row divides by it.
    if (Scale == 0) Scale = 1;

    // Saved before the centre line is drawn, so the history keeps the levels beneath it.
    Bitmap = scratch;
    for (int y = 0; y < h; ++y) scratch[static_cast<size_t>(y * w + w / 2)] = kCentreLineColour;
    if (Image->BitmapWidth() != w || Image->BitmapHeight() != h) Image->SetBitmapSize(w, h);
    Image->Pixels() = std::move(scratch);
    Image->Invalidate();
}

}  // namespace waterfall
