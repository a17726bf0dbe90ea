/*
 * Checks the serial link from the opening of the port to the trace of its traffic, mostly through
 * a fake port that records each write. Link::Connect starts the program, completes the exchange
 * with the radio and then empties port.Writes, so a test sees the traffic it caused itself. Tests
 * of the greeting, of the poll string or of a failed opening start the program themselves, because
 * that helper would hide or skip what they look at. Waiting is measured on the ui clock, and the
 * trace tests compare the window's list, its log and the saved file.
 */
#include "radio/trace_form.h"

#include <algorithm>
#include <stdexcept>

#include "support/app_fixture.h"

namespace {

using test_support::AppFixture;

class Link : public AppFixture {
protected:
    // An empty radio leaves the Radio element out altogether, which is how the tests get a program
    // with no model set. The writes are cleared last, since the connect itself sends "PS;" and any
    // initialisation string.
    void Connect(const std::string& radio, const std::string& extra = {}) {
        Start(Conf("<Com_Port Value=\"COM 3\"/>" +
                   (radio.empty() ? std::string() : "<Radio Value=\"" + radio + "\"/>") + extra));
        ConnectAndAnswer();
        port.Writes.clear();
    }
};

// Complete commands go out joined in a single write. A command as short as "X;" ends the batch:
// "MD1;X;FA00014070000;" sends "MD1;" and loses the frequency too. Text without a closing
// semicolon is not sent, and lower case passes unchanged.
TEST_F(Link, SendCommandBatchesAndDropsWhatFollowsAShortCommand) {
    Connect("Elecraft K3");
    struct Case {
        std::string in;
        std::vector<std::string> out;
    };
    const Case cases[] = {
        {"X;", {}},
        {"MD1;X;FA00014070000;", {"MD1;"}},
        {"MD1;FA00014070000;", {"MD1;FA00014070000;"}},
        {"md1;", {"md1;"}},
        {"MD1", {}},
    };
    for (const Case& c : cases) {
        port.Writes.clear();
        link().SendCommand(c.in);
        EXPECT_EQ(port.Writes, c.out) << c.in;
    }
    // The port number in the settings counts from one and the device from zero, so "COM 3" opens
    // ttyS2.
    EXPECT_EQ(port.OpenedDevice, "/dev/ttyS2");
}

// With receive VFO 1 the prefixes FA and FB trade places while the digits and the order of the
// commands stay, so 14070000 goes out under FB.
TEST_F(Link, FrequencyCommandsFollowTheReceiveVfo) {
    Connect("Elecraft K3");
    app->Radio.RxVfo = 1;
    link().SendCommand("FA00014070000;FB00007000000;");
    ASSERT_EQ(port.Writes.size(), 1u);
    EXPECT_EQ(port.Writes[0], "FB00014070000;FA00007000000;");
}

// "WT;" is an instruction to the link and is not written to the port. It ends the first write, and
// the rest follows at least 500 ms later; the 100 ms probe timer must fire five times or more in
// that time, which fails if the pause blocks events.
TEST_F(Link, WaitPauseSplitsTheWriteWhileEventsRun) {
    Connect("Elecraft K3");
    int ticks = 0;
    ui::Timer probe(main(), "probe", 100);
    probe.OnTimer = [&] { ++ticks; };
    const auto t0 = ui.TickCount();
    link().SendCommand("MD3;WT;FA00007030000;");
    EXPECT_GE(ui.TickCount() - t0, 500u);
    EXPECT_GE(ticks, 5);
    // The main tick ran during the pause too and polled between the two writes.
    ASSERT_GE(port.Writes.size(), 2u);
    // The number of polls in between is left open, so the ends of the list are checked instead of
    // fixed indexes.
    EXPECT_EQ(port.Writes.front(), "MD3;");
    EXPECT_EQ(port.Writes.back(), "FA00007030000;");
}

// A hold keeps "DS;" out of the regular poll, so an explicit request drops even a hold of 99 to 0.
TEST_F(Link, DisplayRequestReleasesTheStatusLine) {
    Connect("Elecraft K3");
    app->Status->SetHold(99);
    link().SendCommand("DS;");
    EXPECT_EQ(app->Status->Hold(), 0);
}

// Each model passes through a full connect and disconnect. "PS;" comes first for all of them, and
// the initialisation string is the second write, after the radio has answered.
TEST_F(Link, InitialisationAndShutdownPerModel) {
    struct Case {
        std::string radio, init, shutdown;
    };
    const Case cases[] = {{"Elecraft K2", "K22;AI1;", "RX;AI0;"},
                          {"Elecraft K3", "TT0;K22;K31;AI1;DT0;", "RX;AI0;TT0;"},
                          {"Elecraft KX3", "TT0;K22;K31;AI1;DT0;", "RX;AI0;TT0;"},
                          {"", "", ""}};
    for (const Case& c : cases) {
        // The running program goes before the port is reset and its data folder removed, so that
        // no model inherits writes or settings from the one before.
        app.reset();
        port = {};
        std::filesystem::remove_all(home.File("tarvo"));
        Start(Conf("<Com_Port Value=\"COM 3\"/>" +
                   (c.radio.empty() ? std::string() : "<Radio Value=\"" + c.radio + "\"/>")));
        ConnectAndAnswer();
        ASSERT_GE(port.Writes.size(), 1u) << c.radio;
        EXPECT_EQ(port.Writes[0], "PS;");
        if (c.init.empty()) {
            // Without a model there is nothing to initialise with, so the next write, if there is
            // one yet, must already be a poll beginning with "BG;".
            EXPECT_TRUE(port.Writes.size() == 1 || port.Writes[1].rfind("BG;", 0) == 0) << c.radio;
        } else {
            ASSERT_GE(port.Writes.size(), 2u) << c.radio;
            EXPECT_EQ(port.Writes[1], c.init) << c.radio;
        }
        port.Writes.clear();
        // The button now disconnects. The writes were cleared just before, so the shutdown string
        // is expected at index 0.
        main().btnConnect.Click();
        if (c.shutdown.empty()) EXPECT_TRUE(port.Writes.empty()) << c.radio;
        else EXPECT_EQ(port.Writes.at(0), c.shutdown) << c.radio;
        EXPECT_EQ(main().Caption(), "Tarvo - not connected");
        EXPECT_EQ(main().btnConnect.Caption(), "Connect");
        EXPECT_EQ(main().StatusBar.Caption(), "Disconnected");
        EXPECT_EQ(main().lbFreq.Caption(), "--.---");
        EXPECT_NE(main().lbTime.Caption(), "--:--:--");
        EXPECT_FALSE(port.Open);
    }
}

// PollString is called directly on state set by hand, so no connection is needed. In these cases
// transmitting cuts the poll down to the state query or to nothing, a hold of 5 leaves out
// "PC;GT;DS;" while a hold of 1 lets them in, and mode class 3 on the K3 gets "TB;" when
// Use_K3_DSP is on.
TEST_F(Link, PollStringPerModelTransmitStateAndStatusHold) {
    struct Case {
        std::string radio, extra;
        bool tx;
        int hold;
        int modeClass;
        std::string poll;
    };
    const Case cases[] = {
        {"Elecraft K3", "", true, 5, 0, "TQ;"},
        {"Elecraft K3", "", false, 5, 0, "TQ;BG;"},
        {"Elecraft K3", "", false, 1, 2, "TQ;BG;PC;GT;DS;KS;TB;"},
        {"Elecraft K3", "", false, 5, 3, "TQ;BG;"},
        {"Elecraft K3", "<Use_K3_DSP Value=\"True\"/>", false, 5, 3, "TQ;BG;TB;"},
        {"Elecraft K2", "", true, 5, 0, "IF;"},
        {"Elecraft K2", "<Rev_2.04 Value=\"True\"/>", false, 5, 2, "TQ;BG;"},
        {"", "", false, 1, 0, "BG;PC;GT;DS;"},
        {"", "", true, 1, 0, ""},
    };
    for (const Case& c : cases) {
        app.reset();
        std::filesystem::remove_all(home.File("tarvo"));
        Start(Conf("<Com_Port Value=\"COM 3\"/>" +
                   (c.radio.empty() ? std::string() : "<Radio Value=\"" + c.radio + "\"/>") +
                   c.extra));
        app->Radio.Transmitting = c.tx;
        app->Radio.ModeClass = static_cast<radio::ModeClass>(c.modeClass);
        app->Status->SetHold(c.hold);
        EXPECT_EQ(link().PollString(), c.poll) << c.radio << c.extra << " tx=" << c.tx;
    }
}

TEST_F(Link, APortThatWillNotOpenSaysSo) {
    port.OpenSucceeds = false;
    Start(Conf("<Com_Port Value=\"/dev/nothing\"/>"));
    main().btnConnect.Click();
    ASSERT_FALSE(ui.Messages.empty());
    EXPECT_EQ(ui.Messages.back().Text, "Cannot open serial port");
    EXPECT_EQ(ui.Messages.back().Caption, "Error");
    EXPECT_EQ(main().StatusBar.Caption(), "Connecting...");
    EXPECT_FALSE(app->Link.Connected);
}

// The real port class is used here, on a path that does not exist in the test's own folder, so the
// reason is the system's own error text. The count of one also shows that no "PS;" was traced
// after the failed opening.
TEST_F(Link, TheTraceTellsWhyThePortDidNotOpen) {
    useFakePort = false;
    const std::string device = home.File("no-such-port");
    Start(Conf("<Com_Port Value=\"" + device + "\"/><Comm_Trace Value=\"True\"/>"));
    main().btnConnect.Click();
    ASSERT_FALSE(ui.Messages.empty());
    EXPECT_EQ(ui.Messages.back().Text, "Cannot open serial port");
    const TfrmTrace& t = *app->frmTrace;
    EXPECT_TRUE(t.Visible());
    ASSERT_EQ(t.lbTrace.Count(), 1);
    EXPECT_EQ(t.lbTrace.Item(0), "!! opening " + device + ": No such file or directory");
}

TEST_F(Link, AReplyThatCannotBeHandledIsDroppedWithATraceLine) {
    Connect("Elecraft K3", "<Comm_Trace Value=\"True\"/>");
    // The handler throws while "BG05;" is being handled. The error must cost that one reply:
    // "TQ1;" from the same read still has to set Transmitting.
    app->RadioLinkPtr->Events().OnSignal.Subscribe(
        [](int) { throw std::runtime_error("the meter broke"); });
    port.Input += "BG05;TQ1;";
    Tick();
    const TfrmTrace& t = *app->frmTrace;
    std::vector<std::string> lines;
    for (int i = 0; i < t.lbTrace.Count(); ++i) lines.push_back(t.lbTrace.Item(i));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "!! reply dropped: BG05: the meter broke"),
              lines.end());
    EXPECT_TRUE(app->Radio.Transmitting);  // the replies after it are handled
}

