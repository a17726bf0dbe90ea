// The great-circle map: the world around the operator on an azimuthal
// equidistant projection, with range rings, compass points, the country
// outlines (worked ones filled, confirmed ones in a second colour) and the
// short path to the call in the entry.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "logbook/country_data.h"
#include "logbook/geometry.h"
#include "logbook/log_file.h"
#include "pictures/world_outlines.h"
#include "ui/drawing.h"

namespace pictures {

enum class WorkedState { Worked, Confirmed };

// Worked countries by outline index, and the worked countries of the
// country list that no outline holds (small islands): shown as dots.
struct WorkedCountries {
    std::unordered_map<int, WorkedState> Outlines;
    struct Spot {
        GeoPoint Where;
        WorkedState State;
        std::string Name;
    };
    std::vector<Spot> Others;
};

// A record counts as confirmed when its paper, eQSL or LoTW received field
// holds anything. Calls are looked up once each, countries placed once each.
WorkedCountries FindWorkedCountries(const logbook::LogList& lines,
                                    const logbook::CountryData& countries,
                                    const WorldOutlines& outlines);

struct MapTarget {
    std::string Call;
    logbook::LatLon Where;  // west positive, as the logbook keeps it
};

struct MapInput {
    std::string My_Locator;
    const WorldOutlines* Outlines = nullptr;
    const WorkedCountries* Worked = nullptr;
    std::optional<MapTarget> Target;
};

inline constexpr double kRangeRingKm = 5000;
inline constexpr const char* kNoOutlinesMessage =
    "Country outlines not found (world-outlines.txt beside the program).";
inline constexpr const char* kNoLocatorMessage =
    "Set your locator (My_Locator) in the settings to draw the great-circle map.";

// Colours of the map, for the drawing and for tests.
inline constexpr ui::Color kMapSea = 0xDCEBF5;
inline constexpr ui::Color kMapLand = 0xF2EFE6;
inline constexpr ui::Color kMapWorked = 0xF0B45A;
inline constexpr ui::Color kMapConfirmed = 0x5DB56B;
inline constexpr ui::Color kMapPath = 0xC02020;

// Draws the map into a w x h drawing. Shapes are tagged "ring <km>",
// "compass <N|NE|...>", "country <iso> <land|worked|confirmed>" (one per
// ring), "coast <iso>" for the pieces of rings cut at the antipode, "own",
// "path <call>" and "target <call>".
void DrawGreatCircleMap(ui::Drawing& d, int w, int h, const MapInput& in);

}  // namespace pictures
