// The answer to one state of the call field: the calls of the call list and
// of the log that contain the typed text, merged in alphabetical order, and,
// when the text is no known call, the calls one character off it; each
// marked when it was worked on the band and mode in use.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "contest/call_index.h"

namespace contest {

struct ScpItem {
    std::string Call;
    bool Worked = false;
    bool operator==(const ScpItem&) const = default;
};

struct ScpAnswer {
    std::vector<ScpItem> Partial;
    bool PartialMore = false;  // more calls matched than are shown
    std::vector<ScpItem> OneOff;
    bool operator==(const ScpAnswer&) const = default;
};

// The list's text of an item: the call, and " *" when it was worked.
std::string ScpItemText(const ScpItem& item);

// worked: whether a call counts as worked on the band and mode in use.
ScpAnswer LookupCall(const CallIndex& list, const CallIndex& log, std::string_view text,
                     std::size_t limit, const std::function<bool(std::string_view)>& worked);

}  // namespace contest
