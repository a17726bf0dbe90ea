/*
 * Converts between what the boxes of the settings dialog show and what the settings keep, and
 * decides the final settings when the dialog closes. The helpers share no state, and the time
 * comes in as an argument. DecideSettings works on its own copy of the shown values, takes single
 * fields back from the opened ones where a rule asks for it, and derives the dependent values
 * last, from the corrected fields.
 */
#include "settings/settings_values.h"

#include <algorithm>
#include <variant>

#include <fmt/format.h>

#include "config/settings.h"
#include "config/settings_table.h"
#include "logbook/field_checks.h"
#include "platform/code_pages.h"

namespace settings {

std::vector<std::string> EncodingItems() {
    std::vector<std::string> items;
    // Page 0 is left out, so item 0 is page 1; EncodingIndexOf and TxCharsetOf rely on this shift
    // of one.
    for (int page = 1; page < platform::kCodePageCount; ++page)
        items.emplace_back(platform::CodePageCaption(page));
    return items;
}

int EncodingIndexOf(int txCharset) {
    // Page 3 gives index 2; 0 or a page past the table gives -1, which TxCharsetOf turns back into
    // 0.
    return txCharset >= 1 && txCharset < platform::kCodePageCount ? txCharset - 1 : -1;
}

int TxCharsetOf(int encodingIndex) { return encodingIndex + 1; }

int CwCenterFreqOf(std::string_view text) {
    // Read as long long first, so a number too wide for int becomes the default instead of being
    // cut by the cast.
    const long long v = logbook::TextToInt(text, config::defaults::CW_Center_Freq);
    return logbook::InRange(v, -2147483647LL, 2147483647LL) ? static_cast<int>(v)
                                                            : config::defaults::CW_Center_Freq;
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
    // tm_year counts from 1900 and tm_mon from 0, so March 2024 arrives as 124 and 2.
    return fmt::format("{:04}{}{:02}{}{:02}", tm.tm_year + 1900, logbook::kDateSeparator,
                       tm.tm_mon + 1, logbook::kDateSeparator, tm.tm_mday);
}

std::string ContestTimeText(std::time_t nowUtc) {
    const std::tm tm = UtcOf(nowUtc);
    return fmt::format("{:02}{}{:02}", tm.tm_hour, logbook::kTimeSeparator, tm.tm_min);
}

std::string UpperCall(std::string_view call) {
    std::string s(call);
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::string LowerCall(std::string_view call) {
    std::string s(call);
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

}  // namespace settings

namespace settings {

config::Settings DecideSettings(const config::Settings& opened, config::Settings shown,
                                bool fldigiProgramFound) {
    config::Settings& v = shown;
    v.My_Call = UpperCall(v.My_Call);
    // A cluster login that was the call (its default) stays the call when the
    // call changes, so the cluster logs in as the operator is now.
    if (v.DX_Cluster_Login == LowerCall(opened.My_Call)) v.DX_Cluster_Login = LowerCall(v.My_Call);
    if (!v.Contest_mode)
        for (const config::SettingRow& row : config::SettingsTable())
            if (row.Flags & config::kContestOnly)
                std::visit([&](auto member) { v.*member = opened.*member; }, row.Field);
    if (config::RadioModelOf(v.Radio) != config::Model::K2) v.Rev_2_04 = opened.Rev_2_04;
    if (!fldigiProgramFound) {
        v.Fldigi = opened.Fldigi;
        v.Use_Fldigi = false;
    }
    v.CW_Waterfall = v.CW_Waterfall && v.Use_Soundcard;
    v.PSK_Waterfall = v.PSK_Waterfall && v.Use_Soundcard;
    // Without a user the choice falls to 0, "No" in kAutoEQSL; a negative index becomes 0 too.
    v.Auto_eQSL = v.eQSL_Call.empty() ? 0 : std::max(v.Auto_eQSL, 0);
    config::DeriveSettings(v);
    return v;
}

}  // namespace settings
