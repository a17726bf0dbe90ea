/*
 * Turns log lines into a bucketed series of contacts per band and draws it as a stacked bar graph.
 * ComputeRates reads each record's time and band, picks a bucket width from the time span and
 * fills the counts; PeakText and DrawRateGraph then work from that series alone. Times are handled
 * as whole minutes since 1970, converted from and to calendar dates by the day-count helpers at
 * the top. An empty series has Total 0 and PeakBucket -1, and both readers check for it before
 * they index anything.
 */
#include "pictures/rate_graph.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fmt/format.h>

#include "logbook/log_record.h"
#include "logbook/statistics.h"

namespace pictures {

namespace {

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
long long DaysFromCivil(int y, int m, int d) {
    // January and February count as the end of the previous year, which puts a leap day last and
    // leaves the other day offsets alike in all years.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = static_cast<int>(y - era * 400);
    // Day of a year that starts on 1 March: 1 March gives 0, 1 April gives (153 + 2) / 5 = 31.
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 146097 is the number of days in 400 years, and 719468 moves day 0 from 0000-03-01 to
    // 1970-01-01. For 1970-01-01 the era is 4 and doe is 135080, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil, going through the same 400-year eras and years that start in
// March.
void CivilFromDays(long long z, int& y, int& m, int& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    // The divisions take the leap days out of the day number first, so that dividing by 365 gives
    // the right year even on the last day of a leap year.
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the next calendar year, undoing the shift made for the March
    // start.
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// Gives -1 unless all n characters were consumed as a number. The caller must make sure that at +
// n lies within the text, as StampMinutes does with its length check.
int Digits(std::string_view s, std::size_t at, std::size_t n) {
    int v = 0;
    auto r = std::from_chars(s.data() + at, s.data() + at + n, v);
    return r.ec == std::errc() && r.ptr == s.data() + at + n ? v : -1;
}

// Fields are counted from 0. A line with too few semicolons gives an empty view, which
// StampMinutes then rejects as too short.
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

// Rounds down where plain division rounds towards zero: minute -1 belongs to day -1, not day 0, so
// times before 1970 keep a minute of day from 0 to 1439.
long long FloorDiv(long long a, long long b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

// A step of 1, 2 or 5 times a power of ten giving about `ticks` ticks.
int NiceStep(int maxValue, int ticks) {
    // For a maximum of 57 and 5 ticks raw is 11.4 and the power of ten is 10; 10 is too small, so
    // the step is 20. The lower limit of 1 keeps the step a whole number of contacts.
    const double raw = std::max(1.0, static_cast<double>(maxValue) / ticks);
    const double pow10 = std::pow(10.0, std::floor(std::log10(raw)));
    for (double f : {1.0, 2.0, 5.0, 10.0})
        if (f * pow10 >= raw) return static_cast<int>(f * pow10);
    return static_cast<int>(10 * pow10);
}

}  // namespace

long long StampMinutes(std::string_view stamp) {
    // Anything after the minutes, such as seconds, is ignored.
    if (stamp.size() < 12) return -1;
    const int y = Digits(stamp, 0, 4), mo = Digits(stamp, 4, 2), d = Digits(stamp, 6, 2);
    const int h = Digits(stamp, 8, 2), mi = Digits(stamp, 10, 2);
    if (y < 1900 || mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59)
        return -1;
    return DaysFromCivil(y, mo, d) * 1440 + h * 60 + mi;
}

std::string MinutesText(long long minutes) {
    int y, m, d;
    CivilFromDays(FloorDiv(minutes, 1440), y, m, d);
    const long long inDay = minutes - FloorDiv(minutes, 1440) * 1440;
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}", y, m, d, inDay / 60, inDay % 60);
}

RateSeries ComputeRates(const logbook::LogList& lines, std::size_t first, std::size_t last) {
    RateSeries s;
    struct Contact {
        long long Minute;
        std::size_t Band;
    };
    std::vector<Contact> contacts;
    if (!lines.empty()) {
        // Relies on the emptiness check above, since size() - 1 would wrap round for an empty
        // list. A first beyond the clamped last simply gives no contacts.
        last = std::min(last, lines.size() - 1);
        for (std::size_t i = first; i <= last; ++i) {
            std::string_view line = lines[i];
            const long long t = StampMinutes(FieldOf(line, logbook::field::QsoDateTime));
            if (t < 0) continue;
            contacts.push_back({t, logbook::StatsBandIndex(FieldOf(line, logbook::field::Freq))});
        }
    }
    if (contacts.empty()) return s;
    long long lo = contacts[0].Minute, hi = lo;
    std::array<bool, logbook::kStatsBandCount> seen{};
    for (const Contact& c : contacts) {
        lo = std::min(lo, c.Minute);
        hi = std::max(hi, c.Minute);
        seen[c.Band] = true;
    }
    const long long span = hi - lo;
    // A span of 179 minutes gets 10-minute buckets, 180 minutes up to exactly 14 days hourly ones,
    // and anything longer daily ones.
    s.BucketMinutes = span < 180 ? 10 : span <= 14 * 1440 ? 60 : 1440;
    // Aligned to whole buckets of UTC time: with hourly buckets a first contact at 14:37 starts
    // the series at 14:00.
    s.StartMinute = FloorDiv(lo, s.BucketMinutes) * s.BucketMinutes;
    // The extra one is the bucket that holds the latest contact: from 14:00 to 18:05 in hours is
    // 245 / 60 + 1 = 5 buckets.
    const auto buckets = static_cast<std::size_t>((hi - s.StartMinute) / s.BucketMinutes + 1);
    // Maps a band row to its column in Counts, which has columns only for the bands that occur.
    // Going through the rows in order keeps Bands ascending.
    std::array<int, logbook::kStatsBandCount> slot{};
    for (std::size_t b = 0; b < seen.size(); ++b)
        if (seen[b]) {
            slot[b] = static_cast<int>(s.Bands.size());
            s.Bands.push_back(b);
        }
    s.Counts.assign(buckets, std::vector<int>(s.Bands.size(), 0));
    s.Totals.assign(buckets, 0);
    for (const Contact& c : contacts) {
        const auto k = static_cast<std::size_t>((c.Minute - s.StartMinute) / s.BucketMinutes);
        ++s.Counts[k][static_cast<std::size_t>(slot[c.Band])];
        ++s.Totals[k];
    }
    s.Total = static_cast<int>(contacts.size());
    // max_element gives the first of equal maxima, so the earliest bucket wins a tie.
    s.PeakBucket =
        static_cast<int>(std::max_element(s.Totals.begin(), s.Totals.end()) - s.Totals.begin());
    return s;
}

std::string PeakText(const RateSeries& s) {
    if (s.PeakBucket < 0) return {};
    const int n = s.Totals[static_cast<std::size_t>(s.PeakBucket)];
    const std::string at = MinutesText(s.StartMinute + s.PeakBucket * s.BucketMinutes);
    // Splits "yyyy-mm-dd hh:nn" at the blank, which is character 10.
    const std::string date = at.substr(0, 10), time = at.substr(11);
    const char* unit = n == 1 ? "QSO" : "QSOs";
    if (s.BucketMinutes == 1440) return fmt::format("Peak: {} {} on {}", n, unit, date);
    if (s.BucketMinutes == 60)
        return fmt::format("Peak: {} {} in the hour from {} UTC, {}", n, unit, time, date);
    // Six 10-minute buckets make an hour, so a peak of 9 is also given as 54 an hour.
    return fmt::format("Peak: {} {} in the 10 minutes from {} UTC, {} ({} an hour)", n, unit, time,
                       date, n * 6);
}

ui::Color BandColour(std::size_t bandIndex) {
    static constexpr ui::Color kColours[] = {0x909090, 0x6B4226, 0x8C564B, 0xD62728, 0xFF7F0E,
                                             0xBCBD22, 0x2CA02C, 0x17BECF, 0x1F77B4, 0x9467BD,
                                             0xE377C2, 0x7F7F7F, 0x393B79, 0x637939, 0x8C6D31,
                                             0x843C39, 0x7B4173, 0x3182BD, 0x000000};
    // The remainder keeps the index within the table; band rows beyond its end would start again
    // from the first colour.
    return kColours[bandIndex % std::size(kColours)];
}

void DrawRateGraph(ui::Drawing& d, int w, int h, const RateSeries& s) {
    d.Clear(0xFFFFFF);
    // Has to return before the code below, which dereferences the largest total and divides by
    // both the number of buckets and s.Total.
    if (s.Total == 0) {
        d.Text({w / 2.0, h / 2.0}, "No contacts with a time in the selected records.", ui::clBlack,
               13, ui::TextAlign::Center)
            .Tag = "message";
        return;
    }
    const double left = 48, right = 56, top = 34, bottom = 48;
    // The minimum of 10 pixels keeps the scales positive in a very small drawing.
    const double plotW = std::max(10.0, w - left - right), plotH = std::max(10.0, h - top - bottom);
    const double x0 = left, y0 = top + plotH;  // the origin, bottom left
    const std::size_t n = s.Totals.size();
    const int maxRate = *std::max_element(s.Totals.begin(), s.Totals.end());
    const int step = NiceStep(maxRate, 5);
    // Rounded up to a whole step so that the top grid line is at or above the highest bar: 57 with
    // step 20 gives 60. With at least one contact this is never 0.
    const int axisMax = (maxRate + step - 1) / step * step;
    const double perContact = plotH / axisMax;
    const double slotW = plotW / static_cast<double>(n);
    const double barW = std::max(1.0, slotW * 0.8);

    d.Text({6, 20}, PeakText(s), ui::clBlack, 13).Tag = "peak";
    const char* per = s.BucketMinutes == 10   ? "QSOs per 10 minutes"
                      : s.BucketMinutes == 60 ? "QSOs per hour"
                                              : "QSOs per day";
    d.Text({w - 6.0, 20}, per, 0x404040, 11, ui::TextAlign::Right);

    // Grid lines and the rate axis on the left.
    for (int v = 0; v <= axisMax; v += step) {
        const double y = y0 - v * perContact;
        d.Line({x0, y}, {x0 + plotW, y}, v == 0 ? 0x404040 : 0xE0E0E0);
        d.Text({x0 - 4, y + 4}, std::to_string(v), 0x404040, 10, ui::TextAlign::Right);
    }

    // Bars, stacked by band from the bottom.
    for (std::size_t k = 0; k < n; ++k) {
        double y = y0;
        const double x = x0 + k * slotW + (slotW - barW) / 2;
        const std::string when =
            MinutesText(s.StartMinute + static_cast<long long>(k) * s.BucketMinutes);
        for (std::size_t b = 0; b < s.Bands.size(); ++b) {
            const int c = s.Counts[k][b];
            if (c == 0) continue;
            const double bh = c * perContact;
            d.Rect(x, y - bh, barW, bh, BandColour(s.Bands[b])).Tag =
                fmt::format("bar {} {}", logbook::StatsBandLabel(s.Bands[b]), when);
            // Moves the base up by this bar's height, so the next band stands on top of it.
            y -= bh;
        }
    }

    // The running total against the right axis.
    std::vector<ui::PointF> line{{x0, y0}};
    int sum = 0;
    for (std::size_t k = 0; k < n; ++k) {
        sum += s.Totals[k];
        // Each point sits at the right edge of its bucket, once its contacts are included. The
        // scale is the share of the total, not the left axis, so the line ends exactly at the top
        // of the plot.
        line.push_back({x0 + (k + 1) * slotW, y0 - plotH * sum / s.Total});
    }
    d.Polyline(std::move(line), 0x202020, 1.5).Tag = "cumulative";
    d.Text({x0 + plotW + 4, top + 4}, std::to_string(s.Total), 0x202020, 10).Tag = "total";
    d.Text({x0 + plotW + 4, top + 16}, "total", 0x606060, 9);

    // Time labels at least 44 pixels apart, on whole buckets.
    const std::size_t every =
        std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(44 / slotW)));
    // In a window 760 pixels wide the plot has 656; 48 buckets are then about 13.7 pixels each,
    // and 44 / 13.7 rounded up labels every fourth one.
    for (std::size_t k = 0; k < n; k += every) {
        const std::string when =
            MinutesText(s.StartMinute + static_cast<long long>(k) * s.BucketMinutes);
        // Cut from "yyyy-mm-dd hh:nn": month and day for daily buckets, the hour alone for hourly
        // ones, hour and minute for the rest.
        const std::string label = s.BucketMinutes == 1440 ? when.substr(5, 5)
                                  : s.BucketMinutes == 60 ? when.substr(11, 2)
                                                          : when.substr(11, 5);
        const double x = x0 + k * slotW;
        d.Line({x, y0}, {x, y0 + 4}, 0x404040);
        d.Text({x, y0 + 16}, label, 0x404040, 10, ui::TextAlign::Center).Tag = "time";
    }
    const std::string first = MinutesText(s.StartMinute);
    d.Text({x0, y0 + 32}, s.BucketMinutes == 1440 ? "UTC" : "UTC, from " + first.substr(0, 10),
           0x404040, 10);

    // One legend entry per band, right to left along the bottom.
    double lx = w - 8.0;
    // The decrement inside the test lets the unsigned index run down to 0 without wrapping. Going
    // backwards from the right edge leaves the bands in ascending order from left to right.
    for (std::size_t b = s.Bands.size(); b-- > 0;) {
        const std::string label =
            s.Bands[b] == logbook::kStatsNoBand ? "no band" : logbook::StatsBandLabel(s.Bands[b]);
        // An estimate of 7 pixels a character plus room for the colour square and the gap; no text
        // is measured.
        const double tw = 7.0 * static_cast<double>(label.size()) + 16;
        lx -= tw;
        d.Rect(lx, y0 + 24, 10, 10, BandColour(s.Bands[b])).Tag = "legend " + label;
        d.Text({lx + 13, y0 + 33}, label, 0x404040, 10);
    }
}

}  // namespace pictures
