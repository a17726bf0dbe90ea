// The whole program beside Debian's real WSJT-X: the program finds the
// running WSJT-X and shows its dial frequency and mode; an FT8 signal played
// into WSJT-X's sound card is decoded there, and the program's mark colours
// the call in WSJT-X's band activity. One FT8 period is 15 s: the test takes
// about half a minute and waits at most a minute and a half.
#include <chrono>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "support/app_fixture.h"
#include "wsjtx/real_wsjtx.h"
#include "wsjtx/wsjtx_link.h"

namespace {

using Clock = std::chrono::system_clock;

class RealWsjtxLink : public test_support::AppFixture {
protected:
    // Runs the program's loop until pred holds or the wall clock passes ms.
    bool RunUntil(const std::function<bool()>& pred, int ms) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < until) {
            if (pred()) return true;
            ui.PumpUntil(pred, 100);
            // The virtual clock keeps to the real one: WSJT-X's heartbeats
            // come every 15 s of it, the link's time-out counts the other.
            ui.Advance(100);
        }
        return pred();
    }
};

TEST_F(RealWsjtxLink, FindsWsjtxAndMarksTheCallItDecodes) {
    // The program's socket must be made in WSJT-X's network namespace.
    if (std::string why = fldigi_test::EnterPrivateNetwork(); !why.empty())
        GTEST_SKIP() << "the real WSJT-X cannot run here: " << why;
    std::filesystem::copy_file(TARVO_SOURCE_DIR "/tests/fixtures/country/wf1b.dat",
                               programDir.File("wf1b.dat"));
    useFakePort = false;
    Start(Conf("<My_Call Value=\"OH2XX\"/><WSJTX_UDP Value=\"True\"/>"
               "<WSJTX_UDP_Port Value=\"0\"/>"),
          {"--simulate"});
    ASSERT_TRUE(created);
    wsjtx::Link& link = *app->Wsjtx;
    ASSERT_TRUE(link.Running()) << link.LastError();
    wsjtx_test::RealWsjtx wsjtx;
    const std::string why = wsjtx.Start(link.Port());
    if (!why.empty()) GTEST_SKIP() << "the real WSJT-X cannot run here: " << why;

    // About 2.6 s to its first Status; the dial passes 0 and 145 MHz first.
    ASSERT_TRUE(RunUntil([&] { return main().lbWSJTX.Caption() == "WSJT-X 14.074 FT8"; }, 30000))
        << main().lbWSJTX.Caption() << "\n"
        << wsjtx.Log();
    ASSERT_EQ(link.Instances().size(), 1u);
    EXPECT_EQ(link.Instances()[0].Id, wsjtx_test::RealWsjtx::kId);
    EXPECT_EQ(link.Instances()[0].Version, "2.6.1");
    EXPECT_EQ(main().lbWSJTX.Hint(),
              std::string(wsjtx_test::RealWsjtx::kId) + " 2.6.1: 14.074 FT8");

    // A CQ played from the start of the next period; the log is empty, so
    // the call's country is new.
    const std::string wav = wsjtx.MakeSignal("CQ K1ABC FN42");
    ASSERT_FALSE(wav.empty()) << "ft8sim made no recording";
    const auto now = Clock::now().time_since_epoch();
    const auto next =
        std::chrono::seconds(15) -
        std::chrono::duration_cast<std::chrono::milliseconds>(now) % std::chrono::seconds(15);
    RunUntil([] { return false; }, static_cast<int>(next.count()));
    ASSERT_TRUE(wsjtx.Play(wav));
    // The decode comes 12.5 to 13 s after the period's start.
    ASSERT_TRUE(RunUntil([&] { return link.Counts().Marks >= 1; }, 40000))
        << "no decode marked; " << link.Counts().Datagrams << " datagrams\n"
        << wsjtx.Log();
    const wsjtx::Instance& inst = link.Instances().at(0);
    ASSERT_EQ(inst.Marked.count("K1ABC"), 1u);
    EXPECT_EQ(inst.Marked.at("K1ABC"), wsjtx::Mark::NewCountry);

    // WSJT-X draws the call on the new-country colour.
    const char* artifacts = std::getenv("TARVO_GUI_ARTIFACTS");
    const std::string shot =
        (artifacts ? std::string(artifacts) + "/" : wsjtx.Folder()) + "wsjtx_band_activity.png";
    long marked = 0;
    RunUntil(
        [&] {
            marked = wsjtx.Screenshot(shot) ? wsjtx.Pixels(shot, "#FF60FF") : -1;
            return marked > 200;
        },
        10000);
    EXPECT_GT(marked, 200) << "screenshot: " << shot;
    EXPECT_TRUE(wsjtx.Running()) << "WSJT-X ended: " << wsjtx.Log();
}

}  // namespace
