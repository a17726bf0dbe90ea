#include "logbook/geometry.h"

#include <cmath>

#include <gtest/gtest.h>

#include "platform/atomic_file.h"

namespace logbook {
namespace {

CountryData FixtureCountries() {
    std::string text;
    platform::ReadFile(TARVO_SOURCE_DIR "/tests/fixtures/country/wf1b.dat", text);
    return CountryData("", text);
}

TEST(Geometry, LocatorToLatLon) {
    const LatLon aa = LocatorToLatLon("AA00AA");
    EXPECT_NEAR(aa.Latitude, -90 + 0.00208333, 1e-12);
    EXPECT_NEAR(aa.Longitude, 180 - 0.00416667, 1e-12);

    // West-positive: Berlin is east of Greenwich, so negative.
    const LatLon jo62qm = LocatorToLatLon("jo62qm");
    EXPECT_NEAR(jo62qm.Latitude, 52.502084, 1e-6);
    EXPECT_NEAR(jo62qm.Longitude, -13.337499, 1e-6);

    EXPECT_EQ(LocatorToLatLon("JO62"), LocatorToLatLon("JO62LL"));
    EXPECT_EQ(LocatorToLatLon("fn31"), LocatorToLatLon("FN31LL"));
    for (const char* unusable : {"", "JO", "JO6", "JO62Q", "JO62QM1"})
        EXPECT_EQ(LocatorToLatLon(unusable), (LatLon{0, 0})) << unusable;
}

TEST(Geometry, GreatCircleDistancesAndBearings) {
    const LatLon jo62 = LocatorToLatLon("JO62");
    const LatLon fn31 = LocatorToLatLon("FN31");
    struct Case {
        const char* from;
        const char* to;
        bool longPath;
        double km, deg;
    } const cases[] = {
        {"JO62", "FN31", false, 6240.94, 295.836},
        {"FN31", "JO62", false, 6240.94, 47.036},
        {"JO62", "FN31", true, 2 * M_PI * 6367 - 6240.94, 115.836},
        {"IO91WM", "JO62QM", false, 928.84, 77.842},
        {"JO62", "PM95", false, 8924.58, 41.951},
        {"JO62", "QF56", false, 16073.01, 74.516},
    };
    for (const Case& c : cases) {
        const PathResult r =
            GreatCircle(c.longPath, LocatorToLatLon(c.from), LocatorToLatLon(c.to));
        EXPECT_NEAR(r.DistanceKm, c.km, 0.05) << c.from << "-" << c.to;
        EXPECT_NEAR(r.BearingDeg, c.deg, 0.005) << c.from << "-" << c.to;
    }

    const PathResult same = GreatCircle(false, jo62, jo62);
    EXPECT_EQ(same.DistanceKm, 0);
    EXPECT_EQ(same.BearingDeg, 0);
    const PathResult origin = GreatCircle(false, 0, 0, 0, 0);
    EXPECT_EQ(origin.DistanceKm, 0);
    EXPECT_EQ(origin.BearingDeg, 0);

    // Due north and due south along a meridian, and a point on the other side
    // of the earth: no NaN from rounding at the edges of acos.
    EXPECT_NEAR(GreatCircle(false, 10, 20, 30, 20).BearingDeg, 0, 1e-6);
    EXPECT_NEAR(GreatCircle(false, 30, 20, 10, 20).BearingDeg, 180, 1e-6);
    const PathResult antipode = GreatCircle(false, 10, 20, -10, -160);
    EXPECT_NEAR(antipode.DistanceKm, M_PI * 6367, 0.01);
    EXPECT_TRUE(std::isfinite(antipode.BearingDeg));
    EXPECT_NEAR(GreatCircle(false, jo62, fn31).DistanceKm,
                GreatCircle(false, fn31, jo62).DistanceKm, 1e-6);
}

TEST(Geometry, OwnPosition) {
    const CountryData countries = FixtureCountries();
    const CountryData none;
    EXPECT_EQ(OwnPosition(countries, "JO62QM", "DL1ABC"), LocatorToLatLon("JO62QM"));
    EXPECT_EQ(OwnPosition(countries, "", "DL1ABC"), (LatLon{51.0, -10.0}));
    EXPECT_EQ(OwnPosition(countries, "  ", "DL1ABC"), (LatLon{51.0, -10.0}));
    EXPECT_EQ(OwnPosition(countries, "", "F5ABC"), std::nullopt);  // keep the old position
    EXPECT_EQ(OwnPosition(countries, "", "MYCALL"), std::nullopt);
    EXPECT_EQ(OwnPosition(countries, "XYZ", "DL1ABC"), (LatLon{0, 0}));
    EXPECT_EQ(OwnPosition(none, "", "DL1ABC"), (LatLon{0, 0}));
    EXPECT_EQ(OwnPosition(none, "JO62", "DL1ABC"), LocatorToLatLon("JO62"));
}

TEST(Geometry, CountryAndDistanceTexts) {
    const CountryData countries = FixtureCountries();
    const CountryInfo de = LookupCountry(countries, "DL1ABC");
    EXPECT_EQ(CountryLine(de, 612.4, 101.2),
              "DL1: Fed. Rep. of Germany (EU) CQ: 14 ITU: 28 QRB:  612km  QTF: 101\u00B0");
    CountryInfo us = LookupCountry(countries, "W1AW");
    us.Latitude = LocatorToLatLon("FN31").Latitude;
    us.Longitude = LocatorToLatLon("FN31").Longitude;
    EXPECT_EQ(CountryLine(us, LocatorToLatLon("JO62")),
              "W1: United States (NA) CQ: 05 ITU: 08 QRB: 6241km  QTF: 296\u00B0");
    EXPECT_EQ(UnknownCountryLine("F5ABC"), "F5ABC: <unknown>");
    EXPECT_EQ(QrbQtfText(5.4, 7.6), "QRB:    5km  QTF:   8\u00B0");
    EXPECT_EQ(QrbText(12345.6), "QRB: 12346km");

    EXPECT_EQ(CountryDataWarning(CountryData{}),
              std::string("Warning: Country/prefix data not found"));
    EXPECT_EQ(CountryDataWarning(countries), std::nullopt);
}

}  // namespace
}  // namespace logbook
