#include "prop/prop_form.h"
#include "prop/prop_reply.h"
#include "prop/propagation.h"

#include <gtest/gtest.h>

#include "support/jobs.h"
#include "support/http_server.h"
#include "ui/headless.h"

namespace {

using prop::PropFields;
using test_support::HttpServer;

const char* kFullReply = "2.05|x|01 Jan|120|140|5^|2v|1|2|3|Spoor|Quiet|";

TEST(PropReply, TwelveFieldsFillEveryPositionAndFewerKeepTheRest) {
    PropFields f;
    EXPECT_EQ(prop::SplitReply(kFullReply, f), 12);
    EXPECT_EQ(f[prop::Version], "2.05");
    EXPECT_EQ(f[prop::Forecast], "Quiet");
    EXPECT_EQ(prop::PropHint(f), "SSN: 120 SF: 140 A: 5^ K: 2v Condx: Spoor");
    EXPECT_EQ(prop::ConditionPicture(f[prop::Condition]), 0);

    EXPECT_EQ(prop::SplitReply("2.06|y|02 Jan|<b>99</b>|a>b<c|7|tail without bar", f), 6);
    EXPECT_EQ(f[prop::Sunspots], "99");
    EXPECT_EQ(f[prop::SolarFlux], "a>bc");
    EXPECT_EQ(f[prop::AIndex], "7");
    EXPECT_EQ(f[prop::KIndex], "2v");  // kept from the reply before
    EXPECT_EQ(f[prop::Forecast], "Quiet");
    // Lines are joined with line feeds whatever breaks the server used.
    EXPECT_EQ(prop::SplitReply("a\r\nb|c\rd|", f), 2);
    EXPECT_EQ(f[0], "a\nb");
    EXPECT_EQ(f[1], "c\nd");
    EXPECT_EQ(prop::StripTags("x<y"), "xy");
    EXPECT_EQ(prop::StripTags("<<a>b>"), "b>");
}

TEST(PropReply, VersionsCompareByteWise) {
    const std::pair<const char*, bool> cases[] = {{"2.05", true}, {"2.03", false}, {"10.0", false},
                                                  {"2.1", true},  {"2.03a", true}, {"2.0", false},
                                                  {"", false}};
    for (auto [v, newer] : cases) EXPECT_EQ(prop::IsNewerVersion(v, "2.03"), newer) << v;
}

TEST(PropReply, PicturesConditionsAndTheAddress) {
    for (auto [t, pic] :
         {std::pair{"5^", 0}, std::pair{"2v", 2}, std::pair{"3", 1}, std::pair{"", 1}})
        EXPECT_EQ(prop::TrendPicture(t), pic) << t;
    for (auto [c, pic] :
         {std::pair{"Spoor", 0}, std::pair{"Dfair", 1}, std::pair{"Bgood", 2}, std::pair{"x", -1}})
        EXPECT_EQ(prop::ConditionPicture(c), pic) << c;
    struct Case {
        const char* field;
        const char* name;
        std::uint32_t colour;
    } cases[] = {{"0", "Excellent", 0x00FF00}, {"1", "Good", 0x00FF00}, {"2", "Normal", 0x008000},
                 {"3", "Fair", 0x008000},      {"4", "Poor", 0},        {"5", "Very poor", 0},
                 {"x", "Normal", 0},           {"", "Normal", 0},       {"9", "Very poor", 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(prop::BandConditionOf(c.field).Name, c.name) << c.field;
        EXPECT_EQ(prop::BandConditionOf(c.field).Colour, c.colour) << c.field;
    }
    EXPECT_EQ(prop::PropRequestUrl("h.example:81", "DL1ABC", "Elecraft K3", "2.03"),
              "http://h.example:81/"
              "tarvo_chk.php?call=DL1ABC&rig=Elecraft%20K3&platform=Linux&version=2.03");
    EXPECT_EQ(prop::PropUrlEncode("a_b~c\"d&e=f+g/h\x7f"), "a%5Fb%7Ec%22d&e=f+g/h%7F");
}

class PropagationTest : public ::testing::Test {
protected:
    HttpServer server;
    ui::HeadlessApplication ui;
    platform::JobRunner jobs{test_support::PostTo(ui)};
    ui::Form form{ui, "frmMain"};
    ui::Timer timer{form, "Update_Timer", prop::kFirstFetchMs, true};
    prop::Propagation service{jobs, timer};
    prop::PropRequest request{server.Address(), "DL1ABC", "Elecraft K3"};
    bool transmittingData = false;
    int done = 0;

    void SetUp() override {
        service.Request = [this] { return request; };
        service.PutOff = [this] { return transmittingData; };
        service.OnDone = [this] { ++done; };
        server.Set(HttpServer::Mode::Answer, kFullReply);
    }
};

TEST_F(PropagationTest, TheFirstFetchComesAfterFiveSecondsThenEveryTenMinutes) {
    ui.Advance(4999);
    EXPECT_TRUE(server.Targets().empty());
    ui.Advance(1);
    ASSERT_TRUE(ui.PumpUntil([&] { return done == 1; }));
    EXPECT_EQ(server.Targets().at(0),
              "/tarvo_chk.php?call=DL1ABC&rig=Elecraft%20K3&platform=Linux&version=" TARVO_VERSION);
    EXPECT_EQ(timer.Interval(), prop::kFetchIntervalMs);
    EXPECT_EQ(service.Fields()[prop::SolarFlux], "140");
}

TEST_F(PropagationTest, NothingIsFetchedUntilTheSetUpAllowsIt) {
    for (const prop::PropRequest& r : {prop::PropRequest{server.Address(), "MYCALL", "Elecraft K3"},
                                       prop::PropRequest{server.Address(), "", "Elecraft K3"},
                                       prop::PropRequest{server.Address(), "DL1ABC", ""},
                                       prop::PropRequest{"", "DL1ABC", "Elecraft K3"}}) {
        request = r;
        ui.Advance(prop::kFirstFetchMs);
        EXPECT_TRUE(timer.Enabled());
        EXPECT_EQ(timer.Interval(), prop::kFirstFetchMs);
    }
    request = {server.Address(), "DL1ABC", "Elecraft K3"};
    transmittingData = true;  // put off tick by tick
    ui.Advance(3 * prop::kFirstFetchMs);
    EXPECT_TRUE(server.Targets().empty());
    transmittingData = false;
    ui.Advance(prop::kFirstFetchMs);
    ASSERT_TRUE(ui.PumpUntil([&] { return done == 1; }));
}

TEST_F(PropagationTest, NoReplyChangesNothing) {
    server.Set(HttpServer::Mode::CloseMidReply, kFullReply);
    service.Options.TotalTimeoutMs = 1000;
    ui.Advance(prop::kFirstFetchMs);
    ui.PumpUntil([] { return false; }, 1500);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(service.Fields()[prop::Version], "");
}

TEST_F(PropagationTest, TheWindowShowsTheFiguresAndItsBoxDrivesTheTimer) {
    ui.Advance(prop::kFirstFetchMs);
    ASSERT_TRUE(ui.PumpUntil([&] { return done == 1; }));
    prop::TfrmProp w(ui, timer, service, "/share/");
    w.CanFetch = true;
    w.HostSet = true;
    w.cbEnableUpdates.SetChecked(true);
    w.FormShow();
    EXPECT_EQ(w.lbDate.Caption(), "01 Jan");
    EXPECT_EQ(w.lbA.Caption(), "5");
    EXPECT_EQ(w.bmpA.PictureName, "/share/prop/trend0.png");
    EXPECT_EQ(w.lbK.Caption(), "2");
    EXPECT_EQ(w.bmpK.PictureName, "/share/prop/trend2.png");
    EXPECT_EQ(w.lbHF.Caption(), "Good");
    EXPECT_EQ(w.lbHF.GetFont().Colour, 0x00FF00);
    EXPECT_EQ(w.lbMF.Caption(), "Normal");
    EXPECT_EQ(w.lbMF.GetFont().Colour, 0x008000);
    EXPECT_EQ(w.lbLF.Caption(), "Fair");
    EXPECT_EQ(w.lbForecast.Caption(), "Quiet");
    EXPECT_EQ(w.lbForecast.GetFont().Colour, 0);
    EXPECT_TRUE(w.lbForecast.GetFont().Bold);
    EXPECT_EQ(w.Label2.Left() + w.Label2.TextWidth(w.Label2.Caption()), 200);
    EXPECT_TRUE(timer.Enabled());
    w.cbEnableUpdates.SetChecked(false);
    EXPECT_FALSE(timer.Enabled());

    // A call that is not set up disables and unticks the box, which stops the timer.
    w.cbEnableUpdates.SetChecked(true);
    w.CanFetch = false;
    w.FormShow();
    EXPECT_FALSE(w.cbEnableUpdates.Enabled());
    EXPECT_FALSE(timer.Enabled());
}

}  // namespace
