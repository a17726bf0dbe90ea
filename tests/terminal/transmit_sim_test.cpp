// Macros sent to the simulated radio on a pseudo-terminal through the real
// serial port: the pieces follow the radio's buffer reports, the end waits for
// the radio, Esc aborts, and a repeat comes round after the return to receive.
#include <chrono>
#include <thread>

#include "k3sim/simulator.h"
#include "support/app_fixture.h"
#include "terminal/macros.h"

namespace {

using test_support::AppFixture;

class SimulatedSending : public AppFixture {
protected:
    void SetUp() override {
        k3sim::Options o;
        o.mode = 3;  // CW
        o.kyCharsPerSecond = 40;
        sim = std::make_unique<k3sim::Simulator>(o);
        ASSERT_TRUE(sim->Start()) << sim->LastError();
        useFakePort = false;
        Start(Conf("<Com_Port Value=\"" + sim->DevicePath() +
                   "\"/><Radio Value=\"Elecraft K3\"/>"
                   "<My_Call Value=\"OH2XX\"/>"));
        ASSERT_TRUE(created);
        main().btnConnect.Click();
        ASSERT_TRUE(TickUntil([&] { return app->Link.Connected && sim->AiLevel() == 1; }));
        sim->SetFrequency(7025000);  // the radio reports its state
        ASSERT_TRUE(TickUntil([&] {
            return app->Link.Connected && app->Radio.ModeClass == radio::ModeClass::CW &&
                   !app->Radio.Transmitting;
        }));
        sim->ClearReceived();
    }
    void TearDown() override {
        app.reset();
        sim.reset();
    }
    // Ticks the program (virtual clock) while the radio answers in real time,
    // until pred holds or about four seconds pass.
    bool TickUntil(const std::function<bool()>& pred, int maxTicks = 200) {
        for (int i = 0; i < maxTicks; ++i) {
            if (pred()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            Tick();
        }
        return pred();
    }
    // The text of every "KY" command with text that the radio received.
    std::vector<std::string> Pieces() {
        std::vector<std::string> out;
        for (const std::string& c : sim->Received())
            if (c.rfind("KY ", 0) == 0) out.push_back(c.substr(3, c.size() - 4));
        return out;
    }
    void Send(int button, const std::string& text) {
        app->MacroSet->SetText(button, text);
        main().Macro(button).Click();
    }

    std::unique_ptr<k3sim::Simulator> sim;
};

TEST_F(SimulatedSending, ACqGoesOutInPiecesAsTheRadioReportsItsBuffer) {
    Send(1, "CQ CQ CQ DE %m %m %m K^r^t");
    EXPECT_EQ(main().TypeAhead.Text(), "CQ CQ CQ DE OH2XX OH2XX OH2XX K");
    ASSERT_TRUE(TickUntil([&] { return main().StatusBar.Caption() == "Transmission finished"; }));
    const std::vector<std::string> pieces = Pieces();
    std::string sent;
    for (const std::string& p : pieces) {
        EXPECT_LE(p.size(), 24u) << p;
        sent += p;
    }
    EXPECT_EQ(sent, "CQ CQ CQ DE OH2XX OH2XX OH2XX K");
    ASSERT_GE(pieces.size(), 2u);
    EXPECT_EQ(pieces[0], "CQ CQ CQ DE OH2XX OH2XX ");  // the buffer was empty
    // Between two pieces the radio is always asked for its buffer first.
    const auto got = sim->Received();
    bool askedSinceLastPiece = true;
    for (const std::string& c : got) {
        if (c.rfind("KY ", 0) == 0) {
            EXPECT_TRUE(askedSinceLastPiece) << c;
            askedSinceLastPiece = false;
        } else if (c == "KY;") {
            askedSinceLastPiece = true;
        }
    }
    EXPECT_EQ(app->Terminal.SendState, 0);
    EXPECT_EQ(main().TypeAhead.Text(), "");
    EXPECT_EQ(main().btnTxRx.Caption(), "Start sending");
}

TEST_F(SimulatedSending, EscAbortsAndEmptiesTheRadiosBuffer) {
    Send(2, "TEST TEST TEST TEST TEST TEST TEST TEST DE %m K^r^t");
    ASSERT_TRUE(TickUntil([&] { return !Pieces().empty(); }));
    ui::TypeText(main().TypeAhead, "\x1b");
    EXPECT_EQ(main().StatusBar.Caption(), "Aborted sending");
    ASSERT_TRUE(TickUntil([&] {
        const auto r = sim->Received();
        return std::find(r.begin(), r.end(), "RX;") != r.end();
    }));
    const auto r = sim->Received();
    const auto at = std::find(r.begin(), r.end(), "KY @;");
    ASSERT_NE(at, r.end());
    EXPECT_EQ(*(at + 1), "RX;");
    EXPECT_EQ(sim->KyBuffer(), "");
    EXPECT_EQ(main().TypeAhead.Text(), "");
    const size_t sentPieces = Pieces().size();
    Tick(4);
    EXPECT_EQ(Pieces().size(), sentPieces);
}

TEST_F(SimulatedSending, ARepeatedMacroGoesOutAgainAfterTheRadioReturnsToReceive) {
    // The countdown starts from the transmit-state reply; this radio is told
    // not to report its state by itself, so the poll sees the return to receive.
    link().SendCommand("AI0;");
    Send(3, "QRL? DE %m^r^t^z2");
    ASSERT_TRUE(TickUntil([&] { return app->Terminal.SendState == 0; }));
    ASSERT_TRUE(TickUntil([&] { return main().mr_Timer.Enabled(); }));  // back in receive
    ASSERT_EQ(Pieces().size(), 1u);
    // The countdown runs on the program's clock: two seconds, then the macro again.
    const auto t0 = ui.TickCount();
    std::vector<std::string> shown;
    ASSERT_TRUE(TickUntil([&] {
        shown.push_back(main().StatusBar.Caption());
        return Pieces().size() == 2;
    }));
    EXPECT_GE(ui.TickCount() - t0, 2000u);
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Repeating macro in 1 seconds. Esc to abort."),
              shown.end());
    EXPECT_EQ(Pieces()[1], "QRL? DE OH2XX");
    EXPECT_EQ(app->MacroSet->RepeatSeconds, 2);
}

}  // namespace
