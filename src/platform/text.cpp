#include "platform/text.h"

#include <charconv>
#include <cmath>
#include <glib.h>

namespace platform {

std::size_t Utf8Length(std::string_view text) {
    if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr))
        return text.size();
    std::size_t n = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

std::optional<double> TextToFloat(std::string_view text) {
    text = TrimView(text, Blank::SpaceOrTab);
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
