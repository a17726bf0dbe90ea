// Band activity: the contacts and the cluster spots of the last hour, band by
// band and continent by continent, as a small table of coloured cells (which
// bands are open to where, now).
#pragma once

#include <array>
#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "logbook/country_data.h"
#include "logbook/log_file.h"
#include "ui/drawing.h"

namespace pictures {

inline constexpr std::array<const char*, 7> kContinents = {"EU", "NA", "SA", "AS",
                                                           "AF", "OC", "AN"};
inline constexpr long long kActivityMinutes = 60;

// The spots heard lately, oldest first; spots older than an hour go.
class RecentSpots {
public:
    struct Item {
        long long Minute;  // UTC minutes since 1970, when it arrived
        std::size_t Band;  // stats band row, 1 .. 17
        std::string Call;
    };
    // kHz as the node wrote it; spots outside the band table are dropped.
    void Add(long long nowMinute, const std::string& kHz, const std::string& call);
    void Prune(long long nowMinute);
    const std::deque<Item>& Items() const { return items_; }

private:
    std::deque<Item> items_;
};

struct ActivityCell {
    int Contacts = 0;
    int Spots = 0;
};

struct BandActivity {
    std::vector<std::size_t> Bands;  // rows that hold anything, ascending
    std::vector<std::array<ActivityCell, kContinents.size()>> Cells;  // per row
};

// Contacts logged and spots heard from nowMinute - 60 to nowMinute.
BandActivity ComputeBandActivity(const logbook::LogList& lines,
                                 const logbook::CountryData& countries, const RecentSpots& spots,
                                 long long nowMinute);

// The colour of a cell: grey when empty, then ever stronger greens.
ui::Color ActivityColour(const ActivityCell& c);

// Cells are tagged "cell <band> <continent>" and hold "contacts/spots".
void DrawBandActivity(ui::Drawing& d, int w, int h, const BandActivity& a);

}  // namespace pictures
