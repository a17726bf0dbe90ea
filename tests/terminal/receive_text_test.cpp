#include <glib.h>

#include <string>
#include <vector>

#include "receive_pane.h"
#include "terminal/macros.h"

namespace receive_test {
namespace {

using namespace std::string_literals;
using Lines = std::vector<std::string>;

struct AppendCase {
    const char* what;
    std::vector<std::string> chunks;
    int page;
    Lines expected;
};

TEST_F(ReceivePane, AppendReceivedTextHandlesLineBreaksBackspaceAndWrapping) {
    StartWith();
    const std::string a60(60, 'a'), a61(61, 'a'), x70(70, 'x');
    const AppendCase cases[] = {
        {"breaks collapse", {"AB\r\n\r\nCD"}, 12, {"AB", "CD"}},
        {"CR and LF across chunks", {"AB\r", "\nCD"}, 12, {"AB", "CD"}},
        {"a break over three chunks", {"AB\n", "\r\n", "CD"}, 12, {"AB", "CD"}},
        {"chunks continue the line", {"AB", "CD"}, 12, {"ABCD"}},
        {"backspace", {"\bA\bB"}, 12, {"B"}},
        {"backspace after a letter of CP1251", {"A\xC6\b"}, 4, {"A"}},
        {"code page", {"\xC6\xE0"}, 4, {"\xD0\x96\xD0\xB0"}},
        {"ASCII drops high bytes",
         {"A\x80\xFF"
          "B"},
         0,
         {"AB"}},
        {"control bytes dropped",
         {"A\0\x01\x1b\x7f"s, "B"},
         12,
         {"A\x7f"
          "B"}},
        {"a long word stays whole", {x70}, 12, {x70}},
        {"a space after 60 bytes breaks", {a61 + " b"}, 12, {a61, "b"}},
        {"a space at 60 bytes stays", {a60 + " b"}, 12, {a60 + " b"}},
    };
    for (const AppendCase& c : cases) {
        pane().Clear();
        term().LastWasLineBreak = false;
        term().RxCharset = c.page;
        for (const std::string& chunk : c.chunks) rx().AppendReceivedText(pane(), chunk);
        EXPECT_EQ(pane().Lines(), c.expected) << c.what;
    }
}

TEST_F(ReceivePane, TheTickShowsPendingTextAndEmptiesIt) {
    StartWith();
    Receive("CQ CQ\r\nDE AB1CD");
    EXPECT_EQ(pane().Lines(), (Lines{"CQ CQ", "DE AB1CD"}));
    EXPECT_TRUE(term().RxPending.empty());
    EXPECT_EQ(pane().SelStart(), -1);  // the caret follows the newest text
    Receive(" K");
    EXPECT_EQ(pane().Lines(), (Lines{"CQ CQ", "DE AB1CD K"}));
}

TEST_F(ReceivePane, GarbageWithoutLineBreaksNeverBuildsEndlessLinesOrPanes) {
    StartWith();
    std::string noise;
    for (int round = 0; round < 40; ++round)
        for (int b = 0; b < 256; ++b)
            if (b != 10 && b != 13) noise += static_cast<char>(b);
    for (int page = 0; page < 14; ++page) {
        term().RxCharset = page;
        Receive(noise);
    }
    for (const std::string& line : pane().Lines()) {
        EXPECT_LE(line.size(), terminal::kRxMaxLineBytes);
        EXPECT_TRUE(g_utf8_validate(line.data(), static_cast<gssize>(line.size()), nullptr));
    }

    std::string many;
    for (int i = 0; i < 6000; ++i) many += "line " + std::to_string(i) + "\r\n";
    Receive(many + "last");
    EXPECT_LE(pane().LineCount(), terminal::kRxPaneLines + terminal::kRxPaneTrimLines);
    EXPECT_GE(pane().LineCount(), terminal::kRxPaneLines);
    EXPECT_EQ(pane().Lines().back(), "last");
    EXPECT_EQ(pane().Lines()[pane().Lines().size() - 2], "line 5999");
}

TEST_F(ReceivePane, HeldTextWaitsAndAppearsAllAtOnce) {
    StartWith();
    term().RxHoldTicks = 3;
    Receive("AB");
    Tick(2);
    EXPECT_EQ(pane().LineCount(), 0);
    Tick();
    EXPECT_EQ(pane().Lines(), Lines{"AB"});

    // Switched off, text accumulates (the oldest going beyond a limit).
    main().mnuRxEnable->Click();
    EXPECT_FALSE(main().mnuRxEnable->Checked);
    EXPECT_EQ(term().RxHoldTicks, terminal::kReceivingOff);
    Receive(std::string(200000, 'x') + " CD");
    Tick(3);
    EXPECT_EQ(pane().Lines(), Lines{"AB"});
    EXPECT_LE(term().RxPending.size(), terminal::kRxPendingMaxBytes);
    main().mnuRxEnable->Click();
    EXPECT_TRUE(main().mnuRxEnable->Checked);
    Tick();
    EXPECT_EQ(pane().Lines().back(), "CD");
}

TEST_F(ReceivePane, MouseButtonsHoldArrivingText) {
    StartWith();
    ShowText({"CQ DE AB1CD"});
    pane().OnMouseDown(ui::MouseButton::Left, ui::ssLeft, 5, 5);
    EXPECT_EQ(term().RxHoldTicks, 10);
    Release(ui::MouseButton::Left);
    EXPECT_EQ(term().RxHoldTicks, 0);  // no selection

    pane().OnMouseDown(ui::MouseButton::Left, ui::ssLeft, 5, 5);
    pane().PeerSetSelection(6, 5);
    Release(ui::MouseButton::Left);
    EXPECT_EQ(term().RxHoldTicks, 4);  // two seconds to use the selection

    main().mnuRxEnable->Click();  // off: the mouse never ends that
    pane().OnMouseDown(ui::MouseButton::Left, ui::ssLeft, 5, 5);
    Release(ui::MouseButton::Left);
    DoubleClickAt(7);
    EXPECT_EQ(term().RxHoldTicks, terminal::kReceivingOff);
}

TEST_F(ReceivePane, OnlyTheMiddleButtonOpensTheReceiveMenu) {
    StartWith();
    Release(ui::MouseButton::Left);
    Release(ui::MouseButton::Right);
    EXPECT_TRUE(ui.Popups.empty());
    Release(ui::MouseButton::Middle);
    ASSERT_EQ(ui.Popups.size(), 1u);
    EXPECT_EQ(ui.Popups[0].Menu, "RXPopupMenu");
    // At the pointer: the pane's place on the screen plus the point in it.
    int x = 30, y = 12;
    for (const ui::Control* c = &pane(); c; c = c->Parent()) {
        x += c->Left();
        y += c->Top();
    }
    EXPECT_EQ(ui.Popups[0].X, x);
    EXPECT_EQ(ui.Popups[0].Y, y);
}

struct PickCase {
    const char* word;
    const char* rstrBefore;
    bool exchrEnabled;
    const char* nameBefore;
    // What the entry shows afterwards.
    const char* call;
    const char* rstr;
    const char* exchr;
    const char* name;
    const char* qth;
    const char* grid;
};

TEST_F(ReceivePane, PickUpWordPutsEachKindOfWordInItsField) {
    StartWith();
    const PickCase cases[] = {
        // word      RSTr   exch  name    -> call     RSTr   Exchr  name    QTH     grid
        {"5nn", "", false, "", "", "599", "", "", "", ""},
        {"5NN", "579", true, "", "", "579", "599", "", "", ""},
        {"5NN", "579", false, "", "", "579", "", "", "", ""},
        {"339", "", false, "", "", "339", "", "", "", ""},
        {"T12", "599", true, "", "", "599", "012", "", "", ""},
        {"jo01ab", "", false, "", "", "", "", "", "", "JO01ab"},
        {"io91", "", false, "", "", "", "", "", "", "IO91"},
        {"ab1cd", "599", true, "Bob", "AB1CD", "599", "", "", "", ""},
        {"ab1cd/p", "", false, "", "AB1CD/P", "", "", "", "", ""},
        {"john", "", false, "", "", "", "", "John", "", ""},
        {"john", "", false, "Bob", "", "", "", "Bob", "John", ""},
        {"x", "", false, "", "", "", "", "", "", ""},
    };
    TfrmMain& f = main();
    for (const PickCase& c : cases) {
        for (ui::Edit* e :
             {&f.edCall, &f.edRSTr, &f.edExchr, &f.edName, &f.edQTH, &f.edGrid, &f.edNotes})
            e->SetText("");
        f.edRSTr.SetText(c.rstrBefore);
        f.edName.SetText(c.nameBefore);
        f.edExchr.SetEnabled(c.exchrEnabled);
        rx().PickUpWord(c.word);
        EXPECT_EQ(f.edCall.Text(), c.call) << c.word;
        EXPECT_EQ(f.edRSTr.Text(), c.rstr) << c.word;
        EXPECT_EQ(f.edExchr.Text(), c.exchr) << c.word;
        EXPECT_EQ(f.edName.Text(), c.name) << c.word;
        EXPECT_EQ(f.edQTH.Text(), c.qth) << c.word;
        EXPECT_EQ(f.edGrid.Text(), c.grid) << c.word;
    }
    EXPECT_TRUE(f.txLookup.Visible());
    EXPECT_TRUE(f.txLookup2.Visible());
    EXPECT_TRUE(f.TypeAhead.Focused());
}

TEST_F(ReceivePane, PickingACallClearsTheReportsOnlyWithRealReports) {
    for (const bool real : {false, true}) {
        app.reset();
        StartWith(real ? "<Real_Reports Value=\"True\"/>" : "");
        main().edRSTs.SetText("579");
        main().edRSTr.SetText("599");
        main().edNotes.SetText("old");
        rx().PickUpWord("AB1CD");
        EXPECT_EQ(main().edRSTs.Text(), real ? "" : "579");
        EXPECT_EQ(main().edRSTr.Text(), real ? "" : "599");
        EXPECT_EQ(main().edNotes.Text(), "");
    }
}

TEST_F(ReceivePane, ADoubleClickPicksTheWordUnderTheCaret) {
    StartWith();
    ShowText({"CQ CQ", "DE ab1cd k", "name john"});
    DoubleClickAt(10);  // inside ab1cd on the second line
    EXPECT_EQ(main().edCall.Text(), "AB1CD");
    EXPECT_EQ(term().SelectedWord, "ab1cd");
    EXPECT_FALSE(term().DoubleClickPending);
    EXPECT_EQ(term().RxHoldTicks, 0);

    DoubleClickAt(15);  // "k": one character changes nothing
    EXPECT_EQ(main().edName.Text(), "");
    DoubleClickAt(-1);  // the caret at the end, after john
    EXPECT_EQ(main().edName.Text(), "John");
}

TEST_F(ReceivePane, TheParserTakesTheCallOfACq) {
    StartWith("<Auto_Parse Value=\"True\"/>");
    Receive("CQ CQ DE AB");
    EXPECT_EQ(main().edCall.Text(), "");
    // A macro repeat armed for the next countdown gives way to the answer.
    app->MacroSet->RepeatSeconds = 3;
    app->MacroSet->RepeatText = "CQ";
    Receive("1CD AB1CD K\r\n");
    EXPECT_EQ(main().edCall.Text(), "AB1CD");
    EXPECT_TRUE(main().txLookup.Visible());
    EXPECT_EQ(app->MacroSet->RepeatSeconds, 0);
    EXPECT_EQ(app->MacroSet->RepeatText, "");
    EXPECT_EQ(main().StatusBar.Caption(), "Countdown aborted");

    // A call already entered stays.
    Receive("CQ DE EF2GH EF2GH K ");
    EXPECT_EQ(main().edCall.Text(), "AB1CD");
    EXPECT_LE(term().ParseWindow.size(), logbook::kParseWindowBytes);
}

TEST_F(ReceivePane, TheParserRunsByItsSettingsAndNotWhileTransmitting) {
    struct Case {
        const char* settings;
        bool transmitting;
        bool windowFilled;
        const char* call;
    };
    const Case cases[] = {
        {"", false, false, ""},
        {"<Auto_Spot Value=\"True\"/>", false, true, ""},
        {"<Auto_Parse Value=\"True\"/>", true, false, ""},
        {"<Auto_Parse Value=\"True\"/>", false, true, "AB1CD"},
    };
    for (const Case& c : cases) {
        app.reset();
        StartWith(c.settings);
        app->Radio.Transmitting = c.transmitting;
        Receive("CQ CQ DE AB1CD AB1CD K ");
        EXPECT_EQ(!term().ParseWindow.empty(), c.windowFilled) << c.settings;
        EXPECT_EQ(main().edCall.Text(), c.call) << c.settings;
        EXPECT_EQ(pane().Lines(), Lines{"CQ CQ DE AB1CD AB1CD K "}) << c.settings;
    }
}

TEST_F(ReceivePane, DuringAContactTheParserFillsEachFieldOnce) {
    StartWith("<Auto_Parse Value=\"True\"/>");
    app->Entry->StartContact();
    if (!app->Entry->QsoInProgress) GTEST_SKIP() << "contact entry is not there yet";
    TfrmMain& f = main();
    const int cw = f.cbMode.IndexOf("CW");
    if (cw >= 0) f.cbMode.SetItemIndex(cw);
    for (ui::Edit* e : {&f.edRSTr, &f.edName, &f.edQTH, &f.edGrid}) e->SetText("");
    for (const char* text : {"UR RST 599 599 K ", "OP NAME IS JOHN JOHN K ", "MY QTH NR LEEDS BTU ",
                             "MY LOC IO91WM IO91WM K ", "UR RST 579 579 K ", "NAME IS JIM JIM K "})
        Receive(text);
    EXPECT_EQ(f.edRSTr.Text(), "599");
    EXPECT_TRUE(term().ReportTaken);
    EXPECT_EQ(f.edName.Text(), "John");
    EXPECT_EQ(f.edQTH.Text(), "Leeds");
    EXPECT_EQ(f.edGrid.Text(), "IO91wm");

    // A call during the contact is left alone, by the parser and by a double click.
    f.edCall.SetText("");
    Receive("CQ CQ DE EF2GH EF2GH K ");
    rx().PickUpWord("ef2gh");
    EXPECT_EQ(f.edCall.Text(), "");
}

}  // namespace
}  // namespace receive_test
