/*
 * Checks the projection, the outlines and the three kinds of picture without opening a window.
 * Most tests build log records in memory, pass them through a computing function such as
 * ComputeRates or FindWorkedCountries, and hand the result to the matching Draw function. The
 * ui::Drawing is then searched by shape tag, so positions, colours and texts are compared directly
 * and no pixels are read; just one test renders a PNG, and it looks only at the signature. The
 * tests share nothing but the constant outlines, country text and small helpers, so they can run
 * in any order.
 */
#include <cmath>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "logbook/log_record.h"
#include "pictures/band_activity.h"
#include "pictures/great_circle_map.h"
#include "pictures/projection.h"
#include "pictures/rate_graph.h"
#include "pictures/world_outlines.h"
#include "platform/atomic_file.h"
#include "ui/drawing.h"

namespace pictures {

namespace {

// Loaded at the first call and kept until the program ends, so the file is read once and a
// MapInput may hold the address freely.
const WorldOutlines& World() {
    static const WorldOutlines world = LoadWorldOutlines(TARVO_SOURCE_DIR "/data/");
    return world;
}

// Germany, Japan, France, and Bouvet (an island the 1:110m outlines leave out).
const char* const kCountryText =
    "Fed. Rep. of Germany:     14:  28:  EU:   51.00:   -10.00:    -1.0:  DL:\n"
    "    DA,DB,DC,DD,DE,DF,DG,DH,DI,DJ,DK,DL,DM,DN,DO,DP,DQ,DR;\n"
    "Japan:                    25:  45:  AS:   36.40:  -138.38:    -9.0:  JA:\n"
    "    JA,JE,JF,JG,JH,JI,JJ,JK,JL,JM,JN,JO,JP,JQ,JR,JS;\n"
    "France:                   14:  27:  EU:   46.00:    -2.00:    -1.0:  F:\n"
    "    F;\n"
    "Bouvet:                   38:  67:  AF:  -54.42:    -3.38:    -1.0:  3Y/b:\n"
    "    3Y;\n";

// Builds one log line as the logbook stores it. The stamp is yyyymmddhhmmss in UTC and the
// frequency is in Hz; a date in one of the last three arguments marks the contact as confirmed
// that way, and empty means not received.
std::string Record(const std::string& call, const std::string& stamp, const std::string& hz,
                   const std::string& qslRcvd = {}, const std::string& eqslRcvd = {},
                   const std::string& lotwRcvd = {}) {
    logbook::TLogItems items;
    items[logbook::field::OwnCall] = "ZZ9ZZ";
    items[logbook::field::Call] = call;
    items[logbook::field::QsoDateTime] = stamp;
    items[logbook::field::Freq] = hz;
    items[logbook::field::QslRcvd] = qslRcvd;
    items[logbook::field::EqslRcvd] = eqslRcvd;
    items[logbook::field::LotwRcvd] = lotwRcvd;
    return logbook::JoinLogItems(items);
}

double Dist(ui::PointF a, ui::PointF b) { return std::hypot(a.X - b.X, a.Y - b.Y); }

}  // namespace

TEST(AzimuthalProjection, KnownPoints) {
    const ui::PointF mid{300, 300};
    // The radius stands for 180 degrees, the distance to the antipode. A point d degrees away
    // therefore lies r * d / 180 from the middle: 90 degrees gives 140 pixels, 45 degrees gives
    // 70. Y grows downwards, so north is negative.
    const double r = 280;
    struct Case {
        const char* what;
        GeoPoint centre, point;
        double expectX, expectY;  // pixels from the middle
    };
    const Case cases[] = {
        {"operator at the centre", {52.5, 13.4}, {52.5, 13.4}, 0, 0},
        {"due east on the equator", {0, 0}, {0, 90}, r / 2, 0},
        {"due north", {0, 0}, {45, 0}, 0, -r / 4},
        {"due west", {0, 20}, {0, -25}, -r / 4, 0},
        {"the north pole from the equator", {0, 100}, {90, 0}, 0, -r / 2},
        {"the south pole from the north pole", {90, 0}, {-90, 0}, 0, r},
    };
    for (const Case& c : cases) {
        const AzimuthalProjection p(c.centre, mid, r);
        const ui::PointF got = p.Project(c.point);
        EXPECT_NEAR(got.X - mid.X, c.expectX, 1e-6) << c.what;
        EXPECT_NEAR(got.Y - mid.Y, c.expectY, 1e-6) << c.what;
    }
    // The antipode lies on the outer ring wherever the centre is.
    for (GeoPoint centre :
         {GeoPoint{51, 10}, GeoPoint{-33.9, 151.2}, GeoPoint{0, 179.9}, GeoPoint{64.1, -21.9}}) {
        const AzimuthalProjection p(centre, mid, r);
        // Moves the longitude by 180 towards the side that keeps it within -180 to 180: 10 becomes
        // -170, and -21.9 becomes 158.1.
        const GeoPoint anti{-centre.Lat, centre.Lon > 0 ? centre.Lon - 180 : centre.Lon + 180};
        // Only the distance is compared, since every bearing from the centre leads to the antipode
        // and its place on the ring is arbitrary.
        EXPECT_NEAR(Dist(p.Project(anti), mid), r, 1e-3) << centre.Lat << "," << centre.Lon;
        // Ten degrees due north is 10/180 of the radius, or r / 18.
        EXPECT_NEAR(Dist(p.Project({centre.Lat + 10, centre.Lon}), mid), r / 18, 1e-6);
    }
}

TEST(WorldOutlines, ShippedFileAndAntimeridianCuts) {
    const WorldOutlines& world = World();
    ASSERT_EQ(world.Countries().size(), 177u);
    EXPECT_GT(world.VertexCount(), 10000u);
    GeoPoint berlin{52.5, 13.4}, tokyo{35.7, 139.7}, atlantic{30, -40};
    // CountryAt returns -1 at sea. Checking this first keeps a -1 from being cast to a huge index
    // in the next line.
    ASSERT_GE(world.CountryAt(berlin), 0);
    EXPECT_EQ(world.Countries()[static_cast<std::size_t>(world.CountryAt(berlin))].Iso, "DEU");
    EXPECT_EQ(world.Countries()[static_cast<std::size_t>(world.CountryAt(tokyo))].Iso, "JPN");
    EXPECT_EQ(world.CountryAt(atlantic), -1);

    // A ring drawn across the 180th meridian is cut into one piece per side,
    // each closed along the meridian at the latitudes where it crossed.
    const std::vector<GeoPoint> ring = {{-10, 170}, {-10, -170}, {-20, -170}, {-20, 170}};
    // The step from 170 to -170 is taken as 20 degrees across the meridian, not 340 the other way.
    // It crosses at latitude -10, and the step back crosses at -20, so the pieces cover 170 to 180
    // and -180 to -170.
    const auto pieces = SplitAtAntimeridian(ring);
    ASSERT_EQ(pieces.size(), 2u);
    for (const auto& piece : pieces) {
        const bool west = piece[0].Lon < 0 || piece[1].Lon < 0;
        // All points of a piece must share its sign, the meridian included: the western piece has
        // to write it as -180 and the eastern one as 180. A mixed sign would bring back the jump
        // that the cut removes.
        for (const GeoPoint& p : piece) EXPECT_EQ(p.Lon < 0 || p.Lon == -180, west) << p.Lon;
        for (std::size_t i = 1; i < piece.size(); ++i)
            EXPECT_LE(std::abs(piece[i].Lon - piece[i - 1].Lon), 180);
    }
    // The file's rings stay on one side, but for steps along the meridian
    // itself (Antarctica's edge runs from +180 to -180 at the pole).
    for (const auto& c : world.Countries())
        for (const auto& r : c.Rings)
            for (std::size_t i = 1; i < r.size(); ++i)
                if (std::abs(r[i].Lon) != 180 || std::abs(r[i - 1].Lon) != 180) {
                    // A larger step would mean a ring that still crosses the meridian uncut.
                    // ASSERT stops at the first one, so a bad file does not print thousands of
                    // failures.
                    ASSERT_LE(std::abs(r[i].Lon - r[i - 1].Lon), 180) << c.Name;
                }
}

TEST(GreatCircleMap, NoSegmentSpansHalfTheMap) {
    // Centres whose antipodes fall on land (Africa, South America, the
    // Pacific islands near the date line, Antarctica) cut rings there.
    struct Case {
        const char* locator;
        const char* cut;  // the country around the antipode, whose rings are cut
    };
    // FF51aa lies near 39 S, 70 W, so its antipode is near 39 N, 110 E in China; PK50aa near 10 N,
    // 130 E has its antipode in Brazil. A null cut means that no country may be drawn with a hole.
    const Case cases[] = {{"FF51aa", "CHN"},   {"PK50aa", "BRA"},   {"AJ00aa", nullptr},
                          {"JO62qm", nullptr}, {"RB32aa", nullptr}, {"BP51aa", nullptr}};
    for (const auto& [locator, cut] : cases) {
        MapInput in;
        in.My_Locator = locator;
        in.Outlines = &World();
        ui::Drawing d;
        DrawGreatCircleMap(d, 700, 720, in);
        const auto edge = d.Tagged("ring edge");
        ASSERT_EQ(edge.size(), 1u);
        // The edge ring is the antipode's circle, so its radius is half the map's width. A ring
        // torn apart near the antipode would show as a line longer than this.
        const double halfMap = edge[0]->Radius;
        std::set<std::string> isos;
        for (const ui::Shape& s : d.Shapes()) {
            const bool country = s.Tag.starts_with("country "), coast = s.Tag.starts_with("coast ");
            if (!country && !coast) continue;
            // Takes the three letters after the first space, which works for both tag forms:
            // "country DEU worked" gives DEU.
            isos.insert(s.Tag.substr(s.Tag.find(' ') + 1, 3));
            // Holes are checked like the outer ring. The list holds pointers into the shape, which
            // stays unchanged in the drawing during the loop.
            std::vector<const std::vector<ui::PointF>*> rings{&s.Points};
            for (const auto& h : s.Holes) rings.push_back(&h);
            for (const auto* ring : rings)
                for (std::size_t i = 0; i < ring->size(); ++i) {
                    // A polygon closes back to its first point; a cut outline does not.
                    if (i == 0 && !country) continue;
                    const ui::PointF& a = (*ring)[i];
                    // For the first point the neighbour is the last one, so the closing edge of a
                    // polygon is measured too.
                    const ui::PointF& b = (*ring)[i == 0 ? ring->size() - 1 : i - 1];
                    ASSERT_LE(Dist(a, b), halfMap) << locator << " " << s.Tag;
                    // The vertex must also lie inside the disc; the small allowance covers
                    // rounding for points on the edge itself.
                    ASSERT_LE(Dist(a, edge[0]->Points[0]), halfMap + 1e-6)
                        << locator << " " << s.Tag;
                }
        }
        // Guards against an empty success: had few countries been drawn, the loops above would
        // have had little to measure.
        EXPECT_GE(isos.size(), 170u) << locator;
        // The country around the antipode is the land outside its projected
        // ring: the whole disc with that ring cut out, not the inside of the ring.
        std::vector<std::string> aroundAntipode;
        for (const ui::Shape& s : d.Shapes())
            if (!s.Holes.empty()) aroundAntipode.push_back(s.Tag.substr(8, 3));
        EXPECT_EQ(aroundAntipode, cut ? std::vector<std::string>{cut} : std::vector<std::string>{})
            << locator;
    }
}

TEST(GreatCircleMap, WorkedCountriesFilledConfirmedInSecondColour) {
    const logbook::CountryData countries("", kCountryText);
    const logbook::LogList log = {
        Record("DL1ABC", "20270102140000", "14025000"),
        Record("DL1ABC", "20270102150000", "7025000", "20270110"),  // paper QSL: confirmed
        Record("JA1XYZ", "20270102160000", "21025000"),
        Record("JA2QRP", "20270102160500", "21025000", "", "20270111"),  // eQSL: confirmed
        Record("F5ABC", "20270102161000", "21025000"),
        Record("3Y0J", "20270102170000", "14025000"),
        Record("3Y0K", "20270102170500", "14025000", "", "", "20270112"),  // LoTW: confirmed
        Record("ZZ0ZZ", "20270102171000", "14025000"),                     // no country
    };
    // The map input keeps only a pointer to this result, so it has to live until the drawing is
    // done.
    const WorkedCountries worked = FindWorkedCountries(log, countries, World());
    MapInput in;
    in.My_Locator = "JO62qm";
    in.Outlines = &World();
    in.Worked = &worked;
    ui::Drawing d;
    DrawGreatCircleMap(d, 600, 620, in);
    // Gathers the fills of all pieces of a country. Comparing with a set of one colour demands
    // that every piece has it, and a country that was not drawn gives an empty set and fails as
    // well. The space after the code ends the match at the whole code.
    auto fillOf = [&](const std::string& iso) {
        std::set<ui::Color> fills;
        for (const ui::Shape* s : d.Tagged("country " + iso + " ")) fills.insert(s->Fill);
        return fills;
    };
    // One confirmed contact is enough for the country: DL1ABC has no QSL on 20 m but one on 40 m.
    // For Japan the confirmation even comes from a different call than the first contact.
    EXPECT_EQ(fillOf("DEU"), std::set<ui::Color>{kMapConfirmed});
    EXPECT_EQ(fillOf("JPN"), std::set<ui::Color>{kMapConfirmed});
    // France has a contact but no confirmation. Italy and the USA below have no contact, and
    // ZZ0ZZ, which belongs to no country, must not colour anything.
    EXPECT_EQ(fillOf("FRA"), std::set<ui::Color>{kMapWorked});
    EXPECT_EQ(fillOf("ITA"), std::set<ui::Color>{kMapLand});
    EXPECT_EQ(fillOf("USA"), std::set<ui::Color>{kMapLand});
    // The island no outline holds is a dot of its own.
    ASSERT_EQ(d.Tagged("dot ").size(), 1u);
    EXPECT_EQ(d.Tagged("dot ")[0]->Tag, "dot Bouvet");
    // The first Bouvet contact is unconfirmed and the second has a LoTW date, so the dot follows
    // the same rule as the outlines.
    EXPECT_EQ(d.Tagged("dot ")[0]->Fill, kMapConfirmed);
}

TEST(GreatCircleMap, OperatorAtCentrePathBearingAndRings) {
    MapInput in;
    in.My_Locator = "JJ00ma";  // near 0 N, 1 E
    in.Outlines = &World();
    const logbook::LatLon own = logbook::LocatorToLatLon(in.My_Locator);
    // LatLon counts longitude positive to the west, so subtracting 30 moves the target 30 degrees
    // east.
    in.Target = MapTarget{"5H3XX", {own.Latitude, own.Longitude - 30}};  // due east
    ui::Drawing d;
    DrawGreatCircleMap(d, 640, 662, in);
    const auto edge = d.Tagged("ring edge");
    ASSERT_EQ(edge.size(), 1u);
    const ui::PointF mid = edge[0]->Points[0];
    ASSERT_EQ(d.Tagged("own").size(), 1u);
    EXPECT_EQ(d.Tagged("own")[0]->Points[0], mid);
    const auto path = d.Tagged("path 5H3XX");
    ASSERT_EQ(path.size(), 1u);
    EXPECT_EQ(path[0]->Points.front(), mid);
    const ui::PointF end = path[0]->Points.back();
    EXPECT_NEAR(end.Y, mid.Y, 0.5);  // straight to the right: 90 degrees
    // 30 of 180 degrees is a sixth of the radius.
    EXPECT_NEAR(end.X - mid.X, edge[0]->Radius / 6, 0.5);
    const auto footer = d.Tagged("footer");
    ASSERT_EQ(footer.size(), 1u);
    // 30 degrees at about 111 km each come to the 3334 km shown.
    EXPECT_EQ(footer[0]->Text, "Centre: JJ00ma   5H3XX: 3334 km, 90°");
    // Rings every 5,000 km up to the antipode at about 20,000 km.
    std::vector<std::string> rings;
    // The prefix also matches "ring edge", the outer circle at the exact antipode, which is why it
    // ends the expected list.
    for (const ui::Shape* s : d.Tagged("ring ")) rings.push_back(s->Tag);
    EXPECT_EQ(rings, (std::vector<std::string>{"ring 5000", "ring 10000", "ring 15000",
                                               "ring 20000", "ring edge"}));
    EXPECT_EQ(d.Tagged("compass ").size(), 8u);
    EXPECT_LT(d.Tagged("compass N")[0]->Points[0].Y, mid.Y - edge[0]->Radius);
}

TEST(GreatCircleMap, SaysWhatIsMissing) {
    // A locator's first two letters run from A to R, so "XX99" is malformed and must be treated
    // like an empty one.
    for (const char* locator : {"", "XX99"}) {
        MapInput in;
        in.My_Locator = locator;
        in.Outlines = &World();
        ui::Drawing d;
        DrawGreatCircleMap(d, 400, 400, in);
        EXPECT_EQ(d.Texts(), std::vector<std::string>{kNoLocatorMessage}) << locator;
        // The message is the only shape: without a centre, no rings or compass marks may appear.
        EXPECT_EQ(d.Shapes().size(), 1u);
    }
    // A locator but no outlines file: the rings and the centre, and a word why.
    MapInput in;
    in.My_Locator = "JO62qm";
    // A default-constructed WorldOutlines holds no countries and stands for a file that could not
    // be loaded.
    const WorldOutlines none;
    in.Outlines = &none;
    ui::Drawing d;
    DrawGreatCircleMap(d, 400, 420, in);
    ASSERT_EQ(d.Tagged("message").size(), 1u);
    EXPECT_EQ(d.Tagged("message")[0]->Text, kNoOutlinesMessage);
    EXPECT_EQ(d.Tagged("own").size(), 1u);
    EXPECT_TRUE(d.Tagged("country").empty());
}

TEST(RateGraph, BucketsBarsAndPeak) {
    // 14:xx three on 20 m and two on 40 m, 15:xx one, 16:xx none, 17:xx six.
    logbook::LogList log;
    // 14:59 is still counted in the hour that begins at 14:00; a bucket runs up to but not
    // including the next full hour.
    for (const char* t : {"1400", "1410", "1459"})
        log.push_back(Record("DL1A", std::string("20270102") + t + "00", "14025000"));
    for (const char* t : {"1420", "1430"})
        log.push_back(Record("DL1B", std::string("20270102") + t + "00", "7025000"));
    log.push_back(Record("DL1C", "20270102150500", "14025000"));
    for (int m = 0; m < 6; ++m)
        log.push_back(Record("DL1D", "2027010217" + std::to_string(10 + m) + "00", "14025000"));
    log.push_back(Record("DL1E", "", "14025000"));  // no time: left out

    // Both indexes are inclusive. The range covers all 13 records, and the one without a time is
    // skipped, leaving a total of 12.
    const RateSeries s = ComputeRates(log, 0, log.size() - 1);
    EXPECT_EQ(s.BucketMinutes, 60);
    // The empty hour keeps its zero, so the buckets stay evenly spaced in time.
    EXPECT_EQ(s.Totals, (std::vector<int>{5, 1, 0, 6}));
    EXPECT_EQ(s.Total, 12);
    EXPECT_EQ(PeakText(s), "Peak: 6 QSOs in the hour from 17:00 UTC, 2027-01-02");

    ui::Drawing d;
    DrawRateGraph(d, 640, 400, s);
    // Demands exactly one bar per tag. It uses EXPECT because ASSERT cannot be used in a lambda
    // that returns a value.
    auto bar = [&](const std::string& tag) {
        const auto found = d.Tagged(tag);
        EXPECT_EQ(found.size(), 1u) << tag;
        return found.empty() ? ui::Shape{} : *found[0];
    };
    // Points[0] is the top left corner and Points[1] the bottom right; with Y growing downwards
    // the difference is positive.
    auto height = [](const ui::Shape& r) { return r.Points[1].Y - r.Points[0].Y; };
    const ui::Shape b20 = bar("bar 20m 2027-01-02 14:00"), b40 = bar("bar 40m 2027-01-02 14:00");
    const ui::Shape b15 = bar("bar 20m 2027-01-02 15:00"), b17 = bar("bar 20m 2027-01-02 17:00");
    // The 15:00 bar holds a single contact and so gives the height of one; the others must be 3, 2
    // and 6 times as tall on the same scale.
    EXPECT_NEAR(height(b20), 3 * height(b15), 1e-6);
    EXPECT_NEAR(height(b40), 2 * height(b15), 1e-6);
    EXPECT_NEAR(height(b17), 6 * height(b15), 1e-6);
    EXPECT_NEAR(b20.Points[1].Y, b40.Points[0].Y, 1e-6);  // the lower band at the bottom
    EXPECT_NE(b20.Fill, b40.Fill);
    // An hour without contacts gets no bar at all, not one of zero height.
    EXPECT_TRUE(d.Tagged("bar 20m 2027-01-02 16:00").empty());
    EXPECT_LT(b15.Points[0].X, b17.Points[0].X);
    EXPECT_EQ(d.Tagged("peak")[0]->Text, PeakText(s));
    std::vector<std::string> times;
    for (const ui::Shape* t : d.Tagged("time")) times.push_back(t->Text);
    EXPECT_EQ(times, (std::vector<std::string>{"14", "15", "16", "17"}));
    // The running total ends at the top of the plot.
    const auto cum = d.Tagged("cumulative");
    ASSERT_EQ(cum.size(), 1u);
    EXPECT_NEAR(cum[0]->Points.back().Y, 34, 1e-6);
    // Four buckets need five points, one more than the buckets.
    EXPECT_EQ(cum[0]->Points.size(), 5u);
}

TEST(RateGraph, BucketSizeFollowsTheRange) {
    struct Case {
        const char* first;
        const char* last;
        int bucket;
        const char* peak;
    };
    // Under an hour gives 10-minute buckets, nearly four hours gives hours, and 26 days gives
    // whole days of 1440 minutes. In the first case two contacts in 10 minutes make 2 * 6 = 12 an
    // hour. The last case also shows that a stamp without seconds is read.
    const Case cases[] = {
        {"20270102140500", "20270102145900", 10,
         "Peak: 2 QSOs in the 10 minutes from 14:50 UTC, 2027-01-02 (12 an hour)"},
        {"20270102140500", "20270102175900", 60,
         "Peak: 2 QSOs in the hour from 17:00 UTC, 2027-01-02"},
        {"202612301405", "202701251759", 1440, "Peak: 2 QSOs on 2027-01-25"},
    };
    for (const Case& c : cases) {
        // Two contacts share the last time on different bands, so a peak of 2 proves that the peak
        // adds up all bands.
        const logbook::LogList log = {Record("DL1A", c.first, "14025000"),
                                      Record("DL1B", c.last, "14025000"),
                                      Record("DL1C", c.last, "3525000")};
        const RateSeries s = ComputeRates(log, 0, 2);
        EXPECT_EQ(s.BucketMinutes, c.bucket) << c.first;
        EXPECT_EQ(PeakText(s), c.peak);
        EXPECT_EQ(s.Bands.size(), 2u);
    }
    // Nothing readable: a message instead of a graph.
    const RateSeries none = ComputeRates({Record("DL1A", "2027", "14025000")}, 0, 0);
    ui::Drawing d;
    // The stamp "2027" holds only a year, so the series has no buckets, and drawing it must still
    // work.
    DrawRateGraph(d, 300, 200, none);
    EXPECT_EQ(d.Tagged("message").size(), 1u);
    EXPECT_TRUE(d.Tagged("bar").empty());
}

TEST(Drawing, PngOfADrawing) {
    ui::Drawing d;
    d.Clear(ui::clWhite);
    d.Rect(10, 10, 50, 30, ui::clRed);
    d.Text({5, 60}, "Tarvo", ui::clBlack);
    const std::string png = ui::DrawingToPng(d, 120, 80);
    ASSERT_GT(png.size(), 8u);
    // The length is given explicitly so that all eight bytes of the PNG signature are compared.
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // A picture of zero width cannot be encoded; the answer is an empty string, not a damaged
    // file.
    EXPECT_TRUE(ui::DrawingToPng(d, 0, 80).empty());
}

}  // namespace pictures

