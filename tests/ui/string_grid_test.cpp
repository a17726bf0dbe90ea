#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ui/controls.h"
#include "ui/form.h"
#include "ui/headless.h"

namespace {

// Rows "r<i>c<col>", counting how often a row is asked for.
class CountingRows : public ui::GridRows {
public:
    explicit CountingRows(int n) : n_(n) {}
    int Count() const override { return n_; }
    void Cells(int i, std::vector<std::string>& cells) const override {
        ++asked;
        for (int c = 0; c < 3; ++c)
            cells.push_back(prefix + "r" + std::to_string(i) + "c" + std::to_string(c));
    }
    mutable int asked = 0;
    std::string prefix;

private:
    int n_;
};

// What a peer is told.
class RecordingPeer : public ui::Peer {
public:
    void Changed(ui::Prop what, int index) override { seen.emplace_back(what, index); }
    std::vector<std::pair<ui::Prop, int>> seen;
};

struct Grid : ::testing::Test {
    ui::HeadlessApplication app;
    ui::Form form{app, "f"};
    ui::StringGrid grid{form, "sg"};
    RecordingPeer* peer = nullptr;

    void SetUp() override {
        grid.SetColCount(3);
        grid.SetRowCount(1);
        for (int c = 0; c < 3; ++c) grid.SetCell(c, 0, "H" + std::to_string(c));
        auto p = std::make_unique<RecordingPeer>();
        peer = p.get();
        grid.SetPeer(std::move(p));
    }
};

TEST_F(Grid, RowsComeFromTheSourceWhenTheyAreRead) {
    CountingRows rows(100000);
    grid.SetRowSource(&rows);
    grid.SetRowCount(100002);  // one row past the source's end
    EXPECT_EQ(rows.asked, 0);  // nothing is copied in

    EXPECT_EQ(grid.Cell(0, 0), "H0");  // the header is the grid's own
    EXPECT_EQ(grid.Cell(2, 1), "r0c2");
    EXPECT_EQ(grid.Cell(0, 1), "r0c0");
    EXPECT_EQ(grid.Cell(1, 1), "r0c1");
    EXPECT_EQ(rows.asked, 1);  // a row read cell by cell is asked for once
    EXPECT_EQ(grid.Row(100000), (std::vector<std::string>{"r99999c0", "r99999c1", "r99999c2"}));
    EXPECT_EQ(grid.Row(100001), (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(grid.Cell(3, 5), "");       // no such column
    EXPECT_EQ(grid.Cell(0, 100002), "");  // no such row

    grid.SetRowSource(nullptr);
    EXPECT_EQ(grid.Cell(0, 1), "");
}

TEST_F(Grid, OwnTextsStandBeforeTheSourcesAndChangesReachThePeer) {
    CountingRows rows(10);
    grid.SetRowSource(&rows);
    grid.SetRowCount(11);
    peer->seen.clear();

    grid.SetRow(2, {"own", "row"});
    EXPECT_EQ(grid.Row(2), (std::vector<std::string>{"own", "row", ""}));
    grid.SetCell(1, 3, "x");  // the other cells keep the source's texts
    EXPECT_EQ(grid.Row(3), (std::vector<std::string>{"r2c0", "x", "r2c2"}));
    grid.SetCell(0, 4, "r3c0");  // unchanged: no copy, no notice
    EXPECT_EQ((std::vector<std::pair<ui::Prop, int>>{{ui::Prop::Cells, 2}, {ui::Prop::Cells, 3}}),
              peer->seen);

    // The source's texts change under a row: read once more after the refresh.
    EXPECT_EQ(grid.Cell(0, 5), "r4c0");
    rows.prefix = "new ";
    EXPECT_EQ(grid.Cell(0, 5), "r4c0");  // still the texts read before
    grid.RefreshRow(5);
    EXPECT_EQ(grid.Cell(0, 5), "new r4c0");
    EXPECT_EQ(peer->seen.back(), std::make_pair(ui::Prop::Cells, 5));
    EXPECT_EQ(grid.Cell(0, 2), "own");  // own texts stay

    // Growing and shrinking tells the peer about the end only; shrinking
    // drops own texts, so rows that come back show the source again.
    peer->seen.clear();
    grid.SetRowCount(2);
    grid.SetRowCount(11);
    EXPECT_EQ(
        (std::vector<std::pair<ui::Prop, int>>{{ui::Prop::RowCount, -1}, {ui::Prop::RowCount, -1}}),
        peer->seen);
    EXPECT_EQ(grid.Cell(0, 2), "new r1c0");
}

TEST_F(Grid, WithoutASourceTheGridKeepsItsTexts) {
    grid.SetRowCount(4);
    grid.SetRow(1, {"a", "b", "c"});
    grid.SetCell(2, 3, "z");
    grid.InsertRow(2, {"i"});
    EXPECT_EQ(grid.RowCount(), 5);
    EXPECT_EQ(grid.Row(2), (std::vector<std::string>{"i", "", ""}));
    EXPECT_EQ(grid.Cell(2, 4), "z");
    grid.DeleteRow(1);
    EXPECT_EQ(grid.Cell(0, 1), "i");
    grid.SetColCount(2);
    EXPECT_EQ(grid.Row(3), (std::vector<std::string>{"", ""}));
    grid.SetColCount(3);
    EXPECT_EQ(grid.Cell(2, 3), "");  // a dropped column comes back empty
    EXPECT_EQ(grid.Row(0), (std::vector<std::string>{"H0", "H1", ""}));
}

}  // namespace