TEST_F(Link, ContestExchangeIsRestoredAtConnectAndStoredAtDisconnect) {
    Connect("Elecraft K3", "<Contest_mode Value=\"True\"/><Contest_exchange Value=\"OH\"/>");
    EXPECT_EQ(main().edExchs.Text(), "OH");
    main().edExchs.SetText("OH2");
    main().btnConnect.Click();
    EXPECT_EQ(app->Config.ConfigGetString("Settings", "Contest_exchange", ""), "OH2");
}

TEST(TraceText, ControlAndHighBytesAreSpelledOut) {
    EXPECT_EQ(TraceEscape("IF;\r\n"), "IF;[cr][lf]");
    // The zero byte is added as a char, because inside a literal it would end the string early.
    EXPECT_EQ(TraceEscape(std::string("A\xB0") + '\0' + "~"), "A[0xB0][0x00]~");
}

// The list shows bare lines while the log puts a time in front of each. Both still hold the
// connect traffic, although Connect has cleared port.Writes.
TEST_F(Link, TraceWindowShowsTrafficOnlyWhileOpen) {
    Connect("Elecraft K3", "<Comm_Trace Value=\"True\"/>");
    TfrmTrace& t = *app->frmTrace;
    EXPECT_TRUE(t.Visible());
    EXPECT_EQ(t.lbTrace.Item(0), "-> PS;");
    EXPECT_EQ(t.lbTrace.Item(1), "<- PS1;");
    ASSERT_FALSE(t.TraceLog().empty());
    EXPECT_EQ(t.TraceLog()[0], "    0.0 -> PS;");

    ui::TypeText(t.edTestCmd, "FA;");
    EXPECT_EQ(port.Writes.back(), "FA;");
    EXPECT_EQ(t.edTestCmd.Text(), "");

    t.cbDisablePolling.Click();
    EXPECT_TRUE(app->Link.PollingDisabled);
    port.Writes.clear();
    Tick(2);
    EXPECT_TRUE(port.Writes.empty());
    // Closing the window also turns polling back on; otherwise the link would stay silent with its
    // checkbox out of sight. The ticks below therefore write again, yet add no lines.
    t.Close();
    EXPECT_FALSE(t.cbDisablePolling.Checked());
    EXPECT_FALSE(app->Link.PollingDisabled);
    const int lines = t.lbTrace.Count();
    Tick(2);
    EXPECT_EQ(t.lbTrace.Count(), lines);  // closed: nothing traced

    ui.SaveAnswers = {home.File("trace.txt")};
    t.cbSave.Click();
    EXPECT_NE(home.Read("trace.txt").find("-> PS;"), std::string::npos);
}

