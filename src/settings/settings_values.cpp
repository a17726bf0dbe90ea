#include "settings/settings_values.h"

#include <fmt/format.h>
#include <ostream>

#include "log/field_checks.h"
#include "terminal/code_pages.h"

namespace settings {

std::vector<std::string> EncodingItems() {
    std::vector<std::string> items;
    for (int page = 1; page < terminal::kCodePageCount; ++page)
        items.emplace_back(terminal::CodePageCaption(page));
    return items;
}

std::ostream& operator<<(std::ostream& out, const Values& v) {
    auto secret = [](const std::string& p) { return p.empty() ? "(empty)" : "(set)"; };
    out << "Values{My_Call=\"" << v.My_Call << "\" Log_File=\"" << v.Log_File
        << "\" Real_Reports=" << v.Real_Reports << " My_Locator=\"" << v.My_Locator
        << "\" Ant_1=\"" << v.Ant_1 << "\" Ant_2=\"" << v.Ant_2 << "\" Auto_Parse=" << v.Auto_Parse
        << " Auto_Spot=" << v.Auto_Spot << " Radio=\"" << v.Radio << "\" RadioModel=" << v.RadioModel
        << " Rev_2.04=" << v.Rev_2_04 << " CW_Rev=" << v.CW_Rev
        << " Enable_PowerMate=" << v.Enable_PowerMate << " ComPortSet=" << v.ComPortSet
        << " Contest_mode=" << v.Contest_mode << " Contest_start=\"" << v.Contest_start_date << " "
        << v.Contest_start_time << "\" ContestStart=\"" << v.ContestStart
        << "\" Duplicate_check=" << v.Duplicate_check << " Increment_exchange="
        << v.Increment_exchange << " Alerts=" << v.Alerts[0] << v.Alerts[1] << v.Alerts[2]
        << v.Alerts[3] << " eQSL_Call=\"" << v.eQSL_Call << "\" eQSL_Password="
        << secret(v.eQSL_Password) << " Auto_eQSL=" << v.Auto_eQSL
        << " Use_Soundcard=" << v.Use_Soundcard << " Sound_Device=\"" << v.Sound_Device
        << "\" CW_Waterfall=" << v.CW_Waterfall << " CW_Center_Freq=" << v.CW_Center_Freq
        << " PSK_Waterfall=" << v.PSK_Waterfall << " Use_K3_DSP=" << v.Use_K3_DSP
        << " DX_Cluster_Host=\"" << v.DX_Cluster_Host << "\" DX_Cluster_Port=\""
        << v.DX_Cluster_Port << "\" DX_Cluster_Login=\"" << v.DX_Cluster_Login
        << "\" DX_Cluster_Password=" << secret(v.DX_Cluster_Password)
        << " Use_Fldigi=" << v.Use_Fldigi << " LookupHint1=\"" << v.LookupHint1
        << "\" LookupHint2=\"" << v.LookupHint2 << "\" TX_Charset=" << v.TX_Charset << "}";
    return out;
}

int EncodingIndexOf(int txCharset) {
    return txCharset >= 1 && txCharset < terminal::kCodePageCount ? txCharset - 1 : -1;
}

int TxCharsetOf(int encodingIndex) { return encodingIndex + 1; }

std::string FldigiProgramFile(std::string_view path) {
    std::string upper(path);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    const size_t at = upper.find(".EXE");
    if (at == std::string::npos) return std::string(path);
    return std::string(path.substr(0, at + 4));
}

int CwCenterFreqOf(std::string_view text) {
    const long long v = logbook::TextToInt(text, defaults::CW_Center_Freq);
    return logbook::InRange(v, -2147483647LL, 2147483647LL) ? static_cast<int>(v)
                                                            : defaults::CW_Center_Freq;
}

namespace {
std::tm UtcOf(std::time_t t) {
    std::tm tm{};
    gmtime_r(&t, &tm);
    return tm;
}
}  // namespace

std::string ContestDateText(std::time_t nowUtc) {
    const std::tm tm = UtcOf(nowUtc);
    return fmt::format("{:04}{}{:02}{}{:02}", tm.tm_year + 1900, logbook::kDateSeparator,
                       tm.tm_mon + 1, logbook::kDateSeparator, tm.tm_mday);
}

std::string ContestTimeText(std::time_t nowUtc) {
    const std::tm tm = UtcOf(nowUtc);
    return fmt::format("{:02}{}{:02}", tm.tm_hour, logbook::kTimeSeparator, tm.tm_min);
}

std::string MakeContestStart(std::string_view date, std::string_view time) {
    std::string stamp;
    for (std::string_view part : {date, time})
        for (char c : part)
            if (c >= '0' && c <= '9') stamp += c;
    return stamp + "00";
}

std::string UpperCall(std::string_view call) {
    std::string s(call);
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

}  // namespace settings
