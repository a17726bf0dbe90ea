// Every key of the settings table: an empty store gives its default, a stored
// value reaches config::Settings, the value written reads back, and the
// settings dialog shows and stores it.
#include <variant>

#include "config/settings_table.h"
#include "settings_fixture.h"

namespace {

using config::SettingRow;
using config::Settings;

config::StartContext Context() {
    config::StartContext ctx;
    ctx.DataFolder = "/home/op/tarvo/";
    ctx.SystemCharset = 4;
    ctx.NowUtc = settings_test::kNow;
    return ctx;
}

// A value of the row's type that no default has: text naming the key, an
// integer from its position, the opposite of the default.
void PutOtherValue(const SettingRow& row, size_t position, Settings& s) {
    std::visit(
        [&](auto member) {
            auto& field = s.*member;
            using T = std::remove_cvref_t<decltype(field)>;
            if constexpr (std::is_same_v<T, std::string>) field = "VALUE-" + std::string(row.Key);
            else if constexpr (std::is_same_v<T, int>) field = 4000 + static_cast<int>(position);
            else field = !field;
        },
        row.Field);
}

// The store holds nothing: every field is its default, the start's ones
// from the start.
TEST(SettingsTable, AnEmptyStoreGivesEveryDefault) {
    config::ConfigStore store;
    const Settings read = config::ReadStartSettings(store, Context());
    EXPECT_EQ(read, config::DefaultSettings(Context()));
    const Settings plain;
    for (const SettingRow& row : config::SettingsTable()) {
        if (!row.StartDefault) {
            EXPECT_TRUE(config::SameValue(row, read, plain)) << row.Key;
        }
    }
    EXPECT_EQ(read.Log_File, "/home/op/tarvo/tarvo.log");
    EXPECT_EQ(read.Default_Macros, "/home/op/tarvo/default.macro");
    EXPECT_EQ(read.RX_Charset, 4);
    EXPECT_EQ(read.TX_Charset, 4);
    EXPECT_EQ(read.DX_Cluster_Login, "mycall");
    EXPECT_EQ(read.Contest_start_date, "");  // outside contest mode
    EXPECT_FALSE(store.Modified());
}

TEST(SettingsTable, EveryKeyLoadsAndStoresUnderItsName) {
    const auto table = config::SettingsTable();
    Settings values = config::DefaultSettings(Context());
    for (size_t i = 0; i < table.size(); ++i) PutOtherValue(table[i], i, values);
    values.Contest_mode = true;  // so that the contest keys are read

    config::ConfigStore store;
    for (const SettingRow& row : table) config::WriteSetting(store, row, values);
    const Settings read = config::ReadStartSettings(store, Context());
    for (const SettingRow& row : table) {
        EXPECT_TRUE(config::SameValue(row, read, values)) << row.Key;
        EXPECT_EQ(store.ConfigGetString(config::kSettingsSection, row.Key, "(none)"),
                  config::ValueText(row, values))
            << row.Key;
        EXPECT_EQ(config::FindSetting(row.Key), &row);
    }
    EXPECT_EQ(config::FindSetting("No_Such_Key"), nullptr);

    // Only what differs is written, and then counts as saved.
    Settings saved = read;
    Settings now = read;
    now.RX_Charset = 7;
    now.FormState = 0;
    EXPECT_EQ(config::ChangedKeys(saved, now).Keys(),
              (std::vector<std::string_view>{"FormState", "RX_Charset"}));
    config::ConfigStore fresh;
    config::StoreChangedSettings(fresh, saved, now);
    EXPECT_EQ(saved, now);
    EXPECT_EQ(fresh.Text().find("My_Call"), std::string::npos);
    EXPECT_EQ(fresh.ConfigGetInteger(config::kSettingsSection, "RX_Charset", -1), 7);
}

class SettingsTableDialog : public settings_test::DialogFixture {};

// Every row the dialog shows has its control on its page; opening with a
// value and OK without a change stores that value under the row's key.
TEST_F(SettingsTableDialog, EveryShownKeyOpensAndStoresThroughItsControl) {
    dir.Write("fldigi", "#!/bin/sh\n");
    const auto table = config::SettingsTable();
    values = config::DefaultSettings(Context());
    for (size_t i = 0; i < table.size(); ++i) PutOtherValue(table[i], i, values);
    // Values the dialog's lists and rules take as they are.
    values.My_Call = "PA3XYZ";
    values.Radio = "Elecraft K2";  // the K2 keeps its firmware box
    values.Speed = 4800;           // the K2's fixed speed
    values.Contest_mode = true;
    values.Use_Soundcard = true;
    values.PSK_Waterfall = false;  // it and the fldigi link exclude each other
    values.Use_Fldigi = true;
    values.Fldigi = dir.File("fldigi");
    values.Duplicate_check = 2;
    values.Auto_eQSL = 3;
    values.Sound_Device = "/dev/dsp2";
    values.CW_Center_Freq = 650;
    values.TX_Charset = 5;
    values.Lookup_Service = "HamQTH";  // one of the service list's items
    config::DeriveSettings(values);
    for (const SettingRow& row : table) config::WriteSetting(store, row, values);

    ASSERT_TRUE(Run([&](settings::TfrmSettings& d) {
        for (const SettingRow& row : table) {
            if (row.Dialog.Page.empty()) continue;
            ui::Control* c = d.FindControl(std::string(row.Dialog.Control));
            ASSERT_NE(c, nullptr) << row.Key;
            ui::Control* page = c->Parent();
            while (page && page->GetKind() != ui::Kind::TabSheet) page = page->Parent();
            ASSERT_NE(page, nullptr) << row.Key;
            EXPECT_EQ(page->Caption(), row.Dialog.Page) << row.Key;
        }
    }));
    const Settings read = config::ReadStartSettings(store, Context());
    for (const SettingRow& row : table) {
        if (row.Dialog.Page.empty()) continue;
        EXPECT_TRUE(config::SameValue(row, read, values)) << row.Key;
        EXPECT_TRUE(config::SameValue(row, stored, values)) << row.Key;
    }
}

}  // namespace
