// The simulated radio as the program meets it: through the real serial port
// on the pseudo-terminal.
#include "k3sim/simulator.h"

#include <gtest/gtest.h>

#include <cctype>

#include "k3sim/sim_link.h"

namespace {

using namespace std::chrono_literals;
using k3sim::Model;
using k3sim::Options;
using k3sim_test::EndsWith;
using k3sim_test::ReadToSync;
using k3sim_test::ReadUntil;

class SimulatorTest : public k3sim_test::SimLinkTest {};

Options ForModel(Model m) {
    Options o;
    o.model = m;
    return o;
}

TEST_F(SimulatorTest, AnswersPowerStatusOnlyWhilePoweredOn) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    EXPECT_EQ(Ask("PS;"), "PS1;");
    sim_->SetPowerOn(false);
    port_.Write("PS;IF;");
    EXPECT_EQ(ReadUntil(
                  port_, [](const std::string& s) { return !s.empty(); }, 300ms),
              "");
    sim_->SetPowerOn(true);
    EXPECT_EQ(Ask("PS;"), "PS1;");
    EXPECT_EQ(sim_->Received(), (std::vector<std::string>{"PS;", "PS;", "IF;", "PS;"}));
    sim_->ClearReceived();
    EXPECT_TRUE(sim_->Received().empty());
}

TEST_F(SimulatorTest, AutoInfoReportsChangesFromCommandsAndControls) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    // With auto-info off nothing comes by itself.
    sim_->SetFrequency(7030000);
    EXPECT_EQ(ReadToSync(port_), "");

    port_.Write("AI1;");
    EXPECT_EQ(ReadToSync(port_), "IF00007030000     +000000 0002000001 ;") << "an initial report";
    EXPECT_EQ(sim_->AiLevel(), 1);
    sim_->SetFrequency(7040000);
    EXPECT_EQ(ReadToSync(port_), "IF00007040000     +000000 0002000001 ;");
    port_.Write("MD3;");
    EXPECT_EQ(ReadToSync(port_), "IF00007040000     +000000 0003000001 ;");
    sim_->SetTransmit(true);
    EXPECT_EQ(ReadToSync(port_), "IF00007040000     +000000 0013000001 ;");
    port_.Write("RX;FA00014070000;");
    // One report per command that changed something, in order.
    EXPECT_EQ(ReadToSync(port_),
              "IF00007040000     +000000 0003000001 ;IF00014070000     +000000 0003000001 ;");
    sim_->SetMeter(5);  // not part of the report
    EXPECT_EQ(ReadToSync(port_), "");
}

// Positions count from 1, "IF" being 1 and 2.
struct IfCase {
    const char* what;
    Model model;
    std::string commands;
    void (*setup)(k3sim::Simulator&);
    std::string frequency;                                 // 3-13
    char sign;                                             // 19
    std::string offset;                                    // 20-23
    char rit, xit, transmit, mode, rxVfo, split, subMode;  // 24 25 29 30 31 33 35
};

