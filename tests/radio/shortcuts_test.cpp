#include "radio/shortcuts.h"

#include "connected_app.h"
#include "radio/shortcut_form.h"

namespace {

using radio_test::ConnectedApp;

class Shortcuts : public ConnectedApp {
protected:
    // Starts with a shortcut file (when given), then connects.
    void ConnectWithFile(const std::string& file) {
        StartWith(Radio("Elecraft K3"));
        if (!file.empty()) home.Write("tarvo/tarvo.shortcuts", file);
        ConnectAndAnswer();
        port.Writes.clear();
    }
    std::string File() { return home.Read("tarvo/tarvo.shortcuts"); }
    const std::vector<std::string>& Items() { return main().lbShortcuts.Items(); }
    const std::vector<std::string>& Lines() { return app->Shortcuts->Lines(); }
    void Menu(const std::string& item) { main().ShortcutsPopupMenu.Find(item)->Click(); }
    // The shortcut dialog answers with these texts and OK, after checking what it was given.
    void AnswerDialog(const std::string& name, const std::string& command,
                      std::string* shownName = nullptr, std::string* shownCommand = nullptr) {
        ui.OnShowModal = [=, this](ui::Form& form) {
            TfrmShortcut& d = *app->frmShortcut;
            EXPECT_EQ(&form, &d);
            if (shownName) *shownName = d.edName.Text();
            if (shownCommand) *shownCommand = d.edCommand.Text();
            d.edName.SetText(name);
            d.edCommand.SetText(command);
            d.btnOK.Click();
            return ui::ModalResult::Ok;
        };
    }
};

TEST_F(Shortcuts, ExecuteSendsTheCommandsToTheReceivingVfo) {
    ConnectWithFile("40m PSK|FA00007040000;MD6;\nJust a note\n");
    EXPECT_EQ(Items(), (std::vector<std::string>{"40m PSK", "Just a note"}));
    EXPECT_TRUE(main().lbShortcuts.Enabled());

    Feed(IfReply("00014070000", 2, 1));  // VFO B receives
    port.Writes.clear();
    main().lbShortcuts.SetItemIndex(0);
    main().lbShortcuts.DblClick();
    EXPECT_EQ(port.Writes, std::vector<std::string>{"FB00007040000;MD6;"});

    port.Writes.clear();
    main().lbShortcuts.SetItemIndex(1);  // no "|": nothing to send
    main().lbShortcuts.DblClick();
    main().lbShortcuts.SetItemIndex(-1);
    Menu("mnuExecuteShortcut");
    EXPECT_TRUE(port.Writes.empty());

    Feed(IfReply("00014070000", 2, 0));
    port.Writes.clear();
    main().lbShortcuts.SetItemIndex(0);
    Menu("mnuExecuteShortcut");
    EXPECT_EQ(port.Writes, std::vector<std::string>{"FA00007040000;MD6;"});
}

TEST_F(Shortcuts, ShiftArrowsReorderAndBeepAtTheEnds) {
    ConnectWithFile("A|FA1;\nB|FA2;\nC|FA3;\n");
    ui::ListBox& lb = main().lbShortcuts;

    lb.SetItemIndex(0);
    ui::PressKey(lb, ui::VK_UP, ui::ssShift);
    EXPECT_EQ(ui.Beeps, 1);
    lb.SetItemIndex(2);
    ui::PressKey(lb, ui::VK_DOWN, ui::ssShift);
    EXPECT_EQ(ui.Beeps, 2);
    EXPECT_EQ(Items(), (std::vector<std::string>{"A", "B", "C"}));

    // The list box's own arrow action then moves the selection onto the moved item.
    lb.SetItemIndex(0);
    ui::PressKey(lb, ui::VK_DOWN, ui::ssShift);
    EXPECT_EQ(Items(), (std::vector<std::string>{"B", "A", "C"}));
    EXPECT_EQ(lb.ItemIndex(), 0);
    EXPECT_EQ(File(), "B|FA2;\nA|FA1;\nC|FA3;\n");

    lb.SetItemIndex(1);  // becomes the last item: selected there already
    ui::PressKey(lb, ui::VK_DOWN, ui::ssShift);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"B|FA2;", "C|FA3;", "A|FA1;"}));
    EXPECT_EQ(lb.ItemIndex(), 2);

    ui::PressKey(lb, ui::VK_UP, ui::ssShift);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"B|FA2;", "A|FA1;", "C|FA3;"}));
    EXPECT_EQ(lb.ItemIndex(), 2);
    EXPECT_EQ(File(), "B|FA2;\nA|FA1;\nC|FA3;\n");

    ui::PressKey(lb, ui::VK_UP);  // without Shift only the list box moves
    EXPECT_EQ(Lines()[0], "B|FA2;");
    EXPECT_EQ(ui.Beeps, 2);
}

