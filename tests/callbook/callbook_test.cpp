// The call-book look-up: the services' answers read as tables, and the
// look-up through the whole program (simulated radio) against a local
// server that answers as QRZ.com or HamQTH do, counts logins and lets its
// session expire on demand.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "app/main_form.h"
#include "callbook/callbook.h"
#include "callbook/callbook_answer.h"
#include "entry/contact_entry.h"
#include "support/app_fixture.h"
#include "support/http_server.h"

namespace {

using callbook::Answer;
using Kind = callbook::Answer::Kind;

std::string QrzSession(const std::string& inner) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<QRZDatabase version=\"1.34\" "
           "xmlns=\"http://xmldata.qrz.com\">\n" +
           inner + "\n</QRZDatabase>\n";
}

std::string QrzCallsign(const std::string& call, const std::string& fname, const std::string& city,
                        const std::string& grid, const std::string& country,
                        const std::string& key) {
    return QrzSession("<Callsign>\n<call>" + call + "</call>\n<fname>" + fname +
                      "</fname>\n<name>Meier</name>\n<addr1>Hauptstr. 1</addr1>\n<addr2>" + city +
                      "</addr2>\n<country>" + country + "</country>\n<dxcc>230</dxcc>\n<grid>" +
                      grid + "</grid>\n</Callsign>\n<Session>\n<Key>" + key +
                      "</Key>\n<Count>12</Count>\n<SubExp>non-subscriber</SubExp>\n<GMTime>Sat "
                      "Jan  2 09:00:00 2027</GMTime>\n</Session>");
}

std::string QrzError(const std::string& error, const std::string& key = "") {
    return QrzSession("<Session>\n" + (key.empty() ? "" : "<Key>" + key + "</Key>\n") + "<Error>" +
                      error +
                      "</Error>\n<GMTime>Sat Jan  2 09:00:00 2027</GMTime>\n"
                      "</Session>");
}

std::string HamQth(const std::string& inner) {
    return "<?xml version=\"1.0\"?>\n<HamQTH version=\"2.7\" xmlns=\"https://www.hamqth.com\">\n" +
           inner + "\n</HamQTH>\n";
}

TEST(CallbookAnswers, BothServicesShapesRead) {
    struct Case {
        callbook::Service service;
        std::string xml;
        Kind what;
        std::string key;
        callbook::Station station;
    } cases[] = {
        {callbook::Service::Qrz,
         QrzSession("<Session>\n<Key>2331uf894c4bd29f3923f3bacf02c532d7bd9</Key>\n<Count>123</"
                    "Count>\n<SubExp>Wed Jan 1 12:34:03 2013</SubExp>\n</Session>"),
         Kind::Session,
         "2331uf894c4bd29f3923f3bacf02c532d7bd9",
         {}},
        {callbook::Service::Qrz,
         QrzCallsign("DL1ABC", "Fritz", "Berlin", "JO62QM", "Germany", "k1"),
         Kind::Found,
         "k1",
         {"DL1ABC", "Fritz", "Berlin", "JO62QM", "Germany"}},
        {callbook::Service::Qrz, QrzError("Not found: XX1XX", "k1"), Kind::NotFound, "k1", {}},
        {callbook::Service::Qrz, QrzError("Session Timeout"), Kind::Expired, "", {}},
        {callbook::Service::Qrz, QrzError("Invalid session key"), Kind::Expired, "", {}},
        {callbook::Service::Qrz, QrzError("Username/password incorrect"), Kind::BadLogin, "", {}},
        {callbook::Service::Qrz, QrzError("Connection refused"), Kind::Failed, "", {}},
        {callbook::Service::Qrz, "<html>Service unavailable</html>", Kind::Failed, "", {}},
        {callbook::Service::Qrz, "not xml <", Kind::Failed, "", {}},
        {callbook::Service::HamQth,
         HamQth("<session>\n<session_id>09b0ae90050be03c452ad235a1f2915ad684393c</session_id>\n"
                "</session>"),
         Kind::Session,
         "09b0ae90050be03c452ad235a1f2915ad684393c",
         {}},
        {callbook::Service::HamQth,
         HamQth("<search>\n<callsign>ok2cqr</callsign>\n<nick>Petr</nick>\n<qth>Neratovice</"
                "qth>\n<country>Czech Republic</country>\n<adif>503</adif>\n<grid>jo70gg</"
                "grid>\n<adr_name>Petr Hlozek</adr_name>\n</search>"),
         Kind::Found,
         "",
         {"ok2cqr", "Petr", "Neratovice", "jo70gg", "Czech Republic"}},
        {callbook::Service::HamQth,
         HamQth("<session>\n<error>Callsign not found</error>\n</session>"),
         Kind::NotFound,
         "",
         {}},
        {callbook::Service::HamQth,
         HamQth("<session>\n<error>Session does not exist or expired</error>\n</session>"),
         Kind::Expired,
         "",
         {}},
        {callbook::Service::HamQth,
         HamQth("<session>\n<error>Wrong user name or password</error>\n</session>"),
         Kind::BadLogin,
         "",
         {}},
    };
    for (const Case& c : cases) {
        const Answer a = callbook::ParseAnswer(c.service, c.xml);
        EXPECT_EQ(a.What, c.what) << c.xml;
        EXPECT_EQ(a.Key, c.key) << c.xml;
        EXPECT_EQ(a.Found, c.station) << c.xml;
    }
}

