// The waterfall: a small scrolling spectrogram of the captured audio, centred
// on the audio frequency where the operator expects signals. Each line is a
// direct transform of 512 decimated samples at 256 frequencies in integers,
// with sine and cosine tables scaled to 32; the newest line is the top row.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "waterfall/wave_in.h"

namespace ui {
class Image;
}

namespace waterfall {

inline constexpr int kPoints = 512;
inline constexpr int kBins = 256;
inline constexpr std::uint32_t kClearColour = 0x001F00;  // red 0, green 31, blue 0
inline constexpr std::uint32_t kCentreLineColour = 0xFF0000;

// sin and cos of 2πk/512 times 32, rounded to the nearest integer, ties to even.
std::array<int, kPoints> MakeSinTable();
std::array<int, kPoints> MakeCosTable();

class TWaterfall : public TWaveIn {
public:
    TWaterfall(ui::Application& ui, platform::JobRunner& jobs);

    int Decimation = 2;
    int CenterFrequency = 1000;
    std::array<int, kPoints> Samples{};
    int WriteIndex = 0;
    int SubCount = 0;
    const std::array<int, kPoints> SinTable;
    const std::array<int, kPoints> CosTable;
    std::array<int, kBins> SinSum{};
    std::array<int, kBins> CosSum{};
    int Scale = 1000;
    // Where lines are drawn; none until the owner sets it.
    ui::Image* Image = nullptr;
    // The history without the centre line, Image's size, 0xRRGGBB.
    std::vector<std::uint32_t> Bitmap;
    int BitmapWidth = 0, BitmapHeight = 0;

    // Sets SampleRate, then the centre; capture uses the rate at the next open.
    void SetSampleRate(int rate, int centre);
    // Decimation and the nearest centre the rate can give; says so when that
    // is not f.
    void SetCenterFrequency(int f);
    void Prepare();
    void ClearDisplay();
    void StartWaterfall();
    void StopWaterfall();

    // The capture hand-over: one block of unsigned samples.
    void DataReady(const std::uint8_t* buffer, int count);
    void AddSample(int value);
    void Transform();
    void DrawLine();

private:
    ui::Application& app_;
};

}  // namespace waterfall
