// The rate graph: contacts per hour (per 10 minutes for a range under three
// hours, per day for one over two weeks) of a range of log records, bars
// stacked by band, with the running total and the peak named.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "logbook/log_file.h"
#include "ui/drawing.h"

namespace pictures {

struct RateSeries {
    long long StartMinute = 0;  // UTC minutes since 1970 of the first bucket
    int BucketMinutes = 60;
    // The stats band rows that occur (logbook::StatsBandIndex), ascending.
    std::vector<std::size_t> Bands;
    // Counts[bucket][k]: contacts of Bands[k] in the bucket.
    std::vector<std::vector<int>> Counts;
    std::vector<int> Totals;  // per bucket
    int Total = 0;
    int PeakBucket = -1;  // the first bucket with the most contacts
};

// Minutes since 1970 of a "yyyymmddhhnn[ss]" stamp; -1 when it is not one.
long long StampMinutes(std::string_view stamp);
// "yyyy-mm-dd hh:nn" of such minutes.
std::string MinutesText(long long minutes);

// Records first .. last (both included) of the lines; records without a
// readable time are left out.
RateSeries ComputeRates(const logbook::LogList& lines, std::size_t first, std::size_t last);

// "Peak: 57 QSOs in the hour from 14:00 UTC, 2027-01-02" and the like;
// empty without contacts.
std::string PeakText(const RateSeries& s);

// The colour of a band row's bars.
ui::Color BandColour(std::size_t bandIndex);

// Draws the graph into a w x h drawing. Bars are tagged
// "bar <band> <yyyy-mm-dd hh:nn>", the running total "cumulative", the peak
// label "peak" and the time labels "time".
void DrawRateGraph(ui::Drawing& d, int w, int h, const RateSeries& s);

}  // namespace pictures
