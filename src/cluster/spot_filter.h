// Which spots the cluster window shows, and what its comment cell says.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "cluster/spot_line.h"
#include "logbook/alerts.h"
#include "logbook/country_data.h"
#include "logbook/geometry.h"

namespace cluster {

inline constexpr std::size_t kBandBoxes = std::size(kFilterBands);

// The states of the window's filter boxes.
struct FilterState {
    bool AllBands = true;
    std::array<bool, kBandBoxes> Bands{};  // by position in kFilterBands
    bool AllModes = true;
    bool CW = true, Data = true, Phone = true;
    bool AllSpots = true;
    int DistanceKm = 1000;
};

// Position of a band in kFilterBands, -1 for a band without a box.
int BandBoxIndex(int band);

// The spotter's distance from the own position, when its call is valid and
// its country is known.
struct Where {
    const logbook::CountryData* Countries = nullptr;
    logbook::LatLon Own;
};

bool SpotShown(const FilterState& f, const FrequencyClass& c, std::string_view spotter,
               const Where& where);

// The comment cell after the worked-before check: "*DUP*" for a worked
// station in contest mode, else with showInfo the worked-before remark or,
// without one, the new-one remark; otherwise the spot's own comment.
std::string SpotCommentCell(const std::string& comment, const logbook::CheckCallResult& check,
                            bool contestMode, bool showInfo);

}  // namespace cluster
