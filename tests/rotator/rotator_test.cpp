// The rotator against Debian's rotctld with its dummy rotator (-m 1) on a
// free port of 127.0.0.1: a turn reaches the bearing and reports the
// position on the way; a rotator that is not there is an error, not a hang.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "../logbook/logbook_support.h"
#include "../support/ftp_server.h"
#include "app/cluster_peers.h"
#include "app/main_form.h"
#include "app/tarvo.h"
#include "cluster/cluster_form.h"
#include "cluster/cluster_window.h"
#include "rotator/rotator.h"
#include "platform/job_runner.h"
#include "platform/tcp_socket.h"
#include "rotator/rotator.h"
#include "ui/headless.h"

namespace {

// Owns one rotctld process for the length of a test. Start is called once, and the destructor ends
// the process even when the test stops early at a failed ASSERT.
class Rotctld {
public:
    // Empty when it listens; otherwise why it cannot run here.
    std::string Start() {
        const std::string exe = "/usr/bin/rotctld";
        if (::access(exe.c_str(), X_OK) != 0) return "rotctld (libhamlib-utils) is not installed";
        port_ = log_test::FtpServer::FreePort();
        if (port_ == 0) return "no free port";
        const std::string port = std::to_string(port_);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        // The order matters: standard output is opened on /dev/null first, and standard error is
        // then made a copy of it.
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&fa, 1, 2);
        const char* argv[] = {exe.c_str(), "-m", "1",          "-T",
                              "127.0.0.1", "-t", port.c_str(), nullptr};
        // An empty environment keeps the user's own settings out of the server.
        char* envp[] = {nullptr};
        const int rc =
            posix_spawn(&pid_, exe.c_str(), &fa, nullptr, const_cast<char**>(argv), envp);
        posix_spawn_file_actions_destroy(&fa);
        if (rc != 0) return "cannot start rotctld";
        // posix_spawn returns before the server listens, so the port is tried until a connection
        // succeeds. With 250 tries and 20 ms between them it waits at least 5 seconds before
        // giving up.
        for (int i = 0; i < 250; ++i) {
            platform::TcpSocket probe;
            if (probe.Connect("127.0.0.1", port, 200)) return {};
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return "rotctld does not listen";
    }
    ~Rotctld() {
        // pid_ is still -1 when Start returned before the spawn. kill with -1 would signal every
        // process the user may signal, so this check must stay.
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        // Waiting collects the ended process, so no zombie stays behind and the server is gone
        // before the next test starts.
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    int Port() const { return port_; }

private:
    int port_ = 0;
    pid_t pid_ = -1;
};

struct RotatorFixture : ::testing::Test {
    // The order of these members matters: jobs posts into ui and rot uses jobs, and members are
    // destroyed in reverse order. Results of jobs wait in ui's queue, so nothing arrives until a
    // test pumps it.
    ui::HeadlessApplication ui;
    platform::JobRunner jobs{[this](std::function<void()> fn) { ui.QueueAsync(std::move(fn)); }};
    rotator::Rotator rot{jobs};
    std::vector<std::string> status, errors;
    RotatorFixture() {
        rot.OnStatus = [this](const std::string& t) { status.push_back(t); };
        rot.OnError = [this](const std::string& t) { errors.push_back(t); };
    }
};

TEST_F(RotatorFixture, TurnsTheDummyRotatorToTheBearingAndShowsItOnTheWay) {
    Rotctld server;
    if (const std::string why = server.Start(); !why.empty()) GTEST_SKIP() << why;
    rot.Configure({true, "127.0.0.1", server.Port(), 3000, 100});
    // The dummy turns about 6 degrees a second from 0.
    rot.Turn(6.5);
    // Turn returns at once with the work still under way; the outcome arrives only while PumpUntil
    // runs the queue.
    EXPECT_TRUE(rot.Turning());
    ASSERT_TRUE(ui.PumpUntil([this] { return !rot.Turning(); }, 15000));
    EXPECT_TRUE(errors.empty()) << errors.front();
    ASSERT_TRUE(rot.Position());
    EXPECT_NEAR(*rot.Position(), 6.5, 1.0);
    // At least three messages: the start, one or more positions on the way, and the final
    // position.
    ASSERT_GE(status.size(), 3u);
    EXPECT_EQ(status.front(), "Rotator: turning to 6.5\u00B0");
    EXPECT_EQ(status[1].rfind("Rotator: turning to 6.5\u00B0, at ", 0), 0u) << status[1];
    EXPECT_EQ(status.back().rfind("Rotator: at ", 0), 0u) << status.back();

    // A second turn reads back the position the first left.
    status.clear();
    rot.Turn(366.0);  // the same as 6 degrees
    ASSERT_TRUE(ui.PumpUntil([this] { return !rot.Turning(); }, 15000));
    EXPECT_TRUE(errors.empty());
    EXPECT_NEAR(*rot.Position(), 6.0, 1.0);
}

TEST_F(RotatorFixture, OffOrMissingIsAnErrorAndTheWindowGoesOn) {
    // Nothing was configured, so the rotator is off. This error comes from within Turn itself,
    // which is why it is checked without pumping.
    rot.Turn(90);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Rotator is off (Settings)");

    // A free port has no listener, so the connection is refused. That error comes from a job, and
    // the test has to pump until Turning ends.
    rot.Configure({true, "127.0.0.1", log_test::FtpServer::FreePort(), 1000, 100});
    rot.Turn(90);
    ASSERT_TRUE(ui.PumpUntil([this] { return !rot.Turning(); }, 5000));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[1].find("Rotator: "), std::string::npos);
    EXPECT_NE(errors[1].find("refused"), std::string::npos) << errors[1];
}

TEST(RotatorText, CommandsAndAnswers) {
    // Bearings are sent with one decimal and brought into 0 to 360: -10 becomes 350.0. The second
    // number, the elevation, is 0 in both commands.
    EXPECT_EQ(rotator::TurnCommand(123.04), "P 123.0 0\n");
    EXPECT_EQ(rotator::TurnCommand(-10), "P 350.0 0\n");
    EXPECT_EQ(rotator::ParseAzimuth("45.20"), 45.2);
    // An error answer or an empty one gives no value, so a failure cannot be taken for a bearing
    // such as 0 or -1.
    EXPECT_EQ(rotator::ParseAzimuth("RPRT -1"), std::nullopt);
    EXPECT_EQ(rotator::ParseAzimuth(""), std::nullopt);
}

class RotatorInTheProgram : public log_test::LogbookApp {};

TEST_F(RotatorInTheProgram, CtrlTTurnsTheAntennaToTheLocatorInTheEntry) {
    Rotctld server;
    // The server is started before the program, because its port goes into the settings that
    // StartWith loads.
    if (const std::string why = server.Start(); !why.empty()) GTEST_SKIP() << why;
    StartWith(
        "<My_Call Value=\"DL1ZZ\"/><My_Locator Value=\"JO62QM\"/><Rotator Value=\"True\"/>"
        "<Rotator_Port Value=\"" +
        std::to_string(server.Port()) + "\"/>");
    TfrmMain& f = main();
    EXPECT_TRUE(f.btnTurnAntenna.Visible());
    EXPECT_EQ(f.btnTurnAntenna.Caption(), "Turn antenna");
    // A locator a little east of north of JO62QM.
    f.edCall.SetText("OH2XX");
    f.edGrid.SetText("KP20LE");
    ui::Key key = 'T';
    f.edCall.OnKeyDown(key, ui::ssCtrl);
    // The handler receives the key by reference and sets it to 0 to show that it has used it.
    EXPECT_EQ(key, 0u);
    EXPECT_TRUE(app->AntennaRotator->Turning());
    EXPECT_EQ(f.StatusBar.Caption().rfind("Rotator: turning to ", 0), 0u) << f.StatusBar.Caption();
    // The bearing is about 35 degrees, so at some 6 degrees a second the turn takes about 6 of the
    // 20 seconds allowed.
    ASSERT_TRUE(ui.PumpUntil([&] { return !app->AntennaRotator->Turning(); }, 20000));
    EXPECT_EQ(f.StatusBar.Caption().rfind("Rotator: at ", 0), 0u) << f.StatusBar.Caption();
    // The expected value comes from the program's own great-circle function, so this checks the
    // way from the entry fields to the rotator, not the geometry.
    const double expected = logbook::GreatCircle(false, logbook::LocatorToLatLon("JO62QM"),
                                                 logbook::LocatorToLatLon("KP20LE"))
                                .BearingDeg;
    EXPECT_NEAR(*app->AntennaRotator->Position(), expected, 1.0);
}

// The long path from the button with Shift held, and the selected spot of the
// cluster window's grid with Ctrl+T.
TEST_F(RotatorInTheProgram, ShiftOnTheButtonTakesTheLongPathAndCtrlTTheSelectedSpot) {
    Rotctld server;
    if (const std::string why = server.Start(); !why.empty()) GTEST_SKIP() << why;
    StartWith(
        "<My_Call Value=\"DL1ZZ\"/><My_Locator Value=\"JO62QM\"/><Rotator Value=\"True\"/>"
        "<Rotator_Port Value=\"" +
        std::to_string(server.Port()) + "\"/>");
    TfrmMain& f = main();
    const logbook::LatLon own = logbook::LocatorToLatLon("JO62QM");
    // The dummy rotator turns slowly: what it is sent shows on the status line.
    const auto turningTo = [](double bearing) {
        return fmt::format("Rotator: turning to {:.1f}\u00B0", bearing);
    };
    f.edCall.SetText("OH2XX");
    f.edGrid.SetText("KP20LE");
    // Click carries no Shift state, so the long path has to be learned from the mouse press that
    // comes before it.
    f.btnTurnAntenna.OnMouseDown(ui::MouseButton::Left, ui::ssShift, 5, 5);
    f.btnTurnAntenna.Click();
    EXPECT_EQ(
        f.StatusBar.Caption(),
        turningTo(logbook::GreatCircle(true, own, logbook::LocatorToLatLon("KP20LE")).BearingDeg));

    cluster::TfrmClusterClient spots(ui, app->ClusterPeers->Seams());
    // The window is made by hand, so this call has to attach the key handler; the ASSERT below
    // makes sure that it did before the handler is called.
    app->Cluster->OnWindowCreated(spots);  // as for each window the cluster opens
    spots.sgCluster.SetRowCount(3);
    spots.sgCluster.SetCell(1, 2, "14025.0");
    spots.sgCluster.SetCell(2, 2, "KH6ABC");
    ui::Key key = 'T';
    spots.sgCluster.SetSelectedRow(0);  // the header: nothing to turn to
    ASSERT_TRUE(spots.sgCluster.OnKeyDown);
    spots.sgCluster.OnKeyDown(key, ui::ssCtrl);
    EXPECT_EQ(key, 0u);
    // The key counts as used even without a spot; the operator gets a message instead of a turn.
    EXPECT_EQ(f.StatusBar.Caption(), "Rotator: no spot selected");
    spots.sgCluster.SetSelectedRow(2);
    // The first call set key to 0, so it must be filled again.
    key = 'T';
    spots.sgCluster.OnKeyDown(key, ui::ssCtrl);
    EXPECT_EQ(key, 0u);
    const logbook::CountryInfo kh6 = logbook::LookupCountry(app->Countries, "KH6ABC");
    // A spot has no locator, so the bearing is taken to the country's position. Without a match
    // there would be no real position to compare with.
    ASSERT_TRUE(kh6.Found);
    EXPECT_EQ(
        f.StatusBar.Caption(),
        turningTo(logbook::GreatCircle(false, own, {kh6.Latitude, kh6.Longitude}).BearingDeg));
}

}  // namespace
