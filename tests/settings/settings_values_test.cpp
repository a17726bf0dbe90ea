#include <gtest/gtest.h>

#include "settings/settings_values.h"

namespace {

TEST(SettingsValues, FldigiProgramFileEndsAtTheExeInAnyCase) {
    const std::pair<std::string, std::string> cases[] = {
        {"/usr/bin/fldigi", "/usr/bin/fldigi"},
        {"/usr/bin/fldigi --wfall-only", "/usr/bin/fldigi --wfall-only"},
        {"C:\\Fldigi\\fldigi.exe --config-dir x", "C:\\Fldigi\\fldigi.exe"},
        {"/opt/FLDIGI.EXE", "/opt/FLDIGI.EXE"},
        {"/opt/a.Exe/b.exe", "/opt/a.Exe"},
        {"", ""},
    };
    for (const auto& [path, file] : cases) EXPECT_EQ(settings::FldigiProgramFile(path), file) << path;
}

TEST(SettingsValues, CwCentreFrequencyFallsBackTo800) {
    const std::pair<std::string, int> cases[] = {
        {"650", 650}, {"1000", 1000}, {"", 800}, {"abc", 800}, {"65O", 800}, {"99999999999", 800}};
    for (const auto& [text, hz] : cases) EXPECT_EQ(settings::CwCenterFreqOf(text), hz) << text;
}

TEST(SettingsValues, ClusterListLinesGiveHostAndPort) {
    struct Case {
        std::string line;
        bool any;
        std::string host;
        std::optional<std::string> port;
    };
    const Case cases[] = {
        {"\"GB7DJK\",\"gb7djk.dxcluster.net\",\"7300\"", true, "gb7djk.dxcluster.net", "7300"},
        {"Node,dx.example.net,8000,extra", true, "dx.example.net", "8000"},
        {"Node,dx.example.net", true, "dx.example.net", std::nullopt},
        {"Node,\"dx.example.net\",", true, "dx.example.net", ""},
        {"no comma at all", false, "", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto node = settings::ClusterNodeOf(c.line);
        ASSERT_EQ(node.has_value(), c.any) << c.line;
        if (!node) continue;
        EXPECT_EQ(node->Host, c.host) << c.line;
        EXPECT_EQ(node->Port, c.port) << c.line;
    }
}

TEST(SettingsValues, ContestStartTextsAndStamp) {
    const std::time_t t = 1767225540;  // 2025-12-31 23:59 UTC
    EXPECT_EQ(settings::ContestDateText(t), "2025-12-31");
    EXPECT_EQ(settings::ContestTimeText(t), "23:59");
    EXPECT_EQ(settings::MakeContestStart("2025-12-31", "23:59"), "20251231235900");
    EXPECT_EQ(settings::MakeContestStart("2025/12/31", "2359"), "20251231235900");
}

TEST(SettingsValues, EncodingItemsAreTheCodePagesAfterAscii) {
    const auto items = settings::EncodingItems();
    ASSERT_EQ(items.size(), 13u);
    EXPECT_EQ(items.front(), "CP866 (Cyrillic)");
    EXPECT_EQ(items[11], "ISO-8859-1 (European)");
    EXPECT_EQ(items.back(), "KOI8 (Cyrillic)");
    for (int page : {0, 14, -1}) EXPECT_EQ(settings::EncodingIndexOf(page), -1) << page;
    EXPECT_EQ(settings::EncodingIndexOf(13), 12);
    EXPECT_EQ(settings::TxCharsetOf(-1), 0);
}

}  // namespace