TEST(CallbookAnswers, AFieldNeverCarriesALineBreakOrSemicolonIntoTheLog) {
    const Answer a = callbook::ParseQrz(
        QrzCallsign("DL1ABC", "Fritz;\nDROP", "Ber\r\nlin", "JO62QM", "Germany", "k"));
    EXPECT_EQ(a.Found.Name, "Fritz  DROP");
    EXPECT_EQ(a.Found.Qth, "Ber lin");
}

TEST(CallbookAnswers, PortableCallsLeaveTheirBaseCall) {
    struct Case {
        const char* call;
        const char* base;
    } cases[] = {{"EA8/DL1ABC/P", "DL1ABC"},
                 {"DL1ABC/P", "DL1ABC"},
                 {"W1/G3ABC", "G3ABC"},
                 {"DL1ABC", "DL1ABC"},
                 {"DL1ABC/MM", "DL1ABC"}};
    for (const Case& c : cases) EXPECT_EQ(callbook::BaseCall(c.call), c.base) << c.call;
}

TEST(CallbookAnswers, TheLoginEscapesWhatItCarries) {
    EXPECT_EQ(callbook::LoginUrl(callbook::Service::Qrz, "https://xmldata.qrz.com/xml/current/",
                                 "dl9tst", "a;b&c d"),
              "https://xmldata.qrz.com/xml/current/?username=dl9tst;password=a%3Bb%26c+d;agent="
              "Tarvo");
    EXPECT_EQ(callbook::LookupUrl(callbook::Service::HamQth, "https://www.hamqth.com/xml.php",
                                  "sid", "EA8/DL1ABC/P"),
              "https://www.hamqth.com/xml.php?id=sid&callsign=EA8%2FDL1ABC%2FP&prg=Tarvo");
}

