// The online services inside the whole program: an upload after a save that
// marks the record, and a propagation reply reaching the main window.
#include "exchange/eqsl.h"
#include "prop/propagation.h"

#include "logbook/logbook_support.h"
#include "logbook/log_record.h"
#include "support/http_server.h"

namespace {

using test_support::HttpServer;

class OnlineServices : public log_test::LogbookApp {
protected:
    HttpServer server;
};

TEST_F(OnlineServices, ASavedContactIsUploadedAndMarkedSent) {
    server.Set(HttpServer::Mode::Answer, "<BODY>\nResult: 1 out of 1 records added<BR>\n");
    StartWith(
        "<My_Call Value=\"DL9TST\"/><Auto_eQSL Value=\"1\"/><eQSL_Call Value=\"DL9TST\"/>"
        "<eQSL_Password Value=\"pw\"/><eQSL_URL Value=\"http://" +
        server.Address() + "\"/>");
    FillValidContact("G4XYZ");
    app->Entry->SaveContact();
    ASSERT_TRUE(ui.PumpUntil([&] { return main().StatusBar.Caption() == "eQSL sent."; }));
    const logbook::TLogItems r = logbook::SplitLogLine(LogText().substr(0, LogText().find('\n')));
    EXPECT_EQ(r[logbook::field::Call], "G4XYZ");
    EXPECT_EQ(r[logbook::field::EqslSent].size(), 8u);
    ASSERT_EQ(server.Targets().size(), 1u);
    EXPECT_NE(server.Targets()[0].find(
                  "%3CCALL%3A5%3EG4XYZ%3CQSO_DATE%3A8%3E20120405%3CTIME_ON%3A6%3E143000"),
              std::string::npos)
        << server.Targets()[0];
}

TEST_F(OnlineServices, ARefusedUploadLeavesTheRecordAsItWas) {
    server.Set(HttpServer::Mode::Answer, "<BODY>\nError: No match on eQSL_User/eQSL_Pswd\n");
    StartWith("<My_Call Value=\"DL9TST\"/><Auto_eQSL Value=\"1\"/><eQSL_URL Value=\"http://" +
              server.Address() + "\"/>");
    FillValidContact("G4XYZ");
    app->Entry->SaveContact();
    ASSERT_TRUE(ui.PumpUntil([&] { return !ui.Messages.empty(); }));
    EXPECT_EQ(ui.Messages.back().Text, "Server replied: Error: No match on eQSL_User/eQSL_Pswd");
    EXPECT_EQ(ui.Messages.back().Caption, "eQSL error");
    EXPECT_EQ(logbook::SplitLogLine(LogText())[logbook::field::EqslSent], "");
}

TEST_F(OnlineServices, APropagationReplyReachesTheMainWindow) {
    server.Set(HttpServer::Mode::Answer, "2.05|x|01 Jan|120|140|5^|2v|1|2|3|Dfair|Quiet|");
    StartWith(
        "<My_Call Value=\"DL9TST\"/><Radio Value=\"Elecraft K3\"/><Update_Check Value=\"True\"/>"
        "<Update_Host Value=\"" +
        server.Address() + "\"/>");
    EXPECT_EQ(main().btnProp.Hint(), "Waiting for update");
    ui.Advance(prop::kFirstFetchMs);
    ASSERT_TRUE(ui.PumpUntil([&] { return main().btnProp.Hint() != "Waiting for update"; }));
    EXPECT_EQ(main().btnProp.Hint(), "SSN: 120 SF: 140 A: 5^ K: 2v Condx: Dfair");
    EXPECT_EQ(main().btnProp.Tag, 1);
    EXPECT_EQ(main().btnProp.Picture(), app->ShippedFiles + "prop/sun1.png");
    EXPECT_EQ(main().StatusBar.Caption(), ">> Tarvo version 2.05 now available for download <<");
    EXPECT_EQ(main().Update_Timer.Interval(), prop::kFetchIntervalMs);
}

}  // namespace
