// The cluster window against a real telnet node on 127.0.0.1.
#include <chrono>
#include <thread>

#include <libtelnet.h>

#include "cluster/cluster_dialogs.h"
#include "cluster/cluster_fixture.h"
#include "cluster/cluster_window.h"
#include "cluster/spot_lines.h"
#include "cluster/test_node.h"

namespace cluster {
namespace {

using clustertest::SpotText;
using clustertest::TestNode;

// Builds a string from telnet constants, one char for each value. The string keeps its own length,
// so zero bytes survive; TELNET_TELOPT_BINARY and TELNET_TTYPE_IS are both 0 and would cut a plain
// C string short.
std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int c : b) s += static_cast<char>(c);
    return s;
}

// Window() must run first, because it creates win and the other helpers dereference it. The nodes
// are locals of the test bodies, so they stop before win is destroyed, and win in turn goes before
// the members of the base fixture.
class ClusterSessionTest : public clustertest::ClusterFixture {
protected:
    ClusterWindow& Window(TestNode& node, std::string password = "") {
        return Window(node.Port(), std::move(password));
    }
    // The settings are filled in before the ClusterWindow is built. LoginTimeout is set on the
    // finished object but before Open(), so a test can still change it between the two calls.
    ClusterWindow& Window(const std::string& port, std::string password = "") {
        settings.DX_Cluster_Host = "127.0.0.1";
        settings.DX_Cluster_Port = port;
        settings.DX_Cluster_Login = "w1abc";
        settings.DX_Cluster_Password = password;
        win = std::make_unique<ClusterWindow>(app, Seams());
        win->LoginTimeout = 2000;
        return *win;
    }
    // Opens the window and runs the loop until the login has ended either way.
    TfrmClusterClient* OpenAndLogIn() {
        win->Open();
        // Two outcomes end the wait: a failed login closes the window and Window() turns null, a
        // successful one enables btnChat. The window is looked up anew on each turn, because it
        // may go away while the loop runs.
        PumpUntil([this] {
            TfrmClusterClient* f = win->Window();
            return !f || f->btnChat.Enabled();
        });
        return win->Window();
    }
    // Runs the loop until the grid holds rows spots (bounded).
    bool WaitRows(int rows) {
        return PumpUntil([&] {
            TfrmClusterClient* f = win->Window();
            // RowCount() includes the heading row, so a grid with three spots reports 4 and 4 - 1
            // = 3 is compared.
            return f && f->sgCluster.RowCount() - 1 >= rows;
        });
    }
    bool WaitClosed() {
        return PumpUntil([this] { return win->Window() == nullptr; });
    }
    std::unique_ptr<ClusterWindow> win;
};

