/*
 * Reads country outlines from tab-separated text and finds the country at a point. A "C" line
 * opens a country and the "R" lines after it add its rings, so the order of lines matters. Each
 * ring is parsed, cut at the 180th meridian and measured into the country's bounding box, which
 * CountryAt later uses to pass over countries before testing their rings. Damaged points or lines
 * are skipped, not reported.
 */
#include "pictures/world_outlines.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace pictures {

namespace {

// The whole text must be a number, so trailing characters fail. The finite check is needed because
// from_chars also accepts "inf" and "nan".
bool ParseNumber(std::string_view s, double& v) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(v);
}

// Returns at least one column, even for an empty line, which is what lets the parser read cols[0]
// unchecked.
std::vector<std::string_view> SplitTabs(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (;;) {
        std::size_t tab = line.find('\t', start);
        out.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
        if (tab == std::string_view::npos) return out;
        start = tab + 1;
    }
}

std::vector<GeoPoint> ParseRing(std::string_view text) {
    std::vector<GeoPoint> ring;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find(' ', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view pair = text.substr(pos, end - pos);
        pos = end + 1;
        std::size_t comma = pair.find(',');
        GeoPoint p;
        // Pairs are written longitude first, the reverse of GeoPoint's member order. A pair that
        // is malformed or out of range is dropped and the ring goes on without it.
        if (comma == std::string_view::npos || !ParseNumber(pair.substr(0, comma), p.Lon) ||
            !ParseNumber(pair.substr(comma + 1), p.Lat) || std::abs(p.Lat) > 90 ||
            std::abs(p.Lon) > 180)
            continue;
        ring.push_back(p);
    }
    return ring;
}

}  // namespace

// Counts the edges that lie east of the point on its latitude; an odd number means inside. An
// empty ring never enters the loop and holds nothing.
bool RingHolds(const std::vector<GeoPoint>& ring, GeoPoint p) {
    bool inside = false;
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const GeoPoint &a = ring[i], &b = ring[j];
        // Comparing both ends with the same strict test counts a shared corner once, and leaves
        // out edges of constant latitude, whose zero difference would otherwise be the divisor.
        if ((a.Lat > p.Lat) != (b.Lat > p.Lat) &&
            p.Lon < (b.Lon - a.Lon) * (p.Lat - a.Lat) / (b.Lat - a.Lat) + a.Lon)
            inside = !inside;
    }
    return inside;
}

std::vector<std::vector<GeoPoint>> SplitAtAntimeridian(const std::vector<GeoPoint>& ring) {
    // Two pieces collect the points east and west of the cut; every crossing
    // adds the point where the step meets the meridian to both.
    std::vector<GeoPoint> west, east;  // lon < 0 and lon >= 0
    bool crossed = false;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const GeoPoint& p = ring[i];
        if (i > 0) {
            const GeoPoint& q = ring[i - 1];
            // A step between +180 and -180 runs along the meridian itself.
            const bool alongCut = std::abs(q.Lon) == 180 && std::abs(p.Lon) == 180;
            if (std::abs(p.Lon - q.Lon) > 180 && !alongCut) {
                crossed = true;
                // Unwrap p next to q, find the latitude at +-180.
                double pl = p.Lon + (q.Lon > 0 ? 360 : -360);
                // From longitude 179 to -179 the second point unwraps to 181, so t = (180 - 179) /
                // (181 - 179) = 0.5 and the cut lies halfway between the two latitudes.
                double edge = q.Lon > 0 ? 180 : -180;
                double t = (edge - q.Lon) / (pl - q.Lon);
                double lat = q.Lat + t * (p.Lat - q.Lat);
                east.push_back({lat, 180});
                west.push_back({lat, -180});
            }
        }
        (p.Lon < 0 ? west : east).push_back(p);
    }
    // A ring without a crossing comes back whole, even if it has points on both sides of longitude
    // 0.
    if (!crossed) return {ring};
    std::vector<std::vector<GeoPoint>> out;
    // A piece of fewer than three points encloses no area and is dropped.
    if (west.size() >= 3) out.push_back(std::move(west));
    if (east.size() >= 3) out.push_back(std::move(east));
    return out;
}

WorldOutlines::WorldOutlines(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        // Allows for Windows line ends, whose carriage return would otherwise stay in the last
        // column.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        auto cols = SplitTabs(line);
        if (cols[0] == "C" && cols.size() >= 4) {
            CountryOutline& c = countries_.emplace_back();
            c.Iso = cols[1];
            c.Continent = cols[2];
            c.Name = cols[3];
        } else if (cols[0] == "R" && cols.size() >= 2 && !countries_.empty()) {
            CountryOutline& c = countries_.back();
            auto ring = ParseRing(cols[1]);
            if (ring.size() < 3) continue;
            for (auto& piece : SplitAtAntimeridian(ring)) {
                for (const GeoPoint& p : piece) {
                    // The box starts inside out, with minimum above maximum, so the first point
                    // sets all four limits. It has to be measured before the piece is moved into
                    // Rings below.
                    c.MinLat = std::min(c.MinLat, p.Lat);
                    c.MaxLat = std::max(c.MaxLat, p.Lat);
                    c.MinLon = std::min(c.MinLon, p.Lon);
                    c.MaxLon = std::max(c.MaxLon, p.Lon);
                }
                c.Rings.push_back(std::move(piece));
            }
        }
    }
    // Done before an index can be handed out by CountryAt, so the indices it returns match
    // Countries().
    std::erase_if(countries_, [](const CountryOutline& c) { return c.Rings.empty(); });
}

std::size_t WorldOutlines::VertexCount() const {
    std::size_t n = 0;
    for (const auto& c : countries_)
        for (const auto& r : c.Rings) n += r.size();
    return n;
}

int WorldOutlines::CountryAt(GeoPoint p) const {
    for (std::size_t i = 0; i < countries_.size(); ++i) {
        const CountryOutline& c = countries_[i];
        // A cheap test that spares most countries the walk over their rings.
        if (p.Lat < c.MinLat || p.Lat > c.MaxLat || p.Lon < c.MinLon || p.Lon > c.MaxLon) continue;
        bool inside = false;
        // Holes are rings inside rings: an odd count holds the point.
        for (const auto& r : c.Rings)
            if (RingHolds(r, p)) inside = !inside;
        // The first match in file order wins where outlines overlap.
        if (inside) return static_cast<int>(i);
    }
    return -1;
}

WorldOutlines LoadWorldOutlines(const std::string& folder) {
    std::ifstream in(folder + kWorldOutlinesFileName, std::ios::binary);
    // A file that cannot be opened gives empty outlines, which callers can tell by Empty().
    if (!in) return {};
    std::ostringstream ss;
    ss << in.rdbuf();
    return WorldOutlines(ss.str());
}

}  // namespace pictures
