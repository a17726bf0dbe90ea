// The program with fldigi as its modem and frequency source, against the
// in-process fldigi on the virtual clock: what the window shows as fldigi
// starts, transmits and stops, and what the window's controls send to it.
#include <gtest/gtest.h>

#include <filesystem>

#include "fake_fldigi.h"
#include "fldigi/fldigi_link.h"
#include "support/app_fixture.h"
#include "terminal/macros.h"
#include "terminal/transmit.h"

namespace {

using Calls = std::vector<std::string>;

class FldigiApp : public test_support::AppFixture {
protected:
    void StartWithFldigi(const std::string& more = {}) {
        fldigiTransport = fl.Transport();
        Start(Conf("<Use_Fldigi Value=\"True\"/><Power Value=\"50\"/><Ant_1 Value=\"Yagi\"/>" +
                   more));
        ASSERT_TRUE(created);
    }
    // Up to the first answer: the link becomes active.
    void Answer() {
        ui.Advance(1200);
        ASSERT_TRUE(app->Fldigi->FldigiActive());
        fl.Calls.clear();
    }
    std::string Pane() const {
        std::string all;
        for (const std::string& l : app->frmMain->RxPanel.Lines()) all += l;
        return all;
    }
    fldigi_test::FakeFldigi fl;
};

TEST_F(FldigiApp, WithoutARadioTheWindowFollowsFldigi) {
    fl.Running = false;
    StartWithFldigi();
    EXPECT_TRUE(main().Fl_Timer.Enabled());
    EXPECT_TRUE(main().btnFldigi.Visible());
    ui.Advance(1200 * 4);
    EXPECT_EQ(main().Fl_Timer.Interval(), 1200u);
    EXPECT_EQ(main().Caption(), "Tarvo - not connected");
    EXPECT_FALSE(main().btnData.Enabled());

    fl.Running = true;
    ui.Advance(1200);
    EXPECT_EQ(main().Fl_Timer.Interval(), 1000u);
    EXPECT_EQ(main().Caption(), "Tarvo - using Fldigi");
    EXPECT_EQ(main().btnFldigi.Hint(), "Fldigi is running");
    EXPECT_EQ(main().lbTxRx.Caption(), "RX");
    EXPECT_EQ(main().lbTxRx.GetFont().Colour, ui::clGreen);
    EXPECT_EQ(main().lbFreq.Caption(), "14.070");
    EXPECT_EQ(main().lbFreq2.Caption(), "000");
    EXPECT_EQ(main().lbMode.Caption(), "BPSK31");
    EXPECT_EQ(app->Radio.ModeClass, radio::ModeClass::Data);
    EXPECT_EQ(app->Radio.PowerWatts, 50);
    EXPECT_EQ(app->Settings.AntennaNames[1], "Yagi");
    EXPECT_TRUE(main().btnData.Enabled());
    EXPECT_TRUE(main().Band(5).Enabled());

    fl.Frequency = 7035250.0;
    fl.Modem = "MFSK-16";
    ui.Advance(1000);
    EXPECT_EQ(main().lbFreq.Caption(), "7.035");
    EXPECT_EQ(main().lbFreq2.Caption(), "250");
    EXPECT_EQ(main().lbMode.Caption(), "MFSK16");

    // The version line of "%s".
    app->MacroSet->Expand("%s");
    EXPECT_EQ(app->Terminal.TxQueue, "Tarvo v" TARVO_VERSION " by Pellam, Fldigi v4.1.23");
    app->Terminal.TxQueue.clear();

    fl.Running = false;
    ui.Advance(1000);
    EXPECT_EQ(main().Fl_Timer.Interval(), 10000u);
    EXPECT_EQ(main().btnFldigi.Hint(), "Start Fldigi");
    EXPECT_EQ(main().Caption(), "Tarvo - not connected");
    EXPECT_EQ(app->Radio.ModeClass, radio::ModeClass::None);
    EXPECT_FALSE(main().btnData.Enabled());
    app->MacroSet->Expand("%s");
    EXPECT_EQ(app->Terminal.TxQueue, "Tarvo v" TARVO_VERSION " by Pellam");
}

TEST_F(FldigiApp, TransmitAndReceiveGoThroughFldigi) {
    StartWithFldigi();
    Answer();
    main().btnTxRx.Click();
    EXPECT_EQ(fl.Calls, Calls{"main.tx()"});
    EXPECT_EQ(main().btnTxRx.Caption(), "Stop sending");
    app->MacroSet->Expand("CQ & 'de' TEST ");
    ui.Advance(1000);
    EXPECT_EQ(fl.CallsOf("text.add_tx"), Calls{"text.add_tx(CQ &amp; &apos;de&apos; TEST )"});
    EXPECT_EQ(main().lbTxRx.Caption(), "TX");  // fldigi reported "tx" at its poll
    EXPECT_EQ(main().StatusBar.Caption(), "Transmitting");

    // fldigi's echo reaches the receive pane with the main tick.
    fl.Rx = "CQ & 'de' <TEST> ";
    ui.Advance(500);
    EXPECT_NE(Pane().find("CQ & 'de' <TEST>"), std::string::npos) << Pane();

    main().btnTxRx.Click();  // stop: "^r" tells fldigi to end after the text
    ui.Advance(500);
    EXPECT_EQ(fl.CallsOf("text.add_tx").back(), "text.add_tx(^r)");
    EXPECT_EQ(main().btnTxRx.Caption(), "Stopping...");
    fl.Trx = "rx";
    ui.Advance(1000);
    EXPECT_EQ(main().lbTxRx.Caption(), "RX");
    EXPECT_EQ(main().StatusBar.Caption(), "Transmission finished");
    EXPECT_EQ(main().btnTxRx.Caption(), "Start sending");
    EXPECT_EQ(app->Terminal.SendState, 0);
    EXPECT_TRUE(app->Terminal.TxQueue.empty());

    // Abort: fldigi stops, drops its text and receives.
    main().btnTxRx.Click();
    fl.Calls.clear();
    app->Transmitter->AbortSending();
    EXPECT_EQ(fl.Calls, (Calls{"main.abort()", "text.clear_tx()", "main.rx()"}));

    // Clear empties fldigi's receive text too, and reading starts over.
    main().btnClearRx.Click();
    EXPECT_EQ(fl.CallsOf("text.clear_rx").size(), 1u);
    EXPECT_EQ(app->Fldigi->FldigiRxPos(), 0);
    fl.Rx = "new";
    ui.Advance(500);
    EXPECT_EQ(Pane(), "new");
}

TEST_F(FldigiApp, BackInReceiveStartsAnArmedMacroRepeatAndEndsTheContact) {
    StartWithFldigi();
    Answer();
    app->MacroSet->Expand("CQ^t^z3");
    EXPECT_EQ(app->MacroSet->RepeatSeconds, 3);
    main().edCall.SetText("DL1ABC");
    app->Entry->StartContact();
    ASSERT_TRUE(app->Entry->QsoInProgress);
    app->Entry->QsoEndedAt = 0;
    app->Terminal.EndQsoAfterSending = true;
    fl.Trx = "tx";
    ui.Advance(1000);
    EXPECT_FALSE(main().mr_Timer.Enabled());
    fl.Trx = "rx";
    ui.Advance(1000);
    EXPECT_TRUE(main().mr_Timer.Enabled());
    EXPECT_EQ(main().StatusBar.Caption().rfind("QSO ended at ", 0), 0u)
        << main().StatusBar.Caption();
    EXPECT_NE(app->Entry->QsoEndedAt, 0);
    EXPECT_EQ(main().btnTxRx.Caption(), "Start sending");
    ui.Advance(1000);
    EXPECT_EQ(main().StatusBar.Caption(), "Repeating macro in 2 seconds. Esc to abort.");
}

TEST_F(FldigiApp, ModeMenuCwButtonBandButtonsAndFrequencyCapture) {
    StartWithFldigi();
    Answer();
    const std::pair<const char*, Calls> items[] = {
        {"mnuMFSK16", {"modem.set_by_name(MFSK16)"}},
        {"mnuMFSK8", {"modem.set_by_name(MFSK8)"}},
        {"mnuOlivia8_1000",
         {"modem.set_by_name(OLIVIA)", "modem.olivia.set_tones(8)",
          "modem.olivia.set_bandwidth(1000)"}},
        {"mnuBPSK63", {"modem.set_by_name(BPSK63)"}},
        {"mnuRTTY", {"modem.set_by_name(RTTY)"}},
    };
    for (const auto& [name, calls] : items) {
        fl.Calls.clear();
        main().mnuModes.Find(name)->Click();
        EXPECT_EQ(fl.Calls, calls) << name;
    }
    EXPECT_TRUE(port.Writes.empty()) << "no radio: no radio commands";
    fl.Calls.clear();
    main().btnCW.Click();
    EXPECT_EQ(fl.Calls, Calls{"modem.set_by_name(CW)"});

    fl.Calls.clear();
    main().Band(5).Click();
    ASSERT_EQ(fl.CallsOf("main.set_frequency").size(), 1u);
    EXPECT_NE(fl.Frequency, 14070000.0);
    ui.Advance(1000);
    EXPECT_EQ(main().lbFreq.Caption(), fldigi::FrequencyDisplayFor(fl.Frequency).Freq);

    // The log takes fldigi's log frequency: dial plus the audio carrier.
    fl.LogFrequency = "7036.500";
    app->Entry->FillFreqAndMode();
    EXPECT_EQ(main().edFreq.Text(), "7.037");
}

TEST_F(FldigiApp, StartButtonRunsTheProgramOnce) {
    const std::string marker = home.File("started");
    const std::string script = home.File("fake-fldigi.sh");
    home.Write("fake-fldigi.sh", "#!/bin/sh\necho \"$@\" > " + marker + "\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    fl.Running = false;
    StartWithFldigi("<Fldigi Value=\"" + script + " --config-dir /tmp/x\"/>");
    ui.Advance(1200);
    EXPECT_EQ(main().Fl_Timer.Interval(), 1200u);
    main().Fl_Timer.SetInterval(10000);  // as after fldigi had gone
    main().btnFldigi.Click();
    EXPECT_EQ(main().Fl_Timer.Interval(), 1200u);
    EXPECT_TRUE(app->Radio.Transmitting) << "without a radio, the first poll hands over to receive";
    for (int i = 0; i < 200 && home.Read("started").empty(); ++i)
        ui.PumpUntil([] { return false; }, 10);
    EXPECT_EQ(home.Read("started"), "--config-dir /tmp/x\n");

    // fldigi answering: the button does nothing.
    std::filesystem::remove(marker);
    fl.Running = true;
    main().Fl_Timer.SetInterval(10000);
    main().btnFldigi.Click();
    EXPECT_EQ(main().Fl_Timer.Interval(), 10000u);
}

TEST_F(FldigiApp, BesideAConnectedRadio) {
    fl.Frequency = 7035000.0;
    fl.Carrier = 1000;
    StartWithFldigi(
        "<Com_Port Value=\"COM 3\"/><Radio Value=\"Elecraft K3\"/><My_Call Value=\"AB1CD\"/>");
    ConnectAndAnswer();
    port.Input += "IF00014070000     +000000 0006000001 ;";  // 14.070 MHz, data
    Tick();
    ui.Advance(1200);
    ASSERT_TRUE(app->Fldigi->FldigiActive());
    EXPECT_EQ(main().Caption().rfind("Tarvo - connected to", 0), 0u) << main().Caption();
    EXPECT_EQ(main().lbFreq.Caption(), "14.070") << "the radio's frequency stays";
    EXPECT_TRUE(fl.CallsOf("main.get_frequency").empty());

    // The log takes the radio's frequency plus fldigi's audio carrier.
    app->Entry->FillFreqAndMode();
    EXPECT_EQ(main().edFreq.Text(), "14.071");

    // fldigi's return to receive also takes the radio back to receive.
    fl.Trx = "tx";
    ui.Advance(1000);
    port.Writes.clear();
    fl.Trx = "rx";
    ui.Advance(1000);
    EXPECT_NE(port.AllWritten().find("RX;"), std::string::npos) << port.AllWritten();
    EXPECT_EQ(main().StatusBar.Caption(), "Transmission finished");
}

}  // namespace
