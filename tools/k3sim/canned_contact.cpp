#include "k3sim/canned_contact.h"

#include <string>

namespace k3sim {

namespace {

struct Station {
    const char* call;
    const char* name;
    const char* qth;
    const char* report;
    const char* locator;
};

constexpr Station kStations[] = {
    {"DL1ABC", "HANS", "MUNICH", "579", "JN58TD"},
    {"OH2XYZ", "PEKKA", "ESPOO", "599", "KP20IE"},
    {"EA7QRS", "PACO", "SEVILLA", "559", "IM77JJ"},
    {"G4TUV", "JOHN", "YORK", "589", "IO93KW"},
};

}  // namespace

std::vector<Segment> CannedContact(int n) {
    const int count = static_cast<int>(sizeof kStations / sizeof kStations[0]);
    const Station& s = kStations[((n % count) + count) % count];
    const std::string call = s.call;
    const std::string name = s.name;
    const std::string qth = s.qth;
    const std::string rst = s.report;
    return {
        {3, "CQ CQ CQ DE " + call + " " + call + " " + call + " PSE K "},
        {8, "CQ CQ DE " + call + " " + call + " K "},
        {10, "R R TNX FER CALL UR RST " + rst + " " + rst + " NAME " + name + " " + name + " QTH " +
                 qth + " " + qth + " LOC " + s.locator + " HW? BK "},
        {12, "R FB TNX RPRT ES INFO 73 ES GL DE " + call + " TU SK "},
        {20, ""},
    };
}

}  // namespace k3sim
