// Whole programs as the positions of one station, against a private broker:
// one log from several positions, catch-up after an outage, a broker that
// lost its database, a killed position, serial numbers and hostile messages.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <set>

#include "cluster/cluster_window.h"
#include "cluster/spot_line.h"
#include "contest/band_map.h"
#include "contest/contest_aids.h"
#include "entry/contact_entry.h"
#include "logbook/log_record.h"
#include "logbook/logbook.h"
#include "stationnet/positions_form.h"
#include "stationnet/station_net.h"
#include "support/app_fixture.h"
#include "support/mosquitto_broker.h"

namespace {

using stationnet::NetState;
using Clock = std::chrono::steady_clock;

// One position: the whole program with its own home, on the fake radio port.
struct Position {
    // Writes the configuration before Launch, so that the program finds its broker, name and role
    // when it starts. The text in more goes unescaped between the Settings tags and must be
    // complete elements.
    Position(const std::string& name, int brokerPort, bool master = false,
             const std::string& more = "") {
        std::filesystem::create_directories(home.File("tarvo"));
        home.Write("tarvo/tarvo.conf",
                   "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<CONFIG><Settings>"
                   "<My_Call Value=\"ZZ9ZZ\"/><Net_Enabled Value=\"True\"/>"
                   "<Net_Port Value=\"" +
                       std::to_string(brokerPort) + "\"/><Net_Station Value=\"" + name +
                       "\"/><Net_Log Value=\"FD-2027\"/><Net_Master Value=\"" +
                       (master ? "True" : "False") + "\"/>" + more + "</Settings></CONFIG>\n");
        Launch();
    }
    // The program ended and started again on the same home.
    void Restart() {
        // The old program has to end first: the assignment in Launch builds the new one before it
        // drops the old, and both would then run on the same home.
        app.reset();
        Launch();
    }
    void Launch() {
        StartArgs args;
        const std::string h = home.Folder();
        args.GetEnv = [h](const std::string& n) -> std::string {
            // HOME is the folder without its last character, and other variables read as empty, so
            // the environment of the test run does not reach the program.
            return n == "HOME" ? h.substr(0, h.size() - 1) : std::string();
        };
        args.ExePath = programDir.File("tarvo");
        // The port maker keeps this pointer, so a Position must stay at its address; Join hands it
        // out by unique_ptr for the same effect.
        args.MakePort = [this] { return std::make_unique<test_support::FakeSerialPort>(port); };
        args.LogEntryQueueKey = queueKey;
        app = std::make_unique<Tarvo>(ui, std::move(args));
        created = app->Create();
        if (created) app->frmMain->Show();
    }
    ~Position() {
        // The program ends before its queue is removed, so the queue does not vanish under a
        // running program.
        app.reset();
        logbook::RemoveQueue(queueKey);
    }
    stationnet::StationNet& net() { return *app->Net; }
    logbook::Logbook& log() { return *app->Log; }

    // Enters a contact through the main window's fields and saves it as an operator would. Date,
    // time, frequency and mode are fixed, so only the call tells two contacts apart, and the tests
    // give each one a different call.
    void Log(const std::string& call) {
        TfrmMain& f = *app->frmMain;
        f.edDate.SetText("2027-01-02");
        f.edTime.SetText("10:15");
        f.edFreq.SetText("14.025");
        f.cbMode.SetText("CW");
        f.edCall.SetText(call);
        f.edRSTs.SetText("599");
        f.edRSTr.SetText("599");
        app->Entry->SaveContact();
    }
    // Sorted, because positions receive records in different orders, and a multiset, because a
    // plain set would hide a record held twice.
    std::multiset<std::string> Lines() { return {log().Lines().begin(), log().Lines().end()}; }

    app_test::TempDir home, programDir;
    ui::HeadlessApplication ui;
    test_support::FakePortLog port;
    int queueKey = NewKey();
    // A log-entry queue of its own, so that parallel runs never meet.
    static int NewKey() {
        static std::atomic<int> next{0};
        // The low 16 bits of the process id sit above an 8-bit counter: process id 0x1234 and
        // counter 5 give 0x5B123405.
        return 0x5B000000 | ((::getpid() & 0xFFFF) << 8) | (next++ & 0xFF);
    }
    std::unique_ptr<Tarvo> app;
    bool created = false;
};

// Runs every position's main loop in turn until pred holds or ms passed.
bool PumpAll(std::initializer_list<Position*> positions, const std::function<bool()>& pred,
             int ms = 10000) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
        // The condition is never true, so each program runs for its full 5 ms turn before the next
        // gets one.
        for (Position* p : positions) p->ui.PumpUntil([] { return false; }, 5);
        if (pred()) return true;
    }
    // Gives pred a last chance after the deadline, and its only one when ms is 0.
    return pred();
}

