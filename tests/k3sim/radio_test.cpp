// The radio model on a virtual clock: the exact timing of the transmit buffer
// and of decoded text, without waiting for it.
#include "k3sim/radio.h"

#include <gtest/gtest.h>

#include "k3sim/canned_contact.h"

namespace {

using namespace std::chrono_literals;
using k3sim::Clock;
using k3sim::Options;
using k3sim::Radio;

class RadioTest : public ::testing::Test {
protected:
    void Make(Options o) { radio_ = std::make_unique<Radio>(o, t_); }
    std::string Send(const std::string& commands) {
        radio_->Receive(commands, t_);
        return radio_->TakeOutput();
    }
    std::string Wait(Clock::duration d) {
        t_ += d;
        radio_->Advance(t_);
        return radio_->TakeOutput();
    }
    // What the radio sends by itself meanwhile, then its answer.
    std::string After(Clock::duration d, const std::string& commands) {
        std::string s = Wait(d);
        return s + Send(commands);
    }

    Clock::time_point t_ = Clock::time_point{} + 1000s;
    std::unique_ptr<Radio> radio_;
};

Options Cw(double kyRate = 10, double decodeRate = 5) {
    Options o;
    o.mode = 3;
    o.kyCharsPerSecond = kyRate;
    o.decodeCharsPerSecond = decodeRate;
    return o;
}

TEST_F(RadioTest, TransmitBufferStatesFollowItsFillLevel) {
    Make(Cw());
    EXPECT_EQ(Send("K22;KY;"), "KY2;");
    EXPECT_EQ(Send("KY 123456789012345678901234;KY;TB;"), "KY1;TB900;");  // 24 of 24
    EXPECT_EQ(After(599ms, "KY;"), "KY1;");                   // 19 left, 18 is three quarters
    EXPECT_EQ(After(1ms, "KY;"), "KY1;");                     // 18 left
    EXPECT_EQ(After(100ms, "KY;"), "KY0;");                   // 17
    EXPECT_EQ(After(1600ms, "KY;TQ;TB;"), "KY0;TQ1;TB100;");  // the last character is going out
    EXPECT_EQ(After(100ms, "KY;TQ;"), "KY2;TQ0;");
    EXPECT_FALSE(radio_->Transmitting());
}

TEST_F(RadioTest, BasicBufferAnswerOnlyKnowsFull) {
    Make(Cw());
    EXPECT_EQ(Send("KY;"), "KY0;");
    EXPECT_EQ(Send("KY 123456789012345678901234567890;KY;"), "KY1;");  // the rest did not fit
    EXPECT_EQ(radio_->KyBuffer(), "123456789012345678901234");
    EXPECT_EQ(After(100ms, "KY;"), "KY0;");
}

TEST_F(RadioTest, AbortCharactersEmptyTheBuffer) {
    Make(Cw());
    Send("KY CQ CQ;KY @;");
    EXPECT_EQ(radio_->KyBuffer(), "");
    Send("KY CQ @DE;");
    EXPECT_EQ(radio_->KyBuffer(), "DE");
    Send("RX;MD6;KY A@B;");
    EXPECT_EQ(radio_->KyBuffer(), "A@B");  // only CW ends at "@"
    Send(std::string("KY \x04;"));
    EXPECT_EQ(radio_->KyBuffer(), "");
    Send("KY <TUNE>;");
    EXPECT_EQ(radio_->KyBuffer(), "TUNE");
}

TEST_F(RadioTest, AutoInfoFollowsTransmitFromKeyedText) {
    Make(Cw(10));
    EXPECT_EQ(Send("AI1;"), "IF00014070000     +000000 0003000001 ;");
    EXPECT_EQ(Send("KY AB;"), "IF00014070000     +000000 0013000001 ;");
    EXPECT_EQ(Wait(150ms), "");
    EXPECT_EQ(Wait(100ms), "IF00014070000     +000000 0003000001 ;");
}

TEST_F(RadioTest, DecodedTextIsReleasedAtItsRateAfterItsPause) {
    Make(Cw(10, 5));
    radio_->QueueDecodedText("CQ;DE", 1.0);
    radio_->QueueDecodedText("K");
    EXPECT_EQ(After(900ms, "TB;"), "TB000;");
    EXPECT_EQ(After(500ms, "TB;"), "TB003CQ;;");  // at 1.0, 1.2 and 1.4 s
    EXPECT_EQ(After(500ms, "TB;"), "TB002DE;");
    EXPECT_EQ(After(100ms, "TB;"), "TB001K;");  // the next piece follows at once
    EXPECT_TRUE(radio_->ScriptDone());
    EXPECT_EQ(After(10s, "TB;"), "TB000;");
}

TEST_F(RadioTest, DecodingHoldsFortyCharactersAndPausesOnTransmit) {
    Make(Cw(10, 1000));
    radio_->QueueDecodedText(std::string(100, 'E'));
    EXPECT_EQ(After(1s, "TB;"), "TB040" + std::string(40, 'E') + ";");
    Send("TX;");
    EXPECT_EQ(After(1s, "TB;"), "TB000;");
    Send("RX;");
    EXPECT_EQ(After(5ms, "TB;"), "TB005EEEEE;");
    Send("MD2;");  // no decoder in voice modes
    EXPECT_EQ(After(1s, "TB;"), "TB000;");
}

TEST_F(RadioTest, CannedContactsKeepComing) {
    Options o = Cw(10, 50);
    o.cannedContact = true;
    Make(o);
    std::string heard;
    for (int i = 0; i < 600; ++i) {  // 120 s
        std::string r = After(200ms, "TB;");
        heard += r.substr(5, r.size() - 6);
    }
    EXPECT_NE(heard.find("CQ CQ CQ DE DL1ABC DL1ABC DL1ABC PSE K "), std::string::npos) << heard;
    EXPECT_NE(heard.find("NAME HANS HANS QTH MUNICH MUNICH"), std::string::npos);
    EXPECT_NE(heard.find("DE OH2XYZ"), std::string::npos) << "the next station follows";
    EXPECT_EQ(k3sim::CannedContact(4).front().text, k3sim::CannedContact(0).front().text);
}

TEST_F(RadioTest, PowerOffSilencesEverything) {
    Make(Cw());
    Send("AI1;");
    radio_->SetPowerOn(false);
    EXPECT_EQ(Send("PS;IF;KY TEST;"), "");
    radio_->SetFrequency(7000000);
    EXPECT_EQ(Wait(1s), "");
    radio_->SetPowerOn(true);
    EXPECT_EQ(Wait(1s), "") << "nothing is reported for changes made while off";
    EXPECT_EQ(Send("PS;"), "PS1;");
    EXPECT_EQ(Send("PS0;PS;"), "");
    EXPECT_FALSE(radio_->PoweredOn());
}

}  // namespace