TEST_F(SimulatorTest, InformationReplyHoldsEveryFieldAtItsPosition) {
    const IfCase cases[] = {
        {"power-on state", Model::K3, "", [](k3sim::Simulator&) {}, "00014070000", '+', "0000", '0',
         '0', '0', '2', '0', '0', '0'},
        {"RIT below, split, transmitting", Model::K3, "MD3;",
         [](k3sim::Simulator& s) {
             s.SetRit(true, -150);
             s.SetSplit(true);
             s.SetTransmit(true);
         },
         "00014070000", '-', "0150", '1', '0', '1', '3', '0', '1', '0'},
        {"XIT and VFO B", Model::K3, "FB00007035500;FR1;",
         [](k3sim::Simulator& s) { s.SetXit(true); }, "00007035500", '+', "0000", '0', '1', '0',
         '2', '1', '0', '0'},
        {"PSK D with the K3 extensions", Model::K3, "K31;MD6;DT3;", [](k3sim::Simulator&) {},
         "00014070000", '+', "0000", '0', '0', '0', '6', '0', '0', '3'},
        {"PSK D without them", Model::K3, "MD6;DT3;", [](k3sim::Simulator&) {}, "00014070000", '+',
         "0000", '0', '0', '0', '6', '0', '0', '0'},
        {"FSK D reverse on the KX3", Model::KX3, "K31;MD9;DT2;", [](k3sim::Simulator&) {},
         "00014070000", '+', "0000", '0', '0', '0', '9', '0', '0', '2'},
        {"K2 in RTTY", Model::K2, "MD6;", [](k3sim::Simulator& s) { s.SetRit(true, 20); },
         "00014070000", '+', "0020", '1', '0', '0', '6', '0', '0', '0'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(Connect(ForModel(c.model)));
        if (!c.commands.empty()) port_.Write(c.commands);
        c.setup(*sim_);
        ReadToSync(port_);
        const std::string r = Ask("IF;");
        ASSERT_EQ(r.size(), 38u) << r;
        const std::string p = " " + r;  // p[n] is position n
        EXPECT_EQ(p.substr(1, 2), "IF");
        EXPECT_EQ(p.substr(3, 11), c.frequency);
        EXPECT_EQ(p.substr(14, 5), "     ");
        EXPECT_EQ(p[19], c.sign);
        EXPECT_EQ(p.substr(20, 4), c.offset);
        EXPECT_EQ(p[24], c.rit);
        EXPECT_EQ(p[25], c.xit);
        EXPECT_EQ(p.substr(26, 3), " 00");
        EXPECT_EQ(p[29], c.transmit);
        EXPECT_EQ(p[30], c.mode);
        EXPECT_EQ(p[31], c.rxVfo);
        EXPECT_EQ(p[32], '0');
        EXPECT_EQ(p[33], c.split);
        EXPECT_EQ(p[35], c.subMode);
        EXPECT_EQ(p.substr(36), "1 ;");
    }
}

TEST_F(SimulatorTest, KeyedTextDrainsAndTheBufferStateFollows) {
    Options o;
    o.mode = 3;
    o.kyCharsPerSecond = 40;
    ASSERT_NO_FATAL_FAILURE(Connect(o));
    EXPECT_EQ(Ask("KY;"), "KY0;");  // the basic answer knows no "empty"
    port_.Write("K22;AI1;");
    ReadToSync(port_);
    EXPECT_EQ(Ask("KY;"), "KY2;");
    // 20 of 24 characters: more than three quarters full; the radio transmits.
    port_.Write("KY CQ CQ DE AB1CD AB1CD;KY;");
    EXPECT_EQ(ReadUntil(port_, [](const std::string& r) { return EndsWith(r, "KY1;"); }),
              "IF00014070000     +000000 0013000001 ;KY1;");
    EXPECT_EQ(Ask("TQ;"), "TQ1;");
    std::string states, all;
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    while (std::chrono::steady_clock::now() < deadline) {
        port_.Write("KY;");
        // The answer, with whatever the radio reports by itself around it.
        char state = 0;
        const std::string r = ReadUntil(port_, [&](const std::string& t) {
            for (char c : {'0', '1', '2'}) {
                if (t.find(std::string("KY") + c + ";") != std::string::npos) state = c;
            }
            return state != 0;
        });
        all += r;
        ASSERT_NE(state, 0) << r;
        states += state;
        if (state == '2') break;
        std::this_thread::sleep_for(20ms);
    }
    // Full, then below three quarters, then empty with the last character sent.
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.back(), '2') << all;
    const size_t firstZero = states.find('0');
    ASSERT_NE(firstZero, std::string::npos) << states;
    EXPECT_EQ(states.find_first_not_of('1'), firstZero) << states;
    EXPECT_EQ(states.find_first_not_of('0', firstZero), states.size() - 1) << states;
    // Back to receive, reported by itself.
    all += ReadToSync(port_);
    EXPECT_NE(all.find("IF00014070000     +000000 0003000001 ;"), std::string::npos) << all;
    EXPECT_EQ(Ask("TQ;"), "TQ0;");
    EXPECT_EQ(sim_->KyBuffer(), "");
}

TEST_F(SimulatorTest, AbortAndReceiveEmptyTheTransmitBuffer) {
    Options o;
    o.mode = 3;
    o.kyCharsPerSecond = 2;
    ASSERT_NO_FATAL_FAILURE(Connect(o));
    port_.Write("K22;KY TEST TEST;");
    ReadToSync(port_);
    EXPECT_EQ(sim_->KyBuffer().substr(0, 2), "TE");
    port_.Write("KY @;");
    ReadToSync(port_);
    EXPECT_EQ(sim_->KyBuffer(), "");
    EXPECT_EQ(Ask("TQ;KY;"), "TQ0;KY2;");
    port_.Write("KY ABC;RX;");
    ReadToSync(port_);
    EXPECT_FALSE(sim_->Transmitting());
    EXPECT_EQ(Ask("KY;"), "KY2;");
}

