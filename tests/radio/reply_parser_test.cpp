/*
 * Tests the way from raw received bytes to the program's state and display. The first tests call
 * the framing, code lookup, field and front panel functions directly. The Parser tests put replies
 * into the fake port's input and let a tick read them, then check the radio state, the main window
 * and what is written back. Many of them feed an "IF" reply first, because the mode it reports
 * decides how later replies are treated.
 */
#include "radio/reply_parser.h"

#include "support/app_fixture.h"

namespace {

using test_support::AppFixture;

// The length includes the closing semicolon, and 0 means that the reply is not complete yet. In
// counted "TB005AB;CD;" it is 5 characters of head, 5 of text and the semicolon, 11 in all;
// uncounted, the frame ends at the first semicolon, after 8. "TB009ABC" would need 15 but gets the
// 8 that are there, and "TB0xxAB;" with a count of 0 gives 6.
TEST(ReplyFraming, FrameLengthFollowsSemicolonsAndTextCounts) {
    struct Case {
        std::string buf;
        bool counted;
        size_t len;
    };
    const Case cases[] = {
        {"TQ0;BG05;", false, 4},   {"BG0", false, 0},
        {"TB005AB;CD;", true, 11},  // counted: the ";" inside the text belongs to it
        {"TB005AB;CD;", false, 8}, {"TB00", true, 0},  // fewer than 6 characters: wait for more
        {"TB009ABC", true, 8},                         // cut at what has arrived
        {"TB0xxAB;", true, 6},                         // a count that is no number reads 0
        {";", false, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(radio::FrameLength(c.buf, c.counted), c.len) << c.buf;
}

// Case does not matter, and 0 stands for an unknown code. PS is 1 and IF is 3, so "SI", the end of
// one and the start of the other, must not be found at 2. The strings with a zero byte are built
// with an explicit length, or they would be cut short.
TEST(ReplyFraming, CodesMustStandAtTheirOwnPlaceInTheTable) {
    struct Case {
        std::string reply;
        int code;
    };
    const Case cases[] = {{"PS1", 1},
                          {"if000", 3},
                          {"TB000", 23},
                          {"FB00014", 0},
                          {"SI", 0},
                          {"ST", 0},
                          {"XX", 0},
                          {"D", 0},
                          {std::string("P\0", 2), 0},
                          {std::string("\0S", 2), 0},
                          {std::string("I\0", 2), 0}};
    for (const Case& c : cases) EXPECT_EQ(radio::ReplyCode(c.reply), c.code) << c.reply;
}

// Positions count from 1 and the last one is included: 3 to 5 of "PC050" is "050". A range may run
// past the end, so "BG5" still reads 5, but a character that is no digit or an empty range gives
// the default.
TEST(ReplyFields, DigitsAndNumbersReadTheirDefaultsWhenMalformed) {
    EXPECT_EQ(radio::DigitAt("KY2", 3, -1), 2);
    EXPECT_EQ(radio::DigitAt("KYx", 3, -1), -1);
    EXPECT_EQ(radio::DigitAt("KY", 3, -1), -1);
    EXPECT_EQ(radio::NumberAt("PC050", 3, 5, 0), 50);
    EXPECT_EQ(radio::NumberAt("PC0 5", 3, 5, 0), 0);
    EXPECT_EQ(radio::NumberAt("BG5", 3, 4, 0), 5);
    EXPECT_EQ(radio::NumberAt("BG", 3, 4, 7), 7);
}

TEST(FrontPanel, DecimalPointsSubstitutionsAndTheFrequencyTest) {
    radio::FrontPanel fp;
    // " 14" + point-carrying "0" + "70.000"-ish: K3 display " 14.070 0" style.
    std::string d = "DS@14";
    // The high bit puts a decimal point in front of the character, so eight display positions
    // become the nine characters of " 14.07000". "@" reads as a blank.
    d += static_cast<char>('0' | 0x80);
    d += "7000";
    d += static_cast<char>(0x20);  // A: bit 5 (ANT 2)
    d += static_cast<char>(0x10);  // F: bit 4 (ATU)
    ASSERT_TRUE(radio::DecodeFrontPanel(d, config::Model::K3, fp));
    EXPECT_EQ(fp.Text, " 14.07000");
    EXPECT_TRUE(fp.ShowsFrequency);
    EXPECT_EQ(fp.A, 0x20);

    // M is shown as N on this display, hence "NENU".
    ASSERT_TRUE(radio::DecodeFrontPanel(std::string("DSMENU@@@@") + '\x01' + '\x02',
                                        config::Model::K3, fp));
    EXPECT_EQ(fp.Text, "NENU    ");
    EXPECT_FALSE(fp.ShowsFrequency);
    EXPECT_FALSE(radio::DecodeFrontPanel("DS12345678A", config::Model::K3, fp));  // nine characters
}

// SetUp starts the program but does not connect, so a test can watch the handshake or skip it with
// ConnectAndAnswer.
class Parser : public AppFixture {
protected:
    void SetUp() override {
        Start(
            Conf("<Com_Port Value=\"/dev/ttyFAKE\"/><Radio Value=\"Elecraft K3\"/><My_Call "
                 "Value=\"OH2XX\"/>"));
    }
    // Everything in s is waiting before the single tick, so replies joined in one string arrive in
    // one read.
    void Feed(const std::string& s) {
        port.Input += s;
        Tick();
    }
};

// Opening the port is not yet a connection. Only "PS;" goes out, three ticks add nothing to it,
// and "PS1;" is what sets Connected and releases the initialisation string.
TEST_F(Parser, PowerStatusCompletesTheConnection) {
    main().btnConnect.Click();
    ASSERT_EQ(port.Writes.size(), 1u);
    EXPECT_EQ(port.Writes[0], "PS;");
    EXPECT_EQ(port.OpenedDevice, "/dev/ttyFAKE");
    EXPECT_EQ(port.ConfiguredBaud, 38400);
    EXPECT_FALSE(app->Link.Connected);
    Tick(3);
    EXPECT_EQ(port.Writes.size(), 1u);  // no poll until the radio answers

    Feed("PS1;");
    EXPECT_TRUE(app->Link.Connected);
    EXPECT_EQ(main().Caption(), "Tarvo - connected to OH2XX\u00b4s Elecraft K3");
    EXPECT_EQ(main().btnConnect.Caption(), "Disconnect");
    EXPECT_FALSE(main().btnSettings.Enabled());
    ASSERT_GE(port.Writes.size(), 2u);
    EXPECT_EQ(port.Writes[1], "TT0;K22;K31;AI1;DT0;");
}

TEST_F(Parser, TransceiverInformationFillsTheDisplay) {
    ConnectAndAnswer();
    Feed("IF00014070000     +000000 0002000001 ;");
    const radio::RadioState& r = app->Radio;
    EXPECT_EQ(r.FrequencyText, "00014070000");
    EXPECT_EQ(r.RadioMode, 2);
    EXPECT_EQ(r.ModeClass, radio::ModeClass::Voice);
    EXPECT_EQ(r.RxVfo, 0);
    EXPECT_EQ(r.RitOn, 0);
    EXPECT_EQ(r.XitOn, 0);
    EXPECT_EQ(r.SplitOn, 0);
    EXPECT_FALSE(r.Transmitting);
    EXPECT_EQ(main().lbFreq.Caption(), "14.070");
    EXPECT_EQ(main().lbFreq2.Caption(), "000");
    EXPECT_EQ(main().lbMode.Caption(), "SSB");
    EXPECT_EQ(main().lbTxRx.Caption(), "RX");
}

// In "-015010" the offset is 0150 Hz, followed by the RIT digit 1 and the XIT digit 0. 14070000 -
// 150 = 14069850 is shown as "14.069" and "850". The second reply keeps the offset but has RIT
// off, so the plain frequency returns.
TEST_F(Parser, RitOffsetMovesTheShownFrequencyOnlyWhileRitIsOn) {
    ConnectAndAnswer();
    Feed("IF00014070000     -015010 0002000001 ;");
    EXPECT_EQ(main().lbRIT.Caption(), "RIT");
    EXPECT_EQ(main().lbFreq.Caption(), "14.069");
    EXPECT_EQ(main().lbFreq2.Caption(), "850");
    Feed("IF00014070000     -015000 0002000001 ;");
    EXPECT_EQ(main().lbRIT.Caption(), "");
    EXPECT_EQ(main().lbFreq2.Caption(), "000");
}

// The incomplete "BG0" stays in the buffer until "9R;" makes it "BG09R;". Both widths fit six per
// bar plus one: 5 bars give 31 and 9 give 55.
TEST_F(Parser, TwoRepliesInOneReadAndAPartialTail) {
    ConnectAndAnswer();
    Feed("TQ0;BG05;BG0");
    EXPECT_FALSE(app->Radio.Transmitting);
    EXPECT_EQ(app->Radio.MeterBars, 5);
    EXPECT_EQ(main().imgMeterFg.Width(), 31);
    EXPECT_EQ(app->Link.ReceiveBuffer, "BG0");
    Feed("9R;");
    EXPECT_EQ(main().imgMeterFg.Width(), 55);
    EXPECT_TRUE(app->Link.ReceiveBuffer.empty());
}

// The mode has to be CW before "TB" arrives, so that its count is used and the semicolon in the
// text does not end the frame. Received text is put in lower case unless the checkbox is set.
TEST_F(Parser, CountedTextFramesInCwAndData) {
    ConnectAndAnswer();
    Feed("IF00007030000     +000000 0003000001 ;");
    ASSERT_EQ(app->Radio.ModeClass, radio::ModeClass::CW);
    Feed("TQ0;TB005AB;CD;");
    EXPECT_EQ(app->Terminal.RxPending, "ab;cd");
    app->Terminal.RxPending.clear();
    main().cbRxUpperCase.SetChecked(true);
    Feed("TB003XYZ;");
    EXPECT_EQ(app->Terminal.RxPending, "XYZ");
}

// The first reply settles the voice class before the reports are typed in, so the later changes
// act on known text. Going back to voice drops the third digit.
TEST_F(Parser, ModeClassChangeAdjustsTheReports) {
    ConnectAndAnswer();
    Feed("IF00014070000     +000000 0002000001 ;");
    main().edRSTs.SetText("599");
    main().edRSTr.SetText("599");
    Feed("IF00014070000     +000000 0003000001 ;");  // USB to CW
    EXPECT_EQ(main().edRSTs.Text(), "599");
    EXPECT_EQ(main().edRSTr.Text(), "599");
    Feed("IF00014070000     +000000 0002000001 ;");  // CW to USB
    EXPECT_EQ(main().edRSTs.Text(), "59");
    EXPECT_EQ(main().edRSTr.Text(), "59");
}

// Restarted because the settings from SetUp lack Real_Reports. A reading of 7 raises "55" to "57",
// a later 3 leaves it alone, and 20 is limited to 9.
TEST_F(Parser, MeterRaisesTheSentReportOnlyUpwardWithRealReports) {
    app.reset();
    std::filesystem::remove_all(home.File("tarvo"));
    Start(
        Conf("<Com_Port Value=\"/dev/ttyFAKE\"/><Radio Value=\"Elecraft K3\"/>"
             "<Real_Reports Value=\"True\"/>"));
    ConnectAndAnswer();
    main().edRSTs.SetText("55");
    Feed("BG07R;");
    EXPECT_EQ(main().edRSTs.Text(), "57");
    Feed("BG03R;");
    EXPECT_EQ(main().edRSTs.Text(), "57");
    Feed("BG20R;");
    EXPECT_EQ(main().edRSTs.Text(), "59");
}

TEST_F(Parser, FrontPanelStatusLineAndTheMenuDisplay) {
    ConnectAndAnswer();
    Feed("IF00014070000     +000000 0002000001 ;");
    // The hold is released first, so that the display reply may take over the status line.
    app->Status->SetHold(0);
    std::string ds = "DS@14";
    ds += static_cast<char>('0' | 0x80);
    ds += "7000";
    ds += static_cast<char>(0x10 | 0x08);  // PRE, ATT
    ds += static_cast<char>(0x10 | 0x04);  // ATU, NR
    ds += ";";
    Feed(ds);
    EXPECT_EQ(main().StatusBar.Caption(),
              "ANT 1 ()    ATU on    PRE on    ATT on    AGC fast    NR on    PWR 10w");
    EXPECT_EQ(app->Status->Hold(), 14);  // set to 15, then the tick's poll counted one down

    // The hold of 14 would keep "DS;" out of the poll, so seeing it written shows that a display
    // without a frequency is asked for again at once.
    port.Writes.clear();
    Feed(std::string("DSMENU@@@@") + '\x01' + '\x02' + ";");
    EXPECT_EQ(main().StatusBar.Caption(), "NENU");
    ASSERT_FALSE(port.Writes.empty());
    EXPECT_NE(port.AllWritten().find("DS;"), std::string::npos);
}

// Each reply is 13 characters long and by itself would cause a new request, so a full buffer must
// not turn into one request, or one pause, per reply.
TEST_F(Parser, ABurstOfDisplayRepliesReAsksOnceAndNeverStallsTheTick) {
    ConnectAndAnswer();
    Feed("IF00014070000     +000000 0002000001 ;");
    // A full receive buffer of display replies that show no frequency.
    const std::string menu = std::string("DSMENU@@@@") + '\x01' + '\x02' + ";";
    std::string burst;
    while (burst.size() + menu.size() <= radio::kReceiveBufferCap) burst += menu;
    port.Writes.clear();
    port.Input = burst;
    const std::uint64_t before = ui.TickCount();
    // The handler is called directly instead of through Tick, so any advance of the ui clock comes
    // from waiting inside it.
    app->TimerTimer();
    EXPECT_LT(ui.TickCount() - before, 50u);
    EXPECT_EQ(main().StatusBar.Caption(), "NENU");
    const std::string written = port.AllWritten();
    std::size_t asked = 0;
    for (std::size_t at = written.find("DS;"); at != std::string::npos;
         at = written.find("DS;", at + 1))
        ++asked;
    // The re-ask, and the tick's own status poll that it releases.
    EXPECT_GE(asked, 1u) << written.substr(0, 200);
    EXPECT_LE(asked, 2u) << written.substr(0, 200);
}

// As 37 is odd, the 4096 bytes run through all 256 values 16 times, zero bytes and semicolons
// included. The long run of "x" has no semicolon to end a frame and must not grow the buffer past
// its cap. The semicolon before the last "IF" closes whatever is left, so that the reply starts a
// frame of its own.
TEST_F(Parser, GarbageNeverBreaksTheLink) {
    ConnectAndAnswer();
    std::string junk;
    for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 37) & 0xFF);
    Feed(junk);
    Feed(std::string(100000, 'x'));
    EXPECT_LE(app->Link.ReceiveBuffer.size(), radio::kReceiveBufferCap);
    Feed(";IF00014070000     +000000 0002000001 ;");
    EXPECT_EQ(main().lbFreq.Caption(), "14.070");
}

}  // namespace