namespace pictures {

TEST(BandActivity, LastHourOfContactsAndSpotsPerBandAndContinent) {
    const logbook::CountryData countries("", kCountryText);
    // Times are counted in minutes, so the spots below can be placed with plain subtraction. The
    // fixed moment is passed in, which keeps the result independent of the real clock.
    const long long now = StampMinutes("202701021500");
    const logbook::LogList log = {
        Record("DL1ABC", "20270102135900", "14025000"),  // 61 minutes ago: gone
        Record("DL1ABC", "20270102140000", "14025000"),
        Record("JA1XYZ", "20270102143000", "14025000"),
        Record("JA2XYZ", "20270102144500", "14030000"),
        Record("F5ABC", "20270102145900", "7025000"),
        Record("ZZ0ZZ", "20270102145900", "7025000"),    // no country
        Record("F5ABD", "20270102150100", "7025000"),    // later than now
        Record("F5ABE", "20270102145000", "123456789"),  // off every band
    };
    // Add takes frequencies as text in kHz and discards what it cannot use. It is given no current
    // time, so an old spot can only be judged against the times of newer ones.
    RecentSpots spots;
    spots.Add(now - 90, "21025.0", "JA3AAA");  // pruned by the next one
    spots.Add(now - 30, "21025.0", "JA3AAA");
    spots.Add(now - 5, "14025.5", "DK0XX");
    spots.Add(now - 5, "99999999.0", "DK0XX");  // off every band: dropped
    spots.Add(now - 5, "fourteen", "DK0XX");
    EXPECT_EQ(spots.Items().size(), 2u);

    const BandActivity a = ComputeBandActivity(log, countries, spots, now);
    ui::Drawing d;
    DrawBandActivity(d, 256, 300, a);
    std::vector<std::string> filled;
    for (const ui::Shape* s : d.Tagged("cell "))
        if (s->Text != "0/0") filled.push_back(s->Tag + " " + s->Text);
    // Each cell reads contacts/spots. The contact at 14:00, exactly 60 minutes old, still counts:
    // it is the 1 in 20m EU, beside the DK0XX spot. The 15m row exists through the JA3AAA spot
    // alone, and 40m EU stays at 1 because the future contact and the one without a country are
    // left out.
    EXPECT_EQ(filled, (std::vector<std::string>{"cell 40m EU 1/0", "cell 20m EU 1/1",
                                                "cell 20m AS 2/0", "cell 15m AS 0/1"}));
    // Rows only for bands with anything; empty cells grey.
    EXPECT_EQ(d.Tagged("cell ").size(), 3 * kContinents.size());
    // ActivityColour({}) is the colour for no contacts and no spots, so the test does not depend
    // on the particular shade.
    EXPECT_EQ(d.Tagged("cell 40m NA")[0]->Fill, ActivityColour({}));
    EXPECT_NE(d.Tagged("cell 20m AS")[0]->Fill, ActivityColour({}));
}

}  // namespace pictures
