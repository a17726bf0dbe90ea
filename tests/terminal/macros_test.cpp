// Macro sets: the file format and its round trip, untidy files, the buttons,
// the editor, the open and save buttons, the default set at start, the choice
// of a set by mode class and the repeat countdown.
#include "terminal/macro_expand.h"
#include "terminal/macro_form.h"
#include "terminal/macros.h"
#include "terminal/terminal_state.h"
#include "terminal/transmit_fixture.h"

namespace {

using terminal::MacroEntries;
using terminal_test::TransmitApp;

class MacroSets : public TransmitApp {
protected:
    std::string Dir() { return home.Folder() + "tarvo/"; }
    void WriteSet(const std::string& name, const std::string& xml) {
        home.Write("tarvo/" + name, xml);
    }
    static std::string Set(const std::string& entries) {
        return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<CONFIG>" + entries + "</CONFIG>\n";
    }
    // An "IF" reply for a radio mode number.
    static std::string IfReply(int mode) {
        return "IF00014070000     +000000 000" + std::to_string(mode) + "000001 ;";
    }
};

TEST(MacroFile, SavedSetsLoadBackAsTheyWereAndKeepWhatElseTheFileHolds) {
    app_test::TempDir dir;
    dir.Write("set.macro",
              "<?xml version=\"1.0\"?><CONFIG><Notes Text=\"mine\"/>"
              "<Macro02 Caption=\"old\" Hint=\"old hint\"/></CONFIG>");
    MacroEntries entries;
    entries[0] = {"CQ", "Call CQ", "CQ CQ DE %m\r\nPSE K^r"};
    entries[1] = {"", "", "only text"};  // an empty caption saves as empty
    entries[15] = {"<&\"'>", "50%", "^z30"};
    ASSERT_EQ(terminal::WriteMacroFile(dir.File("set.macro"), entries), "");
    const std::string text = dir.Read("set.macro");
    EXPECT_NE(text.find("CQ CQ DE %m||PSE K^r"), std::string::npos) << text;
    EXPECT_NE(text.find("<Notes Text=\"mine\""), std::string::npos) << text;
    EXPECT_EQ(terminal::ReadMacroFile(dir.File("set.macro")), entries);
}

TEST(MacroFile, UntidyFilesLoadWhatTheyCan) {
    app_test::TempDir dir;
    struct Case {
        std::string content;
        std::string caption3, text3;
    };
    const Case cases[] = {
        {"", "", ""},
        {"not xml at all", "", ""},
        {"<?xml version=\"1.0\"?><OTHER><Macro03 Caption=\"X\"/></OTHER>", "", ""},
        {"<CONFIG/>", "", ""},
        {"<CONFIG><Macro03 Caption=\"X\"/><Macro3 Caption=\"Y\"/></CONFIG>", "X", ""},
        {"<CONFIG><Macro03 Macro=\"a||b||\"><Macro03/></Macro03></CONFIG>", "", "a\r\nb\r\n"},
        {"<CONFIG><Macro03 Caption=\"X\"", "", ""},  // cut off
    };
    for (const Case& c : cases) {
        dir.Write("u.macro", c.content);
        const MacroEntries e = terminal::ReadMacroFile(dir.File("u.macro"));
        EXPECT_EQ(e[2].Caption, c.caption3) << c.content;
        EXPECT_EQ(e[2].Text, c.text3) << c.content;
        EXPECT_EQ(e[0], terminal::MacroEntry{}) << c.content;
    }
    EXPECT_EQ(terminal::ReadMacroFile(dir.File("missing.macro")), MacroEntries{});
    EXPECT_EQ(terminal::ReadMacroFile(dir.Folder()), MacroEntries{});  // a folder

    // Saving over a file that is not a macro set replaces it.
    dir.Write("u.macro", "not xml at all");
    MacroEntries entries;
    entries[4].Caption = "Five";
    ASSERT_EQ(terminal::WriteMacroFile(dir.File("u.macro"), entries), "");
    EXPECT_EQ(terminal::ReadMacroFile(dir.File("u.macro")), entries);
}

TEST_F(MacroSets, TheDefaultSetIsPutInPlaceOnFirstStartAndLoaded) {
    programDir.Write("default.macro",
                     Set("<Macro01 Caption=\"CQ\" Hint=\"Call CQ\" Macro=\"CQ DE %m^t\"/>"));
    Start();
    ASSERT_TRUE(created);
    EXPECT_EQ(home.Read("tarvo/default.macro"), programDir.Read("default.macro"));
    EXPECT_EQ(app->MacroSet->CurrentMacroFile, Dir() + "default.macro");
    EXPECT_EQ(main().Macro(1).Caption(), "CQ");
    EXPECT_EQ(main().Macro(1).Hint(), "Call CQ");
    EXPECT_EQ(macros().Text(1), "CQ DE %m^t");
    EXPECT_FALSE(main().btnSaveMacros.Enabled());
    EXPECT_TRUE(main().Close());
    app->Shutdown();
    EXPECT_NE(
        home.Read("tarvo/tarvo.conf").find("<Default_Macros Value=\"" + Dir() + "default.macro\""),
        std::string::npos);

    // An own set is never replaced by the installed one.
    WriteSet("default.macro", Set("<Macro01 Caption=\"Mine\"/>"));
    app.reset();
    Start();
    EXPECT_EQ(main().Macro(1).Caption(), "Mine");
}

TEST_F(MacroSets, TheShippedSetLoadsWithBoldStartButtons) {
    std::string shipped;
    ASSERT_TRUE(platform::ReadFile(TARVO_SOURCE_DIR "/data/default.macro", shipped));
    programDir.Write("default.macro", shipped);
    Start(Conf("<Font Name=\"Sans\" Size=\"9\"/>"));
    int named = 0;
    for (int i = 1; i <= terminal::kMacroCount; ++i) {
        if (!main().Macro(i).Caption().empty()) ++named;
        EXPECT_EQ(main().Macro(i).GetFont().Bold, terminal::StartsSending(macros().Text(i))) << i;
    }
    EXPECT_EQ(named, terminal::kMacroCount);
    EXPECT_TRUE(main().Macro(1).GetFont().Bold);

    // Its report macro uses the prosigns as the radio sends them.
    Mode(2);
    main().edCall.SetText("EF2GH");
    app->MacroSet->Expand(macros().Text(3));
    EXPECT_NE(queue().find("CALL = UR RST 599 5NN =   HW? +EF2GH DE MYCALL ( "), std::string::npos)
        << queue();
    EXPECT_EQ(queue().back(), terminal::kEndMarker);
}

TEST_F(MacroSets, OpenAndSaveButtons) {
    ConnectWith();
    WriteSet("contest.macro", Set("<Macro05 Caption=\"Exch\" Macro=\"%r %x\"/>"));
    ui.OpenAnswers.push_back(Dir() + "contest.macro");
    main().btnOpenMacros.Click();
    ASSERT_EQ(ui.FileDialogs.size(), 1u);
    EXPECT_EQ(ui.FileDialogs[0].Title, "Open macro set");
    EXPECT_EQ(ui.FileDialogs[0].DefaultExt, ".macro");
    EXPECT_EQ(ui.FileDialogs[0].Filter, "Macro set (*.macro)|*.macro");
    EXPECT_EQ(main().Macro(5).Caption(), "Exch");
    EXPECT_EQ(app->MacroSet->CurrentMacroFile, Dir() + "contest.macro");

    main().Macro(5).SetCaption("Exchange");
    main().btnSaveMacros.SetEnabled(true);
    ui.SaveAnswers.push_back(Dir() + "copy.macro");
    main().btnSaveMacros.Click();
    ASSERT_EQ(ui.FileDialogs.size(), 2u);
    EXPECT_EQ(ui.FileDialogs[1].Title, "Save macro set as");
    EXPECT_EQ(ui.FileDialogs[1].FileName, Dir() + "contest.macro");
    EXPECT_EQ(ui.FileDialogs[1].Filter, "Macro file (*.macro)|*.macro");
    EXPECT_FALSE(main().btnSaveMacros.Enabled());
    EXPECT_EQ(terminal::ReadMacroFile(Dir() + "copy.macro")[4].Caption, "Exchange");
    EXPECT_EQ(app->MacroSet->CurrentMacroFile, Dir() + "copy.macro");

    // A cancelled or missing choice changes nothing.
    ui.OpenAnswers.push_back(Dir() + "none.macro");
    ui.OpenAnswers.push_back(std::nullopt);
    main().btnOpenMacros.Click();
    main().btnOpenMacros.Click();
    EXPECT_EQ(ui.FileDialogs.back().FileName, Dir() + "copy.macro");
    EXPECT_EQ(app->MacroSet->CurrentMacroFile, Dir() + "copy.macro");
}

TEST_F(MacroSets, TheEditorChangesOneButtonAndMarksTheSetUnsaved) {
    ConnectWith();
    macros().SetText(3, "old");
    std::string seenKey;
    std::vector<std::string> seenText;
    ui.OnShowModal = [&](ui::Form& form) {
        auto& e = static_cast<TfrmMacro&>(form);
        EXPECT_EQ(e.Caption(), "Edit macro");
        seenKey = e.txFuncKey.Caption();
        seenText = e.mmMacro.Lines();
        e.edCaption.SetText("Rpt");
        e.edHint.SetText("Report");
        e.mmMacro.SetText("UR RST %r");
        e.mmMacro.AddLine("HW? ");
        e.ListBox1.PeerSelect(0);  // a heading adds nothing
        e.ListBox1.PeerSelect(6);  // "^t - start sending now"
        return ui::ModalResult::Ok;
    };
    main().Macro(3).OnMouseUp(ui::MouseButton::Right, 0, 1, 1);
    EXPECT_EQ(seenKey, "F3");
    EXPECT_EQ(seenText, std::vector<std::string>{"old"});
    EXPECT_EQ(main().Macro(3).Caption(), "Rpt");
    EXPECT_EQ(main().Macro(3).Hint(), "Report");
    EXPECT_EQ(macros().Text(3), "UR RST %r\r\nHW? ^t");
    EXPECT_TRUE(main().Macro(3).GetFont().Bold);
    EXPECT_TRUE(main().btnSaveMacros.Enabled());

    // Cancel keeps the button; button 14 has no function key; the left button opens nothing.
    ui.OnShowModal = [&](ui::Form& form) {
        auto& e = static_cast<TfrmMacro&>(form);
        seenKey = e.txFuncKey.Caption();
        e.btnClear.Click();
        EXPECT_EQ(e.edCaption.Text(), "");
        EXPECT_EQ(e.mmMacro.LineCount(), 0);
        return ui::ModalResult::Cancel;
    };
    main().Macro(14).OnMouseUp(ui::MouseButton::Right, 0, 1, 1);
    EXPECT_EQ(seenKey, "");
    main().Macro(3).OnMouseUp(ui::MouseButton::Left, 0, 1, 1);
    EXPECT_EQ(ui.ModalForms.size(), 2u);
    EXPECT_EQ(main().Macro(3).Caption(), "Rpt");

    // Unsaved changes are asked about at close.
    ui.MessageAnswers.push_back(ui::ModalResult::No);
    EXPECT_FALSE(main().Close());
    EXPECT_EQ(ui.LastMessage(), "Discard unsaved macro changes?");
}

TEST_F(MacroSets, ButtonsSendOnlyWithAConnection) {
    Start();
    macros().SetText(2, "CQ");
    main().Macro(2).Click();
    EXPECT_EQ(queue(), "");
    ConnectWith();
    Mode(2);
    macros().SetText(2, "CQ");
    main().Macro(2).Click();
    EXPECT_EQ(queue(), "CQ");
}

TEST_F(MacroSets, TheSetFollowsTheModeClass) {
    app_test::TempDir sets;
    sets.Write("cw.macro", Set("<Macro01 Caption=\"CW\"/>"));
    sets.Write("data.macro", Set("<Macro01 Caption=\"PSK\"/>"));
    const std::string cw = sets.File("cw.macro"), data = sets.File("data.macro");
    ConnectWith("<Default_Macros Value=\"" + cw + "\"/><Data_Macros Value=\"" + data + "\"/>");
    port.Input = IfReply(3);  // CW: no CW set named yet, the current one stays
    Tick();
    ASSERT_EQ(app->Radio.ModeClass, radio::ModeClass::CW);
    EXPECT_EQ(main().Macro(1).Caption(), "CW");

    // Loading while in CW makes the set the CW one.
    ui.OpenAnswers.push_back(cw);
    main().btnOpenMacros.Click();
    EXPECT_EQ(app->Config.ConfigGetString("Settings", "CW_Macros", ""), cw);

    main().btnSaveMacros.SetEnabled(true);
    port.Input = IfReply(6);
    Tick();
    ASSERT_EQ(app->Radio.ModeClass, radio::ModeClass::Data);
    EXPECT_EQ(main().Macro(1).Caption(), "PSK");
    EXPECT_EQ(app->MacroSet->CurrentMacroFile, data);
    EXPECT_FALSE(main().btnSaveMacros.Enabled());

    port.Input = IfReply(2);  // SSB leaves the set alone
    Tick();
    EXPECT_EQ(main().Macro(1).Caption(), "PSK");
    port.Input = IfReply(3);
    Tick();
    EXPECT_EQ(main().Macro(1).Caption(), "CW");
}

TEST_F(MacroSets, ARepeatCountsDownAfterTheReturnToReceiveAndEscStopsIt) {
    ConnectWith();
    Mode(2);
    macros().SetText(1, "CQ^t^z3");
    main().Macro(1).Click();
    EXPECT_EQ(app->Terminal.SendState, 1);
    EXPECT_EQ(macros().RepeatSeconds, 3);
    EXPECT_FALSE(main().mr_Timer.Enabled());

    app->Transmitter->EndTransmission();
    app->Radio.Transmitting = true;
    port.Input = "TQ0;";  // back in receive
    Tick();
    EXPECT_TRUE(main().mr_Timer.Enabled());
    queue().clear();
    ui.Advance(1000);
    EXPECT_EQ(main().StatusBar.Caption(), "Repeating macro in 2 seconds. Esc to abort.");
    ui.Advance(1000);
    EXPECT_EQ(main().StatusBar.Caption(), "Repeating macro in 1 seconds. Esc to abort.");
    ui.Advance(1000);
    EXPECT_FALSE(main().mr_Timer.Enabled());
    EXPECT_EQ(queue(), "CQ");
    EXPECT_EQ(app->Terminal.SendState, 1);
    EXPECT_EQ(macros().RepeatSeconds, 3);  // armed again by its own "^z"

    app->Transmitter->EndTransmission();
    macros().RestartRepeatIfPending();
    ui.Advance(1000);
    queue().clear();
    ui::TypeText(main().TypeAhead, "\x1b");
    EXPECT_EQ(main().StatusBar.Caption(), "Countdown aborted");
    EXPECT_FALSE(main().mr_Timer.Enabled());
    EXPECT_EQ(macros().RepeatText, "");
    ui.Advance(5000);
    EXPECT_EQ(queue(), "");
}

}  // namespace
