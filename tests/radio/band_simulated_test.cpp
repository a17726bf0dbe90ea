// Band buttons and the spot key against the simulated radio on a
// pseudo-terminal, through the real serial port class.
#include <algorithm>
#include <chrono>
#include <thread>

#include "k3sim/simulator.h"
#include "support/app_fixture.h"

namespace {

using test_support::AppFixture;

class BandsOnTheAir : public AppFixture {
protected:
    void StartRadio(const std::string& model) {
        useFakePort = false;
        Start(Conf("<Radio Value=\"" + model + "\"/><Power Value=\"100\"/>"), {"--simulate"});
        ASSERT_TRUE(created);
        ASSERT_TRUE(app->Sim);
        main().btnConnect.Click();
        ASSERT_TRUE(TickUntil([&] { return app->Link.Connected && sim().AiLevel() == 1; }));
        sim().SetFrequency(14025100);  // a turn of the knob: the radio reports itself
        ASSERT_TRUE(TickUntil([&] { return app->Radio.RadioMode == 3; }));
    }
    // Ticks the program (virtual clock) while the radio answers in real time,
    // until pred holds or about two seconds pass.
    bool TickUntil(const std::function<bool()>& pred) {
        for (int i = 0; i < 100; ++i) {
            if (pred()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            Tick();
        }
        return pred();
    }
    // Where cmd stands among what the radio received, -1 when it is not there.
    long Position(const std::string& cmd) {
        const auto got = sim().Received();
        const auto it = std::find(got.begin(), got.end(), cmd);
        return it == got.end() ? -1 : it - got.begin();
    }
};

TEST_F(BandsOnTheAir, BandButtonsPutTheRadioOnTheBandInTheRightMode) {
    StartRadio("Elecraft K3");
    sim().ClearReceived();

    main().Band(6).Click();  // 20 m, in CW
    ASSERT_TRUE(TickUntil([&] { return sim().Frequency() == 14010000 && Position("MD3;") >= 0; }));
    EXPECT_LT(Position("FA00014010000;"), Position("MD3;"));
    EXPECT_EQ(sim().Mode(), 3);

    main().Band(3).Click();  // 60 m goes to USB
    // The radio reports the new frequency before the new mode: wait for both reports.
    ASSERT_TRUE(TickUntil([&] {
        return sim().Mode() == 2 && main().lbFreq2.Caption() == "500" && app->Radio.RadioMode == 2;
    }));
    EXPECT_EQ(sim().Frequency(), 5403500);
    EXPECT_EQ(main().lbFreq.Caption(), "5.403");
    EXPECT_EQ(app->Radio.RadioMode, 2);
}

TEST_F(BandsOnTheAir, SpotKeyOfEachRadio) {
    StartRadio("Elecraft KX3");
    main().btnSpot.OnClick();
    EXPECT_TRUE(TickUntil([&] { return sim().LastSwitchTap() == 28; }));

    app.reset();
    std::filesystem::remove_all(home.File("tarvo"));
    StartRadio("Elecraft K3");
    main().btnSpot.OnClick();
    EXPECT_TRUE(TickUntil([&] { return sim().LastSwitchTap() == 42; }));
}

}  // namespace
