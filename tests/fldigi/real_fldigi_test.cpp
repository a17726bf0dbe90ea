// The link against Debian's real fldigi (see real_fldigi.h for how it is kept
// on loopback). fldigi's own answers are the check: modem names, echoed text.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "fldigi/fldigi_link.h"
#include "platform/http_client.h"
#include "real_fldigi.h"
#include "ui/form.h"
#include "ui/headless.h"

namespace {

class RealFldigiLink : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::string why = fl.Start(); !why.empty())
            GTEST_SKIP() << "real fldigi cannot run here: " << why;
        link.SetUrl(fl.Url());
        Fl_Timer.OnTimer = [this] { link.Fl_TimerTimer(); };
        link.OnStopped = [this] { stopped = true; };
    }
    // Reads fldigi's received text until it holds want (fldigi echoes what it sends).
    std::string ReadUntil(const std::string& want, int seconds) {
        std::string got;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (got.find(want) == std::string::npos && std::chrono::steady_clock::now() < until) {
            got += link.FldigiGetRx();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return got;
    }

    fldigi_test::RealFldigi fl;
    ui::HeadlessApplication ui;
    ui::Form form{ui, "frmMain"};
    ui::Timer Fl_Timer{form, "Fl_Timer", 1200, false};
    platform::HttpClient http{{.ConnectTimeoutMs = 500, .TotalTimeoutMs = 1000}};
    fldigi::RpcClient rpc{fldigi::HttpTransport(http)};
    bool stopped = false;
    fldigi::FldigiLink link{rpc,
                            Fl_Timer,
                            {[] { return false; }, [] { return true; }, [] { return false; },
                             [] { return radio::ModeClass::Data; }, [] { return std::string(); }}};
};

TEST_F(RealFldigiLink, ModesTextFrequencyAndQuitting) {
    Fl_Timer.SetEnabled(true);
    ui.Advance(1200);
    ASSERT_TRUE(link.FldigiActive()) << rpc.RpcLastError << fl.Log();
    EXPECT_EQ(link.FldigiVersion().rfind("4.", 0), 0u) << link.FldigiVersion();
    ASSERT_FALSE(link.ModemNames().empty());

    const std::pair<const char*, const char*> modes[] = {
        {"MFSK-16", "MFSK16"},  {"MFSK-8", "MFSK8"},        {"MFSK-32", "MFSK32"}, {"RTTY", "RTTY"},
        {"BPSK63F", "BPSK63F"}, {"Olivia 8/500", "OLIVIA"}, {"BPSK31", "BPSK31"},
    };
    for (const auto& [mode, shown] : modes) {
        link.SetFldigiMode(mode);
        EXPECT_EQ(link.FldigiGetModemName(), shown) << mode;
    }
    link.SetFldigiMode("Olivia 16/500");
    EXPECT_EQ(rpc.RpcCallInt(fl.Url(), "modem.olivia.get_tones"), 16);
    // (Its bandwidth reads back as fldigi rounds it, not as set.)

    // fldigi keeps the connection open: the poll's calls reuse it.
    const std::string version = fldigi::RpcRequest("fldigi.version", "", "");
    EXPECT_TRUE(http.Post(fl.Url(), version, "text/xml").Completed);
    EXPECT_EQ(http.Post(fl.Url(), version, "text/xml").NewConnections, 0);

    link.FldigiSetFrequency(7035000.0);
    EXPECT_FALSE(rpc.RpcFault) << rpc.RpcFaultString;
    EXPECT_EQ(link.FldigiGetFrequency(), 7035000.0);
    EXPECT_GE(link.FldigiGetCarrier(), 0);

    // The banner goes first; then what is sent comes back in the receive text
    // (a fast modem keeps the wait short).
    link.SetFldigiMode("BPSK250");
    link.FldigiClearRx();
    // Right after the clear fldigi may still report the old length and then
    // answer its "nothing" (one NUL byte), which is no received text.
    EXPECT_EQ(link.FldigiGetRx().find('\0'), std::string::npos);
    link.FldigiAddTx("tarvo <&> test ");
    link.FldigiTransmit();
    const std::string echoed = ReadUntil("tarvo <&> test", 15);
    EXPECT_NE(echoed.find("tarvo <&> test"), std::string::npos) << echoed;
    link.FldigiAbort();
    link.FldigiClearTx();
    link.FldigiReceive();

    // One tick after fldigi dies, the link has noticed.
    ui.Advance(1000);
    EXPECT_EQ(Fl_Timer.Interval(), 1000u);
    fl.Kill();
    const auto t0 = std::chrono::steady_clock::now();
    ui.Advance(1000);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(1500));
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(link.FldigiActive());
    EXPECT_EQ(Fl_Timer.Interval(), 10000u);
}

}  // namespace
