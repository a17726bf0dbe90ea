#include "rigserver/rigctl_commands.h"

#include <gtest/gtest.h>

#include "fake_rig.h"

namespace {

using rigserver::Execute;
using rigserver::ParseCommand;
using rigserver_test::FakeRig;

std::string Answer(FakeRig& rig, const std::string& line) {
    rigserver::Session s;
    return Execute(ParseCommand(line), rig, s);
}

TEST(RigctlCommands, AnswersInShortLongAndExtendedForms) {
    struct Case {
        const char* line;
        const char* answer;
    } cases[] = {
        {"f", "14070000\n"},
        {"\\get_freq", "14070000\n"},
        {"+f", "get_freq:\nFrequency: 14070000\nRPRT 0\n"},
        {";\\get_freq", "get_freq:;Frequency: 14070000;RPRT 0\n"},
        {"|m", "get_mode:|Mode: CW|Passband: 0|RPRT 0\n"},
        {"m", "CW\n0\n"},
        {"v", "VFOA\n"},
        {"+v", "get_vfo:\nVFO: VFOA\nRPRT 0\n"},
        {"s", "0\nVFOA\n"},
        {"+s", "get_split_vfo:\nSplit: 0\nTX VFO: VFOA\nRPRT 0\n"},
        {"t", "0\n"},
        {"+t", "get_ptt:\nPTT: 0\nRPRT 0\n"},
        {"l STRENGTH", "0\n"},
        {"+l STRENGTH", "get_level: STRENGTH\n0\nRPRT 0\n"},
        {"l RFPOWER", "RPRT -11\n"},
        {"l", "RPRT -1\n"},
        {"\\get_powerstat", "1\n"},
        {"+\\get_powerstat", "get_powerstat:\nPower Status: 1\nRPRT 0\n"},
        {"\\chk_vfo", "0\n"},
        {"\\get_lock_mode", "0\n"},
        {"+\\get_lock_mode", "get_lock_mode:\nLocked: 0\nRPRT 0\n"},
        {"+\\chk_vfo", "ChkVFO: 0\n"},
        {"_", "Elecraft K3 through Tarvo " TARVO_VERSION "\n"},
        {"\\set_powerstat 0", "RPRT -4\n"},
        {"w FA;", "RPRT -4\n"},
        {"\\nonsense", "RPRT -4\n"},
        {"f\r", "14070000\n"},
    };
    for (const Case& c : cases) {
        FakeRig rig;
        EXPECT_EQ(Answer(rig, c.line), c.answer) << c.line;
        EXPECT_EQ(rig.sent, "") << c.line;
    }
}

TEST(RigctlCommands, ChangesGoOutAsTheRadiosCommands) {
    struct Case {
        const char* line;
        int model;
        const char* answer;
        const char* sent;
    } cases[] = {
        {"F 7030000", 1, "RPRT 0\n", "FA00007030000;"},
        {"F 14074000.000000", 1, "RPRT 0\n", "FA00014074000;"},
        {"+F 3573000", 1, "set_freq: 3573000\nRPRT 0\n", "FA00003573000;"},
        {"\\set_freq 1e400", 1, "RPRT -1\n", ""},
        {"F abc", 1, "RPRT -1\n", ""},
        {"F 0", 1, "RPRT -1\n", ""},
        {"M USB 0", 1, "RPRT 0\n", "MD2;"},
        {"M LSB -1", 1, "RPRT 0\n", "MD1;"},
        {"M CWR 500", 1, "RPRT 0\n", "MD7;BW0050;"},
        {"M PKTUSB 3000", 1, "RPRT 0\n", "MD6;DT0;BW0300;"},
        {"M PKTLSB 0", 2, "RPRT 0\n", "MD9;DT0;"},
        {"M RTTY 20", 1, "RPRT 0\n", "MD6;DT2;BW0005;"},
        {"M RTTYR 0", 1, "RPRT 0\n", "MD9;DT2;"},
        {"M RTTY 0", 0, "RPRT 0\n", "MD6;"},
        {"M CW 500", 0, "RPRT 0\n", "MD3;"},  // the K2 keeps its filter
        {"M PKTUSB 0", 0, "RPRT -11\n", ""},
        {"M AM 0", 0, "RPRT -11\n", ""},
        {"M WFM 0", 1, "RPRT -1\n", ""},
        {"M USB x", 1, "RPRT -1\n", ""},
        {"V VFOB", 1, "RPRT 0\n", ""},
        {"V currVFO", 1, "RPRT 0\n", ""},
        {"V Main", 1, "RPRT -1\n", ""},
        {"S 1 VFOB", 1, "RPRT 0\n", "FT1;"},
        {"+S 0 VFOA", 1, "set_split_vfo: 0 VFOA\nRPRT 0\n", "FT0;"},
        {"S 2 VFOB", 1, "RPRT -1\n", ""},
        {"T 1", 1, "RPRT 0\n", "TX;"},
        {"T 0", 1, "RPRT 0\n", "RX;"},
        {"T x", 1, "RPRT -1\n", ""},
    };
    for (const Case& c : cases) {
        FakeRig rig;
        rig.model = c.model;
        EXPECT_EQ(Answer(rig, c.line), c.answer) << c.line;
        EXPECT_EQ(rig.sent, c.sent) << c.line;
    }
}

TEST(RigctlCommands, ModesAndMeterFollowTheRadioState) {
    struct Case {
        int model, mode, subMode;
        const char* name;
    } cases[] = {
        {1, 1, 0, "LSB"},  {1, 2, 0, "USB"},    {1, 3, 0, "CW"},     {1, 7, 0, "CWR"},
        {1, 4, 0, "FM"},   {1, 5, 0, "AM"},     {1, 6, 0, "PKTUSB"}, {1, 6, 1, "RTTY"},
        {1, 6, 2, "RTTY"}, {1, 6, 3, "PKTUSB"}, {1, 9, 0, "PKTLSB"}, {1, 9, 2, "RTTYR"},
        {0, 6, 0, "RTTY"}, {0, 9, 0, "RTTYR"},  {1, -1, 0, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(rigserver::ModeName(c.model, c.mode, c.subMode), c.name);

    const std::pair<int, int> meter[] = {{0, -54}, {5, -24}, {9, 0}, {13, 20}, {21, 60}, {-3, -54}};
    for (auto [bars, db] : meter) EXPECT_EQ(rigserver::StrengthDb(bars), db) << bars;
}

TEST(RigctlCommands, WithoutTheRadioGetsAndSetsFailButTheServerStillAnswers) {
    FakeRig rig;
    rig.connected = false;
    for (const char* line : {"f", "m", "t", "l STRENGTH", "F 7000000", "T 1", "M USB 0"})
        EXPECT_EQ(Answer(rig, line), "RPRT -6\n") << line;
    EXPECT_EQ(Answer(rig, "\\get_powerstat"), "0\n");
    EXPECT_EQ(Answer(rig, "\\chk_vfo"), "0\n");
    EXPECT_EQ(rig.sent, "");
    // A connected radio whose frequency is not known yet.
    FakeRig fresh;
    fresh.state.FrequencyText.clear();
    EXPECT_EQ(Answer(fresh, "f"), "RPRT -6\n");
}

TEST(RigctlCommands, PttIsRefusedWhileTheProgramSendsItsOwnText) {
    FakeRig rig;
    rig.ownTx = true;
    rigserver::Session s;
    EXPECT_EQ(Execute(ParseCommand("T 1"), rig, s), "RPRT -9\n");
    EXPECT_EQ(Execute(ParseCommand("T 0"), rig, s), "RPRT -9\n");
    EXPECT_FALSE(s.HoldsPtt);
    rig.ownTx = false;
    EXPECT_EQ(Execute(ParseCommand("\\set_ptt 1"), rig, s), "RPRT 0\n");
    EXPECT_TRUE(s.HoldsPtt);
    EXPECT_EQ(rig.sent, "TX;");
}

TEST(RigctlCommands, DumpStateHasTheLayoutClientsParse) {
    FakeRig rig;
    const std::string d = Answer(rig, "\\dump_state");
    EXPECT_EQ(d.substr(0, 9), "1\n2029\n0\n");
    EXPECT_NE(d.find("\n0 0 0 0 0 0 0\n"), std::string::npos);
    EXPECT_NE(d.find("\nptt_type=0x1\n"), std::string::npos);
    EXPECT_EQ(d.substr(d.size() - 6), "\ndone\n");
    rig.model = 0;
    EXPECT_EQ(Answer(rig, "\\dump_state").substr(0, 9), "1\n2021\n0\n");
}

TEST(RigctlCommands, TheClientsVfoChoiceNeverSwitchesTheRadio) {
    FakeRig rig;
    rigserver::Session s;
    auto run = [&](const char* line) { return Execute(ParseCommand(line), rig, s); };
    EXPECT_EQ(run("V VFOB"), "RPRT 0\n");
    EXPECT_EQ(run("v"), "VFOB\n");
    EXPECT_EQ(run("f"), "RPRT -11\n");  // only the receive VFO is polled
    EXPECT_EQ(run("F 14080000"), "RPRT 0\n");
    EXPECT_EQ(run("V VFOA"), "RPRT 0\n");
    EXPECT_EQ(run("f"), "14070000\n");
    EXPECT_EQ(run("F 14071000"), "RPRT 0\n");
    EXPECT_EQ(rig.sent, "FB00014080000;FA00014071000;");
    // With the radio receiving on B, B is the one the program knows.
    rig.state.RxVfo = 1;
    EXPECT_EQ(run("V VFOB"), "RPRT 0\n");
    EXPECT_EQ(run("f"), "14070000\n");
}

TEST(RigctlCommands, QuitAnswersAndEndsTheSession) {
    FakeRig rig;
    rigserver::Session s;
    EXPECT_EQ(Execute(ParseCommand("q"), rig, s), "RPRT 0\n");
    EXPECT_TRUE(s.Quit);
}

}  // namespace
