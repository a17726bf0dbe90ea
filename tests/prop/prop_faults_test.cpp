// The propagation fetch against a server of the test on 127.0.0.1 that fails
// it: silent after the request, a reply cut in the middle, an endless body of
// up to 100 MB. The figures of the last good reply stay, the fetch ends
// within its time-out, and the next good reply is taken.
#include <gtest/gtest.h>

#include <chrono>

#include "prop/prop_reply.h"
#include "prop/propagation.h"
#include "support/jobs.h"
#include "support/http_server.h"
#include "ui/headless.h"

namespace {

using test_support::HttpServer;

TEST(PropagationFaults, ABrokenReplyKeepsTheLastFiguresAndTheNextReplyIsTaken) {
    HttpServer server;
    ui::HeadlessApplication ui;
    platform::JobRunner jobs{test_support::PostTo(ui)};
    ui::Form form{ui, "frmMain"};
    ui::Timer timer{form, "Update_Timer", prop::kFirstFetchMs, true};
    prop::Propagation service{jobs, timer};
    service.Request = [&] { return prop::PropRequest{server.Address(), "DL1ABC", "Elecraft K3"}; };
    service.PutOff = [] { return false; };
    int done = 0;
    service.OnDone = [&] { ++done; };
    service.Options.TotalTimeoutMs = 1500;

    server.Set(HttpServer::Mode::Answer, "2.05|x|01 Jan|120|140|5^|2v|1|2|3|Spoor|Quiet|");
    ui.Advance(prop::kFirstFetchMs);
    ASSERT_TRUE(ui.PumpUntil([&] { return done == 1; }));

    for (const HttpServer::Mode mode :
         {HttpServer::Mode::Silent, HttpServer::Mode::CloseMidReply, HttpServer::Mode::Endless}) {
        SCOPED_TRACE(static_cast<int>(mode));
        server.Set(mode, "2.06|y|02 Jan|99|99|1^|1v|0|0|0|Dark|Storm|");
        const std::size_t asked = server.Targets().size();
        const auto start = std::chrono::steady_clock::now();
        const int before = done;
        ui.Advance(prop::kFetchIntervalMs);
        ASSERT_TRUE(ui.PumpUntil([&] { return server.Targets().size() > asked; }));
        // Give the fetch its whole time-out and a little more to end.
        ui.PumpUntil([&] { return done > before; }, 2500);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
        EXPECT_EQ(service.Fields()[prop::SolarFlux], "140");
        EXPECT_EQ(service.Fields()[prop::Forecast], "Quiet");
        EXPECT_TRUE(timer.Enabled());
        EXPECT_EQ(timer.Interval(), prop::kFetchIntervalMs);
    }

    server.Set(HttpServer::Mode::Answer, "2.06|y|02 Jan|99|98|1^|1v|0|0|0|Dark|Storm|");
    const int before = done;
    ui.Advance(prop::kFetchIntervalMs);
    ASSERT_TRUE(ui.PumpUntil([&] { return done > before; }));
    EXPECT_EQ(service.Fields()[prop::SolarFlux], "98");
}

}  // namespace