// A call book of three stations on a local server, in the service's shape.
class FakeCallbook {
public:
    explicit FakeCallbook(callbook::Service s) : service_(s) {
        server.SetHandler([this](const std::string& t) { return Answer(t); });
    }
    test_support::HttpServer server;
    std::atomic<int> logins{0}, lookups{0};
    std::string password = "pw;1";
    // Ends the session: the next look-up is told so.
    void Expire() {
        std::lock_guard<std::mutex> l(mu_);
        key_ = "none";
    }
    // Answers for this call wait this long.
    void Delay(const std::string& call, int ms) {
        std::lock_guard<std::mutex> l(mu_);
        slow_call_ = call;
        slow_ms_ = ms;
    }

private:
    static std::string Param(const std::string& t, const std::string& name) {
        for (const std::string sep : {"?", ";", "&"}) {
            const std::size_t at = t.find(sep + name + "=");
            if (at == std::string::npos) continue;
            const std::size_t from = at + sep.size() + name.size() + 1;
            return t.substr(from, t.find_first_of(";&", from) - from);
        }
        return {};
    }
    std::pair<int, std::string> Answer(const std::string& t) {
        const bool qrz = service_ == callbook::Service::Qrz;
        const std::string user = Param(t, qrz ? "username" : "u");
        if (!user.empty()) {
            ++logins;
            if (user != "dl9tst" || Param(t, qrz ? "password" : "p") != "pw%3B1")
                return {200, qrz ? QrzError("Username/password incorrect")
                                 : HamQth("<session><error>Wrong user name or password</error>"
                                          "</session>")};
            std::lock_guard<std::mutex> l(mu_);
            key_ = "key" + std::to_string(logins.load());
            return {200, qrz ? QrzSession("<Session><Key>" + key_ + "</Key></Session>")
                             : HamQth("<session><session_id>" + key_ + "</session_id></session>")};
        }
        ++lookups;
        std::string call = Param(t, "callsign");
        for (std::size_t p; (p = call.find("%2F")) != std::string::npos;) call.replace(p, 3, "/");
        std::string key;
        int wait = 0;
        {
            std::lock_guard<std::mutex> l(mu_);
            key = key_;
            if (call == slow_call_) wait = slow_ms_;
        }
        if (wait) std::this_thread::sleep_for(std::chrono::milliseconds(wait));
        if (Param(t, qrz ? "s" : "id") != key)
            return {200, qrz ? QrzError("Session Timeout")
                             : HamQth("<session><error>Session does not exist or expired</error>"
                                      "</session>")};
        struct Known {
            const char *call, *name, *qth, *grid, *country;
        } const known[] = {{"DL1ABC", "Fritz", "Berlin", "JO62QM", "Germany"},
                           {"G4XYZ", "John", "Leeds", "IO93FT", "England"},
                           {"OK2CQR", "Petr", "Neratovice", "JO70GG", "Czech Republic"}};
        for (const Known& k : known) {
            if (call != k.call) continue;
            if (qrz) return {200, QrzCallsign(k.call, k.name, k.qth, k.grid, k.country, key)};
            return {200, HamQth(std::string("<search><callsign>") + k.call + "</callsign><nick>" +
                                k.name + "</nick><qth>" + k.qth + "</qth><country>" + k.country +
                                "</country><grid>" + k.grid + "</grid></search>")};
        }
        return {200, qrz ? QrzError("Not found: " + call, key)
                         : HamQth("<session><error>Callsign not found</error></session>")};
    }

    callbook::Service service_;
    std::mutex mu_;
    std::string key_ = "none";
    std::string slow_call_;
    int slow_ms_ = 0;
};

class CallbookLookup : public test_support::AppFixture {
protected:
    void StartWith(callbook::Service s, const std::string& password = "pw;1") {
        book = std::make_unique<FakeCallbook>(s);
        std::string settings = std::string(
                                   "<My_Call Value=\"DL9TST\"/><Radio Value=\"Elecraft "
                                   "K3\"/><Lookup_Service Value=\"") +
                               callbook::ServiceName(s) +
                               "\"/><Lookup_User Value=\"dl9tst\"/><Lookup_Password Value=\"" +
                               password + "\"/><Lookup_URL Value=\"http://" +
                               book->server.Address() + "/xml/current/\"/>";
        useFakePort = false;
        Start(Conf(settings), {"--simulate"});
        ASSERT_TRUE(created);
        main().btnConnect.Click();
        // The program's clock ticks while the simulator answers in real time.
        for (int i = 0; i < 100 && !app->Link.Connected; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            Tick();
        }
        ASSERT_TRUE(app->Link.Connected);
    }
    // The operator types a call and leaves the field.
    void LeaveCall(const std::string& call) {
        main().edCall.SetText(call);
        main().edCall.OnExit();
    }
    std::unique_ptr<FakeCallbook> book;
};

TEST_F(CallbookLookup, TheAnswerFillsOnlyTheEmptyFieldsAndIsKept) {
    StartWith(callbook::Service::Qrz);
    main().edName.SetText("Fritzi");  // typed by the operator
    LeaveCall("DL1ABC");
    ASSERT_TRUE(ui.PumpUntil([&] { return !main().edQTH.Text().empty(); }));
    EXPECT_EQ(main().edName.Text(), "Fritzi");
    EXPECT_EQ(main().edQTH.Text(), "Berlin");
    EXPECT_EQ(main().edGrid.Text(), "JO62QM");
    EXPECT_EQ(main().StatusBar.Caption(), "DL1ABC: Fritz, Germany (QRZ.com)");
    // The simulated radio's frequency came in as the call was left.
    EXPECT_FALSE(main().edFreq.Text().empty());
    EXPECT_EQ(book->logins, 1);
    EXPECT_EQ(book->lookups, 1);

    // Asked again: from the cache, no request.
    main().edQTH.SetText("");
    LeaveCall("DL1ABC");
    EXPECT_EQ(main().edQTH.Text(), "Berlin");
    EXPECT_EQ(book->lookups, 1);

    // Not in the book: said quietly, no box.
    LeaveCall("XX1XX");
    ASSERT_TRUE(ui.PumpUntil([&] { return main().StatusBar.Caption() == "Not found: XX1XX"; }));
    EXPECT_TRUE(ui.Messages.empty()) << ui.LastMessage();
    EXPECT_EQ(book->logins, 1);
}

