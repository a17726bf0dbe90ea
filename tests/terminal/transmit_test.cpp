// The transmit path against the fake radio: pacing by the radio's buffer
// reports, starting, ending and aborting, and the typing box's keys.
#include "terminal/transmit_fixture.h"

#include "terminal/terminal_state.h"

namespace {

using terminal::kEndMarker;
using terminal_test::TransmitApp;
using Writes = std::vector<std::string>;

// Twenty-two characters, so the whole text fits in one 24-character piece; tests append more text
// when they need a remainder.
const std::string kCq = "CQ CQ DE AB1CD AB1CD K";

class Transmit : public TransmitApp {};

// The same byte can pass in one mode and be refused in another: '%' is refused in class 2 and in
// class 3 with sub-mode 2, but passes in class 3 with sub-mode 0. The pairs 253/254 and 31 mark
// the edges of the accepted range in plain data. Classes 0 and 1 are refused here even for an
// ordinary character.
TEST(TransmitRules, SendableBytesPerMode) {
    struct Case {
        unsigned char b;
        int modeClass, subMode;
        bool sendable;
    };
    const Case cases[] = {
        {'A', 2, 0, true},  {'_', 2, 0, true},  {'%', 2, 0, false}, {'!', 2, 0, false},
        {':', 2, 0, false}, {'=', 2, 0, true},  {'_', 3, 2, false}, {':', 3, 2, true},
        {'!', 3, 2, true},  {'%', 3, 2, false}, {'%', 3, 0, true},  {';', 3, 0, false},
        {'<', 3, 0, false}, {'>', 0, 0, false}, {200, 3, 0, true},  {253, 3, 0, true},
        {254, 3, 0, false}, {31, 3, 0, false},  {'A', 1, 0, false}, {' ', 1, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(terminal::IsSendable(c.b, static_cast<radio::ModeClass>(c.modeClass), c.subMode),
                  c.sendable)
            << int(c.b) << " class " << c.modeClass << " sub " << c.subMode;
}

// Matching ignores case and needs a space on both sides of the word, so the BT that ends "BART CQ
// BT" stays. In " AR AR " the first word gives up its trailing space and the second is still
// found, giving " ++". The space after a "+" goes even when the plus was typed by hand, as in "1+
// 2".
TEST(TransmitRules, ProsignsAndCutNumbers) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"QRL? AR ", "QRL? +"},  // the space after "+" goes
        {"TU SK ", "TU * "},     // after "*" it stays
        {"73 as bt kn ve ", "73 % = ( ! "},
        {" AR AR ", " ++"},
        {"BART CQ BT", "BART CQ BT"},  // only whole words with a space on each side
        {"1+ 2", "1+2"},
    };
    for (const Case& c : cases) EXPECT_EQ(terminal::ProsignSubstitution(c.in), c.out) << c.in;

    // The marks run parallel to the output, not the input: "UR % ! " has seven bytes, and only
    // positions 3 and 5, the substituted signs, are true.
    std::vector<bool> marks;
    EXPECT_EQ(terminal::ProsignSubstitution("UR AS VE ", &marks), "UR % ! ");
    EXPECT_EQ(marks, (std::vector<bool>{false, false, false, true, false, true, false}));

    // Only 9 and 0 change here, to N and T; the 5 and the 1 stay digits.
    EXPECT_EQ(terminal::CutNumbers("599 009 1"), "5NN TTN 1");
}

