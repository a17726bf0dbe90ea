// What the settings dialog shows and changes besides the keys it reads at
// the moment: the program's values in memory, and the plain rules of its
// boxes (lists, the fldigi program file, the CW centre frequency, the
// contest start).
#pragma once

#include <array>
#include <ctime>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace settings {

// The program's current values that the dialog loads and, on OK, replaces.
// The application copies them in before the dialog opens and takes them
// back from the settings-changed event.
struct Values {
    std::string My_Call = "MYCALL";
    std::string Log_File;
    bool Real_Reports = false;
    std::string My_Locator;
    std::string Ant_1, Ant_2;
    bool Auto_Parse = false;
    bool Auto_Spot = false;

    std::string Radio;
    int RadioModel = -1;  // position in kRadioNames, -1 none
    bool Rev_2_04 = false;
    bool CW_Rev = false;
    bool Enable_PowerMate = false;
    bool ComPortSet = false;  // Com_Port holds text: the Connect button can be used

    bool Contest_mode = false;
    std::string Contest_start_date, Contest_start_time;
    std::string ContestStart;  // yyyymmddhhnnss in contest mode
    int Duplicate_check = 0;
    bool Increment_exchange = true;
    std::array<bool, 4> Alerts{};  // Alert_0 .. Alert_3

    std::string eQSL_Call, eQSL_Password;
    int Auto_eQSL = 0;

    bool Use_Soundcard = false;
    std::string Sound_Device = "/dev/dsp";
    bool CW_Waterfall = false;
    int CW_Center_Freq = 800;
    bool PSK_Waterfall = false;
    bool Use_K3_DSP = false;

    std::string DX_Cluster_Host, DX_Cluster_Port, DX_Cluster_Login, DX_Cluster_Password;

    bool Use_Fldigi = false;
    std::string LookupHint1, LookupHint2;
    int TX_Charset = 12;

    bool operator==(const Values&) const = default;
};

// Passwords are printed as whether they are set, never as text.
std::ostream& operator<<(std::ostream& out, const Values& v);

inline constexpr std::array<const char*, 3> kRadioNames = {"Elecraft K2", "Elecraft K3",
                                                           "Elecraft KX3"};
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

// Defaults of the keys the dialog reads itself.
namespace defaults {
inline constexpr const char Power[] = "10";
inline constexpr int Speed = 38400;
inline constexpr int K2Speed = 4800;
inline constexpr int CW_Center_Freq = 800;
inline constexpr const char LookupURL1[] = "https://hamcall.net/call?entry=";
inline constexpr const char LookupURL2[] = "https://www.qrz.com/db/";
inline constexpr const char LookupHint1[] = "Lookup call at HamCall.net";
inline constexpr const char LookupHint2[] = "Lookup call at QRZ.com";
inline constexpr const char eQSL_URL[] = "https://www.eqsl.cc";
inline constexpr const char Update_Host[] = "";
inline constexpr int Rig_Server_Port = 4532;
}  // namespace defaults

// The encoding box lists the code pages 1 to 13; TX_Charset 0 shows no item.
std::vector<std::string> EncodingItems();
int EncodingIndexOf(int txCharset);
int TxCharsetOf(int encodingIndex);

// The file an fldigi path names: the text up to and including ".EXE" (in any
// case) when it holds that, otherwise the whole text.
std::string FldigiProgramFile(std::string_view path);

// The CW centre frequency a box text stands for: its number, 800 when the
// text is empty or not a number.
int CwCenterFreqOf(std::string_view text);

// Today's UTC date "yyyy-mm-dd" and the time "hh:nn", with the program's
// date and time separators.
std::string ContestDateText(std::time_t nowUtc);
std::string ContestTimeText(std::time_t nowUtc);
// yyyymmddhhnnss: the digits of date and time, then "00".
std::string MakeContestStart(std::string_view date, std::string_view time);

// The ASCII letters a-z of a call as capitals.
std::string UpperCall(std::string_view call);

// What the cluster chooser gives for the host and port boxes; a part left
// empty leaves its box alone.
struct ClusterNode {
    std::optional<std::string> Host;
    std::optional<std::string> Port;
};

}  // namespace settings
