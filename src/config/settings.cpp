/*
 * Turns the text of single settings into typed values and builds the defaults that depend on the
 * data folder or the clock. DeriveSettings calls the radio, power and contest-start conversions
 * after the stored fields are filled. Printing walks the settings table and adds the derived
 * fields by hand, since they have no rows.
 */
#include "config/settings.h"

#include <ostream>

#include "config/config_store.h"
#include "config/settings_table.h"

namespace config {

Model RadioModelOf(const std::string& radio) {
    // The position becomes the enum value, so kRadioNames and Model must keep the same order:
    // "Elecraft K3" at 1 gives K3.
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
    // "2024/03/09" and "14:05" give "202403091405", and the seconds added below make it
    // "20240309140500".
    for (char c : date + time)
        if (c >= '0' && c <= '9') stamp += c;
    return stamp + "00";
}

double ComputeUtcOffset(std::time_t now) {
    std::tm local{};
    localtime_r(&now, &local);
    // tm_gmtoff counts seconds east of UTC, hence the minus: two hours east is 7200, giving about
    // -0.0833 days.
    return -static_cast<double>(local.tm_gmtoff) / 86400.0;
}

std::string DefaultLogFile(const std::string& dataFolder) { return dataFolder + "tarvo.log"; }

std::string DefaultMacroFile(const std::string& dataFolder) { return dataFolder + "default.macro"; }

std::string DefaultBackupFile(const std::string& logFile) {
    size_t dot = logFile.rfind('.');
    size_t slash = logFile.rfind('/');
    std::string base = logFile;
    // A dot before the last slash belongs to a folder: "/my.logs/tarvo" becomes
    // "/my.logs/tarvo.bak".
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

std::ostream& operator<<(std::ostream& out, const Settings& s) {
    out << "Settings{";
    for (const SettingRow& row : SettingsTable()) {
        const std::string v = ValueText(row, s);
        out << row.Key << '=';
        if (row.Flags & kSecret) out << (v.empty() ? "(empty)" : "(set)");
        else out << '"' << v << '"';
        out << ' ';
    }
    return out << "ComPortSet=" << s.ComPortSet << " RadioModel=" << static_cast<int>(s.RadioModel)
               << " PowerWatts=" << s.PowerWatts << " AntennaNames=[\"" << s.AntennaNames[1]
               << "\",\"" << s.AntennaNames[2] << "\"] ContestStart=\"" << s.ContestStart
               << "\" CwWaterfallOn=" << s.CwWaterfallOn << " PskWaterfallOn=" << s.PskWaterfallOn
               << " UtcOffset=" << s.UtcOffset << "}";
}

}  // namespace config