TEST_F(Transmit, PieceSizeFollowsTheLastBufferReport) {
    ConnectWith();
    Mode(2);
    // Twenty-eight characters, four more than a full piece, so "SE K" has to stay behind.
    const std::string longer = kCq + " PSE K";
    struct Case {
        int buffer;
        std::string text;
        Writes first, second;
        std::string left;
    };
    // Report 2 allows 24 characters and report 0 allows 6, so the 22 characters of kCq go out
    // whole or as "CQ CQ ". Reports 1 and -1 allow none: the tick only asks with "KY;" and the
    // queue stays as it was.
    const Case cases[] = {
        {2, kCq, {"KY " + kCq + ";"}, {}, ""},  // all gone: nothing more to ask
        {2, longer, {"KY CQ CQ DE AB1CD AB1CD K P;"}, {"KY;"}, "SE K"},
        {0, kCq, {"KY CQ CQ ;"}, {"KY;"}, kCq.substr(6)},
        {1, kCq, {"KY;"}, {"KY;"}, kCq},
        {-1, kCq, {"KY;"}, {"KY;"}, kCq},
    };
    for (const Case& c : cases) {
        // Queue, echo, state and report are all set by hand, because the case before leaves them
        // changed. No radio reply is supplied, so the two ticks depend on this one report.
        queue() = c.text;
        app->Terminal.RxPending.clear();
        app->Terminal.SendState = terminal::kSending;
        app->Radio.RadioBufferState = c.buffer;
        EXPECT_EQ(TickKy(), c.first) << c.buffer;
        // The echo must hold exactly what left the queue. For report 0 that is 22 minus 16
        // characters, the leading "CQ CQ ".
        EXPECT_EQ(app->Terminal.RxPending, c.text.substr(0, c.text.size() - c.left.size()))
            << c.buffer;
        // A report is good for one piece only. With text left over, the second tick asks again
        // instead of sending on the old report; with an empty queue it writes nothing.
        EXPECT_EQ(TickKy(), c.second) << c.buffer;
        EXPECT_EQ(queue(), c.left) << c.buffer;
    }
}

// Follows one message through to its end, one tick per radio reply. After connecting no report is
// known, so the first tick can only ask. The end marker is never written to the radio; it stays
// queued until a report of 2 arrives, and a report of 0 only brings another question.
TEST_F(Transmit, TheRadiosReplyInTheSameTickDecidesThePieceAndTheEndWaitsForAnEmptyBuffer) {
    ConnectWith();
    Mode(2);
    main().cbRxUpperCase.SetChecked(true);
    queue() = "cq cq de ab1cd ab1cd k pse k" + std::string(1, kEndMarker);
    app->Terminal.SendState = terminal::kStopping;
    EXPECT_EQ(TickKy(), Writes{"KY;"});
    port.Input = "KY2;";
    EXPECT_EQ(TickKy(), Writes{"KY cq cq de ab1cd ab1cd k p;"});
    // Sending lowers the stored report from 2 to 1, which allows no further piece until the radio
    // answers again.
    EXPECT_EQ(app->Radio.RadioBufferState, 1);
    // The echo goes to the receive text, upper-cased as the receive box asks.
    EXPECT_EQ(app->Terminal.RxPending, "CQ CQ DE AB1CD AB1CD K P");
    port.Input = "KY0;";
    EXPECT_EQ(TickKy(), Writes{"KY se k;"});
    port.Input = "KY0;";
    EXPECT_EQ(TickKy(), Writes{"KY;"});
    EXPECT_EQ(main().StatusBar.Caption(), "Waiting for transmission to finish");
    EXPECT_EQ(app->Terminal.SendState, 2);
    // Text put in the box while the end is awaited shows that finishing empties the box as well as
    // the queue.
    main().TypeAhead.SetText("typed");
    port.Input = "KY2;";
    EXPECT_EQ(TickKy(), Writes{});
    EXPECT_EQ(app->Terminal.SendState, 0);
    EXPECT_EQ(main().StatusBar.Caption(), "Transmission finished");
    EXPECT_LE(app->Status->Hold(), 15);
    EXPECT_EQ(main().btnTxRx.Caption(), "Start sending");
    EXPECT_EQ(main().TypeAhead.Text(), "");
    EXPECT_EQ(queue(), "");
}

