// Capture through the platform layer: the device set-up and its failures,
// the hand-over of blocks to the main thread, the end of a reader.
#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/jobs.h"
#include "../app/temp_dir.h"
#include "fake_oss.h"
#include "ui/headless.h"
#include "waterfall/wave_in.h"

using waterfall::TWaveIn;
using waterfall_test::FakeOss;

namespace {

class WaveInTest : public ::testing::Test {
protected:
    WaveInTest() {
        in.DeviceName = "/dev/fake";
        in.Oss = oss;
        in.OnData = [this](const std::uint8_t* buffer, int count) {
            EXPECT_EQ(std::this_thread::get_id(), main_thread);
            EXPECT_EQ(count, 1024);
            EXPECT_EQ(buffer, in.Buffer.data());
            blocks.emplace_back(buffer, buffer + count);
        };
    }
    ~WaveInTest() override {
        in.Close();
        ui.PumpUntil([this] { return !in.Running(); }, 2000);
    }
    std::vector<std::string> Messages() const {
        std::vector<std::string> v;
        for (const auto& m : ui.Messages) v.push_back(m.Text);
        return v;
    }
    bool WaitFor(const std::function<bool()>& pred) { return ui.PumpUntil(pred, 5000); }

    std::thread::id main_thread = std::this_thread::get_id();
    ui::HeadlessApplication ui;
    platform::JobRunner jobs{test_support::PostTo(ui)};
    std::shared_ptr<FakeOss> oss = std::make_shared<FakeOss>();
    TWaveIn in{ui, jobs};
    std::vector<std::vector<std::uint8_t>> blocks;
};

TEST_F(WaveInTest, OpensWithEveryCallInOrder) {
    in.SampleRate = 16000;
    ASSERT_TRUE(in.Start());
    EXPECT_EQ(oss->Calls(),
              (std::vector<std::string>{"open /dev/fake", "lock read 0 0", "fragment 10",
                                        "format 8", "channels 1", "speed 16000"}));
    EXPECT_TRUE(in.Running());
    EXPECT_TRUE(in.IsOpen());
    EXPECT_GT(in.Handle(), 0);
    EXPECT_TRUE(ui.Messages.empty());
}

TEST_F(WaveInTest, SetUpFailuresAreSaidOnceAndCloseTheDevice) {
    struct Case {
        std::string failAt;
        int format, speed;
        std::string message;
        int calls;
    };
    const std::vector<Case> cases = {
        {"fragment", AFMT_U8, 0, "Failed to set DSP fragment size (1)", 3},
        {"format", AFMT_U8, 0, "Failed to set DSP format: AFMT_U8 (1)", 4},
        {"", AFMT_S16_LE, 0, "Failed to set DSP format: AFMT_U8 (2)", 4},
        {"channels", AFMT_U8, 0, "Failed to set DSP channels: 1", 5},
        {"speed", AFMT_U8, 0, "Failed to set DSP speed: 8000 (1)", 6},
        {"", AFMT_U8, 8012, "Failed to set DSP speed: 8000 (2)", 6},
    };
    for (const Case& c : cases) {
        auto dev = std::make_shared<FakeOss>();
        dev->FailAt = c.failAt;
        dev->FormatAnswer = c.format;
        dev->SpeedAnswer = c.speed;
        ui::HeadlessApplication app;
        platform::JobRunner jobs{test_support::PostTo(app)};
        TWaveIn w(app, jobs);
        w.DeviceName = "/dev/fake";
        w.Oss = dev;
        EXPECT_FALSE(w.Start()) << c.message;
        ASSERT_EQ(app.Messages.size(), 1u) << c.message;
        EXPECT_EQ(app.Messages[0].Text, c.message);
        EXPECT_EQ(app.Messages[0].Type, ui::MsgType::Error);
        EXPECT_EQ(app.Messages[0].Buttons, ui::mbOK);
        std::vector<std::string> calls = dev->Calls();
        ASSERT_EQ(calls.size(), static_cast<size_t>(c.calls + 1)) << c.message;
        EXPECT_EQ(calls.back(), "close") << c.message;
        EXPECT_FALSE(w.Running());
        EXPECT_FALSE(w.IsOpen());
        EXPECT_EQ(w.Handle(), 0);
        EXPECT_EQ(w.ReadersStarted(), 0);

        // The next start goes through the whole set-up again.
        EXPECT_FALSE(w.Start());
        EXPECT_EQ(dev->Count("open /dev/fake"), 2) << c.message;
        EXPECT_EQ(dev->Count("fragment 10"), 2) << c.message;
    }
}

TEST_F(WaveInTest, HandsEachBlockToTheMainThreadWhileTheReaderWaits) {
    ASSERT_TRUE(in.Start());
    std::vector<std::uint8_t> first(1024), second(1024);
    for (int i = 0; i < 1024; ++i) {
        first[static_cast<size_t>(i)] = static_cast<std::uint8_t>(i);
        second[static_cast<size_t>(i)] = static_cast<std::uint8_t>(255 - i % 256);
    }
    // A device may deliver a block in pieces; the block is handed over whole.
    oss->Write(std::vector<std::uint8_t>(first.begin(), first.begin() + 300));
    oss->Write(std::vector<std::uint8_t>(first.begin() + 300, first.end()));
    oss->Write(second);
    ASSERT_TRUE(WaitFor([this] { return blocks.size() == 2; }));
    EXPECT_EQ(blocks[0], first);
    EXPECT_EQ(blocks[1], second);
    EXPECT_EQ(std::vector<std::uint8_t>(in.Buffer.begin(), in.Buffer.end()), second);
    EXPECT_TRUE(in.Running());
    EXPECT_TRUE(ui.Messages.empty());
}

TEST_F(WaveInTest, ReadErrorsEndTheReaderAndKeepTheDevice) {
    struct Case {
        bool readFails;
        std::string message;
    };
    for (const Case& c : {Case{false, "Error reading from DSP device (2)"},
                          Case{true, "Error reading from DSP device (1)"}}) {
        auto dev = std::make_shared<FakeOss>();
        dev->ReadFails = c.readFails;
        ui::HeadlessApplication app;
        platform::JobRunner jobs{test_support::PostTo(app)};
        TWaveIn w(app, jobs);
        w.DeviceName = "/dev/fake";
        w.Oss = dev;
        ASSERT_TRUE(w.Start());
        dev->Write(
            std::vector<std::uint8_t>(500, 128));  // a short read: the device goes away mid-block
        dev->CloseWriter();
        ASSERT_TRUE(app.PumpUntil([&] { return !w.Running(); }, 5000)) << c.message;
        ASSERT_EQ(app.Messages.size(), 1u);
        EXPECT_EQ(app.Messages[0].Text, c.message);
        EXPECT_EQ(app.Messages[0].Type, ui::MsgType::Error);
        EXPECT_TRUE(w.IsOpen());
        EXPECT_EQ(dev->Count("close"), 0);
        // A new start reuses the open device with a new reader.
        ASSERT_TRUE(w.Start());
        EXPECT_TRUE(w.Running());
        EXPECT_EQ(w.ReadersStarted(), 2);
        EXPECT_EQ(dev->Count("open /dev/fake"), 1);
        w.Close();
        app.PumpUntil([&] { return !w.Running(); }, 2000);
    }
}

TEST_F(WaveInTest, StopEndsTheReaderAtOnceAndStartGivesANewOne) {
    ASSERT_TRUE(in.Start());
    oss->Write(std::vector<std::uint8_t>(1024, 1));
    ASSERT_TRUE(WaitFor([this] { return blocks.size() == 1; }));
    in.Stop();
    // The reader was waiting for data: the stop request ends that wait.
    ASSERT_TRUE(WaitFor([this] { return !in.Running(); }));
    EXPECT_TRUE(in.IsOpen());
    EXPECT_EQ(oss->Count("close"), 0);

    ASSERT_TRUE(in.Start());
    in.Stop();
    ASSERT_TRUE(in.Start());  // stop and start at once: the open device, a new reader
    EXPECT_EQ(oss->Count("open /dev/fake"), 1);
    EXPECT_EQ(in.ReadersStarted(), 3);
    oss->Write(std::vector<std::uint8_t>(1024, 2));
    ASSERT_TRUE(WaitFor([this] { return blocks.size() == 2; }));
    EXPECT_EQ(blocks[1], std::vector<std::uint8_t>(1024, 2));
    EXPECT_TRUE(in.Running());
    EXPECT_TRUE(ui.Messages.empty());
}

TEST_F(WaveInTest, CloseWhileAReadWaitsReleasesTheDevice) {
    ASSERT_TRUE(in.Start());
    oss->Write(
        std::vector<std::uint8_t>(200, 5));  // part of a block: the reader waits for the rest
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    in.Close();
    EXPECT_FALSE(in.IsOpen());
    EXPECT_EQ(in.Handle(), 0);
    ASSERT_TRUE(WaitFor([this] { return !in.Running() && oss->Count("close") == 1; }));
    EXPECT_TRUE(blocks.empty());
    EXPECT_TRUE(ui.Messages.empty());  // an ended run says nothing
}

TEST_F(WaveInTest, StoppedReaderHandsOverNothingMore) {
    ASSERT_TRUE(in.Start());
    oss->Write(std::vector<std::uint8_t>(1024, 9));
    // The block is queued for the main thread; a stop before it runs drops it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    in.Stop();
    ASSERT_TRUE(WaitFor([this] { return !in.Running(); }));
    ui.ProcessMessages();
    EXPECT_TRUE(blocks.empty());
}

TEST_F(WaveInTest, DestroyedWhileAHandOverIsQueued) {
    auto w = std::make_unique<TWaveIn>(ui, jobs);
    w->DeviceName = "/dev/fake";
    w->Oss = oss;
    int calls = 0;
    w->OnData = [&calls](const std::uint8_t*, int) { ++calls; };
    ASSERT_TRUE(w->Start());
    oss->Write(std::vector<std::uint8_t>(1024, 9));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    w.reset();
    ui.ProcessMessages();  // the queued hand-over finds its owner gone and does nothing
    EXPECT_EQ(calls, 0);
    ASSERT_TRUE(WaitFor([this] { return oss->Count("close") == 1; }));
}

// ---- real device files

TEST(WaveInDevice, MissingDeviceIsSaidAndStartsNoReader) {
    ui::HeadlessApplication ui;
    platform::JobRunner jobs{test_support::PostTo(ui)};
    TWaveIn w(ui, jobs);
    w.DeviceName = "/nonexistent/dsp9";
    EXPECT_FALSE(w.Start());
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Text, "Cannot open DSP device /nonexistent/dsp9");
    EXPECT_EQ(ui.Messages[0].Type, ui::MsgType::Error);
    EXPECT_FALSE(w.Running());
    EXPECT_EQ(w.ReadersStarted(), 0);
}

