// fldigi failing the program: Debian's real fldigi killed while it transmits
// for the program (back to receive at the next poll, said on the status line,
// the queued text kept), and an fldigi that answers slowly (the window keeps
// running while its answers drip in).
#include <gtest/gtest.h>

#include "fldigi/fldigi_link.h"
#include "real_fldigi_app.h"
#include "rpc_test_server.h"
#include "terminal/macros.h"
#include "terminal/transmit.h"

namespace {

using FldigiKilled = fldigi_test::RealFldigiAppFixture;

TEST_F(FldigiKilled, WhileTransmittingTheProgramReturnsToReceiveAndKeepsTheText) {
    Start(Conf("<Use_Fldigi Value=\"True\"/>" + PortSetting()));
    ASSERT_TRUE(created);
    ASSERT_TRUE(TickUntil([&] { return app->Fldigi->FldigiActive(); }, 10)) << fl.Log();

    main().btnTxRx.Click();
    app->MacroSet->Expand("cq cq cq de tarvo tarvo tarvo pse k ");
    const std::string queued = main().TypeAhead.Text();
    ASSERT_FALSE(queued.empty());
    ASSERT_TRUE(TickUntil([&] { return main().lbTxRx.Caption() == "TX"; }, 20)) << fl.Log();
    EXPECT_TRUE(app->Radio.Transmitting);

    fl.Kill();
    Tick(1000);
    EXPECT_EQ(main().btnFldigi.Hint(), "Start Fldigi");
    EXPECT_EQ(main().lbTxRx.Caption(), "RX");
    EXPECT_FALSE(app->Radio.Transmitting);
    EXPECT_EQ(app->Terminal.SendState, 0);
    EXPECT_EQ(main().btnTxRx.Caption(), "Start sending");
    EXPECT_EQ(main().StatusBar.Caption(), "Fldigi stopped while transmitting");
    EXPECT_EQ(main().TypeAhead.Text(), queued);
}

class SlowFldigi : public test_support::AppFixture {};

TEST_F(SlowFldigi, TheWindowKeepsTickingWhileFldigiDripsItsAnswers) {
    fldigi_test::RpcTestServer server;
    if (std::string why = server.Start(0.4); !why.empty()) GTEST_SKIP() << why;
    Start(Conf("<Use_Fldigi Value=\"True\"/><Fldigi_Port Value=\"" + std::to_string(server.Port()) +
               "\"/>"));
    ASSERT_TRUE(created);
    int ticks = 0;
    auto mainTick = main().Timer.OnTimer;
    main().Timer.OnTimer = [&, mainTick] {
        ++ticks;
        if (mainTick) mainTick();
    };
    // The poll's first tick asks fldigi, whose every reply takes 0.4 s to
    // arrive; the window's own timer runs on through ten seconds of its clock
    // before fldigi has sent a single reply in whole.
    ui.Advance(1200);
    ui.Advance(10000);
    EXPECT_EQ(ticks, 22);
    EXPECT_EQ(server.RepliesSent(), 0) << "the window waited for fldigi's replies";
    // Slow but sound answers: the link comes up all the same.
    EXPECT_TRUE(ui.PumpUntil([&] { return app->Fldigi->FldigiActive(); }, 15000));
    EXPECT_EQ(main().Caption(), "Tarvo - using Fldigi");
    EXPECT_GE(server.RepliesSent(), 3);
}

}  // namespace