// Reads one "TB" reply by its count, as a text reply may hold ";".
std::string ReadTextReply(platform::SerialPort& port, std::string& text) {
    std::string got = ReadUntil(port, [](const std::string& s) {
        if (s.size() < 5 || !std::isdigit(static_cast<unsigned char>(s[3])) ||
            !std::isdigit(static_cast<unsigned char>(s[4])))
            return !s.empty() && s.back() == ';' && s.size() < 5;
        const int n = (s[3] - '0') * 10 + (s[4] - '0');
        return s.size() >= static_cast<size_t>(n) + 6;
    });
    if (got.size() >= 5) text = got.substr(5, got.size() - 6);
    return got;
}

TEST_F(SimulatorTest, DecodedTextComesInCountedPiecesOfAtMostForty) {
    Options o;
    o.mode = 3;
    o.decodeCharsPerSecond = 400;
    const std::string script =
        "CQ CQ DE DL1ABC DL1ABC K; R R UR RST 579 579 NAME HANS QTH MUNICH; HW? BK "
        "R TNX FB QSO 73 ES GL DE DL1ABC TU SK ";
    ASSERT_NO_FATAL_FAILURE(Connect(o));
    sim_->QueueDecodedText(script);
    // The radio holds forty characters until they are read.
    std::this_thread::sleep_for(250ms);
    EXPECT_EQ(sim_->DecodedWaiting(), 40u);
    std::string all;
    int pieces = 0;
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    while (all.size() < script.size() && std::chrono::steady_clock::now() < deadline) {
        port_.Write("TB;");
        std::string text;
        const std::string r = ReadTextReply(port_, text);
        ASSERT_GE(r.size(), 6u) << r;
        EXPECT_EQ(r.substr(0, 3), "TB0");
        EXPECT_EQ(std::stoul(r.substr(3, 2)), text.size()) << r;
        EXPECT_LE(text.size(), 40u);
        EXPECT_EQ(r.back(), ';');
        if (pieces == 0) {
            EXPECT_EQ(text, script.substr(0, 40));
        }
        if (!text.empty()) ++pieces;
        all += text;
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(all, script);
    EXPECT_GE(pieces, 3);
    EXPECT_EQ(Ask("TB;"), "TB000;");
}

TEST_F(SimulatorTest, DecodedTextWaitsWhileTransmittingOrInVoiceModes) {
    Options o;
    o.mode = 2;
    o.decodeCharsPerSecond = 1000;
    o.decodedText = {"HELLO"};
    ASSERT_NO_FATAL_FAILURE(Connect(o));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(Ask("TB;"), "TB000;");
    sim_->SetTransmit(true);
    port_.Write("MD6;");
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(Ask("TB;"), "TB000;");
    sim_->SetTransmit(false);
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (sim_->DecodedWaiting() < 5 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(2ms);
    }
    EXPECT_EQ(Ask("TB;"), "TB005HELLO;");
    EXPECT_TRUE(sim_->ScriptDone());
}

TEST_F(SimulatorTest, UnknownAndMalformedCommandsAreAnsweredWithAQuestionMark) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    for (const char* c : {"XX;", "Q;", ";", "FA123;", "FA0001407000x;", "MD8;", "MD0;", "AI7;",
                          "KS12;", "TB1;", "GT003;", "PC12;", "UPX;", "SWT;", "K35;", "DT4;"}) {
        SCOPED_TRACE(c);
        const std::string r = Ask(c);
        EXPECT_TRUE(EndsWith(r, "?;")) << r;
    }
    // Lines without an end: the radio keeps only so much, then waits for ";".
    port_.Write(std::string(5000, 'x'));
    port_.Write("PS;PS;");
    EXPECT_EQ(ReadUntil(port_, [](const std::string& s) { return EndsWith(s, "PS1;"); }), "?;PS1;");
    // Binary noise does not stop it either.
    std::string noise;
    for (int i = 0; i < 256; ++i) noise += static_cast<char>(i == ';' ? 'x' : i);
    port_.Write(noise + ";PS;");
    EXPECT_EQ(ReadUntil(port_, [](const std::string& s) { return EndsWith(s, "PS1;"); }), "?;PS1;");
}

