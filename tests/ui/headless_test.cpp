/*
 * Checks the user interface layer as it runs without a display: clock and timers, controls, key
 * input, dialogs and calls between threads. Each test builds its own HeadlessApplication, and
 * those that need controls hang a form on it. Time passes through Delay, so the expected ticks are
 * exact.
 */
#include <gtest/gtest.h>

#include "ui/controls.h"
#include "ui/form.h"
#include "ui/headless.h"

namespace {

TEST(HeadlessClock, DelayFiresDueTimersInOrderAndNotInsideThemselves) {
    ui::HeadlessApplication app;
    ui::Form form(app, "f");
    std::vector<std::string> fired;
    ui::Timer fast(form, "fast", 100);
    ui::Timer slow(form, "slow", 250);
    int nested = 0;
    // The first run starts at 100 and stays in its handler until 400. The timer's own turns at 200
    // and 300 are held back, while the slow one at 250 still runs, which makes nested 2.
    fast.OnTimer = [&] {
        fired.push_back("fast@" + std::to_string(app.TickCount() % 1000000));
        if (fired.size() == 1) {
            app.Delay(300);  // the fast timer must not run inside itself
            nested = static_cast<int>(fired.size());
        }
    };
    slow.OnTimer = [&] { fired.push_back("slow@" + std::to_string(app.TickCount() % 1000000)); };
    app.Delay(500);
    ASSERT_GE(fired.size(), 3u);
    EXPECT_EQ(fired[0], "fast@100");
    EXPECT_EQ(fired[1], "slow@250");  // ran inside the fast handler's Delay
    EXPECT_EQ(nested, 2);
    // The inner Delay is part of the outer 500 ticks and does not add to them.
    EXPECT_EQ(app.TickCount() % 1000000, 500u);
}

TEST(HeadlessControls, CheckBoxFromCodeFiresClickOnlyOnChange) {
    ui::HeadlessApplication app;
    ui::Form form(app, "f");
    ui::CheckBox cb(form, "cb", "Box");
    int clicks = 0;
    cb.OnClick = [&] { ++clicks; };
    cb.SetChecked(true);
    // No change, so no click; the two counted are the change above and the toggle below.
    cb.SetChecked(true);
    cb.Click();
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(cb.Checked());
}

TEST(HeadlessControls, ChildrenFollowTheirParentsFontUntilGivenTheirOwn) {
    ui::HeadlessApplication app;
    ui::Form form(app, "f");
    ui::GroupBox group(form, "g");
    ui::Label inner(group, "inner");
    ui::Label own(group, "own");
    own.SetFont({"Mono", 9, true});
    // The font passes through the group to its labels, also to one created later.
    form.SetFont({"Sans", 11});
    EXPECT_EQ(inner.GetFont(), (ui::Font{"Sans", 11}));
    EXPECT_EQ(own.GetFont(), (ui::Font{"Mono", 9, true}));
    ui::Label later(group, "later");
    EXPECT_EQ(later.GetFont(), (ui::Font{"Sans", 11}));
}

TEST(HeadlessControls, AGridSelectionIsABlockOfRowsFromItsTop) {
    ui::HeadlessApplication app;
    ui::Form form(app, "f");
    ui::StringGrid grid(form, "g");
    grid.SetRowCount(6);
    int clicks = 0;
    grid.OnClick = [&] { ++clicks; };
    grid.SetSelection(2, 4);
    EXPECT_EQ(grid.SelectedRow(), 2);
    EXPECT_EQ(grid.SelectionBottom(), 4);
    // A person's block: a click only when its top moved.
    grid.PeerSelectRange(2, 5);
    // The top stayed at row 2; the selection made from code gave no click either.
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(grid.SelectionBottom(), 5);
    grid.PeerSelectRange(3, 3);
    EXPECT_EQ(clicks, 1);
    // One row selected again, and a block cut by fewer rows.
    grid.SetSelection(1, 5);
    grid.PeerSelect(1);
    EXPECT_EQ(grid.SelectionBottom(), 1);
    grid.SetSelection(1, 9);
    // Six rows end at index 5, so a bottom of 9 is cut to that.
    EXPECT_EQ(grid.SelectionBottom(), 5);
    grid.SetRowCount(3);
    EXPECT_EQ(grid.SelectionBottom(), 2);
}

TEST(HeadlessInput, KeyPreviewSeesKeysFirstAndMaySwallowThem) {
    ui::HeadlessApplication app;
    ui::Form form(app, "f");
    ui::Edit ed(form, "ed");
    form.KeyPreview = true;
    form.OnKeyPress = [](char32_t& ch) {
        // Zero swallows the character, so the edit's handler never sees it.
        if (ch == ';') ch = 0;
    };
    ed.OnKeyPress = [](char32_t& ch) {
        if (ch == 'x') ch = 'y';
    };
    ui::TypeText(ed, "ax;b");
    EXPECT_EQ(ed.Text(), "ayb");
}

TEST(HeadlessDialogs, MessagesAreRecordedAndAnsweredFromTheScript) {
    ui::HeadlessApplication app;
    app.MessageAnswers.push_back(ui::ModalResult::No);
    EXPECT_EQ(app.MessageDlg("Quit?", "Tarvo", ui::MsgType::Confirmation, ui::mbYesNo),
              ui::ModalResult::No);
    // The script is used up, and a Yes/No question then gets Yes.
    EXPECT_EQ(app.MessageDlg("Again?", "Tarvo", ui::MsgType::Confirmation, ui::mbYesNo),
              ui::ModalResult::Yes);
    ASSERT_EQ(app.Messages.size(), 2u);
    EXPECT_EQ(app.Messages[0].Text, "Quit?");
    std::string v = "old";
    EXPECT_FALSE(app.InputQuery("c", "p", v));
    EXPECT_EQ(v, "old");
}

TEST(HeadlessThreads, SynchronizeRunsOnTheMainThreadAndWaits) {
    ui::HeadlessApplication app;
    int value = 0;
    std::thread worker([&] { app.Synchronize([&] { value = 42; }); });
    // The worker waits in Synchronize until the main thread has run its call, so pumping must come
    // before the join; the other order would leave both waiting for each other.
    EXPECT_TRUE(app.PumpUntil([&] { return value == 42; }));
    worker.join();
}

}  // namespace
