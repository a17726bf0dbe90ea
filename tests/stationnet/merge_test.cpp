// The merge rules and the serial rule, without a network.
#include <gtest/gtest.h>

#include <set>

#include "stationnet/identity_file.h"
#include "stationnet/merge.h"

namespace stationnet {
namespace {

// Checks DecideMerge, the two serial number classes and the identity file format by passing values
// in directly. The merge table gives a record's held state and an incoming message and expects one
// action. SerialIssuer is the master's side, which hands out numbers; SerialReserve is a
// position's side, which keeps granted numbers and falls back to its own. The identity file test
// formats data to text, appends lines and parses the whole. The tests share no state.
TEST(NetMerge, DecisionTable) {
    struct Case {
        const char* what;
        std::optional<KnownRecord> known;
        ContactMessage msg;
        MergeAction want;
    };
    const std::string rec = "x";
    const Case cases[] = {
        {"new record", std::nullopt, {{"pos2", 5, 1}, false, rec}, MergeAction::Add},
        {"new record of a keeper never heard of",
         std::nullopt,
         {{"pos9", 1, 7}, false, rec},
         MergeAction::Add},
        {"tombstone of a record never held",
         std::nullopt,
         {{"pos2", 5, 2}, true, ""},
         MergeAction::RememberGone},
        {"newer version",
         KnownRecord{1, false},
         {{"pos2", 5, 2}, false, rec},
         MergeAction::Replace},
        {"same version", KnownRecord{2, false}, {{"pos2", 5, 2}, false, rec}, MergeAction::Ignore},
        {"older version", KnownRecord{3, false}, {{"pos2", 5, 2}, false, rec}, MergeAction::Ignore},
        {"newer tombstone", KnownRecord{1, false}, {{"pos2", 5, 2}, true, ""}, MergeAction::Remove},
        {"older tombstone", KnownRecord{3, false}, {{"pos2", 5, 2}, true, ""}, MergeAction::Ignore},
        {"record after its tombstone, older",
         KnownRecord{2, true},
         {{"pos2", 5, 1}, false, rec},
         MergeAction::Ignore},
        {"record restored after its tombstone",
         KnownRecord{2, true},
         {{"pos2", 5, 3}, false, rec},
         MergeAction::Add},
        {"tombstone twice",
         KnownRecord{2, true},
         {{"pos2", 5, 3}, true, ""},
         MergeAction::RememberGone},
        {"own record as held",
         KnownRecord{2, false},
         {{"pos1", 5, 2}, false, rec},
         MergeAction::Ignore},
        {"own record, broker older",
         KnownRecord{2, false},
         {{"pos1", 5, 1}, false, rec},
         MergeAction::PublishOwn},
        {"own record, broker newer",
         KnownRecord{2, false},
         {{"pos1", 5, 4}, false, rec},
         MergeAction::PublishOwn},
        {"own record deleted here",
         KnownRecord{3, true},
         {{"pos1", 5, 2}, false, rec},
         MergeAction::PublishOwn},
        {"own record lost here", std::nullopt, {{"pos1", 5, 2}, false, rec}, MergeAction::Add},
    };
    // With "pos1" as the own station, the cases whose keeper is pos1 are its own records; there a
    // version that differs either way gives PublishOwn. A null pointer means that the record was
    // never held.
    for (const Case& c : cases)
        EXPECT_EQ(DecideMerge("pos1", c.known ? &*c.known : nullptr, c.msg), c.want) << c.what;
}

TEST(NetSerials, MasterIssuesPastTheLogAndItsOwnReservations) {
    SerialIssuer master;
    master.SeenInLog(41);
    EXPECT_EQ(master.Issue(), 42u);
    EXPECT_EQ(master.Issue(), 43u);  // 42 reserved and not yet sent: never issued again
    // 42 lies below the 43 already issued, so it must not pull the count back: the next number is
    // 44.
    master.SeenInLog(42);
    EXPECT_EQ(master.Issue(), 44u);
    master.SeenInLog(60);  // a contact logged with a number from before
    EXPECT_EQ(master.Issue(), 61u);
    SerialIssuer restarted;
    restarted.Restore(master.HighestIssued());
    // The restored 61 is higher than the log's 50, and the higher of the two decides.
    restarted.SeenInLog(50);
    EXPECT_EQ(restarted.Issue(), 62u);

    // Requests of several positions, in whatever order they come, never meet.
    SerialIssuer m2;
    std::set<std::uint64_t> issued;
    // insert().second is false for a number already in the set, so a single repeat fails.
    for (int i = 0; i < 300; ++i) EXPECT_TRUE(issued.insert(m2.Issue()).second);
}

TEST(NetSerials, PositionKeepsOneReservedAndFallsBackVisibly) {
    SerialReserve pos("pos2");
    EXPECT_EQ(pos.Current(), "pos2-1");  // no master: its own numbers, prefixed
    EXPECT_FALSE(pos.FromMaster());
    // Two are wanted from empty: one to send now and one in reserve.
    EXPECT_EQ(pos.Wanted(), 2);
    pos.Granted(17);
    pos.Granted(18);
    EXPECT_EQ(pos.Wanted(), 0);
    EXPECT_EQ(pos.Current(), "17");
    pos.Used();
    EXPECT_EQ(pos.Current(), "18");  // the reserve, while another is asked for
    EXPECT_EQ(pos.Wanted(), 1);
    pos.Used();  // the master is gone and the reserve used up
    // Still pos2-1, because the first Current() only showed that number; Used() is what moves the
    // own count on.
    EXPECT_EQ(pos.Current(), "pos2-1");
    pos.Used();
    EXPECT_EQ(pos.Current(), "pos2-2");
}

TEST(NetIdentityFile, ReadsBackAndLaterLinesWin) {
    IdentityFileData d;
    d.Entries[{"pos1", 1}] = {{"pos1", 1, 1}, false, Fingerprint("a;")};
    d.Entries[{"pos2", 9}] = {{"pos2", 9, 3}, true, 0};
    d.HighestIssued = 77;
    std::string text = FormatIdentityFile(d);
    // Same keeper and number as the first entry but version 2, so the parser has to let the
    // appended line replace the formatted one.
    text += IdentityLine({{"pos1", 1, 2}, false, Fingerprint("b;")}) + "\n";
    text += "R;bad name;1;1;ff\nR;pos3;0;1;ff\nT;pos3\nS;x\n\n";  // skipped
    const IdentityFileData back = ParseIdentityFile(text);
    ASSERT_EQ(back.Entries.size(), 2u);
    EXPECT_EQ(back.Entries.at({"pos1", 1}).Id.Version, 2u);
    EXPECT_EQ(back.Entries.at({"pos1", 1}).Print, Fingerprint("b;"));
    EXPECT_TRUE(back.Entries.at({"pos2", 9}).Deleted);
    // "S;x" holds no number and must leave the 77 read before it alone.
    EXPECT_EQ(back.HighestIssued, 77u);
}

}  // namespace
}  // namespace stationnet