// The report of 2 and the queued text would allow a piece at once, so only the send state or the
// mode class can hold it back. The text must stay queued throughout, not be dropped.
TEST_F(Transmit, NothingGoesOutWhileIdleOrInVoice) {
    ConnectWith();
    Mode(2);
    app->Radio.RadioBufferState = 2;
    queue() = "CQ";
    EXPECT_EQ(TickKy(), Writes{});
    app->Terminal.SendState = terminal::kSending;
    Mode(1);
    EXPECT_EQ(TickKy(), Writes{});
    Mode(3);  // data without the radio's own modem: the modem program's audio is sent
    EXPECT_EQ(TickKy(), Writes{});
    EXPECT_EQ(queue(), "CQ");
}

// One button walks through three steps: the first click starts, the second appends the end
// sequence behind the queued text, and a third click while stopping aborts. Only class 3 without
// the DSP setting writes "TX;" at the start. With that setting a \x04 goes before the end marker,
// and the abort carries \x03 where class 2 has '@'.
TEST_F(Transmit, StartStopAndAbortByModeClass) {
    struct Case {
        int modeClass;
        bool dsp;
        Writes startWrites;
        std::string end;
        Writes abortWrites;
    };
    const Case cases[] = {
        {2, false, {}, std::string(1, kEndMarker), {"KY @;RX;"}},
        {3, true, {}, "\x04" + std::string(1, kEndMarker), {std::string("KY \x03;RX;")}},
        {3, false, {"TX;"}, std::string(1, kEndMarker), {"RX;"}},
        {1, false, {}, std::string(1, kEndMarker), {"RX;"}},
    };
    for (const Case& c : cases) {
        // Each case gets a new program, so it begins idle with its own setting. The mode has to be
        // set after this call, since the radio state belongs to that program.
        ConnectWith(c.dsp ? "<Use_K3_DSP Value=\"True\"/>" : "");
        Mode(c.modeClass);
        port.Writes.clear();
        main().btnTxRx.Click();
        EXPECT_EQ(KyWrites(), c.startWrites) << c.modeClass;
        EXPECT_EQ(main().btnTxRx.Caption(), "Stop sending");
        EXPECT_EQ(main().StatusBar.Caption(), "Transmitting");
        // The largest 32-bit int, so the text stands for as long as the transmission lasts.
        EXPECT_EQ(app->Status->Hold(), 2147483647);
        EXPECT_EQ(app->Terminal.SendState, 1);
        EXPECT_TRUE(main().TypeAhead.Focused());

        queue() = "TEST";
        main().btnTxRx.Click();
        EXPECT_EQ(queue(), "TEST" + c.end) << c.modeClass;
        EXPECT_EQ(main().btnTxRx.Caption(), "Stopping...");
        EXPECT_EQ(app->Terminal.SendState, 2);

        port.Writes.clear();
        main().TypeAhead.SetText("TEST");
        main().btnTxRx.Click();
        // The clear command and "RX;" leave in a single write, so they appear as one entry here.
        EXPECT_EQ(KyWrites(), c.abortWrites) << c.modeClass;
        EXPECT_EQ(main().btnTxRx.Caption(), "Start sending");
        EXPECT_EQ(app->Terminal.SendState, 0);
        EXPECT_EQ(queue(), "");
        EXPECT_EQ(main().TypeAhead.Text(), "");
    }
}

TEST_F(Transmit, StartingWithoutARadioWarnsAndSendsNothing) {
    Start();
    ASSERT_TRUE(created);
    main().btnTxRx.Click();
    EXPECT_EQ(ui.LastMessage(), "Not connected to radio");
    EXPECT_EQ(ui.Messages.back().Type, ui::MsgType::Warning);
    EXPECT_EQ(app->Terminal.SendState, 0);
    EXPECT_EQ(main().btnTxRx.Caption(), "Start sending");
}

