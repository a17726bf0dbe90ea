// The azimuthal equidistant projection centred on the operator: every point
// lies in the true direction from the centre (north up) at a distance from it
// that grows evenly with the great-circle distance; the antipode is the
// outer ring.
#pragma once

#include "pictures/world_outlines.h"
#include "ui/drawing.h"

namespace pictures {

// The sphere of logbook::GreatCircle.
inline constexpr double kEarthRadiusKm = 6367.0;
// Half the circumference: the distance of the antipode, the map's edge.
inline constexpr double kAntipodeKm = 3.14159265358979323846 * kEarthRadiusKm;

class AzimuthalProjection {
public:
    AzimuthalProjection(GeoPoint centre, ui::PointF mid, double radiusPx);

    ui::PointF Project(GeoPoint p) const;
    // Pixels from the centre for a distance.
    double RadiusOf(double km) const { return km / kAntipodeKm * radius_; }
    ui::PointF Centre() const { return mid_; }
    double Radius() const { return radius_; }

private:
    GeoPoint centre_;
    double sinLat0_, cosLat0_;
    ui::PointF mid_;
    double radius_;
};

}  // namespace pictures
