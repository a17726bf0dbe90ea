// The band map's spots: the cluster's spots kept by band, one a call on each
// band (a respot moves it), dropped when they grow old, and read in
// frequency order; and the rows the band map window shows of one band, with
// the radio's own row where its frequency falls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "contest/log_digest.h"

namespace contest {

struct BandSpot {
    std::string Call;
    std::string Frequency;  // kHz as the node wrote it ("14025.5"), for tuning
    double KHz = 0;
    std::string Band;        // label of the log's band table ("20m")
    std::string Mode;        // the mode name the log is asked under ("CW")
    std::string CountryKey;  // as CountryKeyOf gives it
    std::string Spotter, Comment;
    std::uint64_t SeenMs = 0;  // the program's clock when it arrived
};

// The label of the log's band table ("20m") of a frequency in kHz; empty
// outside every band.
std::string BandOfKHz(double khz);

class BandMap {
public:
    explicit BandMap(std::size_t maxPerBand = 5000) : max_per_band_(maxPerBand) {}

    // Keeps the spot; the spot of the same call on the band before goes. A
    // spot outside the bands is not kept. A band holding maxPerBand spots
    // loses its oldest.
    void Add(BandSpot spot);
    // Drops the spots that arrived more than maxAgeMs before nowMs; returns
    // how many.
    std::size_t DropOlderThan(std::uint64_t nowMs, std::uint64_t maxAgeMs);
    void Clear();

    // The spots of a band by frequency, lowest first.
    std::vector<const BandSpot*> SpotsOf(std::string_view band) const;
    std::size_t Size() const;
    // Changes with every change of the spots.
    std::uint64_t Revision() const { return revision_; }

private:
    struct Node;
    using FreqMap = std::multimap<double, const Node*>;
    struct Node {
        BandSpot Spot;
        FreqMap::iterator At;
    };
    struct Lane {
        std::list<Node> ByAge;  // oldest first
        std::unordered_map<std::string, std::list<Node>::iterator> ByCall;
        FreqMap ByFreq;
    };
    void DropOldest(Lane& lane);

    std::size_t max_per_band_;
    std::map<std::string, Lane, std::less<>> lanes_;
    std::uint64_t revision_ = 0;
};

// One row of the band map window: a spot, or the radio's row.
struct BandMapRow {
    std::string KHz, Call, Age, Info;
    bool IsRadio = false;
    std::string Frequency;  // the spot's frequency text, for tuning
    bool operator==(const BandMapRow&) const = default;
};

inline constexpr const char kRadioRowCall[] = "<<< radio";

struct BandMapView {
    std::vector<BandMapRow> Rows;
    int RadioRow = -1;  // index into Rows; -1 without a radio frequency
};

// The spots in their order with the radio's row before the first spot above
// its frequency; ages in whole minutes ("0m", "12m"); the marks as MarksText
// gives them.
BandMapView MakeBandMapView(const std::vector<const BandSpot*>& spots,
                            std::optional<double> radioKHz, std::uint64_t nowMs,
                            const std::function<SpotMarks(const BandSpot&)>& marks);

// The first row to show so that row sits in the middle of visible rows of
// a list of count rows (0 when all fit).
int TopRowFor(int row, int visible, int count);

}  // namespace contest