// Esc and the clear button share the abort, but the button writes to the radio only while sending.
// The last check needs no clearing of the writes first, because starting in class 2 writes
// nothing.
TEST_F(Transmit, EscWhileSendingInCwAbortsAndClearOnlyAbortsWhileSending) {
    ConnectWith();
    Mode(2);
    main().btnTxRx.Click();
    ui::TypeText(main().TypeAhead, "CQ CQ");
    EXPECT_EQ(main().TypeAhead.Text(), "CQ CQ");
    port.Writes.clear();
    ui::TypeText(main().TypeAhead, "\x1b");
    EXPECT_EQ(KyWrites(), Writes{"KY @;RX;"});
    EXPECT_EQ(main().TypeAhead.Text(), "");
    EXPECT_EQ(main().StatusBar.Caption(), "Aborted sending");
    EXPECT_EQ(app->Terminal.SendState, 0);

    ui::TypeText(main().TypeAhead, "QRL?");
    port.Writes.clear();
    main().btnClearTx.Click();
    EXPECT_EQ(KyWrites(), Writes{});  // idle: nothing to abort
    EXPECT_EQ(queue(), "");
    EXPECT_EQ(main().TypeAhead.Text(), "");
    main().btnTxRx.Click();
    main().btnClearTx.Click();
    EXPECT_EQ(KyWrites(), Writes{"KY @;RX;"});
}

// The queue holds what the radio will get and the box what the operator sees, and the two may
// differ. A typed ';' is shown as it is but queued as ':', even in class 2, where IsSendable
// refuses a ':'. The two UTF-8 bytes of é become the single byte \xe9. In CW, Enter is queued as a
// space but shown as a line break.
TEST_F(Transmit, TypedCharactersByMode) {
    struct Case {
        int modeClass, subMode, charset;
        bool cwUpper;
        std::string typed, queued, shown;
    };
    const Case cases[] = {
        {3, 0, 12, false, "a;<b>", "a:b", "a;b"},
        {3, 0, 12, false, "\xc3\xa9", "\xe9", "\xc3\xa9"},  // é in ISO-8859-1
        {3, 0, 5, false, "\xd0\xb6x", "x", "x"},            // no Cyrillic in CP1252
        {3, 0, 12, false, "a\rb", "a\rb", "a\nb"},
        {3, 2, 12, false, "ry%!", "ry!", "RY!"},  // RTTY shows upper case
        {2, 0, 12, true, "cq!\r", "cq ", "CQ\n"},
        {2, 0, 12, false, "cq;", "cq:", "cq;"},
        {1, 0, 12, false, "ab;", ":", ";"},
    };
    for (const Case& c : cases) {
        ConnectWith();
        Mode(c.modeClass, c.subMode);
        app->Terminal.TxCharset = c.charset;
        main().cbCWUpperCase.SetChecked(c.cwUpper);
        ui::TypeText(main().TypeAhead, c.typed);
        EXPECT_EQ(queue(), c.queued) << c.typed;
        EXPECT_EQ(main().TypeAhead.Text(), c.shown) << c.typed;
    }
}

TEST_F(Transmit, BackspaceTakesBackQueuedBytesOrSignalsAnError) {
    ConnectWith();
    Mode(3);
    queue() = "ok\r\n";
    ui::TypeText(main().TypeAhead, "\b");
    EXPECT_EQ(queue(), "ok");  // a CR LF pair goes at once
    // Two of the three presses take back "k" and "o"; the third finds the queue empty and is
    // queued itself.
    ui::TypeText(main().TypeAhead, "\b\b\b");
    EXPECT_EQ(queue(), "\b");  // nothing left: the radio gets the backspace

    Mode(2);
    queue().clear();
    // The presses above left this flag set, and it would suppress the error signal expected below.
    app->Terminal.LastKeyWasBackspace = false;
    app->Terminal.SendState = terminal::kSending;
    app->Radio.RadioBufferState = 2;
    ui::TypeText(main().TypeAhead, "\b");
    EXPECT_EQ(queue(), terminal::kErrorSignal);
    EXPECT_EQ(TickKy(), Writes{std::string("KY ") + terminal::kErrorSignal + ";"});
    app->Radio.RadioBufferState = 2;
    ui::TypeText(main().TypeAhead, "\b");
    EXPECT_EQ(queue(), "\b");  // right after a backspace no second error signal
    // Another key ends the run of backspaces. The queue is then cleared by hand, since otherwise
    // the next backspace would merely take back the "E".
    ui::TypeText(main().TypeAhead, "E");
    queue().clear();
    ui::TypeText(main().TypeAhead, "\b");
    EXPECT_EQ(queue(), terminal::kErrorSignal);
}

