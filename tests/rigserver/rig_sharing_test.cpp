// The whole program connected to the simulated K3 on a pseudo-terminal,
// shared with Hamlib's rigctl through the rig-control server.
#include <algorithm>
#include <chrono>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "k3sim/simulator.h"
#include "rigserver/rig_server.h"
#include "support/app_fixture.h"

extern char** environ;

namespace {

using test_support::AppFixture;

class RigSharing : public AppFixture {
protected:
    void SetUp() override {
        if (::access("/usr/bin/rigctl", X_OK) != 0)
            GTEST_SKIP() << "rigctl (libhamlib-utils) is not installed";
        useFakePort = false;
        Start(Conf("<My_Call Value=\"OH2XX\"/><Rig_Server Value=\"True\"/><Rig_Server_Port "
                   "Value=\"0\"/>"),
              {"--simulate"});
        ASSERT_TRUE(created);
        ASSERT_TRUE(app->RigServer->Running()) << app->RigServer->LastError();
        main().btnConnect.Click();
        ASSERT_TRUE(
            TickUntil([&] { return app->Link.Connected && !app->Radio.FrequencyText.empty(); }));
    }
    bool TickUntil(const std::function<bool()>& pred, int maxTicks = 150) {
        for (int i = 0; i < maxTicks; ++i) {
            if (pred()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            Tick();
        }
        return pred();
    }
    // Runs rigctl with the commands while the program's loop runs; its output.
    std::string Rigctl(std::vector<std::string> words) {
        int out[2];
        if (::pipe(out) != 0) return "pipe failed";
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_addclose(&fa, out[0]);
        words.insert(words.begin(), {"/usr/bin/rigctl", "-m", "2", "-r",
                                     "127.0.0.1:" + std::to_string(app->RigServer->Port())});
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        ::posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        ::close(out[1]);
        int status = -1;
        // The server runs on the program's timers: advance them in small steps.
        for (int i = 0; i < 500 && ::waitpid(pid, &status, WNOHANG) != pid; ++i) {
            ui.Advance(20);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::string text;
        char buf[4096];
        ssize_t n;
        while ((n = ::read(out[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
        ::close(out[0]);
        return text;
    }
    int Connect() {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(app->RigServer->Port()));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }
    // Sends lines on a raw connection and runs the loop in small steps until
    // the given number of answer lines came.
    std::string Ask(int fd, const std::string& lines, long answerLines) {
        if (::send(fd, lines.data(), lines.size(), 0) != static_cast<ssize_t>(lines.size()))
            return "send failed";
        std::string got;
        for (int i = 0; i < 500; ++i) {
            ui.Advance(1);
            char buf[512];
            const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
            if (n > 0) got.append(buf, static_cast<size_t>(n));
            if (std::count(got.begin(), got.end(), '\n') >= answerLines) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return got;
    }
    int Count(const std::string& cmd) {
        auto r = sim().Received();
        return static_cast<int>(std::count(r.begin(), r.end(), cmd));
    }
};

TEST_F(RigSharing, RigctlReadsSetsAndKeysTheSimulatedRadio) {
    EXPECT_EQ(Rigctl({"f", "m"}),
              std::to_string(std::stoll(app->Radio.FrequencyText)) + "\nCW\n500\n");
    sim().ClearReceived();
    EXPECT_EQ(Rigctl({"F", "7012500", "T", "1", "T", "0"}), "");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(Count("FA00007012500;"), 1);
    EXPECT_EQ(Count("TX;"), 1);
    EXPECT_EQ(Count("RX;"), 1);
    // The simulator reports the new frequency, and rigctl reads it back.
    ASSERT_TRUE(TickUntil([&] { return app->Radio.FrequencyText == "00007012500"; }));
    EXPECT_EQ(Rigctl({"f", "l", "STRENGTH"}),
              "7012500\n" + std::to_string(rigserver::StrengthDb(app->Radio.MeterBars)) + "\n");
}

TEST_F(RigSharing, AReadRightAfterASetAnswersWhatWasSetUntilTheRadioSaysOtherwise) {
    const int setter = Connect(), reader = Connect();
    ASSERT_TRUE(setter >= 0 && reader >= 0);
    ASSERT_TRUE(TickUntil([&] { return app->RigServer->ClientCount() == 2; }));
    EXPECT_NE(app->Status->Text().find(" connected"), std::string::npos) << app->Status->Text();
    // The set and the reads arrive together, long before the radio reports.
    EXPECT_EQ(Ask(setter, "F 7030000\nf\nM USB 0\nm\n", 5), "RPRT 0\n7030000\nRPRT 0\nUSB\n0\n");
    EXPECT_EQ(Ask(reader, "f\n", 1), "7030000\n");
    ASSERT_TRUE(TickUntil([&] { return app->Radio.FrequencyText == "00007030000"; }));
    // The operator turns the knob: the radio's report wins over what was set.
    sim().SetFrequency(7041000);
    ASSERT_TRUE(TickUntil([&] { return app->Radio.FrequencyText == "00007041000"; }));
    EXPECT_EQ(Ask(reader, "f\n", 1), "7041000\n");
    ::close(setter);
    ::close(reader);
}

TEST_F(RigSharing, AClientsReadsSendNothingToTheRadio) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    sim().ClearReceived();
    Rigctl({"f", "m", "t", "v", "s", "f", "m"});
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Only the program's own poll went out meanwhile.
    for (const std::string& c : sim().Received())
        EXPECT_TRUE(c == "BG;" || c == "TQ;" || c == "TB;" || c == "KY;") << c;
}

}  // namespace
