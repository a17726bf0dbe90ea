// The fldigi link: its pure tables, the mode setting and the reading of the
// received text against an in-process fldigi, and the poll on the virtual clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_fldigi.h"
#include "fldigi/fldigi_link.h"
#include "ui/form.h"
#include "ui/headless.h"

namespace {

using Calls = std::vector<std::string>;

TEST(FldigiModes, NameSentForEachMenuMode) {
    const std::vector<std::string> known = {"CW", "MFSK8", "MFSK16", "MFSK32", "OLIVIA", "BPSK31"};
    const struct {
        const char* mode;
        const char* table;  // the name the mode table gives
        const char* sent;   // after matching it to the names this fldigi knows
    } cases[] = {
        {"CW", "CW", "CW"},
        {"RTTY", "RTTY", "RTTY"},
        {"rtty", "RTTY", "RTTY"},
        {"BPSK31", "BPSK31", "BPSK31"},
        {"BPSK63F", "BPSK63F", "BPSK63F"},
        {"BPSK", "BPSK", "BPSK"},
        {"QPSK250", "QPSK250", "QPSK250"},
        {"MFSK-8", "MFSK-8", "MFSK8"},
        {"MFSK-16", "MFSK16", "MFSK16"},
        {"MFSK-32", "MFSK-32", "MFSK32"},
        {"MFSK-64", "MFSK-64", "MFSK-64"},  // not known either way: sent as it is
        {"Olivia 8/1000", "OLIVIA", "OLIVIA"},
        {"Hell", "CW", "CW"},
        {"", "CW", "CW"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fldigi::FldigiModemFor(c.mode), c.table) << c.mode;
        EXPECT_EQ(fldigi::KnownModemName(c.table, known), c.sent) << c.mode;
    }
    // Before fldigi has told its names, the table's name goes out unchanged.
    EXPECT_EQ(fldigi::KnownModemName("MFSK-8", {}), "MFSK-8");

    const struct {
        const char* mode;
        int tones, bandwidth;
    } olivia[] = {
        {"Olivia 8/250", 8, 250},    {"Olivia 16/500", 16, 500}, {"Olivia 32/1000", 32, 1000},
        {"Olivia 8/10000", 8, 1000},  // four characters at most: "1000"
        {"Olivia", 32, 1000},        {"Olivia x/y", 32, 1000},   {"Olivia 4", 4, 1000},
    };
    for (const auto& o : olivia) {
        const fldigi::OliviaSettings s = fldigi::OliviaSettingsFor(o.mode);
        EXPECT_EQ(s.Tones, o.tones) << o.mode;
        EXPECT_EQ(s.Bandwidth, o.bandwidth) << o.mode;
    }
    EXPECT_EQ(fldigi::DisplayModemName("MFSK-16"), "MFSK16");
    EXPECT_EQ(fldigi::DisplayModemName("MT63-500_L"), "MT63500L");
}

TEST(FldigiDisplay, FrequencyAndProgramSetting) {
    const struct {
        double hz;
        const char *text, *display, *freq, *freq2;
    } cases[] = {
        {14070000.0, "00014070000", "14.070000", "14.070", "000"},
        {7035123.9, "00007035123", "7.035123", "7.035", "123"},
        {1296100000.0, "01296100000", "1296.100000", "1296.100", "000"},
        {0.0, "00000000000", "0.000000", "0.000", "000"},
    };
    for (const auto& c : cases) {
        const fldigi::FrequencyDisplay d = fldigi::FrequencyDisplayFor(c.hz);
        EXPECT_EQ(d.FrequencyText, c.text);
        EXPECT_EQ(d.DisplayText, c.display);
        EXPECT_EQ(d.Freq, c.freq);
        EXPECT_EQ(d.Freq2, c.freq2);
    }
    EXPECT_EQ(fldigi::FrequencyDisplayFor(7035123.9).FrequencyKHz, 7035.123L);

    // A folder with a space in its name holds one program file; others have none.
    auto exists = [](const std::string& f) { return f == "/opt/my fldigi/fldigi"; };
    const std::pair<const char*, std::pair<std::string, std::string>> commands[] = {
        {"/usr/bin/fldigi", {"/usr/bin/fldigi", ""}},
        {"/usr/bin/fldigi --config-dir /x y", {"/usr/bin/fldigi", "--config-dir /x y"}},
        {"/opt/my fldigi/fldigi", {"/opt/my fldigi/fldigi", ""}},
        {"C:/fl/fldigi.exe --wfall-only", {"C:/fl/fldigi.exe", "--wfall-only"}},
        {"C:/Program Files/fl/FLDIGI.EXE", {"C:/Program Files/fl/FLDIGI.EXE", ""}},
        {"", {"", ""}},
    };
    for (const auto& [text, want] : commands)
        EXPECT_EQ(fldigi::SplitFldigiCommand(text, exists), want) << text;
}

// The link over the in-process fldigi, with the host's state as plain fields.
struct LinkBench {
    ui::HeadlessApplication ui;
    ui::Form form{ui, "frmMain"};
    ui::Timer Fl_Timer{form, "Fl_Timer", 1200, false};
    fldigi_test::FakeFldigi fl;
    fldigi::RpcClient rpc{fl.Transport()};
    bool connected = false, useFldigi = true, transmitting = false;
    radio::ModeClass modeClass = radio::ModeClass::None;
    std::string frequencyText;
    fldigi::FldigiLink link{rpc,
                            Fl_Timer,
                            {[this] { return connected; }, [this] { return useFldigi; },
                             [this] { return transmitting; }, [this] { return modeClass; },
                             [this] { return frequencyText; }}};
    std::vector<std::string> events;
    unsigned waitInHandOver = 0;

