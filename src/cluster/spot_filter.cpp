/*
 * Decides whether a spot passes the window's filters and which text its comment cell gets.
 * SpotShown tests band, then mode, then the spotter's distance, and the first failed test hides
 * the spot, so the country lookup runs only for spots that passed the other two. Nothing here
 * keeps state.
 */
#include "cluster/spot_filter.h"

#include "logbook/field_checks.h"

namespace cluster {

int BandBoxIndex(int band) {
    for (std::size_t i = 0; i < kBandBoxes; ++i)
        if (kFilterBands[i] == band) return static_cast<int>(i);
    return -1;
}

bool SpotShown(const FilterState& f, const FrequencyClass& c, std::string_view spotter,
               const Where& where) {
    if (f.AllSpots && f.AllBands && f.AllModes) return true;
    const int box = BandBoxIndex(c.Band);
    // Band 0, given to text that is not a number, has no box, so such a spot is hidden once one
    // filter is active.
    if (box < 0 || !f.Bands[static_cast<std::size_t>(box)]) return false;
    if (!f.AllModes) {
        switch (ModeGroupOf(c.Mode)) {
            case ModeGroup::CW:
                if (!f.CW) return false;
                break;
            case ModeGroup::Data:
                if (!f.Data) return false;
                break;
            case ModeGroup::Phone:
                if (!f.Phone) return false;
                break;
        }
    }
    if (!f.AllSpots) {
        if (!logbook::IsValidCall(spotter) || where.Countries == nullptr) return false;
        const logbook::CountryInfo info = logbook::LookupCountry(*where.Countries, spotter);
        if (!info.Found) return false;
        const auto path = logbook::GreatCircle(false, info.Latitude, info.Longitude,
                                               where.Own.Latitude, where.Own.Longitude);
        // A spotter exactly at the limit is hidden; written as a negation, the test would hide a
        // NaN distance too.
        if (!(path.DistanceKm < f.DistanceKm)) return false;
    }
    return true;
}

std::string SpotCommentCell(const std::string& comment, const logbook::CheckCallResult& check,
                            bool contestMode, bool showInfo) {
    if (!check.WorkedText.empty()) {
        if (contestMode) return "*DUP*";
        if (showInfo) return check.WorkedText;
        return comment;
    }
    if (!check.AlertText.empty() && showInfo) return check.AlertText;
    return comment;
}

}  // namespace cluster