TEST_F(Shortcuts, AddAndInsertTakeTheRadiosFrequencyAndMode) {
    ConnectWithFile("");
    Feed(IfReply("00014070000", 3));
    main().edCall.SetText("OH2AB");
    std::string shownName, shownCommand;

    // Insert into an empty list appends.
    AnswerDialog("  OH2AB 20m  ", " FA00014070000;MD3; ", &shownName, &shownCommand);
    Menu("mnuInsertShortcut");
    EXPECT_EQ(shownName, "OH2AB (14.070 MHz)");
    EXPECT_EQ(shownCommand, "FA00014070000;MD3;");
    EXPECT_EQ(Items(), std::vector<std::string>{"OH2AB 20m"});
    EXPECT_EQ(main().lbShortcuts.ItemIndex(), 0);
    EXPECT_EQ(File(), "OH2AB 20m|FA00014070000;MD3;\n");

    // With a selection, insert goes in front of it.
    main().edCall.SetText("");
    AnswerDialog("CW calling", "FA00014025000;MD3;", &shownName);
    Menu("mnuInsertShortcut");
    EXPECT_EQ(shownName, "(14.070 MHz)");
    EXPECT_EQ(Items(), (std::vector<std::string>{"CW calling", "OH2AB 20m"}));
    EXPECT_EQ(main().lbShortcuts.ItemIndex(), 0);

    // Add appends; an empty name adds nothing; Cancel adds nothing.
    main().lbShortcuts.SetItemIndex(1);
    AnswerDialog("Net", "FA00003700000;MD1;");
    Menu("mnuAddShortcut");
    EXPECT_EQ(Items(), (std::vector<std::string>{"CW calling", "OH2AB 20m", "Net"}));
    EXPECT_EQ(main().lbShortcuts.ItemIndex(), 2);
    AnswerDialog("   ", "FA1;");
    Menu("mnuAddShortcut");
    ui.OnShowModal = nullptr;
    Menu("mnuAddShortcut");
    EXPECT_EQ(Lines().size(), 3u);
    EXPECT_EQ(
        File(),
        "CW calling|FA00014025000;MD3;\nOH2AB 20m|FA00014070000;MD3;\nNet|FA00003700000;MD1;\n");

    // Not connected, the dialog starts empty.
    main().btnConnect.Click();
    AnswerDialog("x", "", &shownName, &shownCommand);
    app->Shortcuts->AddShortcut(false);
    EXPECT_EQ(shownName, "");
    EXPECT_EQ(shownCommand, "");
}

