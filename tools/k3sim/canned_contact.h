// Believable received text for the demo: a station calls CQ, answers, gives
// its report, name and QTH, and signs off; then the next one comes along.
#pragma once

#include <vector>

#include "k3sim/radio.h"

namespace k3sim {

// The n-th contact of an endless rotation over a few stations.
std::vector<Segment> CannedContact(int n);

}  // namespace k3sim
