// Country outlines for the great-circle map, read from the small text file
// scripts/make_world_outlines.py makes (Natural Earth 1:110m countries).
// Longitudes here are EAST positive, as in the file; the logbook's are west
// positive (FromLogbook turns one into the other).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "logbook/geometry.h"

namespace pictures {

struct GeoPoint {
    double Lat = 0;  // degrees, north positive
    double Lon = 0;  // degrees, east positive, -180 .. 180
};

inline GeoPoint FromLogbook(logbook::LatLon p) { return {p.Latitude, -p.Longitude}; }

struct CountryOutline {
    std::string Iso;  // ISO 3166 alpha-3 ("DEU"), "-99" where the data has none
    std::string Continent;
    std::string Name;
    std::vector<std::vector<GeoPoint>> Rings;
    double MinLat = 90, MaxLat = -90, MinLon = 180, MaxLon = -180;
};

inline constexpr const char* kWorldOutlinesFileName = "world-outlines.txt";

class WorldOutlines {
public:
    WorldOutlines() = default;
    // Parses the file's text; lines it does not understand are skipped.
    // A ring whose neighbouring points lie on both sides of the 180th
    // meridian is cut there into rings that each stay on one side.
    explicit WorldOutlines(std::string_view text);

    const std::vector<CountryOutline>& Countries() const { return countries_; }
    bool Empty() const { return countries_.empty(); }
    std::size_t VertexCount() const;
    // The index of the country whose outline holds the point, or -1.
    int CountryAt(GeoPoint p) const;

private:
    std::vector<CountryOutline> countries_;
};

// Whether the ring (closed, not crossing the 180th meridian) holds the point.
bool RingHolds(const std::vector<GeoPoint>& ring, GeoPoint p);

// Reads the file from the folder (ending in '/'); empty when it is missing.
WorldOutlines LoadWorldOutlines(const std::string& folder);

// Cuts a ring at the 180th meridian: a step of more than 180 degrees in
// longitude between neighbours crosses it. Each piece is closed along the
// meridian so that it can still be filled.
std::vector<std::vector<GeoPoint>> SplitAtAntimeridian(const std::vector<GeoPoint>& ring);

}  // namespace pictures
