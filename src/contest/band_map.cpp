/*
 * Keeps spots in one lane per band, where a list in arrival order owns the nodes and two indexes,
 * by call and by frequency, point into it. Adding and dropping must change all three together, and
 * a change of the spots raises the revision. SpotsOf hands out the spots in frequency order, and
 * MakeBandMapView turns them into text rows.
 */
#include "contest/band_map.h"

#include <algorithm>
#include <fmt/format.h>

#include "logbook/bands.h"

namespace contest {

std::string BandOfKHz(double khz) {
    const double mhz = khz / 1000;
    // Both edges count as inside and the first matching range wins; 14025.5 kHz is compared as
    // 14.0255.
    for (const logbook::BandRange& b : logbook::kBandTable)
        if (mhz >= b.FromMHz && mhz <= b.ToMHz) return std::string(b.Label);
    return {};
}

void BandMap::Add(BandSpot spot) {
    if (spot.Band.empty() || spot.Call.empty()) return;
    auto laneIt = lanes_.find(spot.Band);
    if (laneIt == lanes_.end()) laneIt = lanes_.emplace(spot.Band, Lane{}).first;
    Lane& lane = laneIt->second;
    const double khz = spot.KHz;
    if (auto it = lane.ByCall.find(spot.Call); it != lane.ByCall.end()) {
        // A respot: the newest of the band now, on its new frequency.
        const auto node = it->second;
        // The old frequency entry goes while At still points to it. The splice relinks the node
        // without copying it, so ByCall's iterator and the address held in ByFreq stay valid.
        lane.ByFreq.erase(node->At);
        lane.ByAge.splice(lane.ByAge.end(), lane.ByAge, node);
        node->Spot = std::move(spot);
        node->At = lane.ByFreq.emplace(khz, &*node);
    } else {
        if (lane.ByAge.size() >= max_per_band_) DropOldest(lane);
        lane.ByAge.push_back(Node{std::move(spot), {}});
        const auto node = std::prev(lane.ByAge.end());
        node->At = lane.ByFreq.emplace(khz, &*node);
        lane.ByCall.emplace(node->Spot.Call, node);
    }
    ++revision_;
}

void BandMap::DropOldest(Lane& lane) {
    // Both index entries are found through the node, so popping it has to come last.
    Node& oldest = lane.ByAge.front();
    lane.ByFreq.erase(oldest.At);
    lane.ByCall.erase(oldest.Spot.Call);
    lane.ByAge.pop_front();
}

std::size_t BandMap::DropOlderThan(std::uint64_t nowMs, std::uint64_t maxAgeMs) {
    std::size_t dropped = 0;
    for (auto& [band, lane] : lanes_) {
        while (!lane.ByAge.empty()) {
            const std::uint64_t seen = lane.ByAge.front().Spot.SeenMs;
            // The first spot young enough ends the scan, since those behind it were added later. A
            // SeenMs at or past nowMs counts as young, which keeps the unsigned subtraction from
            // wrapping.
            if (seen >= nowMs || nowMs - seen <= maxAgeMs) break;
            DropOldest(lane);
            ++dropped;
        }
    }
    if (dropped) ++revision_;
    return dropped;
}

void BandMap::Clear() {
    lanes_.clear();
    ++revision_;
}

// The pointers lead into the lanes and dangle once their spot is dropped or the map is cleared.
std::vector<const BandSpot*> BandMap::SpotsOf(std::string_view band) const {
    std::vector<const BandSpot*> out;
    const auto it = lanes_.find(band);
    if (it == lanes_.end()) return out;
    out.reserve(it->second.ByFreq.size());
    for (const auto& [khz, node] : it->second.ByFreq) out.push_back(&node->Spot);
    return out;
}

std::size_t BandMap::Size() const {
    std::size_t n = 0;
    for (const auto& [band, lane] : lanes_) n += lane.ByAge.size();
    return n;
}

BandMapView MakeBandMapView(const std::vector<const BandSpot*>& spots,
                            std::optional<double> radioKHz, std::uint64_t nowMs,
                            const std::function<SpotMarks(const BandSpot&)>& marks) {
    BandMapView view;
    view.Rows.reserve(spots.size() + 1);
    auto radioRow = [&] {
        view.RadioRow = static_cast<int>(view.Rows.size());
        BandMapRow r;
        r.KHz = fmt::format("{:.1f}", *radioKHz);
        r.Call = kRadioRowCall;
        r.IsRadio = true;
        view.Rows.push_back(std::move(r));
    };
    for (const BandSpot* s : spots) {
        // With the radio at 14025.5 and spots at 14020, 14025.5 and 14030, the radio's row gets
        // index 2, after the spot on its own frequency.
        if (radioKHz && view.RadioRow < 0 && s->KHz > *radioKHz) radioRow();
        BandMapRow r;
        r.KHz = s->Frequency;
        r.Call = s->Call;
        const std::uint64_t age = nowMs > s->SeenMs ? nowMs - s->SeenMs : 0;
        r.Age = fmt::format("{}m", age / 60000);
        if (marks) r.Info = MarksText(marks(*s));
        r.Frequency = s->Frequency;
        view.Rows.push_back(std::move(r));
    }
    if (radioKHz && view.RadioRow < 0) radioRow();
    return view;
}

int TopRowFor(int row, int visible, int count) {
    if (visible <= 0 || count <= visible) return 0;
    // With 20 of 100 rows visible, row 50 gives 40; row 95 gives 85, cut to 80 so the last page
    // stays full.
    return std::clamp(row - visible / 2, 0, count - visible);
}

}  // namespace contest