TEST_F(ClusterSessionTest, OptionRequestsGetExactlyTheirAnswersAndNeverReachTheText) {
    TestNode::Options o;
    o.Negotiate = true;
    // Seven requests, sent ahead of the login prompt, cover WILL, WONT, DO, DONT and a
    // subnegotiation. TTYPE is first requested with DO and only then queried with SB and SEND,
    // since a telnet peer has to agree to the option before it is asked for its type.
    o.Negotiation = Bytes({TELNET_IAC,        TELNET_WILL, TELNET_TELOPT_SGA,
                           TELNET_IAC,        TELNET_WILL, TELNET_TELOPT_ECHO,
                           TELNET_IAC,        TELNET_WONT, TELNET_TELOPT_BINARY,
                           TELNET_IAC,        TELNET_DO,   TELNET_TELOPT_TTYPE,
                           TELNET_IAC,        TELNET_DO,   TELNET_TELOPT_NAWS,
                           TELNET_IAC,        TELNET_DONT, TELNET_TELOPT_LINEMODE,
                           TELNET_IAC,        TELNET_SB,   TELNET_TELOPT_TTYPE,
                           TELNET_TTYPE_SEND, TELNET_IAC,  TELNET_SE});
    // Option bytes in the middle of the welcome text.
    o.Welcome =
        "Hi" + Bytes({TELNET_IAC, TELNET_WILL, TELNET_TELOPT_SGA}) + " there\r\nW1NODE >\r\n";
    TestNode node(o);
    Window(node);
    ASSERT_NE(OpenAndLogIn(), nullptr);
    EXPECT_EQ(win->Window()->StatusBar.Caption(), "Connected to 127.0.0.1");

    // One answer for each request, in the order asked. SGA is accepted with DO and TTYPE with
    // WILL; ECHO is refused with DONT and NAWS with WONT. The node's own WONT and DONT are
    // confirmed with DONT and WONT, and the terminal type goes out as "dumb".
    const std::string answers = Bytes({TELNET_IAC,     TELNET_DO,   TELNET_TELOPT_SGA,
                                       TELNET_IAC,     TELNET_DONT, TELNET_TELOPT_ECHO,
                                       TELNET_IAC,     TELNET_DONT, TELNET_TELOPT_BINARY,
                                       TELNET_IAC,     TELNET_WILL, TELNET_TELOPT_TTYPE,
                                       TELNET_IAC,     TELNET_WONT, TELNET_TELOPT_NAWS,
                                       TELNET_IAC,     TELNET_WONT, TELNET_TELOPT_LINEMODE,
                                       TELNET_IAC,     TELNET_SB,   TELNET_TELOPT_TTYPE,
                                       TELNET_TTYPE_IS}) +
                                "dumb" + Bytes({TELNET_IAC, TELNET_SE});
    // The welcome text repeats WILL SGA after the login, and a second DO is expected for it
    // although the option was already agreed.
    const std::string again = Bytes({TELNET_IAC, TELNET_DO, TELNET_TELOPT_SGA});
    ASSERT_TRUE(node.WaitReceived("w1abc\r\n" + again));
    // The wait above only searches for the end of the stream. Comparing all of it also shows that
    // no extra byte was sent and that the seven answers went out ahead of the login.
    EXPECT_EQ(node.Received(), answers + "w1abc\r\n" + again);
    // The text around the option bytes reads as if they were never there.
    EXPECT_NE(win->Window()->LoginMessage.find("Hi there"), std::string::npos);
    EXPECT_EQ(win->Window()->LoginMessage.find('\xff'), std::string::npos);
}

TEST_F(ClusterSessionTest, LoginWithoutPasswordGoesStraightToThePrompt) {
    TestNode node({});
    Window(node);
    TfrmClusterClient* f = OpenAndLogIn();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->StatusBar.Caption(), "Connected to 127.0.0.1");
    // Equality, not a search: with an empty password and no password prompt, not even a blank
    // second line may follow the login.
    EXPECT_EQ(node.Received(), "w1abc\r\n");
    EXPECT_NE(f->LoginMessage.find("Hello, this is the test node\r\nW1NODE de TESTNODE"),
              std::string::npos);
    // The '>' that ends the node's welcome marks the prompt and must not be kept in LoginMessage.
    EXPECT_EQ(f->LoginMessage.find('>'), std::string::npos);
    EXPECT_TRUE(f->btnChat.Enabled());
    EXPECT_TRUE(f->btnShowMsg.Enabled());
    EXPECT_TRUE(f->Timer.Enabled());
    EXPECT_TRUE(app.Messages.empty());

    // The login message window shows what the node said.
    std::string shown;
    // The callback takes the place of the modal loop and copies the memo while the dialog exists.
    // The cast is unchecked, so it relies on btnShowMsg opening a TfrmClusterMsg.
    app.OnShowModal = [&](ui::Form& dlg) {
        shown = static_cast<TfrmClusterMsg&>(dlg).Memo1.Text();
        return ui::ModalResult::Ok;
    };
    f->btnShowMsg.Click();
    EXPECT_NE(shown.find("Hello, this is the test node"), std::string::npos);
}

