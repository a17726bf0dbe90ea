// The contest aids through the whole program: call history filling the
// entry, the partial check beside the call field, the band map fed by the
// cluster test node with the simulated radio on a pseudo-terminal, and the
// rate over a log with known times.
#include <algorithm>
#include <chrono>
#include <thread>

#include "cluster/cluster_window.h"
#include "cluster/spot_lines.h"
#include "cluster/test_node.h"
#include "contest/contest_aids.h"
#include "entry/contact_entry.h"
#include "k3sim/simulator.h"
#include "logbook/log_record.h"
#include "logbook/logbook.h"
#include "support/app_fixture.h"

namespace {

using test_support::AppFixture;

std::string Flag(const char* key, const std::string& value) {
    return std::string("<") + key + " Value=\"" + value + "\"/>";
}

class ContestAidsInTheProgram : public AppFixture {
protected:
    contest::ContestAids& aids() { return *app->Contest; }
};

TEST_F(ContestAidsInTheProgram, HistoryFillsOnlyEmptyFieldsAndMarksThem) {
    home.Write("history.txt",
               "# last year's log\n!!Order!!,Call,Name,State,Exch1\nK3LR,Tim,PA,\"599 05\"\n"
               "W1AW,Hiram,CT,1\n");
    Start(Conf(Flag("My_Call", "DL1XYZ") + Flag("Contest_mode", "True") +
               Flag("Call_History_File", home.File("history.txt"))));
    ASSERT_TRUE(created);
    TfrmMain& f = main();
    EXPECT_EQ(aids().History().Size(), 2u);

    f.edCall.SetText("K3LR");
    f.edName.SetText("Bob");  // typed before the call field was left
    f.edCall.OnExit();
    EXPECT_EQ(f.edName.Text(), "Bob");
    EXPECT_EQ(f.edQTH.Text(), "PA");
    EXPECT_EQ(f.edExchr.Text(), "599 05");
    EXPECT_EQ(f.edName.GetColor(), ui::clDefault);
    EXPECT_EQ(f.edQTH.GetColor(), contest::kHistoryColor);
    EXPECT_EQ(f.edExchr.Hint(), contest::kHistoryHint);

    // The operator corrects the QTH: it is no longer history's.
    f.edQTH.SetText("OH");
    EXPECT_EQ(f.edQTH.GetColor(), ui::clDefault);
    EXPECT_EQ(f.edExchr.GetColor(), contest::kHistoryColor);
    // A new contact empties the fields and their marks go with the text.
    f.btnLogNew.Click();
    EXPECT_EQ(f.edExchr.Text(), "");
    EXPECT_EQ(f.edExchr.GetColor(), ui::clDefault);
    EXPECT_EQ(f.edExchr.Hint(), "");

    // A portable call finds the station's own line; a call not held fills nothing.
    f.edCall.SetText("W1AW/P");
    f.edCall.OnExit();
    EXPECT_EQ(f.edName.Text(), "Hiram");
    f.btnLogNew.Click();
    f.edCall.SetText("G4XYZ");
    f.edCall.OnExit();
    EXPECT_EQ(f.edName.Text(), "");
    EXPECT_EQ(f.edQTH.Text(), "");
}

TEST_F(ContestAidsInTheProgram, ThePartialCheckFollowsTheCallFieldAndPutsACallIntoIt) {
    if (!std::filesystem::exists(config::defaults::SCP_File))
        GTEST_SKIP() << config::defaults::SCP_File << " is missing: install hamradio-files";
    // A contact with K3LR on 20 m CW in the log: worked on that band and mode.
    logbook::TLogItems r;
    r[logbook::field::OwnCall] = "DL1XYZ";
    r[logbook::field::Call] = "K3LR";
    r[logbook::field::QsoDateTime] = "20240601120000";
    r[logbook::field::Freq] = "14025000";
    r[logbook::field::Mode] = "CW";
    std::filesystem::create_directories(home.File("tarvo"));
    home.Write("tarvo/tarvo.log", logbook::JoinLogItems(r) + "\n");
    Start(Conf(Flag("SCP_Show", "True")));
    ASSERT_TRUE(created);
    TfrmMain& f = main();
    contest::TfrmScp& w = aids().ScpWindow();
    ASSERT_TRUE(w.Visible());
    EXPECT_GT(aids().CallList().Size(), 80000u);

    f.edFreq.SetText("14.030");
    f.cbMode.SetItemIndex(f.cbMode.IndexOf("CW"));
    f.edCall.SetText("K3L");
    ASSERT_FALSE(w.lbPartial.Items().empty());
    for (const std::string& call : w.PartialCalls) EXPECT_NE(call.find("K3L"), std::string::npos);
    EXPECT_TRUE(std::is_sorted(w.PartialCalls.begin(), w.PartialCalls.end()));
    EXPECT_NE(w.lbPartial.IndexOf("K3LR *"), -1);      // worked on 20 m CW
    EXPECT_TRUE(w.lbOneOff.Items().empty() == false);  // K3L is no call: K3LA, K3LB ...
    f.cbMode.SetItemIndex(f.cbMode.IndexOf("SSB"));
    f.edCall.SetText("K3LR");
    EXPECT_EQ(w.lbPartial.IndexOf("K3LR *"), -1);
    EXPECT_NE(w.lbPartial.IndexOf("K3LR"), -1);
    EXPECT_TRUE(w.lbOneOff.Items().empty());  // a known call: no one-off list

    // Up and Down pick, Ctrl+Enter takes; the keys are used up.
    f.edCall.SetText("K3LQ");
    ASSERT_GE(w.OneOffCalls.size(), 2u);
    ui::Key down = ui::VK_DOWN;
    f.edCall.OnKeyDown(down, 0);
    EXPECT_EQ(down, 0u);
    const std::string second =
        w.PartialCalls.size() > 1 ? w.PartialCalls[1] : w.OneOffCalls[1 - w.PartialCalls.size()];
    down = ui::VK_DOWN;
    f.edCall.OnKeyDown(down, 0);
    ui::Key enter = ui::VK_RETURN;
    f.edCall.OnKeyDown(enter, ui::ssCtrl);
    EXPECT_EQ(enter, 0u);
    EXPECT_EQ(f.edCall.Text(), second);
    // A click on a call of the one-off list.
    f.edCall.SetText("W1AWX");
    const int at = w.lbOneOff.IndexOf("W1AW");
    ASSERT_NE(at, -1);
    w.lbOneOff.PeerSelect(at);
    EXPECT_EQ(f.edCall.Text(), "W1AW");
    // Closing the window switches it off for the next start.
    w.Close();
    EXPECT_FALSE(app->Settings.SCP_Show);
}

TEST_F(ContestAidsInTheProgram, TheRateOverALogWithKnownTimes) {
    std::string log;
    // 2024-06-01: ten contacts 12:00 .. 12:45, four 12:51 .. 12:54.
    auto add = [&](const std::string& stamp) {
        logbook::TLogItems r;
        r[logbook::field::OwnCall] = "DL1XYZ";
        r[logbook::field::Call] = "K" + std::to_string(log.size() % 97) + "AA";
        r[logbook::field::QsoDateTime] = stamp;
        r[logbook::field::Freq] = "14025000";
        r[logbook::field::Mode] = "CW";
        log += logbook::JoinLogItems(r) + "\n";
    };
    for (int m = 0; m < 50; m += 5) add("2024060112" + std::to_string(100 + m).substr(1) + "00");
    for (int m = 51; m <= 54; ++m) add("2024060112" + std::to_string(m) + "00");
    std::filesystem::create_directories(home.File("tarvo"));
    home.Write("tarvo/tarvo.log", log);
    Start(Conf(Flag("My_Call", "DL1XYZ") + Flag("Contest_mode", "True") +
               Flag("Contest_start_date", "2024/06/01") + Flag("Contest_start_time", "12:00")));
    ASSERT_TRUE(created);
    TfrmMain& f = main();
    EXPECT_TRUE(f.lbRate.Visible());
    // The entry's clock: 12:55:00, then some minutes later.
    logbook::DateTime now = logbook::MakeDateTime(2024, 6, 1, 12 * 60 + 55);
    app->Entry->UtcNow = [&] { return now; };
    ui.Advance(60000);
    // Last 10 minutes: 12:51 .. 12:54 (12:45:00 is just out); the hour: all fourteen.
    EXPECT_EQ(f.lbRate.Caption(), "Rate 10: 24/h  60: 14/h");
    now = logbook::MakeDateTime(2024, 6, 1, 13 * 60 + 1);
    ui.Advance(60000);
    EXPECT_EQ(f.lbRate.Caption(), "Rate 10: 18/h  60: 13/h");

    // A saved contact counts at once.
    f.edDate.SetText("2024-06-01");
    f.edTime.SetText("12:56");
    f.edFreq.SetText("14.025");
    f.cbMode.SetItemIndex(f.cbMode.IndexOf("CW"));
    f.edCall.SetText("W1AW");
    f.edRSTs.SetText("599");
    f.edRSTr.SetText("599");
    f.edExchr.SetText("001");
    Tick();  // the main tick enables Save
    f.btnLogSave.Click();
    ASSERT_EQ(app->Log->RecordCount(), 15u) << ui.LastMessage();
    EXPECT_EQ(f.lbRate.Caption(), "Rate 10: 24/h  60: 14/h");
    EXPECT_LE(f.lbRate.Right(), f.bmpIPC.Left());  // beside the status bar's icons
}

// The band map against the cluster test node, with the simulated K3 on a
// pseudo-terminal through the real serial port class.
class BandMapOnTheAir : public AppFixture {
protected:
    void SetUp() override {
        useFakePort = false;
        Start(Conf(Flag("My_Call", "DL1XYZ") + Flag("Radio", "Elecraft K3") +
                   Flag("DX_Cluster_Host", "127.0.0.1") + Flag("DX_Cluster_Port", node.Port())),
              {"--simulate"});
        ASSERT_TRUE(created);
        main().btnConnect.Click();
        ASSERT_TRUE(TickUntil([&] { return app->Link.Connected && sim().AiLevel() == 1; }));
        sim().SetFrequency(14025100);
        ASSERT_TRUE(TickUntil([&] { return app->Radio.FrequencyKHz > 14025; }));
        main().btnDXCluster.Click();
        ASSERT_NE(app->Cluster->Window(), nullptr);
        // The login runs on while the program does.
        ASSERT_TRUE(TickUntil(
            [&] { return app->Cluster->Window() && app->Cluster->Window()->btnChat.Enabled(); }));
    }
    // Ticks the program (virtual clock) while the radio and the node answer
    // in real time, until pred holds or about four seconds pass.
    bool TickUntil(const std::function<bool()>& pred) {
        for (int i = 0; i < 200; ++i) {
            if (pred()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            Tick();
        }
        return pred();
    }
    std::vector<std::string> Calls() {
        std::vector<std::string> out;
        if (auto* w = app->Contest->BandMapWindow())
            for (const auto& r : w->View().Rows) out.push_back(r.Call);
        return out;
    }
    void SendSpot(const std::string& khz, const std::string& call) {
        node.Send(clustertest::SpotText("W3LPL:", khz, call, "CQ", "1234") + "\r\n");
    }
    clustertest::TestNode node{{}};
};

TEST_F(BandMapOnTheAir, SortedSpotsOfTheRadiosBandTheRadioMarkedAndAClickTunes) {
    main().btnBandMap.Click();
    contest::TfrmBandMap* map = app->Contest->BandMapWindow();
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->Visible());
    SendSpot("14030.0", "K3LR");
    SendSpot("14010.0", "W1AW");
    SendSpot("14020.0", "DL1ABC");
    SendSpot("7010.0", "G4XYZ");
    SendSpot("14040.0", "W1AW");  // a respot on a new frequency
    ASSERT_TRUE(node.WaitSent());
    const std::vector<std::string> twenty = {"DL1ABC", "<<< radio", "K3LR", "W1AW"};
    ASSERT_TRUE(TickUntil([&] { return Calls() == twenty; })) << ::testing::PrintToString(Calls());
    EXPECT_EQ(map->Caption(), "Band map 20m");
    EXPECT_EQ(map->sgBandMap.SelectedRow(), 2);  // the radio's row
    EXPECT_EQ(map->sgBandMap.Cell(0, 2), "14025.1");

