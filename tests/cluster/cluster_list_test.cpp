/*
 * Checks the list of cluster nodes from the file's text to the user's choice: text is cut into
 * lines, a line into host and port, and the chooser dialog turns the selected line into a node
 * address. It also covers how the shipped list gets into the data folder without replacing one
 * that is there. The parsing tests work on plain strings, while the dialog and install tests use a
 * temporary folder and a headless application whose modal handler acts as the user.
 */
#include "cluster/cluster_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "cluster/cluster_dialogs.h"
#include "platform/atomic_file.h"
#include "ui/headless.h"

namespace cluster {
namespace {

// A field counts only if a comma ends it, except the host, which may also end the line. So
// "Node,dx.example.org,7300" has a host but no port. Commas inside quotes do not split, and the
// quotes themselves are removed.
TEST(ClusterList, SplittingALineGivesHostAndPortByTheCommaRule) {
    const struct {
        const char* line;
        NodeAddress want;
    } cases[] = {
        {"\"Big node\",dx.example.org,7300,\"telnet\"", {"dx.example.org", "7300"}},
        {"\"Big node\",\"dx.example.org\",\"7300\",", {"dx.example.org", "7300"}},
        {"Node,dx.example.org,7300", {"dx.example.org", std::nullopt}},
        {"Node,dx.example.org", {"dx.example.org", std::nullopt}},
        {"\"Berlin, Germany\",db0xyz.example.de,8000,remark", {"db0xyz.example.de", "8000"}},
        {"no comma at all", {std::nullopt, std::nullopt}},
        {"", {std::nullopt, std::nullopt}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitClusterLine(c.line), c.want) << c.line;
}

// Line ends of both kinds are taken off, and a line of blanks counts as empty. The trailing comma
// stays, because the port depends on it.
TEST(ClusterList, TheFileGivesItsNonEmptyLinesAsTheyStand) {
    EXPECT_EQ(ClusterListLines("a,b,1,\r\n\r\n  \nc,d,2,\n"),
              (std::vector<std::string>{"a,b,1,", "c,d,2,"}));
    EXPECT_TRUE(ClusterListLines("").empty());
}

TEST(ClusterList, TheShippedListNamesHostsAndPortsOnEveryLine) {
    std::string text;
    ASSERT_TRUE(platform::ReadFile(std::string(TARVO_SOURCE_DIR) + "/data/dxclusters.dat", text));
    const auto lines = ClusterListLines(text);
    ASSERT_GE(lines.size(), 5u);
    for (const std::string& line : lines) {
        const NodeAddress a = SplitClusterLine(line);
        // Has to be fatal, since the checks below dereference both optionals.
        ASSERT_TRUE(a.Host && a.Port) << line;
        EXPECT_FALSE(a.Host->empty()) << line;
        EXPECT_GT(std::stoi(*a.Port), 0) << line;
    }
}

class ChooserTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep tests that run at the same time out of each
        // other's folders.
        dir_ = std::filesystem::temp_directory_path() /
               ("tarvo-chooser-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
    ui::HeadlessApplication app_;
};

TEST_F(ChooserTest, OffersTheListOnlyWhenTheFileExistsAndGivesTheChosenNode) {
    EXPECT_FALSE(ClusterListAvailable(dir_.string()));
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before the next line looks for it.
    std::ofstream(dir_ / kClusterListFileName)
        << "\"One\",one.example.org,7300,\n\"Two\",two.example.org,8000,x\n";
    EXPECT_TRUE(ClusterListAvailable(dir_.string()));

    // Starts as true so that the EXPECT_FALSE below fails if the dialog was never shown.
    bool okEnabledBeforeClick = true;
    // Runs in place of the modal loop. The cast relies on ChooseClusterNode showing no other form.
    app_.OnShowModal = [&](ui::Form& f) {
        auto& dlg = static_cast<TfrmClusterSelect&>(f);
        EXPECT_EQ(dlg.Caption(), "Select DX Cluster");
        EXPECT_EQ(dlg.lbClusterData.Count(), 2);
        okEnabledBeforeClick = dlg.btnOK.Enabled();
        // Picks the second entry, counted from 0, as a user would. OK becomes available only
        // through this selection.
        dlg.lbClusterData.PeerSelect(1);
        EXPECT_TRUE(dlg.btnOK.Enabled());
        dlg.btnOK.Click();
        // None leaves the result to the OK click above.
        return ui::ModalResult::None;
    };
    const auto chosen = ChooseClusterNode(app_, dir_.string());
    EXPECT_FALSE(okEnabledBeforeClick);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, (NodeAddress{"two.example.org", "8000"}));

    app_.OnShowModal = [](ui::Form&) { return ui::ModalResult::Cancel; };
    EXPECT_FALSE(ChooseClusterNode(app_, dir_.string()));
}

// Installing is safe to repeat: success means that there was nothing left to do or that the copy
// was made.
TEST_F(ChooserTest, TheShippedListGoesIntoTheDataFolderOnlyWhenItHasNone) {
    const std::filesystem::path shipped = dir_ / "shipped", data = dir_ / "data";
    std::filesystem::create_directories(shipped);
    std::filesystem::create_directories(data);
    std::string error;
    EXPECT_TRUE(InstallClusterList(shipped.string(), data.string(), error));  // nothing shipped
    EXPECT_FALSE(ClusterListAvailable(data.string()));

    std::ofstream(shipped / kClusterListFileName) << "\"Node\",node.example.org,7300,\n";
    // The data folder is given with a trailing slash here and without one elsewhere; both forms
    // must work.
    EXPECT_TRUE(InstallClusterList(shipped.string(), data.string() + "/", error));
    std::string text;
    ASSERT_TRUE(platform::ReadFile((data / kClusterListFileName).string(), text));
    EXPECT_EQ(text, "\"Node\",node.example.org,7300,\n");

    // Opening the stream replaces the installed list with the user's own, which the next install
    // has to leave as it is.
    std::ofstream(data / kClusterListFileName) << "mine,my.node,23,\n";
    EXPECT_TRUE(InstallClusterList(shipped.string(), data.string(), error));
    ASSERT_TRUE(platform::ReadFile((data / kClusterListFileName).string(), text));
    EXPECT_EQ(text, "mine,my.node,23,\n");

    // The parent folder does not exist either, so the copy cannot be written. The failure has to
    // come with a text in error.
    EXPECT_FALSE(
        InstallClusterList(shipped.string(), (dir_ / "missing" / "deeper").string(), error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace cluster