// GoogleTest builds a new fixture for each test, so each test has a broker of its own with nothing
// retained from another. Positions are locals of the test body and end before the broker does.
class StationPrograms : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running.
        if (!broker.Up()) GTEST_SKIP() << "mosquitto did not start (scripts/setup.sh installs it)";
    }
    std::unique_ptr<Position> Join(const std::string& name, bool master = false,
                                   const std::string& more = "") {
        auto p = std::make_unique<Position>(name, broker.Port(), master, more);
        EXPECT_TRUE(p->created);
        return p;
    }
    static bool Online(Position& p) { return p.net().State() == NetState::Online; }

    test_support::MosquittoBroker broker;
};

// Follows one log through three stages: two positions logging in turn, a third that joins late,
// and a restart of one that already holds everything.
TEST_F(StationPrograms, PositionsLoggingAlternatelyHoldTheSameLogAndALateOneCatchesUp) {
    auto a = Join("pos1"), b = Join("pos2");
    ASSERT_TRUE(PumpAll({a.get(), b.get()}, [&] { return Online(*a) && Online(*b); }));
    for (int i = 0; i < 10; ++i) {
        a->Log("DL" + std::to_string(i) + "AA");
        b->Log("OH" + std::to_string(i) + "BB");
        // A condition that never holds makes this a plain 20 ms run, so sending and receiving mix
        // with the logging.
        PumpAll(
            {a.get(), b.get()}, [] { return false; }, 20);
    }
    ASSERT_TRUE(
        PumpAll({a.get(), b.get()},
                [&] { return a->log().RecordCount() == 20 && b->log().RecordCount() == 20; }))
        << a->log().RecordCount() << " " << b->log().RecordCount();
    EXPECT_EQ(a->Lines(), b->Lines());
    // Ten published and ten added: a record from the other position is stored but not published
    // again by its receiver.
    EXPECT_EQ(a->net().Counters().Published, 10u);
    EXPECT_EQ(a->net().Counters().Added, 10u);
    // Both tell the same identity for each record, none twice.
    std::set<std::pair<std::string, std::uint64_t>> ids;
    // The version is left out on purpose: keeper and number alone identify a record, so 20 records
    // must give 20 pairs.
    for (const auto& id : a->net().RecordIdentities()) ids.insert({id.Keeper, id.Seq});
    EXPECT_EQ(ids.size(), 20u);
    // The dupe check sees the other position's contact.
    EXPECT_EQ(a->log().Index().Size(), 20u);
    EXPECT_NE(a->app->frmMain->lbNet.Caption().find("2 positions"), std::string::npos)
        << a->app->frmMain->lbNet.Caption();

    // A third position joining late gets the whole log from the retained copies.
    auto c = Join("pos3");
    ASSERT_TRUE(PumpAll({a.get(), b.get(), c.get()}, [&] { return Online(*c); }));
    // Compared without a further wait, so a position may report Online only after the retained
    // records are in its log.
    EXPECT_EQ(c->Lines(), a->Lines());
    EXPECT_EQ(c->net().Counters().Added, 20u);

    // Restarted, a position adds nothing twice: its identities are beside its log.
    b->Restart();
    ASSERT_TRUE(PumpAll({a.get(), b.get(), c.get()}, [&] { return Online(*b); }));
    EXPECT_EQ(b->log().RecordCount(), 20u);
    // The broker's copies have the versions b already knows, so they are neither added nor sent
    // again. Lost identities would show up here as added records.
    EXPECT_EQ(b->net().Counters().Added, 0u);
    EXPECT_EQ(b->net().Counters().Republished, 0u);
}

