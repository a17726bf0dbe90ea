// The waterfalls in the program: created at start from the settings, started
// and stopped with the radio's mode class, closed at disconnect, and clicks
// that tune the radio. The radio is the fake serial port.
#include <string>

#include <gtest/gtest.h>

#include "app/main_form.h"
#include "radio/radio_link.h"
#include "radio/connected_app.h"
#include "support/pulse_server.h"
#include "waterfall/waterfalls.h"

namespace {

class WaterfallApp : public radio_test::ConnectedApp {
protected:
    static std::string Sound(const std::string& device, bool cw = true, bool psk = true,
                             int centre = 800) {
        auto flag = [](bool b) { return b ? "True" : "False"; };
        return std::string("<Use_Soundcard Value=\"True\"/><CW_Waterfall Value=\"") + flag(cw) +
               "\"/><PSK_Waterfall Value=\"" + flag(psk) + "\"/><CW_Center_Freq Value=\"" +
               std::to_string(centre) + "\"/><Sound_Device Value=\"" + device + "\"/>";
    }
    waterfall::Waterfalls& wf() { return *app->Waterfalls; }
    std::vector<std::string> Texts() const {
        std::vector<std::string> v;
        for (const auto& m : ui.Messages) v.push_back(m.Text);
        return v;
    }
};

TEST_F(WaterfallApp, CreatedFromTheSettingsAtStart) {
    StartWith(Radio("Elecraft K3") + Sound("/dev/dsp2", true, true, 650));
    ASSERT_TRUE(created);
    ASSERT_NE(wf().CW(), nullptr);
    ASSERT_NE(wf().PSK(), nullptr);
    EXPECT_EQ(wf().CW()->DeviceName, "/dev/dsp2");
    EXPECT_EQ(wf().PSK()->DeviceName, "/dev/dsp2");
    EXPECT_EQ(wf().CW()->SampleRate, 16000);
    EXPECT_EQ(wf().CW()->CenterFrequency, 666);
    EXPECT_EQ(wf().PSK()->SampleRate, 16000);
    EXPECT_EQ(wf().PSK()->CenterFrequency, 1000);
    EXPECT_EQ(wf().CW()->Image, &main().WaterfallDisplay);
    EXPECT_EQ(main().WaterfallDisplay.BitmapWidth(),
              main().WaterfallDisplay.Width());  // prepared: cleared
    EXPECT_FALSE(main().WaterfallPanel.Visible());
    EXPECT_TRUE(ui.Messages.empty()) << ::testing::PrintToString(Texts());

    StartWith(Radio("Elecraft K3") + Sound("/dev/dsp", true, true, 123));
    EXPECT_EQ(Texts(), std::vector<std::string>{"CW center frequency 123Hz not supported"});
    EXPECT_EQ(wf().CW()->SampleRate, 8000);  // the capture defaults stay
}

TEST_F(WaterfallApp, EnteringCwWithAMissingDeviceSaysSoAndShowsThePanel) {
    ConnectWith(Radio("Elecraft K3") + Sound("/nonexistent/dsp"));
    Feed(IfReply("00007030000", 3));
    EXPECT_TRUE(main().WaterfallPanel.Visible());
    EXPECT_EQ(Texts(), std::vector<std::string>{"Cannot open DSP device /nonexistent/dsp"});
    EXPECT_FALSE(wf().CW()->Running());
    // The picture stays cleared.
    for (std::uint32_t px : main().WaterfallDisplay.Pixels())
        ASSERT_EQ(px, waterfall::kClearColour);

    ui.Messages.clear();
    Feed(IfReply("00007030000", 2));  // voice: nothing starts, the panel goes
    EXPECT_TRUE(ui.Messages.empty());
    EXPECT_FALSE(main().WaterfallPanel.Visible());
}

TEST_F(WaterfallApp, WaterfallsOffStartNothing) {
    ConnectWith(Radio("Elecraft K3") + Sound("/nonexistent/dsp", false, false));
    Feed(IfReply("00007030000", 3));
    Feed(IfReply("00014070000", 6, 0, 3));
    EXPECT_TRUE(ui.Messages.empty()) << ::testing::PrintToString(Texts());
    EXPECT_FALSE(main().WaterfallPanel.Visible());
    // Use_Soundcard off turns both off whatever the other two say.
    ConnectWith(Radio("Elecraft K3") +
                "<CW_Waterfall Value=\"True\"/><PSK_Waterfall Value=\"True\"/>"
                "<Sound_Device Value=\"/nonexistent/dsp\"/>");
    Feed(IfReply("00007030000", 3));
    EXPECT_TRUE(ui.Messages.empty()) << ::testing::PrintToString(Texts());
}

TEST_F(WaterfallApp, ClickInThePictureTunesTheRadio) {
    ConnectWith(Radio("Elecraft K3") + Sound("/nonexistent/dsp"));
    Feed(IfReply("00007030000", 3));
    ui.Messages.clear();
    port.Writes.clear();
    const int mid = main().WaterfallDisplay.Width() / 2;
    ASSERT_TRUE(main().WaterfallDisplay.OnMouseUp);
    main().WaterfallDisplay.OnMouseUp(ui::MouseButton::Right, 0, mid + 10, 5);
    EXPECT_TRUE(port.Writes.empty());
    main().WaterfallDisplay.OnMouseUp(ui::MouseButton::Left, 0, mid + 10, 5);
    EXPECT_EQ(port.AllWritten().find("FA00007029940;"), 0u) << port.AllWritten();

    Feed(IfReply("00014070000", 6, 0, 3));  // DATA, PSK D
    port.Writes.clear();
    main().WaterfallDisplay.OnMouseUp(ui::MouseButton::Left, 0, mid + 10, 5);
    EXPECT_EQ(port.AllWritten().find("FA00014070080;"), 0u) << port.AllWritten();
}

// With a private sound server: the CW waterfall captures while the radio is
// in CW, is closed when it leaves CW and at disconnect.
TEST_F(WaterfallApp, CapturesWhileInCwAndClosesAtDisconnect) {
    test_support::PulseServer server;
    if (!server.Up())
        GTEST_SKIP() << "the private PulseAudio server did not start:\n" << server.Log();
    ASSERT_TRUE(server.PlayTone(800));
    ConnectWith(Radio("Elecraft K3") + Sound("pulse"));
    Feed(IfReply("00007030000", 3));
    ASSERT_TRUE(wf().CW()->Running()) << ::testing::PrintToString(Texts());
    const std::vector<std::uint32_t> cleared = main().WaterfallDisplay.Pixels();
    ASSERT_TRUE(ui.PumpUntil([&] { return main().WaterfallDisplay.Pixels() != cleared; }, 10000));
    // The tone is at the centre: the middle column of the newest line is lit.
    const ui::Image& img = main().WaterfallDisplay;
    ASSERT_TRUE(ui.PumpUntil(
        [&] {
            return ((wf().CW()->Bitmap[static_cast<size_t>(img.Width() / 2)] >> 8) & 0xFF) == 255;
        },
        10000));

    Feed(IfReply("00014070000", 6, 0, 3));  // into data: CW closed, PSK started
    EXPECT_FALSE(wf().CW()->IsOpen());
    EXPECT_TRUE(wf().PSK()->Running()) << ::testing::PrintToString(Texts());
    EXPECT_TRUE(main().WaterfallPanel.Visible());

    link().DisconnectRadio();
    EXPECT_FALSE(wf().PSK()->IsOpen());
    EXPECT_FALSE(main().WaterfallPanel.Visible());
    EXPECT_TRUE(
        ui.PumpUntil([&] { return !wf().PSK()->Running() && !wf().CW()->Running(); }, 3000));
    EXPECT_TRUE(ui.Messages.empty()) << ::testing::PrintToString(Texts());
}

}  // namespace