    // The radio moves up past K3LR, then to 40 m: the band map follows.
    sim().SetFrequency(14035000);
    ASSERT_TRUE(TickUntil([&] {
        return Calls() == std::vector<std::string>{"DL1ABC", "K3LR", "<<< radio", "W1AW"};
    }));
    sim().SetFrequency(7005000);
    ASSERT_TRUE(TickUntil([&] {
        return Calls() == std::vector<std::string>{"<<< radio", "G4XYZ"};
    }));
    EXPECT_EQ(map->Caption(), "Band map 40m");

    // A click on a spot tunes the radio and puts the call into the entry.
    map->sgBandMap.PeerSelect(2);
    EXPECT_TRUE(TickUntil([&] { return sim().Frequency() == 7010000; })) << sim().Frequency();
    EXPECT_EQ(main().edCall.Text(), "G4XYZ");
}

TEST_F(BandMapOnTheAir, SpotsOlderThanTheSettingLeave) {
    main().btnBandMap.Click();
    SendSpot("14030.0", "K3LR");
    ASSERT_TRUE(node.WaitSent());
    ASSERT_TRUE(TickUntil([&] { return Calls().size() == 2; }));
    ui.Advance(20 * 60000);
    SendSpot("14010.0", "W1AW");
    ASSERT_TRUE(node.WaitSent());
    ASSERT_TRUE(TickUntil([&] { return Calls().size() == 3; }));
    EXPECT_EQ(app->Contest->BandMapWindow()->View().Rows.back().Age, "20m");
    // 31 minutes after the first spot: it has gone, the second stays.
    ui.Advance(11 * 60000);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"W1AW", "<<< radio"}));
}

}  // namespace