TEST_F(StationPrograms, APositionOffLineLogsOnAndEverythingMergesOnReturn) {
    auto a = Join("pos1"), b = Join("pos2");
    ASSERT_TRUE(PumpAll({a.get(), b.get()}, [&] { return Online(*a) && Online(*b); }));
    a->Log("K1ABC");
    // One contact is shared before the outage, so the return has to merge new records with one
    // that both already hold.
    ASSERT_TRUE(PumpAll({a.get(), b.get()}, [&] { return b->log().RecordCount() == 1; }));

    broker.Stop();  // the network is gone for both
    // Both must have noticed the loss before logging goes on, so that the contacts below are
    // really made off line.
    ASSERT_TRUE(PumpAll({a.get(), b.get()}, [&] {
        return a->net().State() == NetState::Offline && b->net().State() == NetState::Offline;
    }));
    for (int i = 0; i < 100; ++i) b->Log("W" + std::to_string(i) + "OFF");
    for (int i = 0; i < 5; ++i) a->Log("G" + std::to_string(i) + "OFF");
    // The shared contact and 100 of its own; the five from pos1 cannot have arrived yet.
    EXPECT_EQ(b->log().RecordCount(), 101u);  // logging never stopped

    ASSERT_TRUE(broker.Start());
    ASSERT_TRUE(PumpAll(
        {a.get(), b.get()},
        [&] {
            // 1 + 100 + 5 = 106 on both sides. The limit is twice the usual one, since both have
            // to connect again first.
            return a->log().RecordCount() == 106 && b->log().RecordCount() == 106 && Online(*a) &&
                   Online(*b);
        },
        20000))
        << a->log().RecordCount() << " " << b->log().RecordCount();
    // The logs are in different orders here, each with its own off-line contacts first, so only
    // the contents are compared.
    EXPECT_EQ(a->Lines(), b->Lines());
}

TEST_F(StationPrograms, BrokerRestartedEmptyIsRefilledByTheKeepers) {
    auto a = Join("pos1"), b = Join("pos2");
    ASSERT_TRUE(PumpAll({a.get(), b.get()}, [&] { return Online(*a) && Online(*b); }));
    for (int i = 0; i < 5; ++i) {
        a->Log("DA" + std::to_string(i) + "X");
        b->Log("DB" + std::to_string(i) + "Y");
    }
    // Both logs must be complete before the broker is emptied, since from then on the positions
    // hold the only copies.
    ASSERT_TRUE(PumpAll({a.get(), b.get()}, [&] {
        return a->log().RecordCount() == 10 && b->log().RecordCount() == 10;
    }));
    broker.StopAndEmpty();
    ASSERT_TRUE(broker.Start());
    ASSERT_TRUE(PumpAll(
        {a.get(), b.get()},
        [&] {
            // Exactly five each: a keeper sends its own records again and leaves the other's
            // alone. If each sent the whole log, the counts would be 10.
            return Online(*a) && Online(*b) && a->net().Counters().Republished == 5 &&
                   b->net().Counters().Republished == 5;
        },
        20000));
    // A new position finds the whole log on the refilled broker.
    auto c = Join("pos3");
    ASSERT_TRUE(PumpAll({a.get(), b.get(), c.get()}, [&] { return Online(*c); }));
    // All ten lines came through the broker, five from each keeper.
    EXPECT_EQ(c->Lines(), a->Lines());
}

TEST_F(StationPrograms, KilledPositionIsMarkedOffLineByItsWill) {
    // Forked before this process builds a position. A fork copies only the calling thread but
    // shares the open connections, so a child made later would carry a half-working copy of pos1.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The position to be killed: it runs until the signal, at most 60 s.
        {
            // Has a block of its own because _exit runs no destructors: if the time runs out, the
            // program still ends and its queue is removed.
            Position doomed("doomed", broker.Port());
            const auto end = Clock::now() + std::chrono::seconds(60);
            while (Clock::now() < end) doomed.ui.PumpUntil([] { return false; }, 50);
        }
        ::_exit(0);
    }
    auto a = Join("pos1");
    // A position that has not been heard of is in neither state, so waiting for Offline cannot
    // succeed just because the entry is absent.
    auto seen = [&](stationnet::PositionState s) {
        auto it = a->net().Positions().find("doomed");
        return it != a->net().Positions().end() && it->second.State == s;
    };
    const bool online = PumpAll(
        {a.get()}, [&] { return seen(stationnet::PositionState::Online); }, 15000);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // Checked only after the kill and the wait, because ASSERT leaves the test at once and would
    // leave the child running.
    ASSERT_TRUE(online);
    // The kernel closes its connection at once; a cut cable would take the
    // broker 1.5 keep-alives (5 s) to notice.
    EXPECT_TRUE(PumpAll(
        {a.get()}, [&] { return seen(stationnet::PositionState::Offline); }, 15000));
}

