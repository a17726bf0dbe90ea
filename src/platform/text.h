// Text helpers every folder shares: trimming, the length of UTF-8 text, and
// numbers read from text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// What trimming removes at both ends of a text.
enum class Blank {
    Space,       // ' ' only: the radio's display and formatted numbers
    SpaceOrTab,  // ' ' and '\t': what the operator typed into a field
    Control,     // ' ' and every byte below it: file lines and received text
};
// Inline: callers name a constant kind, and the loops then compile to the
// plain comparisons of a trim of their own (log loading trims every field).
inline bool IsBlank(char c, Blank blank) {
    const auto b = static_cast<unsigned char>(c);
    switch (blank) {
        case Blank::Space: return b == ' ';
        case Blank::SpaceOrTab: return b == ' ' || b == '\t';
        case Blank::Control: return b <= ' ';
    }
    return false;
}
inline std::string_view TrimView(std::string_view text, Blank blank) {
    while (!text.empty() && IsBlank(text.front(), blank)) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back(), blank)) text.remove_suffix(1);
    return text;
}
inline std::string Trim(std::string_view text, Blank blank) {
    return std::string(TrimView(text, blank));
}

// The characters of UTF-8 text; text that is not valid UTF-8 counts its bytes.
std::size_t Utf8Length(std::string_view text);

// Outside bytes as widget text: valid UTF-8 stays as it is, any other byte is
// taken as the ISO-8859-1 character of its value.
std::string AsUtf8(std::string_view bytes);

// The decimal point of every number the program reads or writes.
inline constexpr char kDecimalSeparator = '.';

// A decimal number ("14.070", "-3", "1e3") with '.' as decimal point,
// blanks around it allowed; nothing for any other text or a non-finite value.
std::optional<double> TextToFloat(std::string_view text);

// Holds the decimal separator, is at least minLength long and reads as a
// number above 0.1: a frequency in MHz.
bool IsValidFreq(std::string_view text, std::size_t minLength);

}  // namespace platform