TEST(WaveInDevice, DefaultDeviceMissingWithoutASoundServer) {
    if (std::filesystem::exists("/dev/dsp")) GTEST_SKIP() << "this machine has a /dev/dsp";
    ::setenv("PULSE_SERVER", "unix:/nonexistent/native", 1);
    ui::HeadlessApplication ui;
    platform::JobRunner jobs{test_support::PostTo(ui)};
    TWaveIn w(ui, jobs);
    std::vector<std::string> notes;
    w.OnNote = [&](const std::string& n) { notes.push_back(n); };
    EXPECT_FALSE(w.Start());
    ::unsetenv("PULSE_SERVER");
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Text, "Cannot open DSP device /dev/dsp");
    EXPECT_TRUE(notes.empty());
}

TEST(WaveInDevice, DeviceLockedByAnotherProcessNamesItsPid) {
    app_test::TempDir dir;
    const std::string path = dir.File("dsp");
    dir.Write("dsp", std::string(64, '\0'));
    int ready[2], hold[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(hold), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only async-signal-safe calls here: lock the file, say so, wait.
        ::close(ready[0]);
        ::close(hold[1]);
        int fd = ::open(path.c_str(), O_RDWR);
        struct flock l {};
        l.l_type = F_WRLCK;
        l.l_whence = SEEK_SET;
        char ok = (fd >= 0 && ::fcntl(fd, F_SETLK, &l) == 0) ? '1' : '0';
        [[maybe_unused]] auto w = ::write(ready[1], &ok, 1);
        char c;
        [[maybe_unused]] auto r = ::read(hold[0], &c, 1);  // until the parent closes its end
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(hold[0]);
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, '1');

    ui::HeadlessApplication ui;
    platform::JobRunner jobs{test_support::PostTo(ui)};
    TWaveIn w(ui, jobs);
    w.DeviceName = path;
    EXPECT_FALSE(w.Start());
    ::close(hold[1]);
    ::close(ready[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Text,
              "Lock " + path + ": Device is locked by pid " + std::to_string(child));
    EXPECT_FALSE(w.IsOpen());
}

TEST(WaveInDevice, FileThatIsNoSoundDeviceFailsAtTheFragmentSize) {
    app_test::TempDir dir;
    dir.Write("dsp", "not a sound card");
    ui::HeadlessApplication ui;
    platform::JobRunner jobs{test_support::PostTo(ui)};
    TWaveIn w(ui, jobs);
    w.DeviceName = dir.File("dsp");
    EXPECT_FALSE(w.Start());
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Text, "Failed to set DSP fragment size (1)");
    EXPECT_FALSE(w.IsOpen());
    EXPECT_EQ(w.Handle(), 0);
}

}  // namespace