TEST_F(ClusterSessionTest, PasswordIsSentWhenAskedAndShownNowhere) {
    TestNode::Options o;
    o.AskPassword = true;
    TestNode node(o);
    Window(node, "s3cret!");
    ASSERT_NE(OpenAndLogIn(), nullptr);
    // The node asks for the password only after a complete login line, so the two lines must
    // arrive in this order, once each.
    EXPECT_EQ(node.Received(), "w1abc\r\ns3cret!\r\n");
    EXPECT_EQ(win->Window()->StatusBar.Caption(), "Connected to 127.0.0.1");
    EXPECT_EQ(win->Window()->StatusBar.Hint().find("s3cret"), std::string::npos);
    EXPECT_EQ(win->Window()->LoginMessage.find("s3cret"), std::string::npos);
    EXPECT_TRUE(app.Messages.empty());
}

TEST_F(ClusterSessionTest, OpeningAgainOnlyBringsTheWindowUp) {
    TestNode node({});
    Window(node);
    TfrmClusterClient* first = OpenAndLogIn();
    ASSERT_NE(first, nullptr);
    // Hiding keeps the window object, so the second Open() has to show the same one again. A
    // connection count still at 1 shows that no new login was started.
    first->Hide();
    win->Open();
    EXPECT_EQ(win->Window(), first);
    EXPECT_TRUE(first->Visible());
    EXPECT_EQ(node.Connections(), 1);
}

TEST_F(ClusterSessionTest, SpotsReachTheGridWithBandAndModeAndOtherLinesAreDropped) {
    TestNode node({});
    Window(node);
    ASSERT_NE(OpenAndLogIn(), nullptr);
    node.Send(SpotText("W3LPL:", "14025.5", "DL1ABC", "CQ up 2", "1234", "FN20") + "\r\n");
    // Four lines here begin with "To ALL de", but only this one has both SKIMMER and a non-empty
    // quoted word, so OK1XYZ alone may end up in picked.
    node.Send("To ALL de SKIMMER 2 : Clicked on \"OK1XYZ\" at 7012.0\r\n");
    node.Send("To ALL de SKIMMER 2 : nothing quoted\r\n");
    node.Send("To ALL de SKIMMER 2 : an empty \"\" pair\r\n");
    node.Send("To ALL de G3XYZ: anyone on 6m?\r\n");
    node.Send("WWV de W0MU <18Z> :   SFI=150, A=5, K=1, No Storms -> No Storms\r\n");
    node.Send("\r\n   \r\n");
    // "KO7SS-7-#:" takes ten characters in a column of nine, so the fields after it sit one place
    // further right and must still be read whole.
    node.Send(SpotText("KO7SS-7-#:", "1296100.0", "W5XYZ", "EME", "0102") + "\r\n");
    node.Send(SpotText("KO7SS-7-#:", "7012.0", "K1ABC", "CW 20 dB 22 WPM CQ", "2359") + "\r\n");
    node.Send("w1abc de TESTNODE 21-Dec-2026 0510Z dxspider >\r\n");
    ASSERT_TRUE(node.WaitSent());
    // WaitRows() is content with three rows or more. The exact count after it, heading plus three,
    // catches a chatter line that was taken for a spot.
    ASSERT_TRUE(WaitRows(3));
    TfrmClusterClient& f = *win->Window();
    ASSERT_EQ(f.sgCluster.RowCount(), 4);
    EXPECT_EQ(f.sgCluster.Row(1),
              (std::vector<std::string>{"W3LPL", "DL1ABC", "14025.5", "CQ up 2", "1234"}));
    EXPECT_EQ(f.sgCluster.Row(2),
              (std::vector<std::string>{"KO7SS-7-#", "W5XYZ", "1296100.0", "EME", "0102"}));
    EXPECT_EQ(f.sgCluster.Row(3), (std::vector<std::string>{"KO7SS-7-#", "K1ABC", "7012.0",
                                                            "CW 20 dB 22 WPM CQ", "2359"}));
    using C = std::tuple<std::string, std::string, std::string>;
    // One entry for each spot, with the band and mode found for its frequency: 14025.5 gives 20m
    // and CW, while 1296100.0 counts as 70cm and SSB.
    EXPECT_EQ(checks,
              (std::vector<C>{
                  {"DL1ABC", "20m", "CW"}, {"W5XYZ", "70cm", "SSB"}, {"K1ABC", "40m", "CW"}}));
    EXPECT_EQ(picked, std::vector<std::string>{"OK1XYZ"});
    // The last spot's country line; the talk and announcement lines changed nothing.
    EXPECT_EQ(f.StatusBar.Caption(), "K1ABC: country line");
    EXPECT_EQ(f.StatusBar.Hint(), "K1ABC: country line");
}

