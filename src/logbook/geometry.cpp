/*
 * Computes positions, distances and bearings on a sphere and formats them as display texts.
 * Longitudes are positive to the west throughout, as in the country file, so positions from a
 * locator and from a country header can be mixed. OwnPosition supplies the home position,
 * GreatCircle turns two positions into distance and bearing, and the text functions print the
 * result; the functions keep no state between calls.
 */
#include "logbook/geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/printf.h>

#include "logbook/field_checks.h"

namespace logbook {

namespace {

constexpr double kEarthRadiusKm = 6367;
constexpr const char* kDegreeSign = "\xC2\xB0";  // UTF-8, as the widgets hold it

double ToRadians(double degrees) {
    // The replacement of 1e-8 radians is a shift of about 6 cm on this sphere.
    const double r = degrees * std::numbers::pi / 180;
    // Keeps the bearing formula away from exact zeros at the equator and
    // the prime meridian.
    return r == 0 ? 1e-8 : r;
}

}  // namespace

LatLon LocatorToLatLon(std::string_view locator) {
    std::string loc;
    for (char c : locator) loc += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    // Completes a 4-character locator with a subsquare near the middle of its square.
    if (loc.size() == 4) loc += "LL";
    if (loc.size() != 6) return {};
    auto letter = [&](int i) { return static_cast<double>(loc[i] - 'A'); };
    auto digit = [&](int i) { return static_cast<double>(loc[i] - '0'); };
    LatLon p;
    // JO62 is read as JO62LL: 180 - (180 + 12 + 0.9167 + 0.0042) gives -12.92, which is 12.92
    // degrees east. The last term moves the point inside the subsquare. The characters are not
    // checked here, so a malformed locator gives a meaningless position.
    p.Longitude = 180 - (letter(0) * 20 + digit(2) * 2 + letter(4) * 0.0833333 + 0.00416667);
    // For JO62LL this is 140 + 2 + 0.4583 - 90 + 0.0021, or 52.46 degrees north.
    p.Latitude = letter(1) * 10 + digit(3) + letter(5) * 0.0416667 - 90 + 0.00208333;
    return p;
}

PathResult GreatCircle(bool longPath, double lat1, double lon1, double lat2, double lon2) {
    constexpr double pi = std::numbers::pi;
    lat1 = ToRadians(lat1);
    lon1 = ToRadians(lon1);
    lat2 = ToRadians(lat2);
    lon2 = ToRadians(lon2);

    // Rounding can push the cosine a hair outside [-1, 1] for (anti)podal
    // points; acos would then give NaN.
    const double cosd = std::clamp(
        std::sin(lat1) * std::sin(lat2) + std::cos(lat1) * std::cos(lat2) * std::cos(lon2 - lon1),
        -1.0, 1.0);
    double d = std::acos(cosd);

    double bearing = 0;
    // For equal points sin(d) is 0 and the division below would fail, so the bearing stays 0.
    if (d != 0) {
        const double t = (std::sin(lat2) - std::sin(lat1) * cosd) / (std::cos(lat1) * std::sin(d));
        // Rounding can carry t past 1 or -1, where acos gives NaN.
        if (t >= 1) bearing = 0;
        else if (t <= -1) bearing = pi;
        else bearing = std::acos(t);
        // acos covers just 0 to pi, the eastern half; a western target is mirrored, so 10 degrees
        // becomes 350.
        if (std::sin(lon1 - lon2) < 0) bearing = 2 * pi - bearing;  // station 2 lies to the west
    }
    if (longPath) {
        // The long path is the rest of the full circle in the opposite direction: 1000 km at 300
        // degrees becomes about 39005 km at 120.
        d = 2 * pi - d;
        bearing += pi;
        if (bearing > 2 * pi) bearing -= 2 * pi;
    }
    return {d * kEarthRadiusKm, bearing * 180 / pi};
}

PathResult GreatCircle(bool longPath, LatLon from, LatLon to) {
    return GreatCircle(longPath, from.Latitude, from.Longitude, to.Latitude, to.Longitude);
}

std::optional<LatLon> OwnPosition(const CountryData& data, std::string_view myLocator,
                                  std::string_view myCall) {
    const bool noLocator = myLocator.find_first_not_of(" \t") == std::string_view::npos;
    // A blank locator falls back to the position of the call's country; a locator that is present
    // wins even if the call is unknown.
    if (noLocator && data.CountryDataLoaded()) {
        const CountryInfo info = LookupCountry(data, myCall);
        if (!info.Found) return std::nullopt;
        return LatLon{info.Latitude, info.Longitude};
    }
    return LocatorToLatLon(myLocator);
}

std::string CountryLine(const CountryInfo& info, double distanceKm, double bearingDeg) {
    return fmt::sprintf("%s: %s (%s) CQ: %s ITU: %s QRB: %4.0fkm  QTF: %3.0f%s", info.Prefix,
                        info.Country, info.Continent, info.CqZone, info.ItuZone, distanceKm,
                        bearingDeg, kDegreeSign);
}

std::string CountryLine(const CountryInfo& info, LatLon own) {
    const PathResult path = GreatCircle(false, own, LatLon{info.Latitude, info.Longitude});
    return CountryLine(info, path.DistanceKm, path.BearingDeg);
}

std::string UnknownCountryLine(std::string_view call) {
    return fmt::sprintf("%s: <unknown>", std::string(call));
}

std::string QrbQtfText(double distanceKm, double bearingDeg) {
    return fmt::sprintf("QRB: %4.0fkm  QTF: %3.0f%s", distanceKm, bearingDeg, kDegreeSign);
}

std::string QrbText(double distanceKm) { return fmt::sprintf("QRB: %4.0fkm", distanceKm); }

std::string QrbOfLocator(std::string_view locator, LatLon own) {
    // The length test comes on top of IsValidLocator, which also accepts 4 characters; those get
    // no distance here.
    if (locator.size() != 6 || !IsValidLocator(locator)) return {};
    const LatLon pos = LocatorToLatLon(locator);
    if (pos.Latitude == 0 || pos.Longitude == 0) return {};
    return QrbText(GreatCircle(false, own, pos).DistanceKm);
}

std::optional<std::string> CountryDataWarning(const CountryData& data) {
    if (data.CountryDataLoaded()) return std::nullopt;
    return std::string(kCountryDataMissing);
}

}  // namespace logbook
