#include "platform/text.h"

#include <charconv>
#include <cmath>

namespace platform {

std::optional<double> TextToFloat(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    // from_chars takes a '-' but no '+'; a '+' must be followed by the number.
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.empty() || text.front() == '-' || text.front() == '+') return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool IsValidFreq(std::string_view text, std::size_t minLength) {
    if (text.find(kDecimalSeparator) == std::string_view::npos || text.size() < minLength)
        return false;
    return TextToFloat(text).value_or(0) > 0.1;
}

}  // namespace platform
