/*
 * Counts the contacts and cluster spots of the last hour by band and continent and draws them as a
 * table. RecentSpots gathers spots as they arrive; ComputeBandActivity puts them and the log lines
 * through the same counting step into one grid and keeps only the bands that hold something.
 * DrawBandActivity lays out that result and takes the cell colours from ActivityColour. The caller
 * supplies the current minute throughout, and log lines and spots are tested against the same
 * window.
 */
#include "pictures/band_activity.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fmt/format.h>

#include "logbook/log_record.h"
#include "logbook/statistics.h"
#include "pictures/rate_graph.h"

namespace pictures {

namespace {

// Fields count from 0: for "a;b;c" and n = 1 the result is "b". A line with too few fields gives
// an empty view. The view points into the line and must not outlive it.
std::string_view FieldOf(std::string_view line, std::size_t n) {
    std::size_t start = 0;
    for (std::size_t k = 0; k < n; ++k) {
        std::size_t semi = line.find(';', start);
        if (semi == std::string_view::npos) return {};
        start = semi + 1;
    }
    std::size_t end = line.find(';', start);
    return line.substr(start, end == std::string_view::npos ? end : end - start);
}

// The position in kContinents is also the column in the grid and in the drawing; -1 means no
// column.
int ContinentColumn(std::string_view c) {
    for (std::size_t i = 0; i < kContinents.size(); ++i)
        if (c == kContinents[i]) return static_cast<int>(i);
    return -1;
}

}  // namespace

void RecentSpots::Add(long long nowMinute, const std::string& kHz, const std::string& call) {
    double k = 0;
    auto r = std::from_chars(kHz.data(), kHz.data() + kHz.size(), k);
    // Written as !(k > 0) so that NaN is refused along with zero and negative values.
    if (r.ec != std::errc() || !(k > 0)) return;
    // The band lookup gets whole hertz as text: "14025.3" becomes "14025300". Rounding absorbs the
    // small error of the multiplication.
    const std::size_t band =
        logbook::StatsBandIndex(std::to_string(static_cast<long long>(std::llround(k * 1000))));
    if (band == logbook::kStatsNoBand) return;
    Prune(nowMinute);
    items_.push_back({nowMinute, band, call});
}

// Only the front is looked at, which relies on spots being added in time order. A spot exactly 60
// minutes old stays: at minute 1000, 940 is kept and 939 goes.
void RecentSpots::Prune(long long nowMinute) {
    while (!items_.empty() && items_.front().Minute < nowMinute - kActivityMinutes)
        items_.pop_front();
}

BandActivity ComputeBandActivity(const logbook::LogList& lines,
                                 const logbook::CountryData& countries, const RecentSpots& spots,
                                 long long nowMinute) {
    std::array<std::array<ActivityCell, kContinents.size()>, logbook::kStatsBandCount> grid{};
    std::array<bool, logbook::kStatsBandCount> used{};
    // A call without a known band or continent is counted nowhere, and its band is not marked as
    // used.
    auto count = [&](std::size_t band, std::string_view call, bool spot) {
        if (band == logbook::kStatsNoBand) return;
        const int col = ContinentColumn(logbook::LookupCountry(countries, call).Continent);
        if (col < 0) return;
        ActivityCell& c = grid[band][static_cast<std::size_t>(col)];
        ++(spot ? c.Spots : c.Contacts);
        used[band] = true;
    };
    const std::size_t n = logbook::LoadedRecordCount(lines);
    for (std::size_t i = 0; i < n; ++i) {
        std::string_view line = lines[i];
        const long long t = StampMinutes(FieldOf(line, logbook::field::QsoDateTime));
        // Both ends of the window count; records stamped later than now are left out.
        if (t < nowMinute - kActivityMinutes || t > nowMinute) continue;
        count(logbook::StatsBandIndex(FieldOf(line, logbook::field::Freq)),
              FieldOf(line, logbook::field::Call), false);
    }
    // Tested again because old spots leave the list only when Prune runs, which may have been a
    // while ago.
    for (const auto& s : spots.Items())
        if (s.Minute >= nowMinute - kActivityMinutes && s.Minute <= nowMinute)
            count(s.Band, s.Call, true);
    BandActivity a;
    // Bands and Cells grow together, so the same index names a band and its row of cells.
    for (std::size_t b = 1; b < logbook::kStatsTotal; ++b)
        if (used[b]) {
            a.Bands.push_back(b);
            a.Cells.push_back(grid[b]);
        }
    return a;
}

ui::Color ActivityColour(const ActivityCell& c) {
    // Contacts and spots weigh the same: 1 or 2 give the lightest green, 3 to 9 the middle one, 10
    // or more the darkest.
    const int n = c.Contacts + c.Spots;
    if (n == 0) return 0xE8E8E8;
    if (n < 3) return 0xC7E9C0;
    if (n < 10) return 0x74C476;
    return 0x238B45;
}

void DrawBandActivity(ui::Drawing& d, int w, int h, const BandActivity& a) {
    d.Clear(0xFFFFFF);
    d.Text({4, 14}, "Last hour: contacts/spots", ui::clBlack, 11).Tag = "title";
    if (a.Bands.empty()) {
        d.Text({4, 34}, "No contacts or spots in the last hour.", 0x606060, 10).Tag = "message";
        return;
    }
    // A width of 400 gives columns of (400 - 48) / 7, about 50. Below 20 they shrink no further,
    // so a very narrow drawing is overrun on the right.
    const double left = 44, top = 22, colW = std::max(20.0, (w - left - 4) / kContinents.size());
    // With a height of 200, ten bands get rows of 15.8; four would get 39.5 and are held to 22.
    const double rowH =
        std::clamp((h - top - 20) / static_cast<double>(a.Bands.size()), 12.0, 22.0);
    for (std::size_t c = 0; c < kContinents.size(); ++c)
        d.Text({left + (c + 0.5) * colW, top + 10}, kContinents[c], 0x404040, 10,
               ui::TextAlign::Center);
    for (std::size_t r = 0; r < a.Bands.size(); ++r) {
        const double y = top + 14 + r * rowH;
        const std::string band = logbook::StatsBandLabel(a.Bands[r]);
        d.Text({4, y + rowH - 5}, band, 0x404040, 10);
        for (std::size_t c = 0; c < kContinents.size(); ++c) {
            const ActivityCell& cell = a.Cells[r][c];
            const std::string text = fmt::format("{}/{}", cell.Contacts, cell.Spots);
            ui::Shape& rect =
                d.Rect(left + c * colW + 1, y + 1, colW - 2, rowH - 2, ActivityColour(cell));
            rect.Tag = fmt::format("cell {} {}", band, kContinents[c]);
            rect.Text = text;
            // Empty cells keep "0/0" in the shape's Text but show no figures. From 10 on the text
            // turns white, the same step at which the fill becomes darkest.
            if (cell.Contacts + cell.Spots > 0)
                d.Text({left + (c + 0.5) * colW, y + rowH - 5}, text,
                       cell.Contacts + cell.Spots >= 10 ? ui::clWhite : ui::clBlack, 9,
                       ui::TextAlign::Center);
        }
    }
}

}  // namespace pictures