TEST_F(StationPrograms, SerialsFromTheMasterAreDistinctAndWithoutItVisiblyOwn) {
    auto p1 = Join("pos1"), p2 = Join("pos2");
    ASSERT_TRUE(PumpAll({p1.get(), p2.get()}, [&] { return Online(*p1) && Online(*p2); }));
    EXPECT_FALSE(p1->net().MasterOnline());
    EXPECT_EQ(p1->net().CurrentSerial(), "pos1-1");
    EXPECT_NE(p1->app->frmMain->lbNet.Caption().find("no serial master"), std::string::npos);

    auto m = Join("master", true);
    // Both positions must hold a number from the master; one alone would not show that two
    // requests are kept apart.
    auto granted = [&] { return p1->net().SerialFromMaster() && p2->net().SerialFromMaster(); };
    ASSERT_TRUE(PumpAll({p1.get(), p2.get(), m.get()}, granted));
    // Both ask at the same moment, again and again: no number is given twice.
    std::set<std::string> sent = {m->net().CurrentSerial()};
    for (int i = 0; i < 20; ++i) {
        // Each round uses up one number per position, so the loop waits until both again show one
        // from the master.
        ASSERT_TRUE(PumpAll({p1.get(), p2.get(), m.get()}, granted));
        // The set starts with the master's own current number, so a position being given that one
        // fails too.
        EXPECT_TRUE(sent.insert(p1->net().CurrentSerial()).second) << p1->net().CurrentSerial();
        EXPECT_TRUE(sent.insert(p2->net().CurrentSerial()).second) << p2->net().CurrentSerial();
        p1->net().SerialUsed();
        p2->net().SerialUsed();
    }
    // The master gone, a position sends its reserve and then its own numbers.
    m.reset();
    // Until the loss is noticed, the position could still count on a refill from the master.
    ASSERT_TRUE(PumpAll({p1.get(), p2.get()}, [&] { return !p1->net().MasterOnline(); }));
    // The reserve was granted while the master was there, so it must still be a number nobody has
    // sent.
    EXPECT_TRUE(sent.insert(p1->net().CurrentSerial()).second);
    p1->net().SerialUsed();
    // A position holds at most two granted numbers, so two uses empty it. If only one was left,
    // the second use already takes pos1-1 and the next is pos1-2; that is why only the prefix is
    // compared.
    p1->net().SerialUsed();
    EXPECT_EQ(p1->net().CurrentSerial().substr(0, 5), "pos1-");
}

TEST_F(StationPrograms, SpotsChatAndPassesReachTheOtherPosition) {
    auto a = Join("pos1"), b = Join("pos2");
    ASSERT_TRUE(PumpAll({a.get(), b.get()}, [&] { return Online(*a) && Online(*b); }));
    // A spot as pos1's cluster window hands it on.
    const auto spot = cluster::ParseSpotLine(
        "DX de W3LPL:     14025.0  JA1XYZ       up 1                           1505Z");
    ASSERT_TRUE(spot);
    // Called directly in place of a cluster connection, so the spot takes the path from the window
    // to the network.
    a->app->Cluster->OnSpot(*spot, cluster::ClassifyFrequency(spot->Frequency, false));
    auto bandMapOf = [](Position& p) { return p.app->Contest->Spots().SpotsOf("20m"); };
    ASSERT_TRUE(PumpAll({a.get(), b.get()}, [&] { return bandMapOf(*b).size() == 1; }));
    EXPECT_EQ(bandMapOf(*b)[0]->Call, "JA1XYZ");
    EXPECT_EQ(bandMapOf(*b)[0]->Frequency, "14025.0");
    EXPECT_EQ(bandMapOf(*b)[0]->Spotter, "W3LPL via pos1");
    // MQTT can deliver a message back to its sender when it subscribes to the topic; the returned
    // copy must not become a second entry.
    EXPECT_EQ(bandMapOf(*a).size(), 1u);  // its own spot, once

    std::vector<stationnet::ChatLine> heard;
    b->net().OnChat = [&](const stationnet::ChatLine& c) { heard.push_back(c); };
    a->net().SendChat("", "all: QRX 5");
    a->net().SendChat("pos3", "not for pos2");
    a->net().SendChat("pos2", "take 15 m");
    // Two of the three lines are for pos2. The line for pos3 was sent between them, so once the
    // third is heard, the second has been passed over and is not merely late.
    ASSERT_TRUE(PumpAll({a.get(), b.get()}, [&] { return heard.size() == 2; }));
    EXPECT_EQ(heard[0].Text, "all: QRX 5");
    EXPECT_EQ(heard[1].Text, "take 15 m");

    a->net().Pass("pos2", "JA1XYZ", "21025000");
    ASSERT_TRUE(PumpAll({a.get(), b.get()}, [&] {
        // Waits for the call alone and compares the full text afterwards, so a wrong wording fails
        // with both texts shown and not as a timeout.
        return b->app->frmMain->StatusBar.Caption().find("JA1XYZ") != std::string::npos;
    }));
    EXPECT_EQ(b->app->frmMain->StatusBar.Caption(), "Passed by pos1: JA1XYZ on 21025000 Hz");
}