TEST_F(Shortcuts, EditDeleteAndTheMenuFollowTheSelection) {
    ConnectWithFile("Plain\nA|FA1;\n");
    ui::ListBox& lb = main().lbShortcuts;
    lb.OnMouseUp(ui::MouseButton::Middle, 0, 10, 20);
    ASSERT_FALSE(ui.Popups.empty());
    EXPECT_EQ(ui.Popups.back().Menu, "ShortcutsPopupMenu");
    EXPECT_GT(ui.Popups.back().X, 10);  // at the mouse, on the screen
    ui::PopupMenu& menu = main().ShortcutsPopupMenu;
    EXPECT_FALSE(menu.Find("mnuEditShortcut")->Enabled);
    EXPECT_FALSE(menu.Find("mnuDeleteShortcut")->Enabled);
    Menu("mnuDeleteShortcut");  // without a selection nothing happens
    EXPECT_EQ(Lines().size(), 2u);

    lb.SetItemIndex(0);
    lb.OnMouseUp(ui::MouseButton::Middle, 0, 10, 20);
    EXPECT_TRUE(menu.Find("mnuEditShortcut")->Enabled);
    lb.OnMouseUp(ui::MouseButton::Left, 0, 10, 20);  // only the middle button opens it
    EXPECT_EQ(ui.Popups.size(), 2u);

    // A line without "|" offers itself as both name and command.
    std::string shownName, shownCommand;
    AnswerDialog("Plain", "FA00007000000;", &shownName, &shownCommand);
    Menu("mnuEditShortcut");
    EXPECT_EQ(shownName, "Plain");
    EXPECT_EQ(shownCommand, "Plain");
    EXPECT_EQ(Lines()[0], "Plain|FA00007000000;");

    lb.SetItemIndex(1);
    AnswerDialog("B", "");
    Menu("mnuEditShortcut");
    EXPECT_EQ(Items()[1], "B");
    EXPECT_EQ(Lines()[1], "B");  // no command: the name alone
    EXPECT_EQ(File(), "Plain|FA00007000000;\nB\n");

    lb.SetItemIndex(0);
    Menu("mnuDeleteShortcut");
    EXPECT_EQ(Items(), std::vector<std::string>{"B"});
    EXPECT_EQ(File(), "B\n");
}

TEST_F(Shortcuts, OkNeedsANameOnlyOrCommandsEndedBySemicolon) {
    struct Case {
        const char* name;
        const char* command;
        bool ok;
    };
    const Case cases[] = {{"a", "", true},    {"", "", false},     {"a", "FA1;", true},
                          {"", "FA1;", true}, {"a", "FA1", false}, {"a", "FA1; ", false}};
    for (const Case& c : cases)
        EXPECT_EQ(ShortcutOkAllowed(c.name, c.command), c.ok) << c.name << "|" << c.command;

    ConnectWithFile("");
    Feed(IfReply("00014070000", 2));
    TfrmShortcut& d = *app->frmShortcut;
    // Typing a command without its ";" holds OK back; the next opening starts from what it shows.
    ui.OnShowModal = [&](ui::Form&) {
        EXPECT_TRUE(d.btnOK.Enabled());
        d.edCommand.SetText("");
        ui::TypeText(d.edCommand, "FA1");
        EXPECT_FALSE(d.btnOK.Enabled());
        return ui::ModalResult::Cancel;
    };
    app->Shortcuts->AddShortcut(false);
    app->Shortcuts->AddShortcut(false);

    // Disconnected, the dialog opens empty and OK waits for a name.
    main().btnConnect.Click();
    ui.OnShowModal = [&](ui::Form&) {
        EXPECT_FALSE(d.btnOK.Enabled());
        ui::TypeText(d.edName, "x");
        EXPECT_TRUE(d.btnOK.Enabled());
        ui::TypeText(d.edCommand, "FA1");
        EXPECT_FALSE(d.btnOK.Enabled());
        ui::TypeText(d.edCommand, ";");
        EXPECT_TRUE(d.btnOK.Enabled());
        return ui::ModalResult::Cancel;
    };
    app->Shortcuts->AddShortcut(false);
    EXPECT_EQ(ui.ModalForms.size(), 3u);
}

