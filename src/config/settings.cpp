#include "config/settings.h"

#include <algorithm>
#include <ostream>

#include "config/config_store.h"

namespace config {

namespace {

std::string ToLowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string FormatUtc(std::time_t t, const char* format) {
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    size_t n = std::strftime(buf, sizeof buf, format, &tm);
    return std::string(buf, n);
}

}  // namespace

Model RadioModelOf(const std::string& radio) {
    for (size_t i = 0; i < kRadioNames.size(); ++i)
        if (radio == kRadioNames[i]) return static_cast<Model>(i);
    return Model::None;
}

int PowerWattsOf(const std::string& power) {
    int w = 0;
    return ParseInteger(power, w) ? w : 0;
}

std::string MakeContestStart(const std::string& date, const std::string& time) {
    std::string stamp;
    for (char c : date + time)
        if (c >= '0' && c <= '9') stamp += c;
    return stamp + "00";
}

double ComputeUtcOffset(std::time_t now) {
    std::tm local{};
    localtime_r(&now, &local);
    return -static_cast<double>(local.tm_gmtoff) / 86400.0;
}

std::string DefaultLogFile(const std::string& dataFolder) { return dataFolder + "tarvo.log"; }

std::string DefaultMacroFile(const std::string& dataFolder) { return dataFolder + "default.macro"; }

std::string DefaultBackupFile(const std::string& logFile) {
    size_t dot = logFile.rfind('.');
    size_t slash = logFile.rfind('/');
    std::string base = logFile;
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) base.resize(dot);
    return base + ".bak";
}

StartContext StartContext::FromSystem(const std::string& dataFolder, int systemCharset) {
    StartContext ctx;
    ctx.DataFolder = dataFolder;
    ctx.SystemCharset = systemCharset;
    ctx.NowUtc = std::time(nullptr);
    ctx.UtcOffset = ComputeUtcOffset(ctx.NowUtc);
    return ctx;
}

Settings ReadStartSettings(const ConfigStore& store, const StartContext& ctx) {
    const char* S = kSettingsSection;
    auto str = [&](const char* key, const std::string& def) {
        return store.ConfigGetString(S, key, def);
    };
    auto num = [&](const char* key, int def) { return store.ConfigGetInteger(S, key, def); };
    auto flag = [&](const char* key, bool def) { return store.ConfigGetBoolean(S, key, def); };

    Settings s;
    s.UtcOffset = ctx.UtcOffset;
    s.FormState = num("FormState", defaults::FormState);
    s.LookupHint1 = str("LookupHint1", defaults::LookupHint1);
    s.LookupHint2 = str("LookupHint2", defaults::LookupHint2);
    s.ComPortSet = !str("Com_Port", "").empty();

    s.Radio = str("Radio", "");
    s.RadioModel = RadioModelOf(s.Radio);
    s.CW_Rev = flag("CW_Rev", false);
    s.Enable_PowerMate = flag("Enable_PowerMate", false);
    s.Auto_Parse = flag("Auto_Parse", false);
    s.Auto_Spot = flag("Auto_Spot", false);
    s.Rev_2_04 = flag("Rev_2.04", false);
    s.My_Call = str("My_Call", defaults::My_Call);
    s.My_Locator = str("My_Locator", "");
    s.Power = str("Power", defaults::Power);
    s.PowerWatts = PowerWattsOf(s.Power);
    s.Ant_1 = str("Ant_1", "");
    s.Ant_2 = str("Ant_2", "");
    s.AntennaNames = {std::string(), s.Ant_1, s.Ant_2};
    s.Real_Reports = flag("Real_Reports", false);

    s.Contest_mode = flag("Contest_mode", false);
    if (s.Contest_mode) {
        s.Duplicate_check = num("Duplicate_check", defaults::Duplicate_check);
        s.Increment_exchange = flag("Increment_exchange", defaults::Increment_exchange);
        s.Contest_start_date = str("Contest_start_date", FormatUtc(ctx.NowUtc, "%Y/%m/%d"));
        s.Contest_start_time = str("Contest_start_time", FormatUtc(ctx.NowUtc, "%H:%M"));
        s.ContestStart = MakeContestStart(s.Contest_start_date, s.Contest_start_time);
        s.Alert_0 = flag("Alert_0", false);
        s.Alert_1 = flag("Alert_1", false);
        s.Alert_2 = flag("Alert_2", false);
        s.Alert_3 = flag("Alert_3", false);
    }

    s.CW_Uppercase_1 = flag("CW_Uppercase_1", false);
    s.CW_Uppercase_2 = flag("CW_Uppercase_2", false);

    s.eQSL_Call = str("eQSL_Call", "");
    s.eQSL_Password = str("eQSL_Password", "");
    s.Auto_eQSL = num("Auto_eQSL", defaults::Auto_eQSL);
    s.DX_Cluster_Host = str("DX_Cluster_Host", "");
    s.DX_Cluster_Port = str("DX_Cluster_Port", "");
    s.DX_Cluster_Login = str("DX_Cluster_Login", ToLowerAscii(s.My_Call));
    s.DX_Cluster_Password = str("DX_Cluster_Password", "");

    s.Use_Soundcard = flag("Use_Soundcard", false);
    s.Use_K3_DSP = flag("Use_K3_DSP", false);
    s.Use_Fldigi = flag("Use_Fldigi", false);
    s.CW_Waterfall = flag("CW_Waterfall", false);
    s.CwWaterfallOn = s.Use_Soundcard && s.CW_Waterfall;
    s.CW_Center_Freq = num("CW_Center_Freq", defaults::CW_Center_Freq);
    s.PSK_Waterfall = flag("PSK_Waterfall", false);
    s.PskWaterfallOn = s.Use_Soundcard && s.PSK_Waterfall;

    s.RX_Charset = num("RX_Charset", ctx.SystemCharset);
    s.TX_Charset = num("TX_Charset", ctx.SystemCharset);
    s.Sound_Device = str("Sound_Device", defaults::Sound_Device);
    s.Log_File = str("Log_File", DefaultLogFile(ctx.DataFolder));
    s.Default_Macros = str("Default_Macros", DefaultMacroFile(ctx.DataFolder));
    s.Update_Check = flag("Update_Check", false);
    ReadContestAidSettings(store, s);
    return s;
}

