// The program with Debian's real fldigi (kept on loopback, see real_fldigi.h):
// the link comes up without a radio, the version reaches "%s", the mode menu
// changes fldigi's modem, sent text comes back into the receive pane, and a
// killed fldigi is noticed within one tick.
#include <gtest/gtest.h>

#include "fldigi/fldigi_link.h"
#include "real_fldigi_app.h"
#include "terminal/macros.h"

namespace {

class RealFldigiApp : public fldigi_test::RealFldigiAppFixture {
protected:
    std::string Pane() const {
        std::string all;
        for (const std::string& l : app->frmMain->RxPanel.Lines()) all += l;
        return all;
    }
};

TEST_F(RealFldigiApp, TheProgramUsesFldigiWithoutARadio) {
    Start(Conf("<Use_Fldigi Value=\"True\"/>" + PortSetting()));
    ASSERT_TRUE(created);
    ui.Advance(1200);
    ASSERT_TRUE(app->Fldigi->FldigiActive()) << fl.Log();
    EXPECT_EQ(main().Caption(), "Tarvo - using Fldigi");
    EXPECT_EQ(main().Fl_Timer.Interval(), 1000u);
    const std::string version = app->Fldigi->FldigiVersion();
    EXPECT_EQ(version.rfind("4.", 0), 0u) << version;
    app->MacroSet->Expand("%s");
    EXPECT_EQ(app->Terminal.TxQueue, "Tarvo v" TARVO_VERSION " by Pellam, Fldigi v" + version);
    app->Terminal.TxQueue.clear();

    main().mnuModes.Find("mnuMFSK16")->Click();
    EXPECT_EQ(app->Fldigi->FldigiGetModemName(), "MFSK16");
    main().mnuModes.Find("mnuMFSK32")->Click();
    EXPECT_EQ(app->Fldigi->FldigiGetModemName(), "MFSK32");
    main().mnuModes.Find("mnuBPSK250")->Click();
    EXPECT_TRUE(TickUntil([&] { return main().lbMode.Caption() == "BPSK250"; }, 5));

    // Sent text comes back through fldigi's receive text into the pane.
    main().btnClearRx.Click();
    main().btnTxRx.Click();
    app->MacroSet->Expand("tarvo test de fldigi ");
    EXPECT_TRUE(
        TickUntil([&] { return Pane().find("tarvo test de fldigi") != std::string::npos; }, 20))
        << Pane();
    EXPECT_EQ(main().lbTxRx.Caption(), "TX");
    main().btnTxRx.Click();  // "^r": fldigi ends the transmission itself
    EXPECT_TRUE(
        TickUntil([&] { return main().StatusBar.Caption() == "Transmission finished"; }, 20))
        << main().StatusBar.Caption();
    EXPECT_EQ(main().lbTxRx.Caption(), "RX");

    fl.Kill();
    ui.Advance(1000);
    EXPECT_EQ(main().Fl_Timer.Interval(), 10000u);
    EXPECT_EQ(main().btnFldigi.Hint(), "Start Fldigi");
    EXPECT_EQ(main().Caption(), "Tarvo - not connected");
}

}  // namespace