TEST_F(StationPrograms, PositionsWindowListsEachPositionAndCarriesTheChat) {
    auto a = Join("pos1"), b = Join("pos2", true);
    ASSERT_TRUE(PumpAll({a.get(), b.get()}, [&] { return Online(*a) && Online(*b); }));
    b->Log("DL1ABC");
    ASSERT_TRUE(PumpAll({a.get(), b.get()}, [&] { return a->log().RecordCount() == 1; }));
    // Clicking the network label is what opens the window, so the form exists only from here on.
    a->app->frmMain->lbNet.Click();
    ASSERT_TRUE(a->app->frmPositions);
    stationnet::TfrmPositions& w = *a->app->frmPositions;
    auto cell = [&](int col, int row) {
        std::vector<std::string> cells;
        // Rows of the source start at the first position, while RowCount() includes the heading:
        // two positions give a count of 3, and pos2 is row 1.
        w.sgPositions.RowSource()->Cells(row, cells);
        return cells[static_cast<std::size_t>(col)];
    };
    // Column 5 is the position's number of contacts; pos2 has logged one, and the figure reaches
    // pos1 with its status.
    ASSERT_TRUE(PumpAll({a.get(), b.get()},
                        [&] { return w.sgPositions.RowCount() == 3 && cell(5, 1) == "1"; }));
    EXPECT_EQ(cell(0, 0), "pos1");
    EXPECT_EQ(cell(0, 1), "pos2 (master)");
    EXPECT_EQ(cell(7, 1), "on line");

    w.edChatTo.SetText("pos2");
    w.edChat.SetText("QSY 7.010");
    w.btnSend.Click();
    ASSERT_TRUE(PumpAll({a.get(), b.get()}, [&] { return !w.mmChat.Lines().empty(); }));
    // The sender's own window shows the line too, although it is addressed to pos2.
    EXPECT_EQ(w.mmChat.Lines().back(), "pos1 > pos2: QSY 7.010");

    b.reset();  // leaves the station
    // rfind with start 0 tests for a prefix, since a time follows that the test cannot know. A
    // position that has left keeps its row.
    ASSERT_TRUE(PumpAll({a.get()}, [&] { return cell(7, 1).rfind("off since ", 0) == 0; }))
        << cell(7, 1);
}

TEST_F(StationPrograms, HostileMessagesAreCountedAndChangeNothing) {
    auto a = Join("pos1");
    ASSERT_TRUE(PumpAll({a.get()}, [&] { return Online(*a); }));
    const std::string root = "tarvo/FD-2027/";
    const std::string longText(5000, 'x');
    // Each entry pairs a topic with a payload that does not fit it, such as a keeper other than
    // the topic's, a status that speaks for another station, or a serial that is not a number.
    const std::vector<std::pair<std::string, std::string>> bad = {
        {root + "qso/pos2/1", "garbage"},
        {root + "qso/pos2/1", "v=1\nkeeper=pos9\nseq=1\nver=1\nrec=A;B;\n"},
        {root + "qso/pos2/2", "v=1\nkeeper=pos2\nseq=2\nver=1\nrec=" + longText + "\n"},
        {root + "serial/ans/pos1", "v=1\nid=1\nserial=abc\n"},
        {root + "pos/pos2", "v=1\nstation=pos1\nstate=off\n"},
        {root + "chat", "v=1\nfrom=pos/2\ntext=hi\n"},
        {root + "qso/pos2/3",
         [] {
             static const char text[] = "v=1\nkeeper=pos2\nseq=3\nver=1\nrec=\0;";
             return std::string(text, sizeof text - 1);
         }()},
    };
    for (const auto& [topic, payload] : bad) {
        // Sent by a separate client program, so the payloads do not pass through the encoders,
        // which would not write them.
        const pid_t pub =
            test_support::Spawn({"mosquitto_pub", "-h", "127.0.0.1", "-p",
                                 std::to_string(broker.Port()), "-t", topic, "-m", payload});
        ASSERT_GT(pub, 0);
        // Waits for each client to end with success, so a message that was never sent is not
        // mistaken for one that was ignored.
        ASSERT_EQ(test_support::WaitExit(pub, 5000), 0);
    }
    // Each of the seven messages must be counted once. Reaching the count also shows that all have
    // arrived, without which the two checks below would prove nothing.
    EXPECT_TRUE(PumpAll({a.get()}, [&] { return a->net().Counters().Refused == bad.size(); }))
        << a->net().Counters().Refused;
    EXPECT_EQ(a->log().RecordCount(), 0u);
    // Only pos1 itself: the refused status on pos2's topic must not create an entry for pos2.
    EXPECT_EQ(a->net().Positions().size(), 1u);
}

}  // namespace
