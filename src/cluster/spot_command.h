// The spot the operator sends: the propagation modes, the ready-made comment
// and the node's "dx" command.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cluster {

// The list texts of the propagation-mode choice, by position.
const std::vector<std::string>& PropModeNames();
// The code of a position ("AR", "EME", ...), empty for 0 ("n/a") or out of range.
std::string PropModeCode(int position);

// The choice is offered from 28000 kHz upwards for a station with a locator
// of at least 4 characters; a frequency that is not a number counts as below.
bool PropModeAvailable(std::string_view spotGrid, std::string_view freqKHz);

struct SpotCommentInput {
    bool PropModeEnabled = false;
    int PropModePosition = 0;
    std::string MyLocator;
    std::string SpotName, SpotMode, SpotReport, SpotGrid;
    bool DataModeClass = false;  // the radio is in a data mode
};

// "JO62<ES>JN45 Hans 599": the propagation path when one is chosen, then the
// name, the mode (data modes only) and the report, blank-separated.
std::string BuildSpotComment(const SpotCommentInput& in);

// "dx 14070.0 DL1ABC Hans PSK31 599\r\n", without a blank before the line end
// when the comment is empty.
std::string SpotCommand(std::string_view freq, std::string_view call, std::string_view comment);

}  // namespace cluster