    LinkBench() {
        Fl_Timer.OnTimer = [this] { link.Fl_TimerTimer(); };
        link.OnStopped = [this] { events.push_back("stopped"); };
        link.OnActive = [this] {
            events.push_back("active " + link.FldigiVersion());
            modeClass = radio::ModeClass::Data;
        };
        link.OnTransmitChanged = [this](bool t) {
            events.push_back(t ? "tx" : "rx");
            // Ending a contact waits with Delay, which runs the timers that fall due.
            if (waitInHandOver) ui.Delay(waitInHandOver);
            transmitting = t;
        };
        link.OnFrequency = [this](const fldigi::FrequencyDisplay& d) {
            events.push_back("freq " + d.DisplayText);
            frequencyText = d.FrequencyText;
        };
        link.OnModemName = [this](const std::string& m) { events.push_back("mode " + m); };
    }
    Calls Take() {
        Calls out;
        out.swap(events);
        return out;
    }
};

TEST(FldigiLinkOps, SetFldigiModeSendsTheTableAndOliviaSettings) {
    const struct {
        const char* mode;
        Calls calls;
    } cases[] = {
        {"Olivia 8/1000",
         {"modem.set_by_name(OLIVIA)", "modem.olivia.set_tones(8)",
          "modem.olivia.set_bandwidth(1000)"}},
        {"Olivia 16/500",
         {"modem.set_by_name(OLIVIA)", "modem.olivia.set_tones(16)",
          "modem.olivia.set_bandwidth(500)"}},
        {"MFSK-16", {"modem.set_by_name(MFSK16)"}},
        {"MFSK-32", {"modem.set_by_name(MFSK32)"}},
        {"MFSK-8", {"modem.set_by_name(MFSK8)"}},
        {"BPSK63F", {"modem.set_by_name(BPSK63F)"}},
        {"CW", {"modem.set_by_name(CW)"}},
    };
    LinkBench b;
    b.Fl_Timer.SetEnabled(true);
    b.ui.Advance(1200);  // becomes active and asks for the modem names once
    ASSERT_TRUE(b.link.FldigiActive());
    EXPECT_EQ(b.fl.CallsOf("modem.get_names").size(), 1u);
    for (const auto& c : cases) {
        b.fl.Calls.clear();
        b.link.SetFldigiMode(c.mode);
        EXPECT_EQ(b.fl.Calls, c.calls) << c.mode;
    }
    b.link.SetFldigiMode("MFSK-8");
    EXPECT_EQ(b.link.FldigiGetModemName(), "MFSK8");

    // An fldigi that cannot list its names gets the table's names.
    LinkBench old;
    old.fl.Names.clear();
    old.Fl_Timer.SetEnabled(true);
    old.ui.Advance(1200);
    old.fl.Calls.clear();
    old.link.SetFldigiMode("MFSK-32");
    EXPECT_EQ(old.fl.Calls, Calls{"modem.set_by_name(MFSK-32)"});
}

TEST(FldigiLinkOps, GetRxFollowsTheLengthAndRestartsWhenItFalls) {
    LinkBench b;
    b.fl.Rx = std::string(500, 'a');
    EXPECT_EQ(b.link.FldigiGetRx(), std::string(500, 'a'));
    EXPECT_EQ(b.link.FldigiRxPos(), 500);
    EXPECT_EQ(b.link.FldigiGetRx(), "");
    EXPECT_EQ(b.fl.CallsOf("text.get_rx(").size(), 1u) << "nothing new: no read";

    b.fl.Rx = "twenty new character";  // fldigi cleared its pane: 500 falls to 20
    EXPECT_EQ(b.link.FldigiGetRx(), "twenty new character");
    EXPECT_EQ(b.fl.CallsOf("text.get_rx(").back(), "text.get_rx(0,20)");
    b.fl.Rx += " more";
    EXPECT_EQ(b.link.FldigiGetRx(), " more");
    EXPECT_EQ(b.fl.CallsOf("text.get_rx(").back(), "text.get_rx(20,5)");

    // fldigi gone: the length call fails (-1) and reading starts over later.
    b.fl.Running = false;
    EXPECT_EQ(b.link.FldigiGetRx(), "");
    EXPECT_EQ(b.link.FldigiRxPos(), 0);

    b.fl.Running = true;
    b.fl.Rx = "abc";
    b.link.FldigiClearRx();
    EXPECT_EQ(b.link.FldigiRxPos(), 0);
    EXPECT_EQ(b.fl.Rx, "");
    // Just after a clear fldigi may report its old length and answer the read
    // with one NUL byte.
    b.fl.RxLength = 3;
    EXPECT_EQ(b.link.FldigiGetRx(), "");
    EXPECT_EQ(b.link.FldigiRxPos(), 3);
}

TEST(FldigiLinkOps, HugeJumpIsReadInBoundedPieces) {
    LinkBench b;
    b.fl.Rx = std::string(3 * 1024 * 1024 + 10, 'm');
    std::string got;
    int reads = 0;
    while (got.size() < b.fl.Rx.size() && reads < 100) {
        got += b.link.FldigiGetRx();
        ++reads;
    }
    EXPECT_EQ(got, b.fl.Rx);
    EXPECT_EQ(reads, 49);  // 48 pieces of 64 KiB and the last 10 bytes
    EXPECT_EQ(b.fl.CallsOf("text.get_rx(")[1], "text.get_rx(65536,65536)");

    // A read that fails is tried again instead of being skipped.
    LinkBench f;
    f.fl.Rx = "hello";
    f.fl.Names.clear();
    fldigi::RpcClient failing{[&f, n = 0](const std::string& u, const std::string& body,
                                          std::string& e) mutable -> std::optional<std::string> {
        if (body.find("text.get_rx<") != std::string::npos && n++ == 0) return std::nullopt;
        return f.fl.Transport()(u, body, e);
    }};
    fldigi::FldigiLink link{failing, f.Fl_Timer, {}};
    EXPECT_EQ(link.FldigiGetRx(), "");
    EXPECT_EQ(link.FldigiRxPos(), 0);
    EXPECT_EQ(link.FldigiGetRx(), "hello");
}

TEST(FldigiLinkOps, CallsOfTheTransmitPathAndTheFrequencyCapture) {
    LinkBench b;
    b.link.FldigiTransmit();
    EXPECT_TRUE(b.link.FldigiIsTransmitting());
    b.link.FldigiAddTx("CQ <de> & \"x\"");
    b.link.FldigiAbort();
    b.link.FldigiClearTx();
    b.link.FldigiReceive();
    EXPECT_FALSE(b.link.FldigiIsTransmitting());
    b.link.FldigiSetFrequency(7035000.0);
    EXPECT_EQ(b.fl.Calls, (Calls{"main.tx()", "main.get_trx_status()",
                                 "text.add_tx(CQ &lt;de&gt; &amp; &quot;x&quot;)", "main.abort()",
                                 "text.clear_tx()", "main.rx()", "main.get_trx_status()",
                                 "main.set_frequency(7035000)"}));
    EXPECT_EQ(b.link.FldigiGetFrequency(), 7035000.0);
    EXPECT_EQ(b.link.FldigiGetLogFrequency(), 14071.5);
    EXPECT_EQ(b.link.FldigiGetCarrier(), 1500);
    b.fl.LogFrequency = "";
    EXPECT_EQ(b.link.FldigiGetLogFrequency(), 0);
    b.fl.Running = false;
    EXPECT_EQ(b.link.FldigiGetCarrier(), -1);
    EXPECT_EQ(b.link.FldigiGetFrequency(), -1.0);
    EXPECT_EQ(b.link.FldigiGetLogFrequency(), 0);
}

TEST(FldigiPoll, NotAnsweringThenAnsweringThenQuitting) {
    LinkBench b;
    b.fl.Running = false;
    b.Fl_Timer.SetEnabled(true);
    b.ui.Advance(1200 * 5);
    EXPECT_EQ(b.Fl_Timer.Interval(), 1200u);
    EXPECT_FALSE(b.link.FldigiActive());
    EXPECT_TRUE(b.Take().empty());
    EXPECT_EQ(b.fl.Calls.size(), 0u);  // refused before it reached fldigi

    b.fl.Running = true;
    b.ui.Advance(1200);
    EXPECT_EQ(b.Fl_Timer.Interval(), 1000u);
    EXPECT_TRUE(b.link.FldigiActive());
    EXPECT_EQ(b.link.FldigiVersion(), "4.1.23");
    EXPECT_EQ(b.Take(), (Calls{"active 4.1.23", "freq 14.070000", "mode BPSK31"}));

    // Each tick: version, transmit state, frequency (no radio), modem name.
    b.fl.Calls.clear();
    b.ui.Advance(1000);
    EXPECT_EQ(b.fl.Calls, (Calls{"fldigi.version()", "main.get_trx_status()",
                                 "main.get_frequency()", "modem.get_name()"}));
    EXPECT_EQ(b.Take(), Calls{"mode BPSK31"}) << "an unchanged frequency is not shown again";

    b.fl.Frequency = 7035500.0;
    b.fl.Modem = "MFSK-16";
    b.ui.Advance(1000);
    EXPECT_EQ(b.Take(), (Calls{"freq 7.035500", "mode MFSK16"}));

    // With a radio connected, the radio's frequency stays.
    b.connected = true;
    b.fl.Frequency = 3580000.0;
    b.ui.Advance(1000);
    EXPECT_EQ(b.Take(), Calls{"mode MFSK16"});
    b.connected = false;

    b.fl.Running = false;
    b.ui.Advance(1000);
    EXPECT_EQ(b.Fl_Timer.Interval(), 10000u);
    EXPECT_FALSE(b.link.FldigiActive());
    EXPECT_EQ(b.Take(), Calls{"stopped"});
    b.ui.Advance(30000);
    EXPECT_TRUE(b.Take().empty()) << "stopped is told once";

    // It comes back: active again at the next 10-second tick.
    b.fl.Running = true;
    b.ui.Advance(10000);
    EXPECT_TRUE(b.link.FldigiActive());
    EXPECT_EQ(b.Take(), (Calls{"active 4.1.23", "freq 3.580000", "mode MFSK16"}));
}

TEST(FldigiPoll, TransmitStateHandOverAndUseFldigiOff) {
    LinkBench b;
    b.Fl_Timer.SetEnabled(true);
    b.ui.Advance(1200);
    b.Take();
    b.fl.Trx = "tx";
    b.ui.Advance(1000);
    EXPECT_EQ(b.Take(), (Calls{"tx", "mode BPSK31"}));
    b.ui.Advance(1000);
    EXPECT_EQ(b.Take(), Calls{"mode BPSK31"}) << "told only when it changes";
    b.fl.Trx = "rx";
    b.waitInHandOver = 2500;
    b.ui.Advance(1000);
    EXPECT_EQ(b.Take(), (Calls{"rx", "mode BPSK31"})) << "no poll inside the hand-over";
    b.waitInHandOver = 0;
    b.modeClass = radio::ModeClass::Voice;  // the modem name is not shown
    b.ui.Advance(1000);
    EXPECT_TRUE(b.Take().empty());

    // With Use_Fldigi off when fldigi starts answering, the link stays inactive.
    LinkBench off;
    off.useFldigi = false;
    off.Fl_Timer.SetEnabled(true);
    off.ui.Advance(1200 + 5000);
    EXPECT_EQ(off.Fl_Timer.Interval(), 1000u);
    EXPECT_FALSE(off.link.FldigiActive());
    EXPECT_TRUE(off.Take().empty());
    EXPECT_TRUE(off.fl.CallsOf("main.get_trx_status").empty());
    off.fl.Running = false;
    off.ui.Advance(1000);
    EXPECT_EQ(off.Take(), Calls{"stopped"});

    // Started by the program: back to waiting for the first answer.
    off.link.Started();
    EXPECT_EQ(off.Fl_Timer.Interval(), 1200u);
}

}  // namespace