TEST_F(SimulatorTest, TheModelsDifferWhereTheRadiosDo) {
    const struct {
        Model model;
        const char* command;
        const char* answer;
    } cases[] = {
        {Model::K3, "BG;", "BG05R;"},
        {Model::KX3, "BG;", "BG05;"},
        {Model::K2, "BG;", "BG05;"},
        {Model::K3, "K31;K3;", "K31;"},
        {Model::KX3, "K31;K3;", "K31;"},
        {Model::K2, "K31;", "?;"},
        {Model::K2, "TB;", "?;"},
        {Model::K2, "DT;", "?;"},
        {Model::K2, "SWT42;", "?;"},
        {Model::K2, "MD4;", "?;"},
        {Model::K3, "MD4;MD;", "MD4;"},
        {Model::K2, "K22;K2;", "K22;"},
        {Model::K3, "TT0;TT;", "TT0;"},
        {Model::K2, "TT0;", "?;"},
        {Model::K3, "PC;", "PC050;"},
        {Model::KX3, "PC;", "PC005;"},
        {Model::K2, "PC;", "PC005;"},
        {Model::K3, "ID;", "ID017;"},
        // Option modules (Hamlib tells the K3 family's models apart by them)
        // and the K2's crystal filters.
        {Model::K3, "OM;", "OM AP----------;"},
        {Model::KX3, "OM;", "OM A---------02;"},
        {Model::K2, "OM;", "?;"},
        {Model::K2, "FW00003;FW;", "FW21003;"},
        {Model::K3, "FW;", "?;"},
        {Model::K3, "BW0050;BW;", "BW0050;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_NO_FATAL_FAILURE(Connect(ForModel(c.model)));
        sim_->SetMeter(5);
        EXPECT_EQ(Ask(c.command), c.answer);
    }
    ASSERT_NO_FATAL_FAILURE(Connect(ForModel(Model::K3)));
    sim_->SetMeter(12);
    sim_->SetTransmit(true);
    EXPECT_EQ(Ask("BG;"), "BG12T;");
    for (Model m : {Model::K3, Model::KX3}) {
        ASSERT_NO_FATAL_FAILURE(Connect(ForModel(m)));
        port_.Write(m == Model::K3 ? "SWT42;" : "SWT28;");
        ReadToSync(port_);
        EXPECT_EQ(sim_->LastSwitchTap(), m == Model::K3 ? 42 : 28);
    }
}

TEST_F(SimulatorTest, PowerAndAgcUseTheExtendedLayoutAfterK22) {
    const struct {
        Model model;
        double watts;
        const char* basic;
        const char* extended;
    } power[] = {
        {Model::K3, 50, "PC050;", "PC0501;"},  {Model::K3, 100, "PC100;", "PC1001;"},
        {Model::K3, 12, "PC012;", "PC1200;"},  {Model::KX3, 2.5, "PC003;", "PC0250;"},
        {Model::K2, 0.5, "PC001;", "PC0050;"},
    };
    for (const auto& c : power) {
        SCOPED_TRACE(c.extended);
        ASSERT_NO_FATAL_FAILURE(Connect(ForModel(c.model)));
        sim_->SetPower(c.watts);
        EXPECT_EQ(Ask("PC;"), c.basic);
        EXPECT_EQ(Ask("K22;PC;"), c.extended);
    }
    ASSERT_NO_FATAL_FAILURE(Connect());
    port_.Write("K22;PC0801;");
    ReadToSync(port_);
    EXPECT_DOUBLE_EQ(sim_->PowerWatts(), 80);
    port_.Write("PC0050;");
    ReadToSync(port_);
    EXPECT_DOUBLE_EQ(sim_->PowerWatts(), 0.5);
    port_.Write("PC025;");
    ReadToSync(port_);
    EXPECT_DOUBLE_EQ(sim_->PowerWatts(), 25);

    // Six characters before the ";": the sixth is 0 for off, the fifth 2 for fast.
    ASSERT_NO_FATAL_FAILURE(Connect());
    EXPECT_EQ(Ask("GT;"), "GT002;");
    EXPECT_EQ(Ask("K22;GT;"), "GT0021;");
    EXPECT_EQ(Ask("GT0040;GT;"), "GT0040;");
    EXPECT_EQ(Ask("GT0041;GT;"), "GT0041;");
    sim_->SetAgc(true, true);
    EXPECT_EQ(Ask("GT;"), "GT0021;");
}

std::string Ds(const std::string& eight, unsigned a, unsigned f) {
    return "DS" + eight + static_cast<char>(a) + static_cast<char>(f) + ";";
}

std::string Flags(unsigned a, unsigned f) {
    return {static_cast<char>(a), static_cast<char>(f), ';'};
}

std::string Point(char c) { return std::string(1, static_cast<char>(c | 0x80)); }

TEST_F(SimulatorTest, DisplayReplyCarriesTextDecimalPointsAndIcons) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    // 14.070.00 with the points before the kHz and the tens of Hz.
    EXPECT_EQ(Ask("DS;"), Ds("@14" + Point('0') + "70" + Point('0') + "0", 0x80, 0x80));
    sim_->SetFrequency(7003250);
    EXPECT_EQ(Ask("DS;"), Ds("@@7" + Point('0') + "03" + Point('2') + "5", 0x80, 0x80));

    k3sim::Annunciators a;
    a.noiseBlanker = a.ant2 = a.preamp = a.attenuator = true;
    a.atu = a.subReceiver = a.rxAntenna = a.noiseReduction = a.notch = true;
    sim_->SetAnnunciators(a);
    // The flag byte has the K3's own icons only with its extensions on.
    EXPECT_EQ(Ask("DS;").substr(10), Flags(0xF8, 0x80));
    EXPECT_EQ(Ask("K31;DS;").substr(10), Flags(0xF8, 0xF6));
    sim_->SetAnnunciators({});
    sim_->SetRit(true, 0);
    sim_->SetXit(true);
    sim_->SetRxVfo(1);
    EXPECT_EQ(Ask("DS;").substr(10), Flags(0x87, 0x80));

    // A menu instead of the frequency: no decimal point.
    sim_->SetDisplay("MENU");
    EXPECT_EQ(Ask("DS;").substr(0, 10), "DSMENU@@@@");
    sim_->SetDisplay("AGC.S 12");
    EXPECT_EQ(Ask("DS;").substr(0, 10), "DSAGC" + Point('S') + "@12@");
    sim_->SetDisplay("");
    EXPECT_EQ(Ask("DS;").substr(0, 10), "DS@@7" + Point('0') + "03" + Point('2') + "5");

    // The K2 shows kHz: the point before character 6, blanks as spaces.
    ASSERT_NO_FATAL_FAILURE(Connect(ForModel(Model::K2)));
    sim_->SetFrequency(7040120);
    EXPECT_EQ(Ask("DS;"), Ds(" 7040" + Point('1') + "2 ", 0x80, 0x80));
}

