// The WSJT-X link inside the whole program with the simulated radio: a
// WSJT-X of the test on 127.0.0.1 sends the datagrams WSJT-X sends and reads
// what the program answers.
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "entry/contact_entry.h"
#include "exchange/export_form.h"
#include "logbook/log_record.h"
#include "logbook/logbook.h"
#include "platform/udp_socket.h"
#include "settings/settings_form.h"
#include "support/app_fixture.h"
#include "support/http_server.h"
#include "wsjtx/datagram.h"
#include "wsjtx/wsjtx_link.h"

namespace {

namespace t = wsjtx_test;
namespace f = logbook::field;
using wsjtx::HighlightCallsign;
using wsjtx::QColor;

constexpr std::uint32_t kLoopback = 0x7f000001;

// The WSJT-X of the test: a socket of its own that sends to the program's
// port and reads the answers.
class FakeWsjtx {
public:
    FakeWsjtx() { EXPECT_TRUE(sock_.Open("127.0.0.1", 0)) << sock_.LastError(); }
    void SendTo(std::uint32_t address, int port, const std::string& datagram) {
        ASSERT_TRUE(sock_.SendTo({address, static_cast<std::uint16_t>(port)}, datagram));
    }
    // The messages that came back, in order.
    std::vector<wsjtx::Message> Answers() {
        while (auto d = sock_.Receive(wsjtx::kMaxDatagram)) {
            const wsjtx::ReadResult r = wsjtx::ReadMessage(d->Bytes);
            EXPECT_TRUE(r.Value) << wsjtx::ReadErrorText(r.Error);
            if (r.Value) answers_.push_back(*r.Value);
        }
        return answers_;
    }
    std::vector<HighlightCallsign> Highlights() {
        std::vector<HighlightCallsign> h;
        for (const wsjtx::Message& m : Answers())
            if (const auto* x = std::get_if<HighlightCallsign>(&m.Fields)) h.push_back(*x);
        return h;
    }
    void Forget() {
        Answers();
        answers_.clear();
    }

private:
    platform::UdpSocket sock_;
    std::vector<wsjtx::Message> answers_;
};

class WsjtxLink : public test_support::AppFixture {
protected:
    // The program with the simulated radio, the country fixture and the
    // link on a free port; more settings and a log when given.
    void StartLinked(const std::string& settings = {}, const std::string& logText = {},
                     bool on = true, int port = 0) {
        std::filesystem::copy_file(TARVO_SOURCE_DIR "/tests/fixtures/country/wf1b.dat",
                                   programDir.File("wf1b.dat"),
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::create_directories(home.File("tarvo"));
        if (!logText.empty()) home.Write("tarvo/tarvo.log", logText);
        useFakePort = false;
        Start(Conf("<My_Call Value=\"OH2XX\"/><WSJTX_UDP Value=\"" +
                   std::string(on ? "True" : "False") + "\"/><WSJTX_UDP_Port Value=\"" +
                   std::to_string(port) + "\"/>" + settings),
              {"--simulate"});
        ASSERT_TRUE(created);
        app->Wsjtx->OnTrace.Subscribe([this](const std::string& line) { trace.push_back(line); });
    }
    wsjtx::Link& link() { return *app->Wsjtx; }
    // Sends datagrams to the program and waits until it has read them all.
    void Send(std::initializer_list<std::string> datagrams) {
        const std::uint64_t want = link().Counts().Datagrams + datagrams.size();
        for (const std::string& d : datagrams) peer.SendTo(kLoopback, link().Port(), d);
        ASSERT_TRUE(ui.PumpUntil([&] { return link().Counts().Datagrams >= want; }));
    }
    std::string StatusText() { return main().StatusBar.Caption(); }
    logbook::TLogItems Record(std::size_t i) { return logbook::SplitLogLine(app->Log->Lines()[i]); }
    void ConnectRadio() {
        main().btnConnect.Click();
        for (int i = 0; i < 150 && !app->Link.Connected; ++i) {
            ui.PumpUntil([] { return false; }, 20);
            Tick();
        }
        ASSERT_TRUE(app->Link.Connected);
    }

    FakeWsjtx peer;
    std::vector<std::string> trace;
};

std::string LogLine(const std::string& call, const std::string& stamp, const std::string& hz,
                    const std::string& mode) {
    logbook::TLogItems r;
    r[f::OwnCall] = "OH2XX";
    r[f::Call] = call;
    r[f::QsoDateTime] = stamp;
    r[f::Freq] = hz;
    r[f::Mode] = mode;
    return logbook::JoinLogItems(r) + "\n";
}

TEST_F(WsjtxLink, AnInstanceIsFoundShownWithItsDialAndGoesWhenSilentOrClosed) {
    StartLinked();
    ui::Label& state = main().lbWSJTX;
    ASSERT_TRUE(link().Running()) << link().LastError();
    EXPECT_TRUE(state.Visible());
    EXPECT_FALSE(state.Enabled());
    EXPECT_EQ(state.Hint(), "Waiting for WSJT-X on 127.0.0.1:" + std::to_string(link().Port()));

    Send({t::Heartbeat("WSJT-X - TEST")});
    ASSERT_EQ(link().Instances().size(), 1u);
    EXPECT_EQ(StatusText(), "WSJT-X found: WSJT-X - TEST");
    EXPECT_TRUE(state.Enabled());
    // The program's own heartbeat tells WSJT-X it speaks schema 3.
    ASSERT_TRUE(ui.PumpUntil([&] { return !peer.Answers().empty(); }));
    const wsjtx::Message hb = peer.Answers().front();
    EXPECT_EQ(hb.Type, wsjtx::MessageType::Heartbeat);
    EXPECT_EQ(hb.Schema, 3u);
    EXPECT_EQ(std::get<wsjtx::Heartbeat>(hb.Fields).MaxSchema, 3u);

    Send({t::Status(14074000, "FT8", "K1ABC", "FN42", false, "WSJT-X - TEST")});
    EXPECT_EQ(state.Caption(), "WSJT-X 14.074 FT8");
    EXPECT_EQ(state.Hint(), "WSJT-X - TEST 2.6.1: 14.074 FT8, DX K1ABC FN42");

    ui.Advance(29000);
    EXPECT_EQ(link().Instances().size(), 1u);
    ui.Advance(2000);
    EXPECT_TRUE(link().Instances().empty());
    EXPECT_EQ(StatusText(), "WSJT-X gone: WSJT-X - TEST");
    EXPECT_EQ(state.Caption(), "WSJT-X");
    EXPECT_FALSE(state.Enabled());

    Send({t::Heartbeat("WSJT-X - TEST")});
    EXPECT_EQ(link().Instances().size(), 1u);
    Send({t::Close("WSJT-X - TEST")});
    EXPECT_TRUE(link().Instances().empty());
    EXPECT_EQ(StatusText(), "WSJT-X gone: WSJT-X - TEST");
}

TEST_F(WsjtxLink, TheDxCallGoesIntoAnEmptyEntryUnlessTarvoIsTransmitting) {
    StartLinked();
    ConnectRadio();
    TfrmMain& m = main();
    Send({t::Heartbeat(), t::Status(14074000, "FT8", "K1ABC", "FN42")});
    EXPECT_EQ(m.edCall.Text(), "K1ABC");
    EXPECT_EQ(m.edGrid.Text(), "FN42");

    // A call the operator typed stays.
    m.edCall.SetText("DL1ABC");
    m.edGrid.SetText("");
    Send({t::Status(14074000, "FT8", "G4XYZ", "IO93")});
    EXPECT_EQ(m.edCall.Text(), "DL1ABC");

    // While Tarvo itself transmits, the entry belongs to that contact.
    m.edCall.SetText("");
    app->Terminal.SendState = terminal::kSending;
    Send({t::Status(14074000, "FT8", "W1AW", "FN31")});
    EXPECT_EQ(m.edCall.Text(), "");
    app->Terminal.SendState = terminal::kIdle;

    // Once WSJT-X has logged the call it put there, the entry is free again.
    Send({t::Status(14074000, "FT8", "K1ABC", "FN42")});
    ASSERT_EQ(m.edCall.Text(), "K1ABC");
    Send({t::QsoLogged(t::Qso{})});
    EXPECT_EQ(m.edCall.Text(), "");
    EXPECT_EQ(m.edGrid.Text(), "");
}

TEST_F(WsjtxLink, QsoLoggedAndItsAdifGiveOneRecordAndAReplayNone) {
    StartLinked();
    Send({t::Heartbeat(), t::Status(14074000, "FT8")});
    const t::Qso q;
    Send({t::QsoLogged(q), t::LoggedAdif(q)});
    ASSERT_EQ(app->Log->RecordCount(), 1u);
    const logbook::TLogItems r = Record(0);
    EXPECT_EQ(r[f::OwnCall], "OH2XX");
    EXPECT_EQ(r[f::Call], "K1ABC");
    EXPECT_EQ(r[f::QsoDateTime], "20240314102015");
    EXPECT_EQ(r[f::Duration], "90");
    EXPECT_EQ(r[f::Freq], "14075700");
    EXPECT_EQ(r[f::Mode], "FT8");
    EXPECT_EQ(r[f::RstSent], "-10");
    EXPECT_EQ(r[f::RstRcvd], "-12");
    EXPECT_EQ(r[f::Name], "Bob");
    EXPECT_EQ(r[f::Notes], "tnx");
    EXPECT_EQ(r[f::Grid], "FN42");
    // The crash-safe append, the grid and the country cache, as for a save.
    EXPECT_EQ(home.Read("tarvo/tarvo.log"), app->Log->Lines()[0] + "\n");
    EXPECT_EQ(main().sgLog.Row(1),
              (std::vector<std::string>{"2024-03-14", "10:20", "14.075", "FT8", "K1ABC", "-10",
                                        "-12", "Bob", "", "tnx"}));
    ASSERT_TRUE(app->Log->CountryOf(0));
    EXPECT_EQ(app->Log->CountryOf(0)->CountryKeys.substr(0, 3), "NA;");
    EXPECT_EQ(StatusText(), "Logged from WSJT-X: K1ABC  New continent.");

    // WSJT-X sends old contacts again; the log keeps each once.
    Send({t::QsoLogged(q), t::LoggedAdif(q)});
    EXPECT_EQ(app->Log->RecordCount(), 1u);
    EXPECT_EQ(link().Counts().Replays, 3u);

    // A second contact, the same station a minute later on another band.
    t::Qso later = q;
    later.OnM = q.OnM + 1;
    later.TxHz = 7075500;
    later.Older = true;  // a version without the trailing fields
    Send({t::QsoLogged(later)});
    ASSERT_EQ(app->Log->RecordCount(), 2u);
    EXPECT_EQ(Record(1)[f::Freq], "7075500");
    EXPECT_EQ(Record(1)[f::OwnCall], "OH2XX");  // no own call from WSJT-X: the setting
    EXPECT_EQ(StatusText(),
              "Logged from WSJT-X: K1ABC  New continent on 40m.  Last QSO on 2024-03-14 at 10:20 "
              "on 20m FT8.");
}

TEST_F(WsjtxLink, AnFt4ContactExportsAsMfskWithItsSubmode) {
    StartLinked();
    t::Qso q;
    q.Mode = "FT4";
    q.Call = "G4XYZ";
    Send({t::Heartbeat(), t::LoggedAdif(q), t::QsoLogged(q)});
    ASSERT_EQ(app->Log->RecordCount(), 1u);
    EXPECT_EQ(Record(0)[f::Mode], "FT4");

    exchange::TfrmExport& dlg = *app->frmExport;
    dlg.FirstRecord = 0;
    dlg.LastRecord = 0;
    dlg.Show();
    const std::string out = home.File("ft4.adi");
    ui.SaveAnswers = {out};
    dlg.btnExportADIF.Click();
    const std::string adif = home.Read("ft4.adi");
    EXPECT_NE(adif.find("<CALL:5>G4XYZ"), std::string::npos) << adif;
    EXPECT_NE(adif.find("<FREQ:9>14.075700<BAND:3>20m<MODE:4>MFSK<SUBMODE:3>FT4"),
              std::string::npos)
        << adif;
}

TEST_F(WsjtxLink, ALoggedContactIsUploadedToEqslWhenAutoEqslIsOn) {
    test_support::HttpServer server;
    server.Set(test_support::HttpServer::Mode::Answer,
               "<BODY>\nResult: 1 out of 1 records added<BR>\n");
    StartLinked(
        "<Auto_eQSL Value=\"1\"/><eQSL_Call Value=\"OH2XX\"/><eQSL_Password Value=\"pw\"/>"
        "<eQSL_URL Value=\"http://" +
        server.Address() + "\"/>");
    Send({t::Heartbeat(), t::QsoLogged(t::Qso{})});
    ASSERT_TRUE(ui.PumpUntil([&] { return StatusText() == "eQSL sent."; }));
    ASSERT_EQ(server.Targets().size(), 1u);
    EXPECT_NE(
        server.Targets()[0].find("%3CCALL%3A5%3EK1ABC%3CQSO_DATE%3A8%3E20240314%3CTIME_ON%3A6%"
                                 "3E102015%3CBAND%3A3%3E20m%3CMODE%3A3%3EFT8"),
        std::string::npos)
        << server.Targets()[0];
    EXPECT_EQ(Record(0)[f::EqslSent].size(), 8u);
}

TEST_F(WsjtxLink, DecodesAreAnsweredWithTheMarksOfTheLog) {
    StartLinked({}, LogLine("G4XYZ", "20240301120000", "14074000", "FT8") +
                        LogLine("DL1ABC", "20240302120000", "7074000", "FT8") +
                        LogLine("F5ABC", "20240303120000", "14030000", "CW"));
    ASSERT_EQ(app->Log->RecordCount(), 3u);
    const QColor magenta = QColor::Rgb(0xff, 0x60, 0xff), orange = QColor::Rgb(0xff, 0xb0, 0x40),
                 grey = QColor::Rgb(0xb0, 0xb0, 0xb0), black = QColor::Rgb(0, 0, 0);
    Send({t::Heartbeat(), t::Status(14074000, "FT8")});
    Send({t::Decode("CQ F5ABC JN18"),      // F worked on 20m, F5ABC not in FT8: no mark
          t::Decode("CQ K1ABC FN42"),      // a new country
          t::Decode("CQ DL2XYZ JO62"),     // DL, but not on 20m
          t::Decode("OH2XX G4XYZ IO93"),   // a call to us, worked on 20m FT8
          t::Decode("CQ DX G4XYZ IO93"),   // marked already
          t::Decode("G4XYZ K1ABC -12")});  // not a CQ nor a call to us
    ASSERT_TRUE(ui.PumpUntil([&] { return peer.Highlights().size() >= 3; }));
    std::vector<HighlightCallsign> h = peer.Highlights();
    EXPECT_EQ(h, (std::vector<HighlightCallsign>{{"K1ABC", magenta, black, false},
                                                 {"DL2XYZ", orange, black, false},
                                                 {"G4XYZ", grey, black, false}}));

    // In a contest that counts each station once per band, F5ABC is a dupe.
    app->Settings.Contest_mode = true;
    app->Settings.Duplicate_check = 1;
    app->Settings.ContestStart = "20240301000000";
    peer.Forget();
    Send({t::Decode("CQ F5ABC JN18")});
    ASSERT_TRUE(ui.PumpUntil([&] { return peer.Highlights().size() >= 1; }));
    EXPECT_EQ(peer.Highlights(), (std::vector<HighlightCallsign>{{"F5ABC", grey, black, false}}));
    app->Settings.Contest_mode = false;
    app->Settings.ContestStart.clear();

    // On another band every mark goes, and the calls are new again.
    peer.Forget();
    Send({t::Status(7074000, "FT8")});
    ASSERT_TRUE(ui.PumpUntil([&] { return peer.Highlights().size() >= 4; }));
    h = peer.Highlights();
    ASSERT_EQ(h.size(), 4u);
    for (const HighlightCallsign& x : h) EXPECT_FALSE(x.Background.Valid()) << x.Call;

    // A contact WSJT-X logs changes the mark of its call at once.
    peer.Forget();
    Send({t::Decode("CQ K1ABC FN42")});
    ASSERT_TRUE(ui.PumpUntil([&] { return peer.Highlights().size() >= 1; }));
    t::Qso q;
    q.TxHz = 7075700;
    Send({t::QsoLogged(q)});
    ASSERT_TRUE(ui.PumpUntil([&] { return peer.Highlights().size() >= 2; }));
    EXPECT_EQ(peer.Highlights(), (std::vector<HighlightCallsign>{{"K1ABC", magenta, black, false},
                                                                 {"K1ABC", grey, black, false}}));

    // WSJT-X erased its band activity: the marks go, and come again with the next decodes.
    peer.Forget();
    Send({t::Clear(), t::Decode("CQ K1ABC FN42")});
    ASSERT_TRUE(ui.PumpUntil([&] { return peer.Highlights().size() >= 2; }));
    h = peer.Highlights();
    EXPECT_FALSE(h.at(0).Background.Valid());
    EXPECT_EQ(h.at(1), (HighlightCallsign{"K1ABC", grey, black, false}));
}

TEST_F(WsjtxLink, DatagramsThatAreNoMessagesAreCountedAndIgnored) {
    StartLinked();
    std::string cut = t::Status(14074000, "FT8");
    cut.resize(cut.size() - 3);
    Send({"CQ K1ABC FN42", t::Datagram(t::kHeartbeat, "WSJT-X", 3, 0xadbccbdb),
          t::Datagram(t::kHeartbeat, "WSJT-X", 4), cut, std::string(65000, '\xad')});
    EXPECT_EQ(link().Counts().Ignored, 5u);
    EXPECT_TRUE(link().Instances().empty());
    ASSERT_FALSE(trace.empty());
    EXPECT_NE(trace.back().find("(5 ignored)"), std::string::npos) << trace.back();
    // The link goes on as before.
    Send({t::Heartbeat()});
    EXPECT_EQ(link().Instances().size(), 1u);
}

TEST_F(WsjtxLink, ATakenPortIsReportedAndTheProgramGoesOn) {
    platform::UdpSocket other;
    ASSERT_TRUE(other.Open("127.0.0.1", 0));
    StartLinked({}, {}, true, other.Port());
    EXPECT_FALSE(link().Running());
    EXPECT_EQ(StatusText(), "WSJT-X link not started: binding 127.0.0.1:" +
                                std::to_string(other.Port()) + ": Address already in use");
    EXPECT_FALSE(main().lbWSJTX.Visible());
}

TEST_F(WsjtxLink, AMulticastGroupIsSharedWithAnotherProgram) {
    const std::string group = "239.255.28." + std::to_string(1 + ::getpid() % 250);
    StartLinked("<WSJTX_UDP_Address Value=\"" + group + "\"/>");
    ASSERT_TRUE(link().Running()) << link().LastError();
    platform::UdpSocket other;
    ASSERT_TRUE(other.Open(group, link().Port())) << other.LastError();
    peer.SendTo(*platform::ParseIpv4(group), link().Port(), t::Heartbeat());
    ASSERT_TRUE(ui.PumpUntil([&] { return link().Instances().size() == 1; }));
    std::optional<platform::Datagram> copy;
    ASSERT_TRUE(ui.PumpUntil([&] { return (copy = other.Receive(1024)).has_value(); }));
    EXPECT_EQ(copy->Bytes, t::Heartbeat());
    // Answers go to the sender itself.
    ASSERT_TRUE(ui.PumpUntil([&] { return !peer.Answers().empty(); }));
}

TEST_F(WsjtxLink, TheSettingsDialogSwitchesTheLink) {
    StartLinked({}, {}, false);
    EXPECT_FALSE(link().Running());
    EXPECT_FALSE(main().lbWSJTX.Visible());
    settings::TfrmSettings& dlg = *app->frmSettings;
    auto* box = dlg.FindControl("cbWSJTX");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Parent(), &dlg.gbWSJTX);
    auto change = [&](const std::function<void()>& edit) {
        ui.OnShowModal = [&](ui::Form&) {
            edit();
            return ui::ModalResult::Ok;
        };
        main().btnSettings.Click();
        ui.OnShowModal = nullptr;
    };
    change([&] { static_cast<ui::CheckBox*>(box)->SetChecked(true); });
    ASSERT_TRUE(link().Running()) << link().LastError();
    EXPECT_TRUE(main().lbWSJTX.Visible());
    EXPECT_LT(main().lbWSJTX.Left() + main().lbWSJTX.Width(), main().bmpIPC.Left() + 1);
    change([&] { static_cast<ui::CheckBox*>(box)->SetChecked(false); });
    EXPECT_FALSE(link().Running());
    EXPECT_FALSE(main().lbWSJTX.Visible());
}

}  // namespace
