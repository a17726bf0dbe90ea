// Debian's real fldigi killed while it transmits for the program: the
// program goes back to receive at its next poll, says so on the status line,
// and the text the operator had queued stays in the transmit box.
#include <gtest/gtest.h>

#include "fldigi/fldigi_link.h"
#include "real_fldigi_app.h"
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
    ui.Advance(1000);
    EXPECT_EQ(main().btnFldigi.Hint(), "Start Fldigi");
    EXPECT_EQ(main().lbTxRx.Caption(), "RX");
    EXPECT_FALSE(app->Radio.Transmitting);
    EXPECT_EQ(app->Terminal.SendState, 0);
    EXPECT_EQ(main().btnTxRx.Caption(), "Start sending");
    EXPECT_EQ(main().StatusBar.Caption(), "Fldigi stopped while transmitting");
    EXPECT_EQ(main().TypeAhead.Text(), queued);
}

}  // namespace
