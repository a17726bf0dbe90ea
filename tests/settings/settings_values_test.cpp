#include <gtest/gtest.h>

#include "settings/settings_values.h"

namespace {

TEST(SettingsValues, CwCentreFrequencyFallsBackTo800) {
    const std::pair<std::string, int> cases[] = {
        {"650", 650}, {"1000", 1000}, {"", 800}, {"abc", 800}, {"65O", 800}, {"99999999999", 800}};
    for (const auto& [text, hz] : cases) EXPECT_EQ(settings::CwCenterFreqOf(text), hz) << text;
}

TEST(SettingsValues, ContestStartTexts) {
    const std::time_t t = 1767225540;  // 2025-12-31 23:59 UTC
    EXPECT_EQ(settings::ContestDateText(t), "2025-12-31");
    EXPECT_EQ(settings::ContestTimeText(t), "23:59");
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