TEST_F(ClusterSessionTest, AFloodOfSpotsInOneTickAllArrive) {
    TestNode node({});
    Window(node);
    ASSERT_NE(OpenAndLogIn(), nullptr);
    std::string burst;
    // Ten calls come round ten times each on 100 different frequencies, so reaching 100 rows also
    // shows that a repeated call gets a row of its own.
    for (int i = 0; i < 100; ++i)
        burst += SpotText("W3LPL:", std::to_string(14000 + i) + ".0",
                          "DL" + std::to_string(i % 10) + "ABC", "flood", "1234") +
                 "\r\n";
    node.Send(burst);
    ASSERT_TRUE(node.WaitSent());
    ASSERT_TRUE(WaitRows(100));
    // Row 0 is the heading, so row 100 is the last spot, i = 99, on 14000 + 99 = 14099 kHz. Column
    // 2 holds the frequency.
    EXPECT_EQ(win->Window()->sgCluster.Cell(2, 100), "14099.0");
}

TEST_F(ClusterSessionTest, ADroppedConnectionClosesTheWindowWithoutAMessage) {
    TestNode node({});
    Window(node);
    ASSERT_NE(OpenAndLogIn(), nullptr);
    // Forgets what opening and login wrote, so that the count below belongs to the closing alone.
    // The list in saved is not cleared, so the position may be saved just once in the whole test.
    bools.clear();
    // Drop() raises a flag that the node clears when it starts to serve a connection, so it has to
    // come after the login to take effect.
    node.Drop();
    ASSERT_TRUE(WaitClosed());
    EXPECT_TRUE(app.Messages.empty());
    // Closing wrote the window's settings.
    EXPECT_EQ(bools.count("DXCluster_Show_All"), 1u);
    EXPECT_EQ(saved, std::vector<std::string>{"DXClusterWinPos"});
}

TEST_F(ClusterSessionTest, AMuteNodeFailsTheLoginAfterThePromptWaitWhileTimersKeepFiring) {
    TestNode::Options o;
    o.Silent = true;
    TestNode node(o);
    Window(node);
    // Replaces the 2000 ms that Window() has set; it must happen before Open().
    win->LoginTimeout = 1000;
    ui::Form other(app, "frmOther");
    // This timer belongs to an unrelated form. At 100 ms it can fire ten times in the 1000 ms
    // wait, and the nine asked for below show that waiting for the prompt does not block the event
    // loop.
    ui::Timer tick(other, "Timer", 100, true);
    int ticks = 0;
    tick.OnTimer = [&] { ++ticks; };
    const std::uint64_t start = app.TickCount();
    win->Open();
    ASSERT_TRUE(PumpUntil([this] { return !app.Messages.empty(); }));
    const std::uint64_t elapsed = app.TickCount() - start;
    // The wait for the login prompt took its time-out; no login was sent.
    EXPECT_GE(elapsed, 1000u);
    EXPECT_LT(elapsed, 1500u);
    EXPECT_GE(ticks, 9);
    ASSERT_EQ(app.Messages.size(), 1u);
    EXPECT_EQ(app.Messages[0].Text, "Login to DX Cluster failed\nThe node sent no login prompt.");
    EXPECT_EQ(win->Window(), nullptr);
    // A silent node still reads and records, so an empty string means that the program sent
    // nothing.
    EXPECT_EQ(node.Received(), "");
}

