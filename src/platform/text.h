// Text helpers every folder shares: numbers read from text.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace platform {

// The decimal point of every number the program reads or writes.
inline constexpr char kDecimalSeparator = '.';

// A decimal number ("14.070", "-3", "1e3") with '.' as decimal point,
// blanks around it allowed; nothing for any other text or a non-finite value.
std::optional<double> TextToFloat(std::string_view text);

// Holds the decimal separator, is at least minLength long and reads as a
// number above 0.1: a frequency in MHz.
bool IsValidFreq(std::string_view text, std::size_t minLength);

}  // namespace platform
