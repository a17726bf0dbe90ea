// Capture from a real sound server: a private PulseAudio server plays a tone
// into a null sink, and the waterfall reads the sink's monitor through the
// server's capture API and through the emulated /dev/dsp that padsp gives a
// program. Skipped, with the reason, only when the server cannot start.
#include <cstdlib>
#include <filesystem>
#include <glob.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/jobs.h"
#include "support/pulse_server.h"
#include "waterfall/waterfalls.h"
#include "waterfall_fixture.h"

using namespace waterfall;
using waterfall_test::kH;
using waterfall_test::kW;

namespace {

constexpr char kChildFlag[] = "TARVO_PADSP_CHILD";

// Captures into a 137 x 26 picture until the newest lines show the tone in
// the middle column (the tone is played at the centre frequency).
class Capture {
public:
    explicit Capture(const std::string& device) {
        display.SetBounds(0, 0, kW, kH);
        wf.Image = &display;
        wf.DeviceName = device;
        wf.SetSampleRate(16000, 1000);
        wf.OnNote = [this](const std::string& n) { notes.push_back(n); };
        auto draw = wf.OnData;
        wf.OnData = [this, draw](const std::uint8_t* b, int n) {
            draw(b, n);
            ++blocks;
            if (blocks % 2 == 0 && CentreLit()) ++lit;  // a line every two blocks
        };
    }
    ~Capture() {
        wf.Close();
        ui.PumpUntil([this] { return !wf.Running(); }, 2000);
    }
    // The top line's brightest column is the middle one, at full level.
    bool CentreLit() const {
        int best = -1, level = -1;
        for (int x = 0; x < kW; ++x) {
            int g = static_cast<int>((wf.Bitmap[static_cast<size_t>(x)] >> 8) & 0xFF);
            if (g > level) {
                level = g;
                best = x;
            }
        }
        return best == kW / 2 && level == 255;
    }
    bool Run() {
        wf.StartWaterfall();
        return wf.Running() && ui.PumpUntil([this] { return lit >= 5; }, 15000);
    }

    ui::HeadlessApplication ui;
    platform::JobRunner jobs{test_support::PostTo(ui)};
    ui::Form form{ui, "frmTest"};
    ui::Image display{form, "WaterfallDisplay"};
    TWaterfall wf{ui, jobs};
    std::vector<std::string> notes;
    int blocks = 0, lit = 0;
};

class PulseCapture : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv(kChildFlag)) GTEST_SKIP() << "the padsp child runs only its own test";
        server = std::make_unique<test_support::PulseServer>();
        if (!server->Up())
            GTEST_SKIP() << "the private PulseAudio server did not start:\n" << server->Log();
        ASSERT_TRUE(server->PlayTone(1000));
    }
    std::unique_ptr<test_support::PulseServer> server;
};

std::string Messages(const ui::HeadlessApplication& ui) {
    std::string s;
    for (const auto& m : ui.Messages) s += m.Text + "\n";
    return s;
}

TEST_F(PulseCapture, ToneLightsItsColumnThroughTheServer) {
    for (const std::string device : {"pulse", "pulse:air.monitor"}) {
        Capture c(device);
        EXPECT_TRUE(c.Run()) << device << ": " << c.blocks << " blocks, " << c.lit << " lit lines\n"
                             << Messages(c.ui);
        EXPECT_TRUE(c.ui.Messages.empty()) << Messages(c.ui);
        EXPECT_EQ(c.wf.Handle(), 0);  // no OSS descriptor
        c.wf.Stop();
        EXPECT_TRUE(c.ui.PumpUntil([&] { return !c.wf.Running(); }, 2000)) << device;
        EXPECT_TRUE(c.wf.IsOpen());
    }
}

TEST_F(PulseCapture, MissingDevDspFallsBackToTheServerAndSaysSoOnce) {
    if (std::filesystem::exists("/dev/dsp")) GTEST_SKIP() << "this machine has a /dev/dsp";
    ui::HeadlessApplication app;
    platform::JobRunner jobs{test_support::PostTo(app)};
    ui::Form form{app, "frmTest"};
    ui::Image display{form, "WaterfallDisplay"};
    display.SetBounds(0, 0, kW, kH);
    std::vector<std::string> status;
    Waterfalls::Events ev;
    ev.ShowStatus = [&](const std::string& s) { status.push_back(s); };
    Waterfalls w(app, jobs, display, ev);
    w.Create("/dev/dsp", 800);
    int blocks = 0;
    for (TWaterfall* wf : {w.CW(), w.PSK()}) {
        auto draw = wf->OnData;
        wf->OnData = [&blocks, draw](const std::uint8_t* b, int n) {
            draw(b, n);
            ++blocks;
        };
    }
    w.StartWaterfall(Kind::CW);
    ASSERT_TRUE(app.PumpUntil([&] { return blocks >= 3; }, 10000)) << Messages(app);
    w.CloseWaterfall(Kind::CW);
    w.StartWaterfall(Kind::PSK);
    blocks = 0;
    ASSERT_TRUE(app.PumpUntil([&] { return blocks >= 3; }, 10000)) << Messages(app);
    w.Release();
    EXPECT_TRUE(app.Messages.empty()) << Messages(app);
    EXPECT_EQ(status,
              (std::vector<std::string>{
                  "No /dev/dsp: the waterfall captures from the sound server's default input"}));
}