// The prosign keys work in class 2 only: Ctrl+A queues nothing in class 3. As in
// ProsignSubstitution, "+" has no space after it while the other signs keep theirs. Shift turns
// off Ctrl+M but makes no difference to F12.
TEST_F(Transmit, CtrlShortcutsAndFunctionKeysExpandTheirTexts) {
    ConnectWith();
    macros().SetText(1, "CQ %m");
    macros().SetText(12, "TU");
    struct Case {
        int modeClass;
        ui::Key key;
        ui::ShiftState shift;
        std::string queued;
    };
    const Case cases[] = {
        {2, 'A', ui::ssCtrl, " +"},
        {3, 'A', ui::ssCtrl, ""},
        {2, 'S', ui::ssCtrl, " * "},
        {2, 'K', ui::ssCtrl, " ( "},
        {2, 'B', ui::ssCtrl, " = "},
        {3, 'M', ui::ssCtrl, "AB1CD "},
        {3, 'N', ui::ssCtrl, "OM "},
        {3, 'X', ui::ssCtrl, "Tarvo v2.03 by Pellam "},
        {2, 'M', ui::ssCtrl | ui::ssShift, ""},
        {3, ui::VK_F1, 0, "CQ AB1CD"},
        {3, ui::VK_F12, ui::ssShift, "TU"},
    };
    for (const Case& c : cases) {
        Mode(c.modeClass);
        queue().clear();
        main().TypeAhead.Clear();
        ui::PressKey(main().TypeAhead, c.key, c.shift);
        EXPECT_EQ(queue(), c.queued) << c.key;
    }
    // Ctrl+M adds no line break of its own.
    ui::Key m = 'M';
    // Ctrl+M is also the ASCII carriage return, so the key has to be reported as used up here.
    EXPECT_FALSE(main().DispatchKeyDown(&main().TypeAhead, m, ui::ssCtrl));
}

// \x16 is Ctrl+V. The pasted text goes through the prosign substitution, and the box shows the
// result only, not the raw clipboard text as well.
TEST_F(Transmit, PasteGoesOutAsAMacroAndShowsOnce) {
    ConnectWith();
    Mode(2);
    ui.Clipboard = "QRL? AR ";
    ui::TypeText(main().TypeAhead, "\x16");
    EXPECT_EQ(queue(), "QRL? +");
    EXPECT_EQ(main().TypeAhead.Text(), "QRL? +");
}

// All three leftovers would disturb a new connection. The report returns to -1 too, so the first
// piece waits until the radio has been asked.
TEST_F(Transmit, ConnectingEmptiesTheQueue) {
    ConnectWith();
    queue() = "left over";
    app->Terminal.SendState = terminal::kStopping;
    app->Terminal.LastKeyWasBackspace = true;
    main().btnConnect.Click();
    ConnectAndAnswer();
    EXPECT_EQ(queue(), "");
    EXPECT_EQ(app->Terminal.SendState, 0);
    EXPECT_FALSE(app->Terminal.LastKeyWasBackspace);
    EXPECT_EQ(app->Radio.RadioBufferState, -1);
}

}  // namespace
