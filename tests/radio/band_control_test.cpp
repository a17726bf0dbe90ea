#include "radio/band_control.h"

#include <cstdint>

#include "connected_app.h"
#include "radio/band_form.h"
#include "radio/trace_form.h"

namespace {

using radio_test::ConnectedApp;

class Bands : public ConnectedApp {
protected:
    // Notes the virtual time at which each write went out.
    struct WriteClock {
        WriteClock(Bands& t) : probe(t.main(), "writeClock", 10), seen(t.port.Writes.size()) {
            probe.OnTimer = [this, &t] {
                for (; seen < t.port.Writes.size(); ++seen) at.push_back(t.ui.TickCount());
            };
        }
        ui::Timer probe;
        size_t seen;
        std::vector<std::uint64_t> at;
    };
};

TEST(BandTable, BuiltInValuesByButtonAndModeCode) {
    using radio::DefaultBandValue;
    struct Case {
        int button, code;
        const char* value;
    };
    const Case cases[] = {
        {6, 0, "20m"},     {6, 1, "14.200"},  {6, 2, "14.200"},  {6, 3, "14.010"},
        {6, 7, "14.010"},  {6, 6, "14.070"},  {6, 19, "14.070"}, {6, 4, "14.200"},
        {6, 5, "14.200"},  {6, 15, "14.200"}, {6, 11, "14.285"}, {6, 13, "14.060"},
        {6, 17, "14.060"}, {6, -1, "14.200"}, {6, 8, "14.200"},  {10, 14, "29.600"},
        {3, 13, "5.4035"}, {1, 0, "160m"},    {11, 6, "50.600"}, {12, 0, ""},
        {12, 1, ""},       {16, 3, ""},       {0, 1, ""},        {17, 1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DefaultBandValue(c.button, c.code), c.value) << c.button << "/" << c.code;

    EXPECT_EQ(radio::BandColumn(2), "Phone");
    EXPECT_EQ(radio::BandColumn(15), "AM");
    EXPECT_EQ(radio::BandColumn(12), "QRP-SSB");
    EXPECT_EQ(radio::BandColumn(10), "Default");
}

TEST(BandTable, FrequencyTextsBecomeElevenHzDigits) {
    EXPECT_EQ(radio::FrequencyDigits("14.070"), "00014070000");
    EXPECT_EQ(radio::FrequencyDigits("7.0305"), "00007030500");
    EXPECT_EQ(radio::FrequencyDigits("144.300"), "00144300000");
    EXPECT_EQ(radio::FrequencyDigits("5.4035"), "00005403500");
    for (const char* bad :
         {"", "14", "1.", "14,070", " 14.070", "1.4e1", "14.070;MD1", "0.05", "14.07.0"})
        EXPECT_FALSE(radio::IsTunableFreq(bad)) << bad;
    EXPECT_TRUE(radio::IsTunableFreq("1.8"));
}

TEST_F(Bands, BandButtonsTuneByModePowerAndBandData) {
    struct Case {
        const char* band;
        const char* power;
        int mode;  // what the radio reports
        int button;
        std::vector<std::string> sent;
    };
    const Case cases[] = {
        {"", "100", 3, 6, {"FA00014010000;", "MD3;"}},  // 20 m in CW
        {"", "5", 3, 6, {"FA00014060000;", "MD3;"}},    // the QRP column
        {"", "100", 1, 3, {"FA00005403500;", "MD2;"}},  // 60 m is USB even from LSB
        {"", "100", 2, 4, {"FA00007100000;", "MD1;"}},  // voice below 10 MHz: LSB
        {"<btnB06 Extra=\"MD6;\"/>",
         "100",
         2,
         6,
         {"FA00014200000;", "MD6;"}},  // Extra brings its own mode
        {"<btnB06 Default=\"14.100\"/>",
         "100",
         3,
         6,
         {"FA00014100000;", "MD3;"}},  // stored Default before the table
        {"<btnB06 CW=\"14.025\" Extra=\"AN2;\"/>", "100", 7, 6, {"FA00014025000;", "MD7;AN2;"}},
        {"", "100", 2, 12, {}},  // an empty button tunes nothing
        {"<btnB12 Default=\"abc\" Extra=\"AN2;\"/>",
         "100",
         2,
         12,
         {"AN2;"}},  // extra commands still go out
    };
    for (const Case& c : cases) {
        ConnectWith(Radio("Elecraft K3") + "<Power Value=\"" + c.power + "\"/>", c.band);
        Feed(IfReply("00014070000", c.mode));
        port.Writes.clear();
        main().Band(c.button).Click();
        EXPECT_EQ(port.Writes, c.sent)
            << c.band << " power " << c.power << " mode " << c.mode << " button " << c.button;
        EXPECT_FALSE(app->Link.PollingDisabled);
        EXPECT_EQ(app->Status->Hold(), 2);
    }
}

TEST_F(Bands, TuneSuspendsPollingAndPausesBetweenItsCommands) {
    ConnectWith(Radio("Elecraft K3") + "<Power Value=\"100\"/>");
    Feed(IfReply("00014070000", 3));
    port.Writes.clear();
    WriteClock clock(*this);
    const std::uint64_t t0 = ui.TickCount();
    main().Band(6).Click();
    ASSERT_EQ(port.Writes,
              (std::vector<std::string>{"FA00014010000;", "MD3;"}));  // no poll in between
    ui.Advance(10);
    ASSERT_GE(clock.at.size(), 2u);
    EXPECT_NEAR(static_cast<double>(clock.at[0] - t0), 200, 10);
    EXPECT_NEAR(static_cast<double>(clock.at[1] - clock.at[0]), 500, 10);
    Tick();
    ASSERT_FALSE(port.Writes.empty());
    EXPECT_EQ(port.Writes.back().rfind("TQ;", 0), 0u) << port.Writes.back();  // polling is back

    // With the trace window holding polling off, the tune leaves it off.
    app->frmTrace->Show();
    app->frmTrace->cbDisablePolling.SetChecked(true);
    main().Band(4).Click();
    EXPECT_TRUE(app->Link.PollingDisabled);
}

TEST_F(Bands, DataTuneKeepsTheChosenSubMode) {
    ConnectWith(Radio("Elecraft K3"));
    Feed(IfReply("00014070000", 6, 0, 3));  // PSK D
    ASSERT_EQ(app->Radio.DataSubMode, 3);
    port.Writes.clear();

    app->Bands->TuneRadio("7.0305", -1, "");  // a waterfall click: the frequency only
    EXPECT_EQ(port.Writes, std::vector<std::string>{"FA00007030500;"});

    // A cluster spot in data: the radio falls back to DATA A on the mode command
    // and reports so while the tune runs; the chosen sub-mode comes back after.
    port.Writes.clear();
    port.Input = IfReply("00014070000", 6, 0, 0);
    {
        // The probe timer belongs to this window: it must go before the reconnect below.
        WriteClock clock(*this);
        app->Bands->TuneRadio("14.070", 6, "");
        EXPECT_EQ(port.Writes, (std::vector<std::string>{"FA00014070000;", "MD6;", "DT3;"}));
        ui.Advance(10);
        ASSERT_GE(clock.at.size(), 3u);
        EXPECT_NEAR(static_cast<double>(clock.at[2] - clock.at[1]), 500, 10);
        EXPECT_EQ(app->Radio.DataSubMode, 3);
    }

    // A K2 has no sub-modes to restore; an empty frequency sends only the extra commands.
    ConnectWith(Radio("Elecraft K2"));
    app->Bands->TuneRadio("", 6, "FW0000;");
    EXPECT_EQ(port.Writes, std::vector<std::string>{"FW0000;"});
}

TEST_F(Bands, DigitClicksStepTheFrequency) {
    ConnectWith(Radio("Elecraft K3"));
    Feed(IfReply("00014070000", 2));
    ui::Label& mhz = main().lbFreq;
    ui::Label& hz = main().lbFreq2;
    const int w = mhz.Width() / 8, low = mhz.Height() - 1, w2 = hz.Width() / 3,
              low2 = hz.Height() - 1;
    struct Case {
        ui::Label* label;
        int x, y;
        std::vector<std::string> sent;
    };
    const Case cases[] = {
        {&mhz, mhz.Width() - w - w / 2, low, {"FA00014060000;"}},    // 10 kHz down
        {&mhz, mhz.Width() - w / 2, 0, {"FA00014071000;"}},          // 1 kHz up
        {&mhz, mhz.Width() - 2 * w - w / 2, 0, {"FA00014170000;"}},  // 100 kHz up
        {&mhz, mhz.Width() - 4 * w, 0, {"FA00015070000;"}},          // 1 MHz up, left of the point
        {&mhz, mhz.Width() - 5 * w, low, {"FA00004070000;"}},        // 10 MHz down
        {&mhz, 0, 0, {}},                                            // no digit there
        {&hz, w2 / 2, 0, {"FA00014070100;"}},                        // 100 Hz up
        {&hz, w2 + w2 / 2, low2, {"FA00014069990;"}},                // 10 Hz down
        {&hz, 2 * w2 + w2 / 2, low2, {"FA00014069999;"}},            // 1 Hz down
    };
    for (const Case& c : cases) {
        app->Radio.FrequencyKHz = 14070;
        port.Writes.clear();
        c.label->OnMouseDown(ui::MouseButton::Left, 0, c.x, c.y);
        EXPECT_EQ(port.Writes, c.sent) << c.label->Name() << " at " << c.x << "," << c.y;
    }

    // Clicks before the radio answers add up.
    app->Radio.FrequencyKHz = 14070;
    port.Writes.clear();
    mhz.OnMouseDown(ui::MouseButton::Left, 0, mhz.Width() - w - w / 2, low);
    mhz.OnMouseDown(ui::MouseButton::Left, 0, mhz.Width() - w - w / 2, low);
    EXPECT_EQ(port.Writes.back(), "FA00014050000;");

    // VFO B receiving: the command addresses it.
    Feed(IfReply("00014070000", 2, 1));
    port.Writes.clear();
    hz.OnMouseDown(ui::MouseButton::Right, 0, w2 / 2, 0);
    EXPECT_EQ(port.Writes, std::vector<std::string>{"FB00014070100;"});
}

TEST_F(Bands, ModeButtonsAndTheSpotKey) {
    struct Case {
        std::string settings;
        int radioMode;
        ui::Button TfrmMain::*button;
        std::vector<std::string> sent;
    };
    const std::string k3 = Radio("Elecraft K3"), k2 = Radio("Elecraft K2"),
                      kx3 = Radio("Elecraft KX3");
    const std::string cwRev = "<CW_Rev Value=\"True\"/>";
    const Case cases[] = {
        {k3, 2, &TfrmMain::btnLSB, {"MD1;"}},
        {k3, 1, &TfrmMain::btnUSB, {"MD2;"}},
        {k3, 2, &TfrmMain::btnFM, {"MD4;"}},
        {k3, 2, &TfrmMain::btnAM, {"MD5;"}},
        {k2, 2, &TfrmMain::btnAM, {}},
        {k3, 2, &TfrmMain::btnCW, {"MD3;"}},
        {k3, 3, &TfrmMain::btnCW, {}},  // already there
        {k3 + cwRev, 3, &TfrmMain::btnCW, {"MD7;"}},
        {k3, 3, &TfrmMain::btnCWR, {"MD7;"}},
        {k3 + cwRev, 2, &TfrmMain::btnCWR, {"MD3;"}},
        {k3, 2, &TfrmMain::btnData, {"MD6;DT0;"}},
        {k2, 2, &TfrmMain::btnData, {"MD9;"}},
        {k3, 3, &TfrmMain::btnSpot, {"SWT42;"}},
        {kx3, 3, &TfrmMain::btnSpot, {"SWT28;"}},
        {k2, 3, &TfrmMain::btnSpot, {}},
    };
    for (const Case& c : cases) {
        ConnectWith(c.settings);
        Feed(IfReply("00014070000", c.radioMode));
        port.Writes.clear();
        (main().*c.button).OnClick();  // the handler's own conditions, whatever the button's state
        EXPECT_EQ(port.Writes, c.sent) << c.settings << " " << (main().*c.button).Name();
    }

    const std::pair<ui::Button TfrmMain::*, const char*> captions[] = {
        {&TfrmMain::btnLSB, "LSB"},   {&TfrmMain::btnUSB, "USB"},   {&TfrmMain::btnFM, "FM"},
        {&TfrmMain::btnAM, "AM"},     {&TfrmMain::btnCW, "CW"},     {&TfrmMain::btnCWR, "CWR"},
        {&TfrmMain::btnData, "DATA"}, {&TfrmMain::btnSpot, "Spot"},
    };
    for (const auto& [button, caption] : captions) EXPECT_EQ((main().*button).Caption(), caption);

    // Not connected, nothing goes out.
    StartWith(k3);
    port.Open = true;
    for (ui::Button* b : {&main().btnLSB, &main().btnCW, &main().btnSpot}) b->OnClick();
    EXPECT_TRUE(port.Writes.empty());
}

TEST_F(Bands, DataButtonOpensTheModeMenuWithTheRadiosDecoder) {
    ConnectWith(Radio("Elecraft K3") + "<Use_K3_DSP Value=\"True\"/>");
    ui::PopupMenu& menu = main().mnuModes;
    EXPECT_TRUE(menu.Find("mnuRTTY")->Visible);
    EXPECT_TRUE(menu.Find("mnuBPSK31")->Visible);
    EXPECT_FALSE(menu.Find("mnuBPSK63")->Visible);
    EXPECT_FALSE(menu.Find("mnuOlivia")->Visible);

    main().btnData.Click();
    EXPECT_TRUE(port.Writes.empty());
    ASSERT_FALSE(ui.Popups.empty());
    EXPECT_EQ(ui.Popups.back().Menu, "mnuModes");

    main().cbMode.SetItems({"CW", "RTTY", "BPSK31"});
    menu.Find("mnuRTTY")->Click();
    EXPECT_EQ(port.Writes, std::vector<std::string>{"MD6;DT2;"});
    EXPECT_EQ(main().lbMode.Caption(), "RTTY");
    EXPECT_EQ(main().cbMode.Text(), "RTTY");
    port.Writes.clear();
    menu.Find("mnuBPSK31")->Click();
    EXPECT_EQ(port.Writes, std::vector<std::string>{"MD6;DT3;"});
    EXPECT_EQ(main().cbMode.Text(), "BPSK31");
    port.Writes.clear();
    menu.Find("mnuOlivia8_250")->Click();  // a modem mode of fldigi only
    EXPECT_TRUE(port.Writes.empty());

    // Disconnected, BPSK31 needs the link to be offered.
    main().btnConnect.Click();
    EXPECT_TRUE(menu.Find("mnuRTTY")->Visible);
    EXPECT_FALSE(menu.Find("mnuBPSK31")->Visible);
}

TEST_F(Bands, ButtonStatesFollowTheLink) {
    StartWith(Radio("Elecraft K2"), "<btnB02 Caption=\"80\"/>");
    TfrmMain& f = main();
    EXPECT_EQ(f.Band(1).Caption(), "160m");
    EXPECT_EQ(f.Band(2).Caption(), "80");
    EXPECT_EQ(f.Band(11).Caption(), "6m");
    EXPECT_EQ(f.Band(12).Caption(), "");
    for (ui::Control* c : std::initializer_list<ui::Control*>{&f.Band(1), &f.btnLSB, &f.btnCW,
                                                              &f.btnCWR, &f.btnData})
        EXPECT_FALSE(c->Enabled()) << c->Name();
    EXPECT_FALSE(f.mnuModes.Find("mnuRTTY")->Visible);  // a K2 decodes nothing itself

    ConnectAndAnswer();
    for (ui::Control* c : std::initializer_list<ui::Control*>{&f.Band(16), &f.btnLSB, &f.btnUSB,
                                                              &f.btnCW, &f.btnCWR, &f.btnData})
        EXPECT_TRUE(c->Enabled()) << c->Name();
    EXPECT_FALSE(f.btnAM.Enabled());
    EXPECT_FALSE(f.btnFM.Enabled());

    f.btnConnect.Click();
    EXPECT_FALSE(f.Band(16).Enabled());
    EXPECT_FALSE(f.btnCW.Enabled());
}

TEST_F(Bands, EditorStoresABandAndClearingTheCaptionRestoresTheTable) {
    ConnectWith(Radio("Elecraft K3") + "<Power Value=\"100\"/>");
    Feed(IfReply("00014070000", 2));
    TfrmBand& band = *app->frmBand;

    // What the editor shows for a built-in band: only the columns that differ from Default.
    ui.OnShowModal = [&](ui::Form& form) {
        EXPECT_EQ(&form, &band);
        EXPECT_EQ(band.Caption(), "Edit Band");
        EXPECT_EQ(band.edCaption.Text(), "20m");
        EXPECT_EQ(band.edDefault.Text(), "14.200");
        EXPECT_EQ(band.edCW.Text(), "14.010");
        EXPECT_EQ(band.edDigital.Text(), "14.070");
        EXPECT_EQ(band.edFM.Text(), "");
        EXPECT_EQ(band.edAM.Text(), "");
        EXPECT_EQ(band.edQRPSSB.Text(), "14.285");
        EXPECT_EQ(band.edQRPCW.Text(), "14.060");
        return ui::ModalResult::Cancel;
    };
    main().Band(6).OnMouseUp(ui::MouseButton::Middle, 0, 4, 4);
    main().Band(6).OnMouseUp(ui::MouseButton::Left, 0, 4, 4);  // only the middle button edits
    EXPECT_EQ(ui.ModalForms.size(), 1u);
    EXPECT_EQ(app->Config.Text().find("btnB06"), std::string::npos);

    // The empty button 12 becomes 2 m.
    ui.OnShowModal = [&](ui::Form&) {
        EXPECT_EQ(band.edCaption.Text(), "");
        EXPECT_EQ(band.edDefault.Text(), "");
        band.edCaption.SetText("2m");
        band.edDefault.SetText("144.300");
        band.edExtra.SetText("AN1;");
        band.btnOK.Click();
        return ui::ModalResult::Ok;
    };
    main().Band(12).OnMouseUp(ui::MouseButton::Middle, 0, 4, 4);
    EXPECT_EQ(main().Band(12).Caption(), "2m");
    EXPECT_EQ(app->Config.ConfigGetAttribute("Band", "btnB12", "Default", ""), "144.300");
    EXPECT_EQ(app->Config.ConfigGetAttribute("Band", "btnB12", "CW", "none"),
              "none");  // empty: removed
    port.Writes.clear();
    main().Band(12).Click();
    EXPECT_EQ(port.Writes, (std::vector<std::string>{"FA00144300000;", "MD2;AN1;"}));

    // A typed frequency that is no frequency is reported on leaving the field and kept as typed.
    ui.OnShowModal = [&](ui::Form&) {
        EXPECT_EQ(band.edCaption.Text(), "2m");
        band.edCW.SetFocus();
        band.edCW.SetText("144,050");
        band.edQRPCW.SetFocus();
        band.btnOK.Click();
        return ui::ModalResult::Ok;
    };
    ui.Messages.clear();
    main().Band(12).OnMouseUp(ui::MouseButton::Middle, 0, 4, 4);
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Text, "Frequency format invalid");
    EXPECT_EQ(ui.Messages[0].Type, ui::MsgType::Error);
    EXPECT_EQ(ui.Messages[0].Caption, "Tarvo");
    EXPECT_EQ(app->Config.ConfigGetAttribute("Band", "btnB12", "CW", ""), "144,050");

    // "Default" clears the fields; OK without a caption removes the element.
    ui.OnShowModal = [&](ui::Form&) {
        band.btnDefault.Click();
        EXPECT_EQ(band.edDefault.Text(), "");
        band.btnOK.Click();
        return ui::ModalResult::Ok;
    };
    main().Band(12).OnMouseUp(ui::MouseButton::Middle, 0, 4, 4);
    EXPECT_EQ(main().Band(12).Caption(), "");
    EXPECT_EQ(app->Config.Text().find("btnB12"), std::string::npos) << app->Config.Text();
}

}  // namespace