TEST_F(ClusterSessionTest, AnUnreachableNodeFailsWithItsMessageAndCloses) {
    int port = 0;
    {
        TestNode gone({});  // a port that was just in use and is closed now
        port = std::stoi(gone.Port());
    }
    // The node has closed its listening socket at the end of the block, so the connection is
    // refused at once and no login time-out is involved.
    Window(std::to_string(port), "pw");
    EXPECT_EQ(OpenAndLogIn(), nullptr);
    EXPECT_EQ(win->Window(), nullptr);
    ASSERT_EQ(app.Messages.size(), 1u);
    EXPECT_EQ(app.Messages[0].Text, "Login to DX Cluster failed\nconnecting to 127.0.0.1:" +
                                        std::to_string(port) + ": Connection refused");
    EXPECT_EQ(app.Messages[0].Type, ui::MsgType::Error);
    EXPECT_EQ(app.Messages[0].Buttons, ui::mbOK);
}

TEST_F(ClusterSessionTest, SendASpotSendsTheDxCommandOfTheEntry) {
    TestNode node({});
    Window(node);
    ASSERT_NE(OpenAndLogIn(), nullptr);
    // The callback returns None, so the sending rests on the click on btnSend. The last dialog in
    // this test takes the other way and returns Ok without a click.
    app.OnShowModal = [](ui::Form& f) {
        auto& dlg = static_cast<TfrmClusterSpot&>(f);
        EXPECT_EQ(dlg.edFreq.Text(), "14070.0");
        EXPECT_EQ(dlg.edCall.Text(), "DL1ABC");
        EXPECT_EQ(dlg.edComment.Text(), "Hans PSK31 599");
        dlg.btnSend.Click();
        return ui::ModalResult::None;
    };
    win->Window()->btnChat.Click();
    EXPECT_TRUE(node.WaitReceived("dx 14070.0 DL1ABC Hans PSK31 599\r\n"));

    // From the log: a voice contact leaves the mode out; Cancel sends nothing
    // but keeps the propagation choice for the next time.
    modeClass = 1;
    app.OnShowModal = [](ui::Form& f) {
        auto& dlg = static_cast<TfrmClusterSpot&>(f);
        EXPECT_TRUE(dlg.cbPropMode.Enabled());
        // Once entry 5 is chosen, the comment must hold the two locators around <ES>, then the
        // name and the report, without "SSB".
        dlg.cbPropMode.PeerSelect(5);
        EXPECT_EQ(dlg.edComment.Text(), "JO62<ES>JN45 Ann 59");
        return ui::ModalResult::Cancel;
    };
    win->SendSpot("50110.0", "DL2XX", "Ann", "SSB", "59", "JN45");
    int index = -1;
    app.OnShowModal = [&](ui::Form& f) {
        auto& dlg = static_cast<TfrmClusterSpot&>(f);
        index = dlg.cbPropMode.ItemIndex();
        // With the comment emptied, the command must end right after the call, with no trailing
        // blank.
        dlg.edComment.SetText("");
        return ui::ModalResult::Ok;
    };
    win->SendSpot("50110.0", "DL2XX", "Ann", "SSB", "59", "JN45");
    EXPECT_EQ(index, 5);
    ASSERT_TRUE(node.WaitReceived("dx 50110.0 DL2XX\r\n"));
    // The cancelled comment contained "Ann" and the sent one was cleared, so finding the name
    // would mean that the cancelled spot had gone out.
    EXPECT_EQ(node.Received().find("Ann"), std::string::npos);
}

