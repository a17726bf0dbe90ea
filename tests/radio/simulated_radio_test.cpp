// The program against the simulated radio on a pseudo-terminal, through the
// real serial port class, as the demo mode runs it.
#include <algorithm>
#include <chrono>
#include <thread>

#include "k3sim/simulator.h"
#include "support/app_fixture.h"

namespace {

using test_support::AppFixture;

class SimulatedRadio : public AppFixture {
protected:
    void SetUp() override {
        useFakePort = false;
        Start(Conf("<My_Call Value=\"OH2XX\"/>"), {"--simulate"});
        ASSERT_TRUE(created);
        ASSERT_TRUE(app->Sim);
    }
    // Ticks the program (virtual clock) while the simulator answers in real
    // time, until pred holds or about two seconds pass.
    bool TickUntil(const std::function<bool()>& pred, int maxTicks = 100) {
        for (int i = 0; i < maxTicks; ++i) {
            if (pred()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            Tick();
        }
        return pred();
    }
    int Count(const std::string& cmd) {
        auto r = sim().Received();
        return static_cast<int>(std::count(r.begin(), r.end(), cmd));
    }
};

TEST_F(SimulatedRadio, ConnectCompletesOnTheRadiosAnswerAndPollsEveryTick) {
    EXPECT_TRUE(main().btnConnect.Visible());
    main().btnConnect.Click();
    ASSERT_TRUE(TickUntil([&] { return app->Link.Connected; }));
    EXPECT_EQ(main().Caption(), "Tarvo - connected to OH2XX\u00b4s Elecraft K3");
    EXPECT_EQ(main().btnConnect.Caption(), "Disconnect");
    ASSERT_TRUE(TickUntil([&] { return Count("AI1;") == 1; }));
    auto got = sim().Received();
    EXPECT_EQ(got.front(), "PS;");
    for (const char* c : {"TT0;", "K22;", "K31;", "DT0;"})
        EXPECT_NE(std::find(got.begin(), got.end(), c), got.end()) << c;

    // The radio reports receive; from then on the meter is asked for every tick.
    ASSERT_TRUE(TickUntil([&] { return !app->Radio.Transmitting; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the last poll has arrived
    sim().ClearReceived();
    for (int i = 0; i < 10; ++i) {
        Tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(Count("BG;"), 10);
    EXPECT_EQ(Count("TQ;"), 10);
    EXPECT_GE(Count("DS;"), 1);  // the status refresh came round
}

TEST_F(SimulatedRadio, FrequencyAndModeChangesOnTheRadioShowWithinTwoTicks) {
    main().btnConnect.Click();
    ASSERT_TRUE(
        TickUntil([&] { return app->Link.Connected && !app->Radio.FrequencyText.empty(); }));
    EXPECT_EQ(main().lbFreq.Caption(), "14.025");
    EXPECT_EQ(main().lbFreq2.Caption(), "000");
    EXPECT_EQ(main().lbMode.Caption(), "CW");

    sim().SetFrequency(7030500);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Tick(2);
    EXPECT_EQ(main().lbFreq.Caption(), "7.030");
    EXPECT_EQ(main().lbFreq2.Caption(), "500");

    sim().SetMode(2);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Tick(2);
    EXPECT_EQ(main().lbMode.Caption(), "SSB");
    EXPECT_EQ(app->Radio.ModeClass, radio::ModeClass::Voice);
}

TEST_F(SimulatedRadio, DecodedTextArrivesInCw) {
    main().btnConnect.Click();
    ASSERT_TRUE(TickUntil(
        [&] { return app->Link.Connected && app->Radio.ModeClass == radio::ModeClass::CW; }));
    ASSERT_TRUE(TickUntil(
        [&] { return !app->Terminal.RxPending.empty() || main().RxPanel.LineCount() > 0; }, 200));
}

TEST_F(SimulatedRadio, ARadioThatGoesAwayIsDisconnectedAndCanBeConnectedAgain) {
    main().btnConnect.Click();
    ASSERT_TRUE(TickUntil([&] { return app->Link.Connected; }));
    sim().Stop();
    const auto t0 = std::chrono::steady_clock::now();
    Tick(2);
    EXPECT_FALSE(app->Link.Connected);
    EXPECT_FALSE(link().PortOpen());
    EXPECT_EQ(main().Caption(), "Tarvo - not connected");
    EXPECT_EQ(main().btnConnect.Caption(), "Connect");
    EXPECT_TRUE(main().btnSettings.Enabled());
    const std::string status = main().StatusBar.Caption();
    const std::string lost = "Lost connection to the radio: ";
    EXPECT_EQ(status.substr(0, lost.size()), lost);
    EXPECT_GT(status.size(), lost.size()) << "the system's reason follows";
    Tick(20);
    EXPECT_EQ(main().StatusBar.Caption(), status);  // nothing runs the disconnect again
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));

    ASSERT_TRUE(sim().Start());
    main().btnConnect.Click();
    EXPECT_TRUE(TickUntil([&] { return app->Link.Connected; }));
}

}  // namespace