TEST_F(Shortcuts, EnterInTheDialogPressesOkOnlyWhenOkCanBePressed) {
    ConnectWithFile("");
    TfrmShortcut& d = *app->frmShortcut;
    struct Case {
        const char* typed;  // into the command box, Enter last
        bool added;
    };
    const Case cases[] = {{"FA00007030000;\n", true}, {"FA00007030000\n", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::size_t before = Lines().size();
        ui.OnShowModal = [&](ui::Form&) {
            d.edName.SetText("40m");
            d.edCommand.SetText("");
            ui::TypeText(d.edCommand, c.typed);
            // The script's answer is the one Enter did not give.
            return ui::ModalResult::Cancel;
        };
        Menu("mnuAddShortcut");
        EXPECT_EQ(Lines().size(), before + (c.added ? 1 : 0));
        EXPECT_EQ(d.edCommand.Text().find('\n'), std::string::npos);
    }
    EXPECT_EQ(Items(), std::vector<std::string>{"40m"});
}

TEST_F(Shortcuts, DisconnectEmptiesTheListAndReconnectReloadsIt) {
    ConnectWithFile("A|FA1;\nB|FA2;\n");
    main().lbShortcuts.SetItemIndex(1);
    ui::PressKey(main().lbShortcuts, ui::VK_UP, ui::ssShift);
    main().btnConnect.Click();
    EXPECT_TRUE(Items().empty());
    EXPECT_TRUE(Lines().empty());
    ConnectAndAnswer();
    EXPECT_EQ(Items(), (std::vector<std::string>{"B", "A"}));
}

TEST_F(Shortcuts, UntidyFilesLoadLineByLine) {
    const std::string longName(5000, 'n');
    ConnectWithFile("\r\nno bar here\r\nx|FA00007000000;|MD2;\r" + longName +
                    "|FA00014000000;\n\n");
    EXPECT_EQ(Items(), (std::vector<std::string>{"", "no bar here", "x", longName, ""}));
    main().lbShortcuts.SetItemIndex(2);  // everything after the first "|" is the command
    main().lbShortcuts.DblClick();
    EXPECT_EQ(port.Writes, std::vector<std::string>{"FA00007000000;|MD2;"});
    port.Writes.clear();
    main().lbShortcuts.SetItemIndex(3);
    main().lbShortcuts.DblClick();
    EXPECT_EQ(port.Writes, std::vector<std::string>{"FA00014000000;"});

    // No file at connect leaves the list empty.
    ConnectWithFile("");
    EXPECT_TRUE(Items().empty());
}

TEST_F(Shortcuts, LoadImportAndExport) {
    ConnectWithFile("A|FA1;\n");
    home.Write("other.shortcuts", "X|FA7;\nY|FA8;\n");

    ui.OpenAnswers = {home.File("other.shortcuts")};
    Menu("mnuImportShortcuts");
    EXPECT_EQ(ui.FileDialogs.back().Title, "Import shortcuts from file");
    EXPECT_EQ(Items(), (std::vector<std::string>{"A", "X", "Y"}));
    EXPECT_EQ(File(), "A|FA1;\nX|FA7;\nY|FA8;\n");

    main().lbShortcuts.SetItemIndex(2);
    ui.SaveAnswers = {home.File("picked.shortcuts")};
    Menu("mnuExportShortcuts");
    EXPECT_EQ(ui.FileDialogs.back().Title, "Export selected shortcuts to");
    EXPECT_EQ(ui.FileDialogs.back().DefaultExt, ".shortcuts");
    EXPECT_EQ(home.Read("picked.shortcuts"), "Y|FA8;\n");

    // Loading replaces the set and makes it the program's.
    ui.OpenAnswers = {home.File("picked.shortcuts")};
    Menu("mnuLoadShortcuts");
    EXPECT_EQ(ui.FileDialogs.back().Title, "Load shortcuts from file");
    EXPECT_EQ(ui.FileDialogs.back().InitialDir + "/", app->DataFolder);
    EXPECT_EQ(Items(), std::vector<std::string>{"Y"});
    EXPECT_EQ(File(), "Y|FA8;\n");

    // A file that is not there changes nothing.
    ui.OpenAnswers = {home.File("missing.shortcuts")};
    Menu("mnuLoadShortcuts");
    EXPECT_EQ(Items(), std::vector<std::string>{"Y"});
}

}  // namespace
