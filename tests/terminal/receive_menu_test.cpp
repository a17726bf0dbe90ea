#include <sys/stat.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/atomic_file.h"
#include "receive_pane.h"

namespace receive_test {
namespace {

using Lines = std::vector<std::string>;

class ReceiveMenu : public ReceivePane {
protected:
    // Selects `length` characters from `start` and opens the menu.
    void SelectAndOpen(const std::string& text, int start, int length) {
        ShowText({text});
        pane().PeerSetSelection(start, length);
        main().RXPopupMenu.Popup(0, 0);
    }
    std::set<std::string> EnabledItems() {
        std::set<std::string> on;
        for (auto& item : main().RXPopupMenu.Root().Items())
            if (item->Enabled && !item->IsSeparator()) on.insert(item->Name());
        return on;
    }
};

TEST_F(ReceiveMenu, ItemsAreEnabledByWhatTheSelectionLooksLike) {
    StartWith();
    const std::set<std::string> always = {"mnuRxEnable", "mnuSelectAll", "mnuCharset",
                                          "mnuSaveTextToFile"};
    const std::set<std::string> anyText = {"mnuCopyToExch", "mnuAddToQTH", "mnuAddToNotes",
                                           "mnuCopyToClipboard"};
    struct Case {
        const char* text;
        int start, length;
        const char* selected;
        std::set<std::string> more;  // enabled besides the ones above
    };
    const Case cases[] = {
        {"hello", 0, 0, "", {}},
        {"see www.example.com. ok",
         3,
         17,
         "www.example.com",
         {"mnuCopyToName", "mnuCopyToQTH", "mnuOpenURL"}},
        {"de ab1cd k", 3, 5, "ab1cd", {"mnuCopyToCall"}},
        {"ur 5nn", 2, 4, "5nn", {"mnuCopyToCall", "mnuCopyToRST"}},
        {"ur 599", 3, 3, "599", {"mnuCopyToRST"}},
        {"loc jo01ab", 4, 6, "jo01ab", {"mnuCopyToCall", "mnuCopyToGrid"}},
        {"name john, k", 5, 5, "john", {"mnuCopyToName", "mnuCopyToQTH"}},
        {"a . b", 2, 1, "", {}},
    };
    for (const Case& c : cases) {
        SelectAndOpen(c.text, c.start, c.length);
        EXPECT_EQ(term().SelectedWord, c.selected) << c.text;
        std::set<std::string> expected = always;
        if (*c.selected) expected.insert(anyText.begin(), anyText.end());
        expected.insert(c.more.begin(), c.more.end());
        EXPECT_EQ(EnabledItems(), expected) << c.text;
    }
}

TEST_F(ReceiveMenu, CopyEntriesFillTheEntry) {
    StartWith();
    TfrmMain& f = main();
    auto choose = [&](const std::string& text, const char* item) {
        SelectAndOpen(text, 0, static_cast<int>(text.size()));
        f.RXPopupMenu.Find(item)->Click();
    };
    f.edName.SetText("Bob");
    f.edNotes.SetText("old");
    choose("ab1cd", "mnuCopyToCall");
    EXPECT_EQ(f.edCall.Text(), "AB1CD");
    EXPECT_EQ(f.edName.Text(), "");
    EXPECT_EQ(f.edNotes.Text(), "");
    EXPECT_TRUE(f.txLookup.Visible());
    choose("5nn", "mnuCopyToRST");
    EXPECT_EQ(f.edRSTr.Text(), "599");
    choose("tom", "mnuCopyToExch");
    EXPECT_EQ(f.edExchr.Text(), "TOM");
    choose("JOHN", "mnuCopyToName");
    EXPECT_EQ(f.edName.Text(), "John");
    choose("paris nr leeds", "mnuCopyToQTH");
    EXPECT_EQ(f.edQTH.Text(), "Paris nr Leeds");
    choose("south yorkshire", "mnuAddToQTH");
    EXPECT_EQ(f.edQTH.Text(), "Paris nr Leeds South Yorkshire");
    choose("JO01AB", "mnuCopyToGrid");
    EXPECT_EQ(f.edGrid.Text(), "JO01ab");
    choose(" rig ft1000", "mnuAddToNotes");
    choose("ant dipole", "mnuAddToNotes");
    EXPECT_EQ(f.edNotes.Text(), "rig ft1000 ant dipole");
    choose("(copied)", "mnuCopyToClipboard");
    EXPECT_EQ(ui.Clipboard, "copied");

    // Copy to Call works during a contact as well.
    app->Entry->StartContact();
    choose("ef2gh", "mnuCopyToCall");
    EXPECT_EQ(f.edCall.Text(), "EF2GH");
}

TEST_F(ReceiveMenu, SelectAllAndTheKeysOfThePane) {
    StartWith();
    ShowText({"CQ CQ", "DE \xC3\xA9t\xC3\xA9"});
    main().RXPopupMenu.Find("mnuSelectAll")->Click();
    EXPECT_EQ(pane().SelStart(), 0);
    EXPECT_EQ(pane().SelText(), "CQ CQ\nDE \xC3\xA9t\xC3\xA9");

    pane().PeerSetSelection(3, 3);
    ui::Key key = 'C';
    pane().OnKeyDown(key, ui::ssCtrl);
    EXPECT_EQ(ui.Clipboard, "CQ");
    EXPECT_EQ(key, 0u);
}

TEST_F(ReceiveMenu, OpenUrlHandsTheAddressToTheBrowser) {
    const std::string out = home.File("opened.txt");
    home.Write("browser.sh", "#!/bin/sh\nprintf '%s' \"$1\" > '" + out + "'\n");
    ASSERT_EQ(::chmod(home.File("browser.sh").c_str(), 0755), 0);
    StartWith("<Web_Browser Value=\"" + home.File("browser.sh") + "\"/>");
    SelectAndOpen("see  WWW.Example.com. ok", 4, 18);
    ASSERT_TRUE(main().RXPopupMenu.Find("mnuOpenURL")->Enabled);
    main().RXPopupMenu.Find("mnuOpenURL")->Click();
    std::string opened;
    for (int i = 0; i < 250 && opened.empty(); ++i) {
        platform::ReadFile(out, opened);
        if (opened.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(opened, "http://www.example.com");
}

TEST_F(ReceiveMenu, ChoosingACodePageShowsTheReceivedTextAgainInIt) {
    StartWith();
    ui::MenuItem& charset = *main().mnuCharset;
    auto choose = [&](int page) { charset.Items()[static_cast<size_t>(page)]->Click(); };
    choose(4);  // CP1251
    Receive("\xC6\xE0\r\nok");
    EXPECT_EQ(pane().Lines(), (Lines{"\xD0\x96\xD0\xB0", "ok"}));  // Жа
    choose(13);                                                    // KOI8: the same bytes are фЮ
    EXPECT_EQ(pane().Lines(), (Lines{"\xD1\x84\xD0\xAE", "ok"}));
    EXPECT_EQ(term().RxCharset, 13);
    EXPECT_EQ(app->Config.ConfigGetInteger("Settings", "RX_Charset", -1), 13);
    for (auto& item : charset.Items()) EXPECT_EQ(item->Checked, item->Tag == 13) << item->Name();

    // What ASCII dropped was never kept.
    pane().Clear();
    choose(0);
    Receive(
        "A\xC6"
        "B");
    choose(4);
    EXPECT_EQ(pane().Lines(), Lines{"AB"});

    // The choice is stored and comes back at the next start.
    app->Shutdown();
    app.reset();
    Start();
    EXPECT_EQ(app->Terminal.RxCharset, 4);
    EXPECT_TRUE(main().mnuCharset->Items()[4]->Checked);
}

TEST_F(ReceiveMenu, ClearEmptiesThePaneAndSwitchesReceivingBackOn) {
    StartWith();
    Receive("CQ CQ\r\nDE AB1CD");
    main().btnClearRx.Click();
    EXPECT_EQ(pane().LineCount(), 0);

    main().mnuRxEnable->Click();
    Receive("held text");
    term().ParseWindow = "held text";
    main().btnClearRx.Click();
    EXPECT_TRUE(main().mnuRxEnable->Checked);
    EXPECT_EQ(term().RxHoldTicks, 0);
    EXPECT_TRUE(term().RxPending.empty());
    EXPECT_TRUE(term().ParseWindow.empty());
    Receive("new");
    EXPECT_EQ(pane().Lines(), Lines{"new"});
}

TEST_F(ReceiveMenu, SavingWritesThePaneUnderTheSuggestedName) {
    StartWith();
    main().edDate.SetText("2013-04-05");
    main().edTime.SetText("14:30");
    main().edCall.SetText("AB1CD");
    Receive("CQ CQ\r\nDE AB1CD K");
    const std::string file = home.File("saved.txt");
    ui.SaveAnswers.push_back(file);
    main().RXPopupMenu.Find("mnuSaveTextToFile")->Click();
    ASSERT_EQ(ui.FileDialogs.size(), 1u);
    const ui::FileDialog& dlg = ui.FileDialogs[0];
    EXPECT_EQ(dlg.Title, "Save received text as");
    EXPECT_EQ(dlg.FileName, "201304051430_AB1CD.txt");
    EXPECT_EQ(dlg.DefaultExt, ".txt");
    EXPECT_EQ(dlg.Filter, "Text file (*.txt)|*.txt");
    std::string content;
    ASSERT_TRUE(platform::ReadFile(file, content));
    EXPECT_EQ(content, "CQ CQ\nDE AB1CD K\n");

    // Cancelled: nothing written. A portable call does not make a path.
    main().edCall.SetText("AB1CD/P");
    ui.SaveAnswers.push_back(std::nullopt);
    main().RXPopupMenu.Find("mnuSaveTextToFile")->Click();
    EXPECT_EQ(ui.FileDialogs.back().FileName, "201304051430_AB1CD_P.txt");

    // A folder that is not there: a message, and the program goes on.
    ui.SaveAnswers.push_back(home.File("missing/folder/saved.txt"));
    main().RXPopupMenu.Find("mnuSaveTextToFile")->Click();
    ASSERT_FALSE(ui.Messages.empty());
    EXPECT_EQ(ui.Messages.back().Type, ui::MsgType::Error);
    EXPECT_NE(ui.LastMessage().find("Unable to save received text"), std::string::npos);
}

}  // namespace
}  // namespace receive_test