TEST_F(ClusterSessionTest, ClosingDuringABurstLetsTheBurstFinishThenFreesTheWindow) {
    TestNode node({});
    Window(node);
    ASSERT_NE(OpenAndLogIn(), nullptr);
    TfrmClusterClient* f = win->Window();
    bool closed = false, destroyed = false, inUseAtClose = false;
    int rowsAfterClose = -1;
    // Once the window is freed, f can no longer be asked anything, so its end is recorded in a
    // flag outside it.
    f->OnDestroy = [&] { destroyed = true; };
    // The pick-up runs events; the operator closes the window meanwhile.
    onPickUp = [&](const std::string&) {
        f->Close();
        closed = true;
        inUseAtClose = f->InUse();
        EXPECT_EQ(win->Window(), nullptr);  // frmClusterClient is empty at once
    };
    onCheck = [&](const std::string& call, const std::string&, const std::string&) {
        // Overwritten at each check after the close, so the last of the three late spots leaves
        // the final count: one row from before the close plus three is 4. It is read here because
        // f may be gone once the burst has been handled.
        if (closed) rowsAfterClose = f->sgCluster.RowCount() - 1;
        return logbook::CheckCallResult{call + ": country", "", "", "", "", ""};
    };
    // The skimmer line stands second and triggers the close. Queuing everything as one string lets
    // the later spots arrive together with it, so they are pending when the window closes.
    std::string burst = SpotText("W3LPL:", "14025.5", "DL1ABC", "", "1234") + "\r\n" +
                        "To ALL de SKIMMER : \"K1ABC\"\r\n";
    for (int i = 0; i < 3; ++i)
        burst +=
            SpotText("W3LPL:", "7012.0", "OK" + std::to_string(i) + "XYZ", "", "1234") + "\r\n";
    node.Send(burst);
    ASSERT_TRUE(node.WaitSent());
    // Bounded to 500 rounds of 5 ms, about 2.5 seconds of real time, in case the pick-up never
    // comes.
    for (int i = 0; i < 500 && !closed; ++i) {
        app.Advance(1000);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(closed);
    EXPECT_TRUE(inUseAtClose);
    EXPECT_EQ(rowsAfterClose, 4);  // the three spots after the close were still handled
    app.ProcessMessages();
    EXPECT_TRUE(destroyed);  // freed once the loop had ended
    EXPECT_TRUE(app.Messages.empty());
}

TEST_F(ClusterSessionTest, TextWithByte255IsSentDoubled) {
    TestNode node({});
    Window(node);
    ASSERT_NE(OpenAndLogIn(), nullptr);
    // Byte 255 is IAC in telnet and has to be doubled when it is plain data. The literal is split
    // because "\xffb" would be read as one longer hex escape.
    win->Window()->Telnet->Send(
        "a\xff"
        "b\r\n");
    EXPECT_TRUE(
        node.WaitReceived("a\xff\xff"
                          "b\r\n"));
}

TEST_F(ClusterSessionTest, ALineThatNeverEndsIsDroppedAsItGrowsAndTheNextLineArrives) {
    TestNode node({});
    Window(node);
    ASSERT_NE(OpenAndLogIn(), nullptr);
    // Three megabytes without a line end, then a spot.
    node.Send(std::string(3 * 1024 * 1024, 'x'));
    node.Send("\r\n" + SpotText("W3LPL:", "14025.5", "DL1ABC", "sentinel", "1234") + "\r\n");
    Session& session = *win->Window()->Telnet;
    std::size_t most = 0;
    ASSERT_TRUE(PumpUntil([&] {
        // The condition doubles as a probe: each time it is evaluated, it notes the largest amount
        // the session has buffered so far.
        most = std::max(most, session.Buffered());
        return win->Window()->sgCluster.RowCount() == 2;
    }));
    EXPECT_EQ(win->Window()->sgCluster.Cell(3, 1), "sentinel");
    EXPECT_LE(most, TelnetCodec::kMaxLine + 16 * 1024);
    // One check means that the sentinel was the only spot seen; no remnant of the long line was
    // taken for another.
    EXPECT_EQ(checks.size(), 1u);
}

TEST_F(ClusterSessionTest, RadioDisconnectClosesAnOpenWindow) {
    TestNode node({});
    Window(node);
    ASSERT_NE(OpenAndLogIn(), nullptr);
    // Window() must be null right after the call, before any events run; the later
    // ProcessMessages() shows that the clean-up brings up no message either.
    win->CloseIfShowing();
    EXPECT_EQ(win->Window(), nullptr);
    app.ProcessMessages();
    EXPECT_TRUE(app.Messages.empty());
}

}  // namespace
}  // namespace cluster
