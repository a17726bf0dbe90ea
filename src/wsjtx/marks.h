// The worked-before marks WSJT-X shows in its band activity: what a station
// heard is to the log, and the colours that say it.
#pragma once

#include <optional>
#include <string>

#include "logbook/alerts.h"
#include "wsjtx/message.h"

namespace wsjtx {

enum class Mark { None, NewCountry, NewBandCountry, Worked };

// Worked before on the band and mode (in a contest: a duplicate) first, as
// nothing else matters then; then a new country, then new on the band.
Mark MarkOf(const logbook::WorkedState& w, bool contestMode);

// The background colour of each mark; nothing leaves that mark unshown.
struct MarkColors {
    std::optional<QColor> NewCountry, NewBandCountry, Worked;
};
// The colours as the settings hold them ("#RRGGBB"; empty or unreadable: none).
MarkColors MarkColorsOf(const std::string& newCountry, const std::string& newBandCountry,
                        const std::string& worked);
// The background of a mark, when it has one.
std::optional<QColor> BackgroundOf(Mark m, const MarkColors& colors);

// The message that shows a mark on a call, or clears the call's colours
// (invalid colours) when the mark has no background. The text is black or
// white, whichever reads better on the background.
HighlightCallsign HighlightOf(const std::string& call, Mark m, const MarkColors& colors);

}  // namespace wsjtx
