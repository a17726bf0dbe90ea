/*
 * Ties each stored key to a member of Settings through one constant table, whose rows also carry
 * the place in the dialog, flags and, for some, a function that computes a default at start.
 * Reading, writing, comparing and printing a setting visit the row's member pointer, so the
 * field's type selects the store call or the text form. ReadStartSettings goes through the rows
 * from top to bottom while filling one Settings, and later rows rely on fields read by earlier
 * ones, so the order of the table matters. Derived fields have no rows; DeriveSettings computes
 * them once the stored fields are in place. ChangedKeys and StoreChangedSettings walk the same
 * table to find what differs between two Settings.
 */
#include "config/settings_table.h"

#include <algorithm>
#include <ctime>
#include <unistd.h>

#include "config/config_store.h"

namespace config {

namespace {

using S = Settings;

// The rows share these constants as the first part of their dialog place, so rows that belong
// together cannot drift apart through a spelling difference.
constexpr std::string_view kLogging = "Logging", kRadio = "Radio control", kContest = "Contest",
                           kEqsl = "eQSL", kSound = "Soundcard", kCluster = "DX Cluster",
                           kDigimode = "Digimode software", kLookups = "Lookups", kMisc = "Misc",
                           kNet = "Network", kOnline = "Online";

// Makes the default cluster login from the call: "MYCALL" becomes "mycall". Bytes outside A to Z
// stay as they are, so the result does not depend on the locale and multi-byte characters are not
// damaged.
std::string ToLowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The host name as a position's name: letters, digits, '.', '_' and '-'.
std::string HostName() {
    // The buffer starts as zeros and gethostname is told it is one byte shorter, so the last byte
    // stays zero. The loop below needs that, because a name cut to fit may come back without a
    // terminator.
    char buf[256] = {};
    // A failed call and an empty name both give "position", so the default for Net_Station is
    // never empty.
    if (::gethostname(buf, sizeof buf - 1) != 0 || buf[0] == 0) return "position";
    std::string out;
    // The name is cut after 32 characters; a longer host name loses its end.
    for (const char* p = buf; *p && out.size() < 32; ++p) {
        const char c = *p;
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        // Each unsuitable byte is replaced rather than dropped, so the length is kept: "shack pc"
        // becomes "shack-pc". A non-ASCII character in UTF-8 gives one '-' for each of its bytes.
        out += ok ? c : '-';
    }
    return out;
}

// Used for the default contest start, which is therefore in UTC whatever the local time zone is:
// 14:05 UTC with "%H:%M" gives "14:05".
std::string FormatUtc(std::time_t t, const char* format) {
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    // strftime returns the length without the terminator, or 0 when the text does not fit, in
    // which case the result is an empty string. The formats used in the table need at most a dozen
    // or so of the 32 bytes.
    size_t n = std::strftime(buf, sizeof buf, format, &tm);
    return std::string(buf, n);
}

// Rows name only what they have; the rest takes its default.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
// clang-format off
constexpr SettingRow kTable[] = {
    {"FormState", &S::FormState},
    {"LookupHint1", &S::LookupHint1, {kLookups, "", "edLookupHint1"}, kOpensFromStore},
    {"LookupHint2", &S::LookupHint2, {kLookups, "", "edLookupHint2"}, kOpensFromStore},
    {"Com_Port", &S::Com_Port, {kRadio, "", "cbComPort"}, kOpensFromStore},

    {"Radio", &S::Radio, {kRadio, "", "cbRadio", "", Shown::ByDialog}},
    {"CW_Rev", &S::CW_Rev, {kRadio, "", "cbCWRev", "", Shown::Checked}, kOpensFromStore},
    {"Enable_PowerMate", &S::Enable_PowerMate, {kRadio, "", "cbPowerMate", "", Shown::Checked}},
    {"Auto_Parse", &S::Auto_Parse, {kLogging, "", "cbAutoParse", "", Shown::Checked}, kOpensFromStore},
    {"Auto_Spot", &S::Auto_Spot, {kLogging, "", "cbAutoSpot", "", Shown::Checked}, kOpensFromStore},
    // Only the K2 has it: the dialog keeps the value for the other radios.
    {"Rev_2.04", &S::Rev_2_04, {kRadio, "", "cbRev204", "", Shown::Checked}, kStoredWhenChanged},
    {"My_Call", &S::My_Call, {kLogging, "", "edMyCall"}},
    {"My_Locator", &S::My_Locator, {kLogging, "", "edLocator"}},
    {"Power", &S::Power, {kLogging, "", "edPwr"}, kOpensFromStore},
    {"Ant_1", &S::Ant_1, {kLogging, "", "edAnt1"}},
    {"Ant_2", &S::Ant_2, {kLogging, "", "edAnt2"}},
    {"Real_Reports", &S::Real_Reports, {kLogging, "", "cbRpts", "", Shown::Checked}},

    {"Contest_mode", &S::Contest_mode, {kContest, "", "cbContest", "", Shown::Checked}},
    {"Duplicate_check", &S::Duplicate_check, {kContest, "", "rgDuplicates", "", Shown::ItemIndex},
     kContestOnly},
    {"Increment_exchange", &S::Increment_exchange, {kContest, "", "cbIncExch", "", Shown::Checked},
     kContestOnly},
    {"Contest_start_date", &S::Contest_start_date,
     {kContest, "", "edContestStartDate", "", Shown::ByDialog},
     kContestOnly | kRemovedOutsideContest | kOpensFromStore,
     [](S& s, const StartContext& c) { s.Contest_start_date = FormatUtc(c.NowUtc, "%Y/%m/%d"); }},
    {"Contest_start_time", &S::Contest_start_time,
     {kContest, "", "edContestStartTime", "", Shown::ByDialog},
     kContestOnly | kRemovedOutsideContest | kOpensFromStore,
     [](S& s, const StartContext& c) { s.Contest_start_time = FormatUtc(c.NowUtc, "%H:%M"); }},
    {"Alert_0", &S::Alert_0, {kContest, "", "cgAlerts0", "", Shown::Checked}, kContestOnly},
    {"Alert_1", &S::Alert_1, {kContest, "", "cgAlerts1", "", Shown::Checked}, kContestOnly},
    {"Alert_2", &S::Alert_2, {kContest, "", "cgAlerts2", "", Shown::Checked}, kContestOnly},
    {"Alert_3", &S::Alert_3, {kContest, "", "cgAlerts3", "", Shown::Checked}, kContestOnly},
    {"Contest_exchange", &S::Contest_exchange},

    {"CW_Uppercase_1", &S::CW_Uppercase_1},
    {"CW_Uppercase_2", &S::CW_Uppercase_2},

    {"eQSL_Call", &S::eQSL_Call, {kEqsl, "", "edEQSLUser"}},
    {"eQSL_Password", &S::eQSL_Password, {kEqsl, "", "edEQSLPassword"}, kSecret},
    {"Auto_eQSL", &S::Auto_eQSL, {kEqsl, "", "cbAutoEQSL", "", Shown::ItemIndex}},
    {"eQSL_URL", &S::eQSL_URL, {kEqsl, "gbEQSL", "edEQSLURL", "eQSL service:"}, kOpensFromStore},
    {"DX_Cluster_Host", &S::DX_Cluster_Host, {kCluster, "", "edHost"}},
    {"DX_Cluster_Port", &S::DX_Cluster_Port, {kCluster, "", "edPort"}},
    {"DX_Cluster_Login", &S::DX_Cluster_Login, {kCluster, "", "edUserID"}, 0,
     [](S& s, const StartContext&) { s.DX_Cluster_Login = ToLowerAscii(s.My_Call); }},
    {"DX_Cluster_Password", &S::DX_Cluster_Password, {kCluster, "", "edPassword"}, kSecret},
    {"DX_Cluster_ShowInfo", &S::DX_Cluster_ShowInfo,
     {kCluster, "", "cbShowInfo", "", Shown::Checked}, kOpensFromStore},

    {"Use_Soundcard", &S::Use_Soundcard, {kSound, "", "cbUseSoundcard", "", Shown::Checked}},
    {"Use_K3_DSP", &S::Use_K3_DSP, {kSound, "", "cbUseK3DSP", "", Shown::Checked}},
    {"Use_Fldigi", &S::Use_Fldigi, {kDigimode, "", "cbUseFldigi", "", Shown::Checked},
     kOpensFromStore},
    {"Fldigi", &S::Fldigi, {kDigimode, "", "edFldigiPath"}, kOpensFromStore},
    {"Fldigi_Port", &S::Fldigi_Port,
     {kDigimode, "", "edFldigiPort", "XML-RPC port:", Shown::Text, 64}},
    {"CW_Waterfall", &S::CW_Waterfall, {kSound, "", "cbCWWaterfall", "", Shown::Checked}},
    {"CW_Center_Freq", &S::CW_Center_Freq, {kSound, "", "cbCWCenterFreq", "", Shown::ByDialog}},
    {"PSK_Waterfall", &S::PSK_Waterfall, {kSound, "", "cbPSKWaterfall", "", Shown::Checked}},

    {"RX_Charset", &S::RX_Charset, {}, 0,
     [](S& s, const StartContext& c) { s.RX_Charset = c.SystemCharset; }},
    {"TX_Charset", &S::TX_Charset, {kMisc, "", "cbEncoding", "", Shown::ByDialog}, 0,
     [](S& s, const StartContext& c) { s.TX_Charset = c.SystemCharset; }},
    {"Sound_Device", &S::Sound_Device, {kSound, "", "cbRxSoundCard", "", Shown::ByDialog}},
    {"Log_File", &S::Log_File, {kLogging, "", "edLogFile"}, kStoredWhenChanged,
     [](S& s, const StartContext& c) { s.Log_File = DefaultLogFile(c.DataFolder); }},
    {"Backup_Log", &S::Backup_Log, {kLogging, "", "cbBackupLog", "", Shown::Checked},
     kOpensFromStore},
    {"Backup_File", &S::Backup_File, {kLogging, "", "edBackupFile", "", Shown::ByDialog},
     kOpensFromStore},
    {"Default_Macros", &S::Default_Macros, {}, 0,
     [](S& s, const StartContext& c) { s.Default_Macros = DefaultMacroFile(c.DataFolder); }},
    {"CW_Macros", &S::CW_Macros},
    {"Data_Macros", &S::Data_Macros},
    {"Update_Check", &S::Update_Check},

    {"Speed", &S::Speed, {kRadio, "", "cbSpeed", "", Shown::ByDialog}, kOpensFromStore},
    {"Comm_Trace", &S::Comm_Trace, {kRadio, "", "cbCommTrace", "", Shown::Checked},
     kOpensFromStore},
    {"Last_DMode", &S::Last_DMode},
    {"LookupURL1", &S::LookupURL1, {kLookups, "", "edLookupURL1"}, kOpensFromStore},
    {"LookupURL2", &S::LookupURL2, {kLookups, "", "edLookupURL2"}, kOpensFromStore},
    {"Web_Browser", &S::Web_Browser, {kMisc, "", "edWebBrowser"}, kOpensFromStore},
    {"Rig_Server", &S::Rig_Server,
     {kRadio, "gbRadio", "cbRigServer", "Serve the radio to other programs", Shown::Checked},
     kOpensFromStore},
    {"Rig_Server_Port", &S::Rig_Server_Port,
     {kRadio, "gbRadio", "edRigServerPort", "Server port:", Shown::Text, 64}, kOpensFromStore},
    {"Rig_Server_Address", &S::Rig_Server_Address,
     {kRadio, "gbRadio", "edRigServerAddress", "Server address:", Shown::Text, 140},
     kOpensFromStore},
    {"Net_Enabled", &S::Net_Enabled,
     {kNet, "", "cbNetEnabled", "Join the station network", Shown::Checked}},
    {"Net_Broker", &S::Net_Broker, {kNet, "", "edNetBroker", "Broker:", Shown::Text, 140}},
    {"Net_Port", &S::Net_Port, {kNet, "", "edNetPort", "Port:", Shown::Text, 64}},
    {"Net_User", &S::Net_User, {kNet, "", "edNetUser", "User:", Shown::Text, 140}},
    {"Net_Password", &S::Net_Password, {kNet, "", "edNetPassword", "Password:", Shown::Text, 140},
     kSecret},
    {"Net_TLS", &S::Net_TLS, {kNet, "", "cbNetTLS", "Use TLS", Shown::Checked}},
    {"Net_CA_File", &S::Net_CA_File, {kNet, "", "edNetCAFile", "Broker's CA file:"}},
    {"Net_Station", &S::Net_Station, {kNet, "", "edNetStation", "This position:", Shown::Text, 140},
     0, [](S& s, const StartContext&) { s.Net_Station = HostName(); }},
    {"Net_Log", &S::Net_Log, {kNet, "", "edNetLog", "Shared log:", Shown::Text, 140}},
    {"Net_Master", &S::Net_Master,
     {kNet, "", "cbNetMaster", "Issue serial numbers (master)", Shown::Checked}},
    {"Rotator", &S::Rotator,
     {kRadio, "gbRadio", "cbRotator", "Turn the antenna with rotctld", Shown::Checked},
     kOpensFromStore},
    {"Rotator_Host", &S::Rotator_Host,
     {kRadio, "gbRadio", "edRotatorHost", "Rotator host:", Shown::Text, 140}, kOpensFromStore},
    {"Rotator_Port", &S::Rotator_Port,
     {kRadio, "gbRadio", "edRotatorPort", "Rotator port:", Shown::Text, 64}, kOpensFromStore},
    {"Update_Host", &S::Update_Host, {kMisc, "gbPropagation", "edUpdateHost", "Update host:"},
     kOpensFromStore},
    {"SCP_File", &S::SCP_File, {kContest, "", "edSCPFile", "Call list (SCP):"}},
    {"Call_History_File", &S::Call_History_File,
     {kContest, "", "edCallHistoryFile", "Call history:"}},
    {"SCP_Show", &S::SCP_Show,
     {kContest, "", "cbSCPShow", "Show partial call check", Shown::Checked}},
    {"Band_Map_Age", &S::Band_Map_Age,
     {kContest, "", "edBandMapAge", "Band map age (min):", Shown::Text, 48}},

    {"TQSL_Path", &S::TQSL_Path, {kOnline, "gbLoTW", "edTQSLPath", "tqsl program:", Shown::Text, 180}},
    {"LoTW_Location", &S::LoTW_Location,
     {kOnline, "gbLoTW", "edLoTWLocation", "Station location:", Shown::Text, 180}},
    {"LoTW_Timeout", &S::LoTW_Timeout,
     {kOnline, "gbLoTW", "edLoTWTimeout", "tqsl time-out (s):", Shown::Text, 48}},
    {"LoTW_Auto_Upload", &S::LoTW_Auto_Upload,
     {kOnline, "gbLoTW", "cbLoTWAutoUpload", "Upload after each contact", Shown::Checked}},
    {"LoTW_URL", &S::LoTW_URL, {kOnline, "gbLoTW", "edLoTWURL", "Report address:", Shown::Text, 180}},
    {"LoTW_User", &S::LoTW_User, {kOnline, "gbLoTW", "edLoTWUser", "LoTW user:", Shown::Text, 120}},
    {"LoTW_Password", &S::LoTW_Password,
     {kOnline, "gbLoTW", "edLoTWPassword", "LoTW password:", Shown::Text, 120}, kSecret},
    {"LoTW_Since", &S::LoTW_Since},
    {"Lookup_Service", &S::Lookup_Service, {kOnline, "gbCallbook", "cbLookupService"}},
    {"Lookup_User", &S::Lookup_User,
     {kOnline, "gbCallbook", "edLookupUser", "Call-book user:", Shown::Text, 120}},
    {"Lookup_Password", &S::Lookup_Password,
     {kOnline, "gbCallbook", "edLookupPassword", "Call-book password:", Shown::Text, 120}, kSecret},
    {"Lookup_URL", &S::Lookup_URL,
     {kOnline, "gbCallbook", "edLookupURL", "Call-book address:", Shown::Text, 180}},
    {"Lookup_In_Contest", &S::Lookup_In_Contest,
     {kOnline, "gbCallbook", "cbLookupInContest", "Also in contest mode", Shown::Checked}},
    {"WSJTX_UDP", &S::WSJTX_UDP,
     {kDigimode, "gbWSJTX", "cbWSJTX", "Log contacts from WSJT-X and mark its stations",
      Shown::Checked}},
    {"WSJTX_UDP_Port", &S::WSJTX_UDP_Port,
     {kDigimode, "gbWSJTX", "edWSJTXPort", "UDP port:", Shown::Text, 64}},
    {"WSJTX_UDP_Address", &S::WSJTX_UDP_Address,
     {kDigimode, "gbWSJTX", "edWSJTXAddress", "UDP address:", Shown::Text, 140}},
    {"WSJTX_Color_New_Country", &S::WSJTX_Color_New_Country,
     {kDigimode, "gbWSJTX", "edWSJTXNewCountry", "New country:", Shown::Text, 72}},
    {"WSJTX_Color_New_Band_Country", &S::WSJTX_Color_New_Band_Country,
     {kDigimode, "gbWSJTX", "edWSJTXNewBand", "New on the band:", Shown::Text, 72}},
    {"WSJTX_Color_Worked", &S::WSJTX_Color_Worked,
     {kDigimode, "gbWSJTX", "edWSJTXWorked", "Worked before:", Shown::Text, 72}},
};
// clang-format on
#pragma GCC diagnostic pop

}  // namespace

// The span refers to the constant table itself, so it stays valid for the whole run, and its order
// is the order in which ReadStartSettings reads.
std::span<const SettingRow> SettingsTable() { return kTable; }

// The match is exact, on the stored key and not the member's name: "Rev_2.04" is found, "Rev_2_04"
// is not. An unknown key gives null, which callers must check; a row that is found lives as long
// as the program and is not to be freed.
const SettingRow* FindSetting(std::string_view key) {
    for (const SettingRow& row : kTable)
        if (row.Key == key) return &row;
    return nullptr;
}

// The value already in the field serves as the default, so the caller must put the right default
// there first. Calling this again on a filled Settings would fall back to the current values, not
// to the initial ones.
void ReadSetting(const ConfigStore& store, const SettingRow& row, Settings& s) {
    std::visit(
        [&](auto member) {
            auto& field = s.*member;
            using T = std::remove_reference_t<decltype(field)>;
            // Only the branch for the member's type is compiled, which lets one lambda assign
            // three different types. The last branch takes whatever is neither string nor int as a
            // boolean, so a further field type needs its own branch here, in WriteSetting and in
            // ValueText.
            if constexpr (std::is_same_v<T, std::string>)
                field = store.ConfigGetString(kSettingsSection, row.Key, field);
            else if constexpr (std::is_same_v<T, int>)
                field = store.ConfigGetInteger(kSettingsSection, row.Key, field);
            else field = store.ConfigGetBoolean(kSettingsSection, row.Key, field);
        },
        row.Field);
}

// Changes the document in memory only; the file is written by the store's Flush or Save. An empty
// string removes the attribute, so the next read gives the default again: a cleared My_Call comes
// back as "MYCALL".
void WriteSetting(ConfigStore& store, const SettingRow& row, const Settings& s) {
    std::visit(
        [&](auto member) {
            // The field is const here, so T has to lose const as well as the reference. With const
            // left in, the comparison with int would fail and numbers would go to the boolean
            // branch.
            const auto& field = s.*member;
            using T = std::remove_cvref_t<decltype(field)>;
            if constexpr (std::is_same_v<T, std::string>)
                store.ConfigSetString(kSettingsSection, row.Key, field);
            else if constexpr (std::is_same_v<T, int>)
                store.ConfigSetInteger(kSettingsSection, row.Key, field);
            else store.ConfigSetBoolean(kSettingsSection, row.Key, field);
        },
        row.Field);
}

// Writes one key without comparing it to an earlier value. A key that has no row is ignored
// without any report, so a misspelt one stores nothing.
void StoreSetting(ConfigStore& store, const Settings& s, std::string_view key) {
    if (const SettingRow* row = FindSetting(key)) WriteSetting(store, *row, s);
}

// Compares the stored form, not its meaning: Power "10" and "10 " differ, although both give 10
// watts.
bool SameValue(const SettingRow& row, const Settings& a, const Settings& b) {
    return std::visit([&](auto member) { return a.*member == b.*member; }, row.Field);
}

// Returns passwords as plain text too. Code that prints the result must check kSecret itself, as
// the output operator for Settings does.
std::string ValueText(const SettingRow& row, const Settings& s) {
    // The return type is spelled out because std::visit needs the same type for every kind of
    // member, while the boolean branch yields a plain character pointer.
    return std::visit(
        [&](auto member) -> std::string {
            const auto& field = s.*member;
            using T = std::remove_cvref_t<decltype(field)>;
            if constexpr (std::is_same_v<T, std::string>) return field;
            else if constexpr (std::is_same_v<T, int>) return std::to_string(field);
            else return field ? "True" : "False";
        },
        row.Field);
}

// Gives the settings as they are with nothing stored. It runs the start defaults in table order
// like ReadStartSettings, so the login default finds My_Call already holding its initializer and
// becomes "mycall".
Settings DefaultSettings(const StartContext& ctx) {
    Settings s;
    s.UtcOffset = ctx.UtcOffset;
    // Contest_mode starts false and no start default changes it, so the contest-only rows are
    // passed over here and the contest start date and time stay empty.
    for (const SettingRow& row : kTable)
        if (row.StartDefault && (s.Contest_mode || !(row.Flags & kContestOnly)))
            row.StartDefault(s, ctx);
    DeriveSettings(s);
    return s;
}

// Needs an order that the table provides: Contest_mode stands before the contest-only rows, and
// My_Call before DX_Cluster_Login, whose default is made from it. Moving a row above one it
// depends on would make it see an initializer instead of the stored value.
Settings ReadStartSettings(const ConfigStore& store, const StartContext& ctx) {
    Settings s;
    // The offset has no key of its own, so it is copied from the context rather than read in the
    // loop.
    s.UtcOffset = ctx.UtcOffset;
    for (const SettingRow& row : kTable) {
        // A skipped row keeps its initializer even if the store holds a value: outside contest
        // mode Duplicate_check is 0 and Increment_exchange is true. Contest_exchange does not
        // carry the flag and is read in either mode.
        if ((row.Flags & kContestOnly) && !s.Contest_mode) continue;
        // Must come before the read, which uses the field as its fallback. With My_Call stored as
        // "N0CALL" the login is first set to "n0call", and a stored DX_Cluster_Login then replaces
        // it.
        if (row.StartDefault) row.StartDefault(s, ctx);
        ReadSetting(store, row, s);
    }
    // Only now are all source fields final; inside the loop the derived values would be computed
    // from a mix of stored values and initializers.
    DeriveSettings(s);
    return s;
}

// Works from the stored fields alone, so it can be repeated at will, and has to be repeated after
// a source field changes. UtcOffset is left untouched, as it comes from the start context.
void DeriveSettings(Settings& s) {
    s.ComPortSet = !s.Com_Port.empty();
    s.RadioModel = RadioModelOf(s.Radio);
    s.PowerWatts = PowerWattsOf(s.Power);
    // Element 0 stays empty so that antenna numbers 1 and 2 can be used directly as indexes.
    s.AntennaNames = {std::string(), s.Ant_1, s.Ant_2};
    // Outside contest mode the stamp is empty even if the date and time fields hold text. Without
    // this test, empty fields would still give "00".
    s.ContestStart =
        s.Contest_mode ? MakeContestStart(s.Contest_start_date, s.Contest_start_time) : "";
    // Each waterfall needs the sound card switched on as well as its own setting; the stored wish
    // is kept in its own field, so switching the card off does not lose it.
    s.CwWaterfallOn = s.Use_Soundcard && s.CW_Waterfall;
    s.PskWaterfallOn = s.Use_Soundcard && s.PSK_Waterfall;
}

// Collects the differing keys in table order. A changed derived value shows up only through its
// source: another radio gives "Radio", and there is no entry for RadioModel.
ChangedKeys::ChangedKeys(const Settings& before, const Settings& after) {
    for (const SettingRow& row : kTable)
        if (!SameValue(row, before, after)) keys_.push_back(row.Key);
}

// An unknown key gives the same false as an unchanged one, so the spelling must be that of the
// table.
bool ChangedKeys::Has(std::string_view key) const {
    return std::find(keys_.begin(), keys_.end(), key) != keys_.end();
}

// True as soon as one of the keys has changed; an empty list gives false.
bool ChangedKeys::HasAny(std::initializer_list<std::string_view> keys) const {
    return std::any_of(keys.begin(), keys.end(), [this](std::string_view k) { return Has(k); });
}

// The caller passes in saved what the store is known to hold. It is brought up to date row by row,
// so a second call with the same settings writes nothing. Flags are not consulted: a contest-only
// field that differs is written in either mode.
void StoreChangedSettings(ConfigStore& store, Settings& saved, const Settings& now) {
    for (const SettingRow& row : kTable) {
        // Leaving equal values alone also keeps defaults out of the file. An RX_Charset that came
        // from the locale and was not changed gets no entry, so the next start can detect it
        // afresh.
        if (SameValue(row, saved, now)) continue;
        WriteSetting(store, row, now);
        // Copies just this row's field, in step with the write above. The derived fields of saved
        // are not touched and follow only when DeriveSettings is run on it.
        std::visit([&](auto member) { saved.*member = now.*member; }, row.Field);
    }
}

}  // namespace config
