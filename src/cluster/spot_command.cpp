/*
 * Turns the operator's details of a spot into the comment text and the command line for the node.
 * BuildSpotComment takes the propagation code from PropModeCode, and SpotCommand puts a finished
 * comment behind frequency and call. Nothing is sent from here.
 */
#include "cluster/spot_command.h"

#include "cluster/spot_line.h"
#include "platform/text.h"

namespace cluster {

namespace {

std::string Trim(std::string_view s) {
    const std::size_t b = s.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    const std::size_t e = s.find_last_not_of(' ');
    return std::string(s.substr(b, e - b + 1));
}

}  // namespace

const std::vector<std::string>& PropModeNames() {
    static const std::vector<std::string> kNames = {"n/a",       "Auroral",    "EME",  "F2",
                                                    "Satellite", "Sporadic-E", "Tropo"};
    return kNames;
}

std::string PropModeCode(int position) {
    // The order must match PropModeNames, because both are indexed by the same position: 4 is
    // Satellite there and SAT here.
    static const char* const kCodes[] = {"", "AR", "EME", "F2", "SAT", "ES", "TR"};
    if (position < 0 || position >= static_cast<int>(std::size(kCodes))) return {};
    return kCodes[position];
}

bool PropModeAvailable(std::string_view spotGrid, std::string_view freqKHz) {
    if (spotGrid.size() < 4) return false;
    const auto khz = platform::TextToFloat(freqKHz);
    return khz && *khz >= 28000;
}

std::string BuildSpotComment(const SpotCommentInput& in) {
    std::string text;
    if (in.PropModeEnabled && in.PropModePosition > 0 && in.SpotGrid.size() >= 4)
        text = in.MyLocator + "<" + PropModeCode(in.PropModePosition) + ">" + in.SpotGrid;
    // Each part brings its own leading blank; without a path the text starts with one, which the
    // final Trim removes.
    if (!in.SpotName.empty()) text += " " + in.SpotName;
    if (in.DataModeClass) text += " " + in.SpotMode;
    if (!in.SpotReport.empty()) text += " " + in.SpotReport;
    return Trim(text);
}

std::string SpotCommand(std::string_view freq, std::string_view call, std::string_view comment) {
    std::string cmd = "dx ";
    cmd += freq;
    cmd += ' ';
    cmd += call;
    cmd += ' ';
    cmd += comment;
    // One command only: a line break pasted into a field would start a second one.
    for (char& c : cmd)
        if (c == '\r' || c == '\n') c = ' ';
    // Trimming comes before the line end is added, so blanks left by an empty comment or by
    // replaced line breaks at the end go too.
    return Trim(cmd) + "\r\n";
}

}  // namespace cluster
