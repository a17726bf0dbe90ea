#include "ui/gtk/gtk_pictures.h"

#include <algorithm>

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace ui::gtk {

namespace {

std::uint32_t Mix(std::uint32_t a, std::uint32_t b, int num, int den) {
    auto ch = [&](int shift) {
        int x = static_cast<int>((a >> shift) & 0xFF), y = static_cast<int>((b >> shift) & 0xFF);
        return static_cast<std::uint32_t>(x + (y - x) * num / std::max(1, den)) << shift;
    };
    return ch(16) | ch(8) | ch(0);
}

// The radio's display: a pale panel, lighter at the top, with a thin edge.
void Display(int w, int h, std::vector<std::uint32_t>& px) {
    for (int y = 0; y < h; ++y) {
        std::uint32_t row = Mix(0xDCE8D4, 0xB4C8AC, y, h - 1);
        for (int x = 0; x < w; ++x) {
            bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            px[static_cast<size_t>(y * w + x)] = edge ? 0x7C8874 : row;
        }
    }
}

// The S-meter scale, 96 x 14: S units up to two thirds, dB over S9 beyond.
constexpr int kMeterW = 96, kMeterH = 14, kS9 = 64;

void MeterScale(std::vector<std::uint32_t>& px) {
    std::fill(px.begin(), px.end(), 0x202420);
    for (int x = 0; x < kMeterW; x += 8) {
        std::uint32_t tick = x < kS9 ? 0xA0A8A0 : 0xD04040;
        for (int y = 0; y < 4; ++y) px[static_cast<size_t>(y * kMeterW + x)] = tick;
    }
}

void MeterBar(std::vector<std::uint32_t>& px) {
    MeterScale(px);
    for (int y = 6; y < kMeterH - 1; ++y)
        for (int x = 0; x < kMeterW; ++x)
            px[static_cast<size_t>(y * kMeterW + x)] =
                x < kS9 ? Mix(0x30A030, 0x60E060, x, kS9)
                        : Mix(0xE06030, 0xF02020, x - kS9, kMeterW - kS9);
}

// The message-queue indicator: a small envelope.
void Ipc(int w, int h, std::vector<std::uint32_t>& px) {
    std::fill(px.begin(), px.end(), 0xD6D3CE);
    const int x0 = 3, x1 = w - 4, y0 = 5, y1 = h - 6;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            bool edge = x == x0 || x == x1 || y == y0 || y == y1;
            px[static_cast<size_t>(y * w + x)] = edge ? 0x404040 : 0xFFFFFF;
        }
    const int mid = (x0 + x1) / 2;
    for (int x = x0; x <= x1; ++x) {
        int y = y0 + (x <= mid ? x - x0 : x1 - x) / 2;
        if (y <= y1) px[static_cast<size_t>(y * w + x)] = 0x404040;
    }
}

}  // namespace

bool BuiltInPicture(const std::string& name, int width, int height, int& bw, int& bh,
                    std::vector<std::uint32_t>& px) {
    if (name == "display") {
        bw = std::max(2, width);
        bh = std::max(2, height);
        px.assign(static_cast<size_t>(bw) * static_cast<size_t>(bh), 0);
        Display(bw, bh, px);
        return true;
    }
    if (name == "meter" || name == "meterbar") {
        bw = kMeterW;
        bh = kMeterH;
        px.assign(static_cast<size_t>(bw) * static_cast<size_t>(bh), 0);
        if (name == "meter") MeterScale(px);
        else MeterBar(px);
        return true;
    }
    // A picture file among the program's shipped files, drawn over the
    // window's grey where it is transparent.
    if (!name.empty() && name[0] == '/') {
        GError* err = nullptr;
        GdkPixbuf* pb = gdk_pixbuf_new_from_file(name.c_str(), &err);
        if (!pb) {
            if (err) g_error_free(err);
            return false;
        }
        bw = gdk_pixbuf_get_width(pb);
        bh = gdk_pixbuf_get_height(pb);
        const int n = gdk_pixbuf_get_n_channels(pb), stride = gdk_pixbuf_get_rowstride(pb);
        const bool alpha = gdk_pixbuf_get_has_alpha(pb);
        const guchar* data = gdk_pixbuf_get_pixels(pb);
        px.assign(static_cast<size_t>(bw) * static_cast<size_t>(bh), 0);
        for (int y = 0; y < bh; ++y)
            for (int x = 0; x < bw; ++x) {
                const guchar* p = data + y * stride + x * n;
                const std::uint32_t rgb = static_cast<std::uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
                px[static_cast<size_t>(y * bw + x)] = alpha ? Mix(0xEDECEB, rgb, p[3], 255) : rgb;
            }
        g_object_unref(pb);
        return true;
    }
    if (name == "ipc") {
        bw = std::max(12, width);
        bh = std::max(12, height);
        px.assign(static_cast<size_t>(bw) * static_cast<size_t>(bh), 0);
        Ipc(bw, bh, px);
        return true;
    }
    return false;
}

}  // namespace ui::gtk