TEST_F(CallbookLookup, ALateAnswerForAnEarlierCallIsDropped) {
    StartWith(callbook::Service::Qrz);
    book->Delay("DL1ABC", 400);
    LeaveCall("DL1ABC");
    // The next call is typed before the answer is back.
    main().edCall.SetText("G4XYZ");
    ASSERT_TRUE(ui.PumpUntil([&] { return book->lookups == 1; }));
    ui.PumpUntil([&] { return false; }, 700);
    EXPECT_EQ(main().edName.Text(), "");
    EXPECT_EQ(main().edQTH.Text(), "");

    // Left for a newer call while the older one is still asked: only the newer fills.
    book->Delay("OK2CQR", 400);
    main().edCall.SetText("OK2CQR");
    main().edCall.OnExit();
    main().edCall.SetText("G4XYZ");
    main().edCall.OnExit();
    ASSERT_TRUE(ui.PumpUntil([&] { return !main().edQTH.Text().empty(); }));
    ui.PumpUntil([&] { return false; }, 700);
    EXPECT_EQ(main().edName.Text(), "John");
    EXPECT_EQ(main().edQTH.Text(), "Leeds");
}

TEST_F(CallbookLookup, AnExpiredSessionLogsInOnceAgain) {
    StartWith(callbook::Service::HamQth);
    LeaveCall("OK2CQR");
    ASSERT_TRUE(ui.PumpUntil([&] { return main().edName.Text() == "Petr"; }));
    EXPECT_EQ(book->logins, 1);
    book->Expire();
    app->Entry->NewContact();
    LeaveCall("G4XYZ");
    ASSERT_TRUE(ui.PumpUntil([&] { return main().edName.Text() == "John"; }));
    EXPECT_EQ(book->logins, 2);
    EXPECT_EQ(main().StatusBar.Caption(), "G4XYZ: John, England (HamQTH)");
}

TEST_F(CallbookLookup, APortableCallIsTriedWholeThenAsItsBaseCall) {
    StartWith(callbook::Service::Qrz);
    LeaveCall("EA8/DL1ABC/P");
    ASSERT_TRUE(ui.PumpUntil([&] { return main().edName.Text() == "Fritz"; }));
    EXPECT_EQ(book->lookups, 2);
    const auto targets = book->server.Targets();
    EXPECT_NE(targets[1].find("callsign=EA8%2FDL1ABC%2FP"), std::string::npos);
    EXPECT_NE(targets[2].find("callsign=DL1ABC"), std::string::npos);
}

TEST_F(CallbookLookup, AWrongPasswordIsSaidOnceUntilTheSettingsChange) {
    StartWith(callbook::Service::Qrz, "wrong");
    LeaveCall("DL1ABC");
    ASSERT_TRUE(ui.PumpUntil([&] { return !ui.Messages.empty(); }));
    EXPECT_EQ(ui.LastMessage(),
              "QRZ.com refused the login: Username/password incorrect. Look-ups stop until the "
              "settings change.");
    EXPECT_EQ(ui.LastMessage().find("wrong"), std::string::npos);
    LeaveCall("G4XYZ");
    ui.PumpUntil([&] { return false; }, 300);
    EXPECT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(book->logins, 1);

    app->Settings.Lookup_Password = "pw;1";
    LeaveCall("G4XYZ");
    ASSERT_TRUE(ui.PumpUntil([&] { return main().edName.Text() == "John"; }));
    EXPECT_EQ(book->logins, 2);
    EXPECT_EQ(ui.Messages.size(), 1u);
}

TEST_F(CallbookLookup, InContestModeOnlyWhenAsked) {
    StartWith(callbook::Service::Qrz);
    app->Settings.Contest_mode = true;
    LeaveCall("DL1ABC");
    ui.PumpUntil([&] { return false; }, 300);
    EXPECT_EQ(book->logins, 0);
    app->Settings.Lookup_In_Contest = true;
    LeaveCall("DL1ABC");
    ASSERT_TRUE(ui.PumpUntil([&] { return main().edName.Text() == "Fritz"; }));
}

}  // namespace
