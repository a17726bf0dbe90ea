// The settings read once when the main window is first shown and kept in
// memory for the run; subsystems read them here, never from the store.
#pragma once

#include <array>
#include <ctime>
#include <iosfwd>
#include <string>

namespace config {

class ConfigStore;

inline constexpr const char kSettingsSection[] = "Settings";

// The radio list of the settings dialog; a model's number is its position in it.
inline constexpr std::array<const char*, 3> kRadioNames = {"Elecraft K2", "Elecraft K3",
                                                           "Elecraft KX3"};
// The radio the "Radio" setting names; what each model can do is asked in
// radio/radio_model.h.
enum class Model { None = -1, K2 = 0, K3 = 1, KX3 = 2 };
// None when the text is empty or not in the list.
Model RadioModelOf(const std::string& radio);
// Power as watts: the text as an integer, 0 when it is not one.
int PowerWattsOf(const std::string& power);
// yyyymmddhhnnss from a contest start date and time: their digits, then "00".
std::string MakeContestStart(const std::string& date, const std::string& time);
// Days to add to local time to get UTC at the given moment.
double ComputeUtcOffset(std::time_t now);

// Defaults named after their keys: the initializers of Settings, and for the
// few owners that need a key's default itself.
namespace defaults {
inline constexpr int FormState = 2;
inline constexpr int DXClusterWin_FormState = 0;
inline constexpr const char My_Call[] = "MYCALL";
inline constexpr const char Power[] = "10";
inline constexpr bool Backup_Log = false;
inline constexpr bool DX_Cluster_ShowInfo = false;
inline constexpr bool DXCluster_Show = true;  // DXCluster_Show_All, each band and mode, All_Modes
inline constexpr bool DXCluster_All_Spots = true;
inline constexpr int DXCluster_Local = 1000;
// Com_Port has no default: at start a missing key hides the Connect button;
// the connect itself falls back to this.
inline constexpr const char Com_Port[] = "COM 2";
inline constexpr int Speed = 38400;
inline constexpr bool Comm_Trace = false;
inline constexpr int Last_DMode = 2;
inline constexpr int CW_Center_Freq = 800;
inline constexpr const char Sound_Device[] = "/dev/dsp";
inline constexpr int Duplicate_check = 0;
inline constexpr bool Increment_exchange = true;
inline constexpr int Auto_eQSL = 0;
inline constexpr int FontSize = 8;  // Font/Size when Font/Name is present
inline constexpr const char LookupURL1[] = "https://hamcall.net/call?entry=";
inline constexpr const char LookupURL2[] = "https://www.qrz.com/db/";
inline constexpr const char LookupHint1[] = "Lookup call at HamCall.net";
inline constexpr const char LookupHint2[] = "Lookup call at QRZ.com";
// Rig sharing: off unless switched on, and on this machine only unless the
// operator names another address.
inline constexpr bool Rig_Server = false;
inline constexpr int Rig_Server_Port = 4532;
inline constexpr const char Rig_Server_Address[] = "127.0.0.1";
inline constexpr const char Net_Broker[] = "127.0.0.1";
inline constexpr int Net_Port = 1883;
// The antenna rotator: off until switched on, a rotctld on this machine.
inline constexpr bool Rotator = false;
inline constexpr const char Rotator_Host[] = "127.0.0.1";
inline constexpr int Rotator_Port = 4533;
// Contest aids: the call list of hamradio-files where Debian puts it, no
// call history until one is chosen, band map spots kept for 30 minutes.
inline constexpr bool SCP_Show = false;
inline constexpr const char SCP_File[] = "/usr/share/hamradio-files/MASTER.SCP";
inline constexpr int Band_Map_Age = 30;  // minutes
inline constexpr const char eQSL_URL[] = "https://www.eqsl.cc";
// LoTW: tqsl from PATH, a hung one ended after two minutes, the service's
// own report address. The call book is off until a service is chosen.
inline constexpr const char TQSL_Path[] = "tqsl";
inline constexpr int LoTW_Timeout = 120;  // seconds
inline constexpr const char LoTW_URL[] = "https://lotw.arrl.org/lotwuser";
inline constexpr const char Lookup_Service[] = "None";
// fldigi's own default XML-RPC port.
inline constexpr int Fldigi_Port = 7362;
// The WSJT-X link: off unless switched on, at the address and port WSJT-X
// sends to unless told otherwise; the background colours of its marks.
inline constexpr bool WSJTX_UDP = false;
inline constexpr int WSJTX_UDP_Port = 2237;
inline constexpr const char WSJTX_UDP_Address[] = "127.0.0.1";
inline constexpr const char WSJTX_Color_New_Country[] = "#FF60FF";
inline constexpr const char WSJTX_Color_New_Band_Country[] = "#FFB040";
inline constexpr const char WSJTX_Color_Worked[] = "#B0B0B0";
}  // namespace defaults

// The log file and the macro set a new data folder starts with.
std::string DefaultLogFile(const std::string& dataFolder);
std::string DefaultMacroFile(const std::string& dataFolder);

// The log file's name with its extension replaced by ".bak" (Backup_File).
std::string DefaultBackupFile(const std::string& logFile);

// What the start defaults depend on.
struct StartContext {
    std::string DataFolder;  // with its trailing "/"
    int SystemCharset = 12;  // the code page detected from the locale
    std::time_t NowUtc = 0;  // the moment of start
    double UtcOffset = 0;    // ComputeUtcOffset(NowUtc)

