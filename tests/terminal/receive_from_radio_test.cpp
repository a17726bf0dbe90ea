// Decoded text from the simulated radio on a pseudo-terminal, through the real
// serial port, the reply parser and the receive step.
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "k3sim/simulator.h"
#include "support/app_fixture.h"

namespace {

class ReceiveFromRadio : public test_support::AppFixture {
protected:
    void SetUp() override {
        k3sim::Options o;
        o.mode = 3;  // CW
        o.frequencyHz = 14025000;
        o.decodeCharsPerSecond = 2000;
        o.decodedText = {"CQ CQ DE AB1CD AB1CD K "};
        sim_ = std::make_unique<k3sim::Simulator>(o);
        ASSERT_TRUE(sim_->Start()) << sim_->LastError();
        useFakePort = false;
        Start(Conf("<Com_Port Value=\"" + sim_->DevicePath() +
                   "\"/><Radio Value=\"Elecraft K3\"/><Auto_Parse Value=\"True\"/>"));
        ASSERT_TRUE(created);
    }
    void TearDown() override {
        app.reset();
        sim_.reset();
    }
    // Ticks the program (virtual clock) while the radio answers in real time,
    // until pred holds or about four seconds pass.
    bool TickUntil(const std::function<bool()>& pred) {
        for (int i = 0; i < 200; ++i) {
            if (pred()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            Tick();
        }
        return pred();
    }
    std::unique_ptr<k3sim::Simulator> sim_;
};

TEST_F(ReceiveFromRadio, DecodedTextShowsInThePaneAndTheCqCallIsPickedUp) {
    main().btnConnect.Click();
    ASSERT_TRUE(TickUntil([&] { return app->Link.Connected; }));
    // Once the radio reports by itself, the operator tunes onto the signal.
    ASSERT_TRUE(TickUntil([&] { return sim_->AiLevel() >= 1; }));
    sim_->SetFrequency(14025100);
    ASSERT_TRUE(TickUntil([&] { return main().edCall.Text() == "AB1CD"; }))
        << main().RxPanel.Text();
    // CW text is shown in lower case unless the receive "Uppercase" box is ticked.
    EXPECT_NE(main().RxPanel.Text().find("cq cq de ab1cd ab1cd k"), std::string::npos)
        << main().RxPanel.Text();
    EXPECT_TRUE(main().txLookup.Visible());
}

}  // namespace