TEST_F(PulseCapture, UnknownSourceIsSaid) {
    Capture c("pulse:nosuch.source");
    c.wf.StartWaterfall();
    EXPECT_FALSE(c.wf.Running());
    EXPECT_FALSE(c.wf.IsOpen());
    ASSERT_EQ(c.ui.Messages.size(), 1u);
    const std::string prefix = "Cannot open sound input pulse:nosuch.source: ";
    EXPECT_EQ(c.ui.Messages[0].Text.rfind(prefix, 0), 0u) << c.ui.Messages[0].Text;
    EXPECT_GT(c.ui.Messages[0].Text.size(), prefix.size());  // with the server's reason
    EXPECT_EQ(c.ui.Messages[0].Type, ui::MsgType::Error);
}

TEST_F(PulseCapture, SettingsListOffersTheServersSources) {
    std::vector<std::string> names;
    for (const platform::SoundSource& s : platform::ListSoundSources()) names.push_back(s.Name);
    EXPECT_NE(std::find(names.begin(), names.end(), "air.monitor"), names.end());
    const std::vector<std::string> choices = SoundDeviceChoices();
    EXPECT_EQ(
        std::vector<std::string>(choices.begin(), choices.begin() + 5),
        (std::vector<std::string>{"/dev/dsp", "/dev/dsp1", "/dev/dsp2", "/dev/dsp3", "pulse"}));
    EXPECT_NE(std::find(choices.begin(), choices.end(), "pulse:air.monitor"), choices.end());

    server->Kill();
    EXPECT_TRUE(platform::ListSoundSources(500).empty());
}

// The OSS path: the same tone through /dev/dsp as padsp emulates it. The
// test runs itself again with padsp's library preloaded.
std::string PadspLibrary() {
    glob_t g{};
    std::string found;
    if (::glob("/usr/lib/*/pulseaudio/libpulsedsp.so", 0, nullptr, &g) == 0 && g.gl_pathc > 0)
        found = g.gl_pathv[0];
    ::globfree(&g);
    return found;
}

TEST(PulseCaptureOss, ToneLightsItsColumnThroughPadspDevDsp) {
    if (std::getenv(kChildFlag)) {
        Capture c("/dev/dsp");
        EXPECT_TRUE(c.Run()) << c.blocks << " blocks, " << c.lit << " lit lines\n"
                             << Messages(c.ui);
        EXPECT_TRUE(c.ui.Messages.empty()) << Messages(c.ui);
        EXPECT_GT(c.wf.Handle(), 0);  // an OSS descriptor, not the server fallback
        EXPECT_TRUE(c.notes.empty());
        return;
    }
    const std::string lib = PadspLibrary();
    if (lib.empty()) GTEST_SKIP() << "padsp's library is not installed (pulseaudio-utils)";
    test_support::PulseServer server;
    if (!server.Up())
        GTEST_SKIP() << "the private PulseAudio server did not start:\n" << server.Log();
    ASSERT_TRUE(server.PlayTone(1000));

    // padsp itself sets LD_PRELOAD to this library; Debian 12's script spells
    // the path wrongly, so the test preloads it the same way by hand.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe");
    const std::string log =
        std::filesystem::temp_directory_path() / ("tarvo-padsp-" + std::to_string(::getpid()));
    std::vector<std::string> env = server.Env();
    env.push_back("LD_PRELOAD=" + lib);
    // A sanitizer build wants its runtime first among the libraries; the
    // preloaded one comes before it here.
    const char* asan = std::getenv("ASAN_OPTIONS");
    env.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") +
                  "verify_asan_link_order=0");
    // Under ThreadSanitizer the child keeps its options (the suppressions).
    if (const char* tsan = std::getenv("TSAN_OPTIONS"))
        env.push_back(std::string("TSAN_OPTIONS=") + tsan);
    env.push_back(std::string(kChildFlag) + "=1");
    pid_t child = test_support::Spawn(
        {self, "--gtest_filter=PulseCaptureOss.ToneLightsItsColumnThroughPadspDevDsp"}, env, log);
    ASSERT_GT(child, 0);
    const int rc = test_support::WaitExit(child, 40000);
    std::ifstream in(log);
    const std::string out((std::istreambuf_iterator<char>(in)), {});
    std::filesystem::remove(log);
    EXPECT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
}

}  // namespace