TEST_F(Link, TheTraceKeepsTheNewestLinesAndSaysWhenOlderOnesWereDropped) {
    Connect("Elecraft K3", "<Comm_Trace Value=\"True\"/>");
    TfrmTrace& t = *app->frmTrace;
    const int limit = 20000;
    for (int i = 0; i < limit + 500; ++i) t.TraceLine("<- line " + std::to_string(i) + ";");
    ASSERT_EQ(t.lbTrace.Count(), limit + 1);
    EXPECT_NE(t.lbTrace.Item(0).find("lines were dropped"), std::string::npos) << t.lbTrace.Item(0);
    EXPECT_EQ(t.lbTrace.Item(limit), "<- line " + std::to_string(limit + 499) + ";");
    EXPECT_EQ(t.lbTrace.ItemIndex(), limit);
    ASSERT_EQ(static_cast<int>(t.TraceLog().size()), limit);
    EXPECT_NE(t.TraceLog().front().find("<- line 500;"), std::string::npos) << t.TraceLog().front();

    ui.SaveAnswers = {home.File("trace.txt")};
    t.cbSave.Click();
    const std::string saved = home.Read("trace.txt");
    EXPECT_EQ(saved.find("-> PS;"), std::string::npos);
    EXPECT_EQ(saved.find("<- line 499;"), std::string::npos);
    EXPECT_NE(saved.find("<- line 500;"), std::string::npos);
    EXPECT_NE(saved.find("<- line 20499;"), std::string::npos);
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), limit + 1);  // the notice and the lines

    // A new trace starts empty, without the notice.
    t.StartTrace();
    EXPECT_EQ(t.lbTrace.Count(), 0);
    EXPECT_TRUE(t.TraceLog().empty());
}

}  // namespace
