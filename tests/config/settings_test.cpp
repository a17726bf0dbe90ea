/*
 * Checks how ReadStartSettings turns the "Settings" section of a ConfigStore and a StartContext
 * into a Settings object, and tests some helpers around it. Stored keys win, gaps are filled from
 * fixed defaults or from the context, and further values are then derived from the result. The
 * stores are opened in a folder that does not exist, so they start empty and are filled in memory.
 */
#include "config/settings.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sstream>

#include "config/config_store.h"
#include "app/temp_dir.h"

namespace {

using config::ConfigStore;

// 2024-03-15 14:30:59 UTC
constexpr std::time_t kStart = 1710513059;

// Fixed clock, charset and folder make the results independent of the machine that runs the tests.
config::StartContext Context() {
    config::StartContext ctx;
    ctx.DataFolder = "/home/op/tarvo/";
    ctx.SystemCharset = 4;
    ctx.NowUtc = kStart;
    // The offset is in days and is added to local time to get UTC, so -1/24 stands for a zone one
    // hour ahead of UTC.
    ctx.UtcOffset = -1.0 / 24;
    return ctx;
}

TEST(ReadStartSettings, AnEmptyStoreGivesEveryDefault) {
    ConfigStore store;
    ASSERT_TRUE(store.ConfigOpen("/nonexistent-folder-for-tarvo-tests/tarvo.conf"));
    config::Settings s = config::ReadStartSettings(store, Context());
    EXPECT_EQ(s.FormState, 2);
    EXPECT_FALSE(s.ComPortSet);
    EXPECT_EQ(s.LookupHint1, config::defaults::LookupHint1);
    EXPECT_EQ(s.LookupHint2, config::defaults::LookupHint2);
    EXPECT_EQ(s.RadioModel, config::Model::None);
    EXPECT_EQ(s.My_Call, "MYCALL");
    EXPECT_EQ(s.Power, "10");
    EXPECT_EQ(s.PowerWatts, 10);
    // The login falls back to the call sign in lower case, here the default MYCALL.
    EXPECT_EQ(s.DX_Cluster_Login, "mycall");
    EXPECT_FALSE(s.Contest_mode);
    EXPECT_EQ(s.ContestStart, "");
    EXPECT_TRUE(s.Increment_exchange);
    EXPECT_EQ(s.Auto_eQSL, 0);
    EXPECT_EQ(s.CW_Center_Freq, 800);
    EXPECT_EQ(s.RX_Charset, 4);
    EXPECT_EQ(s.TX_Charset, 4);
    EXPECT_EQ(s.Sound_Device, "/dev/dsp");
    // File defaults are the context's DataFolder with a name appended, which is why that folder
    // ends in a slash.
    EXPECT_EQ(s.Log_File, "/home/op/tarvo/tarvo.log");
    EXPECT_EQ(s.Default_Macros, "/home/op/tarvo/default.macro");
    EXPECT_FALSE(s.Update_Check);
    EXPECT_DOUBLE_EQ(s.UtcOffset, -1.0 / 24);
    // Defaults go into the result and not into the store, so a start without changes has nothing
    // to save.
    EXPECT_FALSE(store.Modified());
}

TEST(ReadStartSettings, StoredValuesAndTheirDerivedValues) {
    ConfigStore store;
    ASSERT_TRUE(store.ConfigOpen("/nonexistent-folder-for-tarvo-tests/tarvo.conf"));
    auto set = [&](const char* key, const char* v) { store.ConfigSetString("Settings", key, v); };
    set("Com_Port", "/dev/ttyUSB0");
    set("Radio", "Elecraft KX3");
    set("Rev_2.04", "TRUE");
    set("My_Call", "OH2Abc");
    set("Power", "5 W");
    set("Ant_1", "Dipole");
    set("Ant_2", "Beam");
    set("Use_Soundcard", "False");
    set("CW_Waterfall", "True");
    set("PSK_Waterfall", "True");
    set("RX_Charset", "13");
    config::Settings s = config::ReadStartSettings(store, Context());
    EXPECT_TRUE(s.ComPortSet);
    EXPECT_EQ(s.RadioModel, config::Model::KX3);
    EXPECT_TRUE(s.Rev_2_04);
    EXPECT_EQ(s.DX_Cluster_Login, "oh2abc");
    // "5 W" is not a whole number, so the derived watts are 0, neither 5 nor the default 10.
    EXPECT_EQ(s.PowerWatts, 0);
    EXPECT_EQ(s.AntennaNames[1], "Dipole");
    EXPECT_EQ(s.AntennaNames[2], "Beam");
    EXPECT_TRUE(s.CW_Waterfall);
    // The stored wish stays true, but the waterfall runs only with the sound card in use. The
    // second read below turns the card on and CW off, which leaves PSK running.
    EXPECT_FALSE(s.CwWaterfallOn);
    EXPECT_FALSE(s.PskWaterfallOn);
    EXPECT_EQ(s.RX_Charset, 13);
    EXPECT_EQ(s.TX_Charset, 4);

    set("Use_Soundcard", "True");
    set("CW_Waterfall", "False");
    config::Settings t = config::ReadStartSettings(store, Context());
    EXPECT_FALSE(t.CwWaterfallOn);
    EXPECT_TRUE(t.PskWaterfallOn);

    using config::Model;
    // The radio name must match in full and in case: "Elecraft K3S" is not taken for a K3.
    const std::pair<const char*, Model> radios[] = {
        {"Elecraft K2", Model::K2}, {"Elecraft K3", Model::K3},   {"Elecraft KX3", Model::KX3},
        {"", Model::None},          {"elecraft k3", Model::None}, {"Elecraft K3S", Model::None}};
    for (auto [radio, model] : radios) EXPECT_EQ(config::RadioModelOf(radio), model) << radio;
}

TEST(ReadStartSettings, ContestKeysAreReadOnlyInContestMode) {
    ConfigStore store;
    ASSERT_TRUE(store.ConfigOpen("/nonexistent-folder-for-tarvo-tests/tarvo.conf"));
    store.ConfigSetInteger("Settings", "Duplicate_check", 2);
    store.ConfigSetBoolean("Settings", "Increment_exchange", false);
    store.ConfigSetString("Settings", "Contest_start_date", "2023/11/25");
    store.ConfigSetString("Settings", "Contest_start_time", "00:00");
    for (const char* a : {"Alert_0", "Alert_1", "Alert_2", "Alert_3"})
        store.ConfigSetBoolean("Settings", a, true);

    config::Settings off = config::ReadStartSettings(store, Context());
    // The stored values are still there but count for nothing while Contest_mode is off; defaults
    // are returned instead.
    EXPECT_EQ(off.Duplicate_check, 0);
    EXPECT_TRUE(off.Increment_exchange);
    EXPECT_EQ(off.Contest_start_date, "");
    EXPECT_EQ(off.ContestStart, "");
    EXPECT_FALSE(off.Alert_0 || off.Alert_1 || off.Alert_2 || off.Alert_3);

    store.ConfigSetBoolean("Settings", "Contest_mode", true);
    config::Settings on = config::ReadStartSettings(store, Context());
    EXPECT_EQ(on.Duplicate_check, 2);
    EXPECT_FALSE(on.Increment_exchange);
    // Date and time lose their separators and get 00 seconds: 2023/11/25 and 00:00 give
    // 20231125000000.
    EXPECT_EQ(on.ContestStart, "20231125000000");
    EXPECT_TRUE(on.Alert_0 && on.Alert_1 && on.Alert_2 && on.Alert_3);

    // Without a stored start the contest starts now, in UTC.
    store.ConfigSetString("Settings", "Contest_start_date", "");
    store.ConfigSetString("Settings", "Contest_start_time", "");
    config::Settings now = config::ReadStartSettings(store, Context());
    // The context clock says 14:30:59 UTC. Its offset would make local time 15:30, so 14:30 proves
    // that UTC is used, and the 59 seconds are dropped from ContestStart.
    EXPECT_EQ(now.Contest_start_date, "2024/03/15");
    EXPECT_EQ(now.Contest_start_time, "14:30");
    EXPECT_EQ(now.ContestStart, "20240315143000");
}

// Passwords are left out of the printed text but still count in comparisons: two objects that
// print alike can be unequal, as the last check shows.
TEST(Settings, PrintingNeverShowsPasswords) {
    config::Settings s;
    s.eQSL_Password = "hunter2";
    s.DX_Cluster_Password = "swordfish";
    s.My_Call = "DL1ABC";
    std::ostringstream out;
    out << s;
    EXPECT_NE(out.str().find("DL1ABC"), std::string::npos);
    EXPECT_EQ(out.str().find("hunter2"), std::string::npos);
    EXPECT_EQ(out.str().find("swordfish"), std::string::npos);
    config::Settings t = s;
    EXPECT_EQ(s, t);
    t.DX_Cluster_Password = "other";
    EXPECT_NE(s, t);
}

TEST(Settings, UtcOffsetIsWhatTurnsLocalTimeIntoUtc) {
    const char* old = std::getenv("TZ");
    // The old value is copied because setenv may invalidate the pointer from getenv. The pointer
    // itself is later tested only for null, to tell an unset TZ from an empty one.
    const std::string saved = old ? old : "";
    // POSIX zone strings count hours west of UTC as positive. "EET-2" is thus two hours ahead, and
    // -2/24 day must be added to reach UTC.
    const std::pair<const char*, double> zones[] = {
        {"UTC", 0.0}, {"EET-2", -2.0 / 24}, {"EST5", 5.0 / 24}, {"IST-5:30", -5.5 / 24}};
    for (auto [tz, offset] : zones) {
        ::setenv("TZ", tz, 1);
        ::tzset();
        EXPECT_DOUBLE_EQ(config::ComputeUtcOffset(kStart), offset) << tz;
    }
    if (old) ::setenv("TZ", saved.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
}

TEST(Settings, BackupFileDefaultReplacesTheLogExtension) {
    EXPECT_EQ(config::DefaultBackupFile("/home/op/tarvo/tarvo.log"), "/home/op/tarvo/tarvo.bak");
    // The dot belongs to the folder op.d and not to the file name, so .bak is appended and the
    // folder stays intact.
    EXPECT_EQ(config::DefaultBackupFile("/home/op.d/log"), "/home/op.d/log.bak");
}

}  // namespace