void ReadContestAidSettings(const ConfigStore& store, Settings& s) {
    const char* S = kSettingsSection;
    s.SCP_Show = store.ConfigGetBoolean(S, "SCP_Show", defaults::SCP_Show);
    s.SCP_File = store.ConfigGetString(S, "SCP_File", defaults::SCP_File);
    s.Call_History_File =
        store.ConfigGetString(S, "Call_History_File", defaults::Call_History_File);
    s.Band_Map_Age = std::max(1, store.ConfigGetInteger(S, "Band_Map_Age", defaults::Band_Map_Age));
}

std::ostream& operator<<(std::ostream& out, const Settings& s) {
    auto secret = [](const std::string& v) { return v.empty() ? "(empty)" : "(set)"; };
    out << "Settings{FormState=" << s.FormState << " ComPortSet=" << s.ComPortSet
        << " LookupHint1=\"" << s.LookupHint1 << "\" LookupHint2=\"" << s.LookupHint2
        << "\" Radio=\"" << s.Radio << "\" RadioModel=" << static_cast<int>(s.RadioModel)
        << " CW_Rev=" << s.CW_Rev << " Enable_PowerMate=" << s.Enable_PowerMate
        << " Auto_Parse=" << s.Auto_Parse << " Auto_Spot=" << s.Auto_Spot
        << " Rev_2.04=" << s.Rev_2_04 << " My_Call=\"" << s.My_Call << "\" My_Locator=\""
        << s.My_Locator << "\" Power=\"" << s.Power << "\" PowerWatts=" << s.PowerWatts
        << " Ant_1=\"" << s.Ant_1 << "\" Ant_2=\"" << s.Ant_2 << "\" AntennaNames=[\""
        << s.AntennaNames[1] << "\",\"" << s.AntennaNames[2]
        << "\"] Real_Reports=" << s.Real_Reports << " Contest_mode=" << s.Contest_mode
        << " Duplicate_check=" << s.Duplicate_check
        << " Increment_exchange=" << s.Increment_exchange << " Contest_start_date=\""
        << s.Contest_start_date << "\" Contest_start_time=\"" << s.Contest_start_time
        << "\" ContestStart=\"" << s.ContestStart << "\" Alert_0..3=" << s.Alert_0 << s.Alert_1
        << s.Alert_2 << s.Alert_3 << " CW_Uppercase_1=" << s.CW_Uppercase_1
        << " CW_Uppercase_2=" << s.CW_Uppercase_2 << " eQSL_Call=\"" << s.eQSL_Call
        << "\" eQSL_Password=" << secret(s.eQSL_Password) << " Auto_eQSL=" << s.Auto_eQSL
        << " DX_Cluster_Host=\"" << s.DX_Cluster_Host << "\" DX_Cluster_Port=\""
        << s.DX_Cluster_Port << "\" DX_Cluster_Login=\"" << s.DX_Cluster_Login
        << "\" DX_Cluster_Password=" << secret(s.DX_Cluster_Password)
        << " Use_Soundcard=" << s.Use_Soundcard << " Use_K3_DSP=" << s.Use_K3_DSP
        << " Use_Fldigi=" << s.Use_Fldigi << " CW_Waterfall=" << s.CW_Waterfall
        << " CwWaterfallOn=" << s.CwWaterfallOn << " CW_Center_Freq=" << s.CW_Center_Freq
        << " PSK_Waterfall=" << s.PSK_Waterfall << " PskWaterfallOn=" << s.PskWaterfallOn
        << " RX_Charset=" << s.RX_Charset << " TX_Charset=" << s.TX_Charset << " Sound_Device=\""
        << s.Sound_Device << "\" Log_File=\"" << s.Log_File << "\" Default_Macros=\""
        << s.Default_Macros << "\" Update_Check=" << s.Update_Check << " SCP_Show=" << s.SCP_Show
        << " SCP_File=\"" << s.SCP_File << "\" Call_History_File=\"" << s.Call_History_File
        << "\" Band_Map_Age=" << s.Band_Map_Age << " UtcOffset=" << s.UtcOffset << "}";
    return out;
}

}  // namespace config
