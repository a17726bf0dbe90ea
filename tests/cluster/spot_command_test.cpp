/*
 * Checks how a contact becomes the "dx" command sent to a cluster node, from the comment text to
 * the entry dialog. Plain functions are tested first with fixed values: they build the comment,
 * put the command line together and decide whether a propagation mode may be chosen. The dialog is
 * then run without a screen to show when it applies those rules again and when it leaves the
 * operator's text alone. Its fields have to be filled before Show, because the first comment is
 * made from them.
 */
#include "cluster/spot_command.h"

#include <gtest/gtest.h>

#include "cluster/cluster_dialogs.h"
#include "ui/headless.h"

namespace cluster {
namespace {

// The path is added only if the choice is enabled, the entry is not 0 and the other locator has at
// least four characters. So entry 5 with JN45 gives "JO62<ES>JN45", but with KP2 nothing. Empty
// parts leave no stray blanks.
TEST(SpotCommand, CommentIsPathNameDataModeAndReport) {
    const struct {
        const char* what;
        SpotCommentInput in;
        const char* want;
    } cases[] = {
        {"data mode", {false, 0, "JO62", "Hans", "PSK31", "599", "JN45", true}, "Hans PSK31 599"},
        {"voice or CW mode leaves the mode out",
         {false, 0, "JO62", "Hans", "SSB", "59", "JN45", false},
         "Hans 59"},
        {"sporadic-E path",
         {true, 5, "JO62", "Hans", "SSB", "59", "JN45", false},
         "JO62<ES>JN45 Hans 59"},
        {"each code", {true, 1, "JO62", "", "", "", "KP20", false}, "JO62<AR>KP20"},
        {"EME", {true, 2, "JO62", "", "", "", "KP20", false}, "JO62<EME>KP20"},
        {"satellite", {true, 4, "JO62", "", "", "", "KP20", false}, "JO62<SAT>KP20"},
        {"tropo", {true, 6, "JO62", "", "", "", "KP20ab", false}, "JO62<TR>KP20ab"},
        {"n/a adds nothing", {true, 0, "JO62", "Ann", "", "", "KP20", false}, "Ann"},
        {"choice disabled adds nothing", {false, 5, "JO62", "Ann", "", "", "KP20", false}, "Ann"},
        {"a short locator adds nothing", {true, 5, "JO62", "Ann", "", "", "KP2", false}, "Ann"},
        {"nothing at all", {false, 0, "JO62", "", "", "", "", false}, ""},
        {"data mode without name", {false, 0, "", "", "RTTY", "", "", true}, "RTTY"},
    };
    for (const auto& c : cases) EXPECT_EQ(BuildSpotComment(c.in), c.want) << c.what;
    // Entries run from 0, which adds nothing, to 6. Code 7 is one past the end and must give an
    // empty text.
    EXPECT_EQ(PropModeNames().size(), 7u);
    EXPECT_EQ(PropModeCode(3), "F2");
    EXPECT_EQ(PropModeCode(7), "");
}

TEST(SpotCommand, TheDxCommandHasSingleBlanksAndNoneBeforeTheLineEnd) {
    EXPECT_EQ(SpotCommand("14070.0", "DL1ABC", "Hans PSK31 599"),
              "dx 14070.0 DL1ABC Hans PSK31 599\r\n");
    EXPECT_EQ(SpotCommand("14070.0", "DL1ABC", ""), "dx 14070.0 DL1ABC\r\n");
    // The carriage return and the line feed each become a blank, hence two blanks in the result.
    // Otherwise the rest of the comment would reach the node as a command of its own.
    EXPECT_EQ(SpotCommand("14070.0", "DL1ABC", "tnx\r\nset/page 0"),
              "dx 14070.0 DL1ABC tnx  set/page 0\r\n");
}

TEST(SpotCommand, PropagationChoiceFromTenMetresUpWithALocator) {
    EXPECT_TRUE(PropModeAvailable("JN45", "50110.0"));
    // The limit of 28000 belongs to the allowed range, while 27999.9 is just below it. A frequency
    // that is not a number counts as not available.
    EXPECT_TRUE(PropModeAvailable("JN45", "28000"));
    EXPECT_FALSE(PropModeAvailable("JN45", "27999.9"));
    EXPECT_FALSE(PropModeAvailable("JN45", "14070.0"));
    EXPECT_FALSE(PropModeAvailable("JN4", "50110.0"));
    EXPECT_FALSE(PropModeAvailable("JN45", "fifty"));
}

class SpotDialogTest : public ::testing::Test {
protected:
    // The mode class is read through the fixture each time it is asked for, so a test can change
    // it while a dialog exists.
    TfrmClusterSpot::Context Context() {
        return {[] { return std::string("JO62"); }, [this] { return modeClass_; }};
    }
    ui::HeadlessApplication app_;
    int modeClass_ = 1;
};

TEST_F(SpotDialogTest, ChoosingAPropagationModeRebuildsTheCommentAndAFrequencyChangeDoesNot) {
    TfrmClusterSpot dlg(app_, Context(), 0);
    dlg.SpotName = "Hans";
    dlg.SpotReport = "59";
    dlg.SpotGrid = "JN45";
    dlg.edFreq.SetText("50110.0");
    dlg.Show();
    EXPECT_TRUE(dlg.cbPropMode.Enabled());
    EXPECT_TRUE(dlg.Label1.Enabled());
    EXPECT_EQ(dlg.edComment.Text(), "Hans 59");

    dlg.edComment.SetText("my own words");
    // Choosing a mode replaces even text the operator typed, as the path belongs at its start.
    dlg.cbPropMode.PeerSelect(5);
    EXPECT_EQ(dlg.edComment.Text(), "JO62<ES>JN45 Hans 59");

    dlg.edComment.SetText("edited again");
    // Falling below the limit disables the list and its label, but must not touch an edited
    // comment.
    dlg.edFreq.SetText("14070.0");
    EXPECT_FALSE(dlg.cbPropMode.Enabled());
    EXPECT_FALSE(dlg.Label1.Enabled());
    EXPECT_EQ(dlg.edComment.Text(), "edited again");
}

TEST_F(SpotDialogTest, CallLettersAreCapitalisedAsTheyAreTyped) {
    TfrmClusterSpot dlg(app_, Context(), 0);
    // Entered as typing and not with SetText, because the capitals are made as the keys come in.
    ui::TypeText(dlg.edCall, "dl1abc/p");
    EXPECT_EQ(dlg.edCall.Text(), "DL1ABC/P");
}

}  // namespace
}  // namespace cluster
