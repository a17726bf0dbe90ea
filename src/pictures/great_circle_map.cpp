/*
 * Works out which countries the log holds and draws them on a map centred on the operator.
 * FindWorkedCountries reduces the log to one state per country, then sorts the countries into
 * those inside an outline and those that need a dot. DrawGreatCircleMap takes that result through
 * MapInput, by pointer, together with the outlines, and projects everything with one
 * AzimuthalProjection. Outline states are keyed by position in the outline list, so both functions
 * must be given the same WorldOutlines.
 */
#include "pictures/great_circle_map.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <fmt/format.h>

#include "logbook/field_checks.h"
#include "logbook/log_record.h"
#include "pictures/projection.h"

namespace pictures {

namespace {

// One worked country, keyed by name in the map below; Confirmed is set by the first confirmed
// record and never cleared.
struct Entity {
    GeoPoint Where;
    bool Confirmed = false;
};

// Only raises a state: Worked never takes Confirmed back, so the order of calls does not matter.
void Promote(WorkedState& s, WorkedState by) {
    if (by == WorkedState::Confirmed) s = by;
}

// No state means the country was not worked, and it is drawn as plain land.
const char* StateName(std::optional<WorkedState> s) {
    if (!s) return "land";
    return *s == WorkedState::Confirmed ? "confirmed" : "worked";
}

ui::Color StateColour(std::optional<WorkedState> s) {
    if (!s) return kMapLand;
    return *s == WorkedState::Confirmed ? kMapConfirmed : kMapWorked;
}

// The field up to the n-th ';' of a log line, without splitting the others.
std::string_view FieldOf(std::string_view line, std::size_t n) {
    std::size_t start = 0;
    for (std::size_t k = 0; k < n; ++k) {
        std::size_t semi = line.find(';', start);
        if (semi == std::string_view::npos) return {};
        start = semi + 1;
    }
    std::size_t end = line.find(';', start);
    return line.substr(start, end == std::string_view::npos ? end : end - start);
}

// One point every 2 degrees, clockwise from the top, as y grows downwards: step 45 is 90 degrees
// and lies at the right edge. The first point is not repeated at the end.
std::vector<ui::PointF> EdgeCircle(ui::PointF mid, double radius) {
    std::vector<ui::PointF> out;
    constexpr int kSteps = 180;
    for (int i = 0; i < kSteps; ++i) {
        const double a = 2 * std::numbers::pi * i / kSteps;
        out.push_back({mid.X + radius * std::sin(a), mid.Y - radius * std::cos(a)});
    }
    return out;
}

}  // namespace

// The first loop goes over records and gathers countries by name; the second goes over countries
// and places each one, so the outline search runs once per country and not per record.
WorkedCountries FindWorkedCountries(const logbook::LogList& lines,
                                    const logbook::CountryData& countries,
                                    const WorldOutlines& outlines) {
    // Unknown calls are remembered too, so they are not looked up again for each record.
    std::unordered_map<std::string, std::string> countryOfCall;  // "" when unknown
    std::unordered_map<std::string, Entity> entities;
    const std::size_t n = logbook::LoadedRecordCount(lines);
    for (std::size_t i = 0; i < n; ++i) {
        std::string_view line = lines[i];
        std::string call(FieldOf(line, logbook::field::Call));
        if (call.empty()) continue;
        auto it = countryOfCall.find(call);
        if (it == countryOfCall.end()) {
            logbook::CountryInfo info = logbook::LookupCountry(countries, call);
            it = countryOfCall.emplace(call, info.Found ? info.Country : std::string()).first;
            // The first call found for a country sets its position; later calls of the same
            // country do not move it.
            if (info.Found && !entities.contains(info.Country))
                entities.emplace(info.Country,
                                 Entity{FromLogbook({info.Latitude, info.Longitude}), false});
        }
        if (it->second.empty()) continue;
        // The entry is already there, put in when the call was first looked up, so operator[] adds
        // nothing here.
        Entity& e = entities[it->second];
        if (!e.Confirmed)
            e.Confirmed = !FieldOf(line, logbook::field::QslRcvd).empty() ||
                          !FieldOf(line, logbook::field::EqslRcvd).empty() ||
                          !FieldOf(line, logbook::field::LotwRcvd).empty();
    }
    WorkedCountries out;
    for (const auto& [name, e] : entities) {
        const WorkedState st = e.Confirmed ? WorkedState::Confirmed : WorkedState::Worked;
        int idx = outlines.CountryAt(e.Where);
        if (idx < 0) {
            out.Others.push_back({e.Where, st, name});
            continue;
        }
        // Several countries of the list can fall inside one outline. It is then shown as confirmed
        // if any of them is.
        auto [pos, fresh] = out.Outlines.emplace(idx, st);
        if (!fresh) Promote(pos->second, st);
    }
    // An unordered_map has no fixed order; sorting by name makes the dots come out the same each
    // time.
    std::sort(out.Others.begin(), out.Others.end(),
              [](const auto& a, const auto& b) { return a.Name < b.Name; });
    return out;
}

void DrawGreatCircleMap(ui::Drawing& d, int w, int h, const MapInput& in) {
    d.Clear(0xFFFFFF);
    // Without a valid locator there is no centre to project from, so the message is all that is
    // drawn.
    if (in.My_Locator.empty() || !logbook::IsValidLocator(in.My_Locator)) {
        d.Text({w / 2.0, h / 2.0}, kNoLocatorMessage, ui::clBlack, 13, ui::TextAlign::Center).Tag =
            "message";
        return;
    }
    // Both forms are kept: GreatCircle takes the logbook's west-positive position, the projection
    // takes the converted GeoPoint.
    const logbook::LatLon ownLL = logbook::LocatorToLatLon(in.My_Locator);
    const GeoPoint own = FromLogbook(ownLL);
    const double footer = 22, margin = 18;
    // At 600 x 422 the side is 400, the middle 300, 200 and the radius 182. The minimum of 40
    // keeps the radius at 2 or more in a tiny window.
    const double side = std::max(40.0, std::min<double>(w, h - footer));
    const ui::PointF mid{w / 2.0, (h - footer) / 2.0};
    const double radius = side / 2 - margin;
    const AzimuthalProjection proj(own, mid, radius);

    d.Circle(mid, radius, kMapSea, 0x8098A8).Tag = "globe";

    // Countries: a ring whose projection jumps by more than the map's radius
    // passes near the antipode, where neighbours on the globe land on
    // opposite sides of the edge; it is drawn as cut outlines, not filled.
    const GeoPoint antipode{-own.Lat, own.Lon > 0 ? own.Lon - 180 : own.Lon + 180};
    std::vector<ui::PointF> pts;
    if (in.Outlines) {
        const auto& list = in.Outlines->Countries();
        for (std::size_t ci = 0; ci < list.size(); ++ci) {
            const CountryOutline& c = list[ci];
            // Stays empty when no worked list was given or the country is not in it.
            std::optional<WorkedState> st;
            if (in.Worked) {
                auto it = in.Worked->Outlines.find(static_cast<int>(ci));
                if (it != in.Worked->Outlines.end()) st = it->second;
            }
            for (const auto& ring : c.Rings) {
                pts.clear();
                std::vector<std::size_t> cuts;
                for (const GeoPoint& g : ring) {
                    ui::PointF p = proj.Project(g);
                    // With a radius of 182, a step from 170 left of the middle to 170 right of it
                    // is 340 long and counts as a cut. The index stored is that of the first point
                    // after the jump.
                    if (!pts.empty() && std::hypot(p.X - pts.back().X, p.Y - pts.back().Y) > radius)
                        cuts.push_back(pts.size());
                    pts.push_back(p);
                }
                if (cuts.empty()) {
                    const std::string tag = fmt::format("country {} {}", c.Iso, StateName(st));
                    // For an operator at latitude 52, longitude 5, the antipode tested is -52,
                    // -175.
                    if (!RingHolds(ring, antipode)) {
                        d.Polygon(pts, StateColour(st), 0x707070, 0.6).Tag = tag;
                        continue;
                    }
                    // A ring around the antipode projects to a loop near the
                    // edge with the land outside it: the disc minus the loop.
                    ui::Shape& s =
                        d.Polygon(EdgeCircle(mid, radius), StateColour(st), 0x707070, 0.6);
                    s.Holes.push_back(pts);
                    s.Tag = tag;
                    continue;
                }
                // The end of the ring is added as a last cut so that the loop also draws the final
                // piece: 10 points with a cut at 4 give points 0 to 3 and 4 to 9. A piece of a
                // single point makes no line and is left out.
                cuts.push_back(pts.size());
                std::size_t from = 0;
                for (std::size_t cut : cuts) {
                    if (cut - from >= 2)
                        d.Polyline({pts.begin() + static_cast<std::ptrdiff_t>(from),
                                    pts.begin() + static_cast<std::ptrdiff_t>(cut)},
                                   0x707070, 0.6)
                            .Tag = "coast " + c.Iso;
                    from = cut;
                }
            }
        }
    }
    if (in.Worked)
        for (const auto& s : in.Worked->Others)
            d.Circle(proj.Project(s.Where), 2.5, StateColour(s.State), 0x404040, 0.5).Tag =
                "dot " + s.Name;

    // Range rings and the compass points outside the edge.
    for (double km = kRangeRingKm; km < kAntipodeKm; km += kRangeRingKm) {
        // The radius comes from the same projection as the outlines, so rings and land agree in
        // scale. The loop stops short of the antipode distance; the edge gets its own circle and
        // tag below.
        d.Circle(mid, proj.RadiusOf(km), ui::clDefault, 0x90A0B0, 0.7).Tag =
            fmt::format("ring {:.0f}", km);
        d.Text({mid.X + 3, mid.Y - proj.RadiusOf(km) - 2}, fmt::format("{:.0f} km", km), 0x607080,
               9);
    }
    d.Circle(mid, radius, ui::clDefault, 0x506070, 1.2).Tag = "ring edge";
    static constexpr const char* kPoints[] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
    for (int i = 0; i < 8; ++i) {
        // Bearings run clockwise from north: i = 2 is 90 degrees and puts "E" to the right. The 10
        // beyond the radius stays within the margin of 18.
        const double a = i * 45.0 * std::numbers::pi / 180.0, r = radius + 10;
        auto& t = d.Text({mid.X + r * std::sin(a), mid.Y - r * std::cos(a) + 4}, kPoints[i],
                         0x304050, 11, ui::TextAlign::Center);
        // Even positions are the four main points N, E, S and W.
        t.Bold = i % 2 == 0;
        t.Tag = std::string("compass ") + kPoints[i];
    }

    // Missing outlines do not stop the drawing: rings, compass, path and footer still appear.
    if (!in.Outlines || in.Outlines->Empty())
        d.Text({6, 14}, kNoOutlinesMessage, 0x804000, 11).Tag = "message";
    d.Circle(mid, 3.5, kMapPath, ui::clBlack).Tag = "own";
    std::string footerText = "Centre: " + in.My_Locator;
    if (in.Target) {
        // Converted for the projection only; the distance and bearing on the next line use the
        // position as the logbook keeps it.
        const GeoPoint to = FromLogbook(in.Target->Where);
        const logbook::PathResult path = logbook::GreatCircle(false, ownLL, in.Target->Where);
        // From the centre every great circle is a straight line.
        const ui::PointF p = proj.Project(to);
        d.Line(mid, p, kMapPath, 2).Tag = "path " + in.Target->Call;
        d.Circle(p, 4, kMapPath, ui::clBlack).Tag = "target " + in.Target->Call;
        footerText += fmt::format("   {}: {:.0f} km, {:.0f}°", in.Target->Call, path.DistanceKm,
                                  path.BearingDeg);
    }
    // Drawn last because the target's distance and bearing are appended above; without a target it
    // holds only the locator.
    d.Text({6, h - 6.0}, footerText, ui::clBlack, 12).Tag = "footer";
}

}  // namespace pictures
