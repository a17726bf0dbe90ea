// Macro expansion: a macro text with its "%" value codes and "^" action codes
// becomes bytes in the transmit queue and text in the typing box.
#pragma once

#include <cstddef>
#include <string>

namespace terminal {

// Macros::Expand (macros.h) expands a macro text (UTF-8) and queues the
// result. Values that the codes insert follow the rules of typed text: a ";"
// goes out as ":" and bytes the mode cannot send are left out.

// The decimal number at the front of text, saturating at the largest int
// (0 when there is none); digits tells how many digits were read.
int LeadingNumber(const std::string& text, size_t from, size_t& digits);

}  // namespace terminal