    static StartContext FromSystem(const std::string& dataFolder, int systemCharset);
};

// Every value the program keeps under a key of the section "Settings" (see
// config/settings_table.cpp for the key, the default and where the settings
// dialog shows each), and the values derived from them. A field's initializer
// is its key's default unless the table gives one that depends on the start.
struct Settings {
    int FormState = defaults::FormState;
    std::string LookupHint1 = defaults::LookupHint1;
    std::string LookupHint2 = defaults::LookupHint2;
    std::string Com_Port;     // empty: the Connect button hides; the connect takes "COM 2"
    bool ComPortSet = false;  // derived: Com_Port holds text

    std::string Radio;
    Model RadioModel = Model::None;  // derived from Radio
    bool CW_Rev = false;
    bool Enable_PowerMate = false;
    bool Auto_Parse = false;
    bool Auto_Spot = false;
    bool Rev_2_04 = false;  // key "Rev_2.04"
    std::string My_Call = defaults::My_Call;
    std::string My_Locator;
    std::string Power = defaults::Power;
    int PowerWatts = 10;  // derived from Power
    std::string Ant_1, Ant_2;
    std::array<std::string, 3> AntennaNames;  // derived: [1] and [2] used
    bool Real_Reports = false;

    // Read only in contest mode; otherwise they keep these values.
    bool Contest_mode = false;
    int Duplicate_check = defaults::Duplicate_check;
    bool Increment_exchange = defaults::Increment_exchange;
    std::string Contest_start_date;  // yyyy/mm/dd
    std::string Contest_start_time;  // hh:nn
    std::string ContestStart;        // derived: yyyymmddhhnnss, empty outside contest mode
    bool Alert_0 = false, Alert_1 = false, Alert_2 = false, Alert_3 = false;
    // The sent exchange as it was left, restored in contest mode.
    std::string Contest_exchange;

    bool CW_Uppercase_1 = false;
    bool CW_Uppercase_2 = false;

    std::string eQSL_Call;
    std::string eQSL_Password;
    int Auto_eQSL = defaults::Auto_eQSL;
    std::string eQSL_URL = defaults::eQSL_URL;
    std::string DX_Cluster_Host;
    std::string DX_Cluster_Port;
    std::string DX_Cluster_Login;
    std::string DX_Cluster_Password;
    bool DX_Cluster_ShowInfo = defaults::DX_Cluster_ShowInfo;