TEST_F(SimulatorTest, StepsAndSettingsChangeTheRadio) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    const struct {
        const char* command;
        long long a, b;
    } steps[] = {
        {"UP;", 14070010, 14070000},  {"UP0;", 14070011, 14070000}, {"UP2;", 14070031, 14070000},
        {"DN4;", 14069031, 14070000}, {"DN9;", 14068831, 14070000}, {"UPB5;", 14068831, 14072000},
        {"DNB;", 14068831, 14071990}, {"UP7;", 14073831, 14071990}, {"DN3;", 14073781, 14071990},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.command);
        port_.Write(s.command);
        EXPECT_EQ(ReadToSync(port_), "");
        EXPECT_EQ(sim_->Frequency(), s.a);
        EXPECT_EQ(sim_->FrequencyB(), s.b);
    }
    EXPECT_EQ(Ask("FA;FB;"), "FA00014073781;FB00014071990;");
    EXPECT_EQ(Ask("KS;KS035;KS;"), "KS020;KS035;");
    EXPECT_EQ(Ask("DT2;DT;MD6;MD;"), "DT2;MD6;");
    EXPECT_EQ(sim_->DataSubMode(), 2);
    port_.Write("K22;K31;TT0;AI2;");
    ReadToSync(port_);
    EXPECT_EQ(sim_->K2Mode(), 2);
    EXPECT_EQ(sim_->K3Mode(), 1);
    EXPECT_EQ(sim_->AiLevel(), 2);
    port_.Write("TX;");
    ReadToSync(port_);
    EXPECT_TRUE(sim_->Transmitting());
    port_.Write("TQ;RX;TQ;");
    EXPECT_EQ(ReadUntil(port_, [](const std::string& s) { return EndsWith(s, "TQ0;"); }),
              "TQ1;IF00014073781     +000000 0006000021 ;TQ0;");
}

TEST_F(SimulatorTest, CommandsAreCaseInsensitiveAndLineEndsAreIgnored) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    EXPECT_EQ(Ask("ps;\r\n"), "PS1;");
    EXPECT_EQ(Ask("\r\nmd;"), "MD2;");
    EXPECT_EQ(sim_->Received(), (std::vector<std::string>{"ps;", "md;"}));
}

TEST_F(SimulatorTest, RepliesCanBeDelayedLikeASlowRadio) {
    Options o;
    o.replyDelayMs = 150;
    ASSERT_NO_FATAL_FAILURE(Connect(o));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Ask("PS;"), "PS1;");
    EXPECT_GE(std::chrono::steady_clock::now() - start, 140ms);
}

}  // namespace
