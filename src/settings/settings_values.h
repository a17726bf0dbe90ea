// The plain rules of the settings dialog's boxes: their lists, the CW
// centre frequency, the contest start.
#pragma once

#include <array>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/settings.h"

namespace settings {

inline constexpr std::array<const char*, 7> kSpeeds = {"4800",  "9600",  "14400", "19200",
                                                       "38400", "57600", "115200"};
inline constexpr std::array<const char*, 4> kSoundDevices = {"/dev/dsp", "/dev/dsp1", "/dev/dsp2",
                                                             "/dev/dsp3"};
inline constexpr std::array<const char*, 9> kCWCenterFreqs = {"400", "500", "550", "600", "650",
                                                              "700", "750", "800", "1000"};
inline constexpr std::array<const char*, 4> kAutoEQSL = {"No", "Yes", "Ask", "Smart"};
inline constexpr std::array<const char*, 3> kDuplicateChecks = {"Once only", "Once per band",
                                                                "Once / band / mode"};
inline constexpr std::array<const char*, 4> kAlertNames = {"New CQ zone", "New ITU zone",
                                                           "New country", "New prefix"};

// The K2's serial speed, which its box shows fixed.
inline constexpr int kK2Speed = 4800;

// The encoding box lists the code pages 1 to 13; TX_Charset 0 shows no item.
std::vector<std::string> EncodingItems();
int EncodingIndexOf(int txCharset);
int TxCharsetOf(int encodingIndex);

// The CW centre frequency a box text stands for: its number, 800 when the
// text is empty or not a number.
int CwCenterFreqOf(std::string_view text);

// Today's UTC date "yyyy-mm-dd" and the time "hh:nn", with the program's
// date and time separators.
std::string ContestDateText(std::time_t nowUtc);
std::string ContestTimeText(std::time_t nowUtc);
// The ASCII letters a-z of a call as capitals.
std::string UpperCall(std::string_view call);
// The same in small letters: the cluster login a call gives.
std::string LowerCall(std::string_view call);

// What the cluster chooser gives for the host and port boxes; a part left
// empty leaves its box alone.
struct ClusterNode {
    std::optional<std::string> Host;
    std::optional<std::string> Port;
};

// What OK makes of the values the dialog shows: opened are the values it
// opened with, shown what its controls hold as they close. The rules: the
// call in capitals; outside contest mode the contest keys keep their values;
// the K2's firmware box counts for the K2 only; a fldigi command whose program
// was not found keeps the old one and switches the link off; the waterfalls
// need the sound card; automatic eQSL needs a user; then the derived values.
config::Settings DecideSettings(const config::Settings& opened, config::Settings shown,
                                bool fldigiProgramFound);

}  // namespace settings