    bool Use_Soundcard = false;
    bool Use_K3_DSP = false;
    bool Use_Fldigi = false;
    std::string Fldigi;                       // the program and its arguments
    int Fldigi_Port = defaults::Fldigi_Port;  // its XML-RPC server on this computer
    bool CW_Waterfall = false;
    bool CwWaterfallOn = false;  // derived
    int CW_Center_Freq = defaults::CW_Center_Freq;
    bool PSK_Waterfall = false;
    bool PskWaterfallOn = false;  // derived

    int RX_Charset = 12;
    int TX_Charset = 12;
    std::string Sound_Device = defaults::Sound_Device;
    std::string Log_File;
    bool Backup_Log = defaults::Backup_Log;
    std::string Backup_File;  // empty: beside the log file (DefaultBackupFile)
    std::string Default_Macros;
    // The macro sets last used in CW and in the data modes; empty: none chosen.
    std::string CW_Macros;
    std::string Data_Macros;
    bool Update_Check = false;
    std::string Update_Host;

    int Speed = defaults::Speed;
    bool Comm_Trace = defaults::Comm_Trace;
    int Last_DMode = defaults::Last_DMode;
    std::string LookupURL1 = defaults::LookupURL1;
    std::string LookupURL2 = defaults::LookupURL2;
    std::string Web_Browser;

    bool Rig_Server = defaults::Rig_Server;
    int Rig_Server_Port = defaults::Rig_Server_Port;
    std::string Rig_Server_Address = defaults::Rig_Server_Address;

    // The station network: positions of one station sharing a log through a broker.
    bool Net_Enabled = false;
    std::string Net_Broker = defaults::Net_Broker;
    int Net_Port = defaults::Net_Port;
    std::string Net_User;
    std::string Net_Password;
    bool Net_TLS = false;
    std::string Net_CA_File;
    std::string Net_Station;  // default: the host name
    std::string Net_Log;
    bool Net_Master = false;
    bool Rotator = defaults::Rotator;
    std::string Rotator_Host = defaults::Rotator_Host;
    int Rotator_Port = defaults::Rotator_Port;

    bool SCP_Show = defaults::SCP_Show;
    std::string SCP_File = defaults::SCP_File;
    std::string Call_History_File;
    int Band_Map_Age = defaults::Band_Map_Age;

    std::string TQSL_Path = defaults::TQSL_Path;
    std::string LoTW_Location;  // tqsl's station location; required for an upload
    int LoTW_Timeout = defaults::LoTW_Timeout;
    bool LoTW_Auto_Upload = false;  // upload after each contact
    std::string LoTW_URL = defaults::LoTW_URL;
    std::string LoTW_User;
    std::string LoTW_Password;
    std::string LoTW_Since;  // yyyy-mm-dd of the last download of confirmations
    std::string Lookup_Service = defaults::Lookup_Service;  // None, QRZ.com, HamQTH
    std::string Lookup_User;
    std::string Lookup_Password;
    std::string Lookup_URL;  // empty: the chosen service's own address
    bool Lookup_In_Contest = false;
    bool WSJTX_UDP = defaults::WSJTX_UDP;
    int WSJTX_UDP_Port = defaults::WSJTX_UDP_Port;
    std::string WSJTX_UDP_Address = defaults::WSJTX_UDP_Address;  // a multicast group is joined
    // "#RRGGBB"; empty: that mark is not shown.
    std::string WSJTX_Color_New_Country = defaults::WSJTX_Color_New_Country;
    std::string WSJTX_Color_New_Band_Country = defaults::WSJTX_Color_New_Band_Country;
    std::string WSJTX_Color_Worked = defaults::WSJTX_Color_Worked;

    double UtcOffset = 0;  // from the start context

    bool operator==(const Settings&) const = default;
};

// Passwords are printed as whether they are set, never as text.
std::ostream& operator<<(std::ostream& out, const Settings& s);

// Reads every key of the settings table in its order, with its default;
// contest keys only in contest mode. Then the derived values.
Settings ReadStartSettings(const ConfigStore& store, const StartContext& ctx);
// The values derived from the stored ones (RadioModel, PowerWatts, ...).
void DeriveSettings(Settings& s);

}  // namespace config
