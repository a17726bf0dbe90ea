// What the log window, the record editor and the statistics read of the
// settings, fetched at the moment of use.
#pragma once

#include <string>

#include "logbook/geometry.h"

namespace logbook {

struct LogWindowSettings {
    std::string My_Call;
    LatLon Own;  // the operator's position, west positive
    bool Contest_mode = false;
    std::string ContestStart;  // yyyymmddhhnnss; empty outside contest mode
    std::string LookupURL1, LookupURL2;
    std::string LookupHint1, LookupHint2;
    std::string eQSL_Call;
};

}  // namespace logbook
