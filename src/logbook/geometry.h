// Maidenhead locators, great-circle distance and bearing, the operator's own
// position and the texts that show a call's country and distance.
// Longitudes are positive to the WEST and negative to the east everywhere.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "logbook/country_data.h"

namespace logbook {

struct LatLon {
    double Latitude = 0;   // degrees, north positive
    double Longitude = 0;  // degrees, west positive

    bool operator==(const LatLon&) const = default;
};

// The middle of the locator's sub-square; a 4-character locator is taken as
// its middle sub-square "LL". Any length but 4 or 6 gives 0, 0. Characters
// are not checked (use IsValidLocator where it matters).
LatLon LocatorToLatLon(std::string_view locator);

struct PathResult {
    double DistanceKm = 0;
    double BearingDeg = 0;  // from point 1 to point 2, 0..360
};

// Distance and bearing from point 1 to point 2 on a sphere of 6367 km.
PathResult GreatCircle(bool longPath, double lat1, double lon1, double lat2, double lon2);
PathResult GreatCircle(bool longPath, LatLon from, LatLon to);

// The operator's position: from myLocator when it holds text (0, 0 when it
// cannot be converted), otherwise the country position of myCall when the
// country data is loaded. Nothing means "keep the position you have".
std::optional<LatLon> OwnPosition(const CountryData& data, std::string_view myLocator,
                                  std::string_view myCall);

// The country line, e.g.
// "DL: Fed. Rep. of Germany (EU) CQ: 14 ITU: 28 QRB:  612km  QTF: 101°".
std::string CountryLine(const CountryInfo& info, double distanceKm, double bearingDeg);
// The same with the short path from `own` to the country's position.
std::string CountryLine(const CountryInfo& info, LatLon own);
// "G4ABC: <unknown>", for a call without country.
std::string UnknownCountryLine(std::string_view call);
// "QRB:  612km  QTF: 101°", shown when a locator is entered.
std::string QrbQtfText(double distanceKm, double bearingDeg);
// "QRB:  612km", stored with a new contact that has a locator.
std::string QrbText(double distanceKm);
// The distance text of a new contact: QrbText of the short path to a valid
// 6-character locator that gives a position; empty for any other locator.
std::string QrbOfLocator(std::string_view locator, LatLon own);

// The start-up status message when the country file gave nothing.
inline constexpr const char* kCountryDataMissing = "Warning: Country/prefix data not found";
std::optional<std::string> CountryDataWarning(const CountryData& data);

}  // namespace logbook
