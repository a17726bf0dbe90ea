/*
 * Turns latitude and longitude into pixels around a centre point: the spherical law of cosines
 * gives the angular distance, atan2 the bearing, and the two become polar coordinates.
 */
#include "pictures/projection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pictures {

namespace {
constexpr double kRad = std::numbers::pi / 180.0;
}

AzimuthalProjection::AzimuthalProjection(GeoPoint centre, ui::PointF mid, double radiusPx)
    : centre_(centre), sinLat0_(std::sin(centre.Lat * kRad)), cosLat0_(std::cos(centre.Lat * kRad)),
      mid_(mid), radius_(radiusPx) {}

ui::PointF AzimuthalProjection::Project(GeoPoint p) const {
    const double lat = p.Lat * kRad, dLon = (p.Lon - centre_.Lon) * kRad;
    const double sinLat = std::sin(lat), cosLat = std::cos(lat), cosDLon = std::cos(dLon);
    // Rounding can push the sum just past 1 or -1, where acos would give NaN.
    const double cosC = std::clamp(sinLat0_ * sinLat + cosLat0_ * cosLat * cosDLon, -1.0, 1.0);
    const double c = std::acos(cosC);  // angular distance, 0 .. pi
    const double az =
        std::atan2(std::sin(dLon) * cosLat, cosLat0_ * sinLat - sinLat0_ * cosLat * cosDLon);
    // Linear in the angle: a point 90 degrees away lands at half the radius.
    const double rho = c / std::numbers::pi * radius_;
    // Y is subtracted because pixels count downwards while north is up.
    return {mid_.X + rho * std::sin(az), mid_.Y - rho * std::cos(az)};
}

}  // namespace pictures
