#include "prop/prop_reply.h"

#include <algorithm>
#include <cctype>

namespace prop {

namespace {

constexpr std::uint32_t Rgb(int r, int g, int b) {
    return static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 |
           static_cast<std::uint32_t>(b);
}

}  // namespace

std::string PropUrlEncode(std::string_view text) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c <= 32 || c >= 127 ||
            std::string_view("\"%<>[]\\^_`{|}~").find(ch) != std::string_view::npos) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

std::string PropRequestUrl(const std::string& host, const std::string& call, const std::string& rig,
                           const std::string& version) {
    // The call goes unencoded, as the service expects; it is a checked call sign.
    return "http://" + host + "/tarvo_chk.php?call=" + call + "&rig=" + PropUrlEncode(rig) +
           "&platform=" + PropUrlEncode("Linux") + "&version=" + version;
}

std::string StripTags(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '<') {
            out += text[i];
            continue;
        }
        const size_t close = text.find('>', i + 1);
        if (close != std::string_view::npos) i = close;
    }
    return out;
}

int SplitReply(const std::string& body, PropFields& fields) {
    // The body's lines joined again with a line feed after each.
    std::string text;
    text.reserve(body.size() + 1);
    for (size_t i = 0; i < body.size(); ++i) {
        if (body[i] == '\r') {
            text += '\n';
            if (i + 1 < body.size() && body[i + 1] == '\n') ++i;
        } else {
            text += body[i];
        }
    }
    if (!text.empty() && text.back() != '\n') text += '\n';
    int filled = 0;
    size_t start = 0;
    for (; filled < 12; ++filled) {
        const size_t bar = text.find('|', start);
        if (bar == std::string::npos) break;
        fields[static_cast<size_t>(filled)] =
            StripTags(std::string_view(text).substr(start, bar - start));
        start = bar + 1;
    }
    return filled;
}

int TrendPicture(std::string_view text) {
    if (text.empty()) return 1;
    if (text.back() == '^') return 0;
    if (text.back() == 'v') return 2;
    return 1;
}

bool IsNewerVersion(std::string_view reported, std::string_view current) {
    return std::lexicographical_compare(
        current.begin(), current.end(), reported.begin(), reported.end(), [](char a, char b) {
            return static_cast<unsigned char>(a) < static_cast<unsigned char>(b);
        });
}

std::string PropHint(const PropFields& f) {
    return "SSN: " + f[Sunspots] + " SF: " + f[SolarFlux] + " A: " + f[AIndex] +
           " K: " + f[KIndex] + " Condx: " + f[Condition];
}

int ConditionPicture(std::string_view condition) {
    if (condition.empty()) return -1;
    switch (condition[0]) {
        case 'S': return 0;
        case 'D': return 1;
        case 'B': return 2;
        default: return -1;
    }
}

bool ForecastColour(std::string_view condition, std::uint32_t& rgb) {
    switch (ConditionPicture(condition)) {
        case 0: rgb = Rgb(0, 0, 0); return true;
        case 1: rgb = Rgb(128, 0, 0); return true;
        case 2: rgb = Rgb(255, 0, 0); return true;
        default: return false;
    }
}

BandCondition BandConditionOf(std::string_view field) {
    static const char* const kNames[] = {"Excellent", "Good", "Normal",
                                         "Fair",      "Poor", "Very poor"};
    static const std::uint32_t kColours[] = {Rgb(0, 255, 0), Rgb(0, 255, 0), Rgb(0, 128, 0),
                                             Rgb(0, 128, 0), Rgb(0, 0, 0),   Rgb(0, 0, 0)};
    bool number = !field.empty();
    size_t i = (!field.empty() && (field[0] == '-' || field[0] == '+')) ? 1 : 0;
    if (i == field.size()) number = false;
    long v = 0;
    for (; number && i < field.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(field[i]))) number = false;
        else v = std::min(v * 10 + (field[i] - '0'), 1000L);
    }
    if (!number) return {kNames[2], kColours[4]};
    if (field[0] == '-') v = 0;
    const size_t k = static_cast<size_t>(std::clamp(v, 0L, 5L));
    return {kNames[k], kColours[k]};
}

}  // namespace prop
