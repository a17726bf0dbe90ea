/*
 * Checks the eQSL upload from the text it builds to the window that reports on it. The early tests
 * call the pure steps directly: building the ADIF document, encoding it into a URL and picking the
 * answer out of a reply. Later ones run SendEQSL against a local HttpServer whose mode is set
 * before each request, then the rule that decides whether to send at all. The last test drives
 * EqslUploader, whose results arrive while the test pumps the headless application.
 */
#include "exchange/eqsl.h"

#include <chrono>
#include <gtest/gtest.h>

#include "logbook/log_record.h"
#include "support/http_server.h"
#include "ui/form.h"
#include "ui/headless.h"

namespace {

using exchange::EqslAccount;
using exchange::EqslContact;
using test_support::HttpServer;

// The frequency is in Hz and comes out as a band: 14070000 gives <BAND:3>20m. The slash in the
// call makes the URL encoding visible, since it must become %2F.
EqslContact Contact() { return {"AB1CD/P", "20261221", "143005", "14070000", "BPSK31", "599"}; }

// Each tag carries the length of its value, blanks included, so "se cret" is announced as 7.
TEST(Eqsl, TheRequestIsTheDocumentEncodedForTheQuery) {
    EqslAccount acc{"DL1XYZ", "se cret", "http://127.0.0.1:1"};
    EXPECT_EQ(
        exchange::EqslDocument(acc, Contact()),
        "Tarvo v2.0 <ADIF_VER:4>1.00<EQSL_USER:6>DL1XYZ<EQSL_PSWD:7>se cret<EOH><CALL:7>AB1CD/P"
        "<QSO_DATE:8>20261221<TIME_ON:6>143005<BAND:3>20m<MODE:6>BPSK31<RST_SENT:3>599"
        "<LOG_PGM:5>Tarvo<EOR>");
    acc.Password.clear();  // an empty password leaves the field out
    // With the password cleared the whole EQSL_PSWD tag is gone, not written with length 0. In the
    // query a blank becomes '+', while '<', ':', '>' and '/' become %3C, %3A, %3E and %2F.
    EXPECT_EQ(exchange::EqslRequestUrl(acc, Contact()),
              "http://127.0.0.1:1/qslcard/importADIF.cfm?ADIFData=Tarvo+v2.0+%3CADIF_VER%3A4%3E1.00"
              "%3CEQSL_USER%3A6%3EDL1XYZ%3CEOH%3E%3CCALL%3A7%3EAB1CD%2FP%3CQSO_DATE%3A8%3E20261221"
              "%3CTIME_ON%3A6%3E143005%3CBAND%3A3%3E20m%3CMODE%3A6%3EBPSK31%3CRST_SENT%3A3%3E599"
              "%3CLOG_PGM%3A5%3ETarvo%3CEOR%3E");
    // Fixes which punctuation passes unencoded. '~' does not, and a byte above 0x7F is escaped as
    // that single byte, so \xE9 gives %E9.
    EXPECT_EQ(exchange::URLEncode("a b!$'()*-.@_~/%\xE9"), "a+b!$'()*-.@_%7E%2F%25%E9");
}

// Blank lines and a repeated body line are skipped, in either letter case, and the trailing <BR>
// and blanks are cut off. With no body line, or nothing but blanks after it, the reply comes back
// unchanged.
TEST(Eqsl, TheAnswerIsTheFirstLineAfterTheBody) {
    const std::pair<const char*, const char*> cases[] = {
        {"<HTML>\r\n<BODY>\r\n<body>\r\n\r\n  Result: 1 out of 1 records added<BR>  \r\n</BODY>",
         "Result: 1 out of 1 records added"},
        {"<html>\n<BODY>\n\nError: No match on eQSL_User/eQSL_Pswd<BR>\nmore",
         "Error: No match on eQSL_User/eQSL_Pswd"},
        {"no body here, 1 records added", "no body here, 1 records added"},
        {"<BODY>\n  \n", "<BODY>\n  \n"},
    };
    for (auto [body, answer] : cases) EXPECT_EQ(exchange::EqslAnswer(body), answer) << body;
}

TEST(Eqsl, SendAgainstAServer) {
    HttpServer server;
    EqslAccount acc{"DL1XYZ", "pw", "http://" + server.Address()};
    platform::HttpClient http({2000, 3000, exchange::kEqslReplyCap, false, true});

    server.Set(HttpServer::Mode::Answer,
               "<HTML><HEAD></HEAD>\n<BODY>\nResult: 1 out of 1 records added<BR>\n</BODY>\n");
    EXPECT_TRUE(exchange::SendEQSL(http, acc, Contact()).Sent);
    // An ASSERT, because the next check indexes the list and must not run on an empty one.
    ASSERT_EQ(server.Targets().size(), 1u);
    // The server sees the path and query without scheme and host, so the service address is cut
    // off the front of the full URL.
    EXPECT_EQ(server.Targets()[0],
              exchange::EqslRequestUrl(acc, Contact()).substr(acc.ServiceUrl.size()));

    server.Set(HttpServer::Mode::Answer, "<BODY>\nError: Duplicate<BR>\n");
    EXPECT_EQ(exchange::SendEQSL(http, acc, Contact()).Message, "Server replied: Error: Duplicate");
    // Success is recognised inside the answer and does not need the exact "Result: 1 out of 1"
    // wording.
    server.Set(HttpServer::Mode::Answer, "1 records added, no body line");
    EXPECT_TRUE(exchange::SendEQSL(http, acc, Contact()).Sent);
    // The success text has already arrived when the connection ends, yet a broken reply must count
    // as a failure; otherwise a contact could be marked sent on half an answer.
    server.Set(HttpServer::Mode::CloseMidReply, "<BODY>\nResult: 1 out of 1 records added\n");
    EXPECT_EQ(exchange::SendEQSL(http, acc, Contact()).Message, "Data transmission error");

    // An endless reply is read up to the cap and ends there.
    server.Set(HttpServer::Mode::Endless);
    const exchange::EqslOutcome big = exchange::SendEQSL(http, acc, Contact());
    EXPECT_FALSE(big.Sent);
    // The length shows that the reply was kept up to exactly kEqslReplyCap bytes and reported
    // after the prefix without further cutting.
    EXPECT_EQ(big.Message.size(), std::string("Server replied: ").size() + exchange::kEqslReplyCap);

    const auto start = std::chrono::steady_clock::now();
    server.Set(HttpServer::Mode::Silent);
    EXPECT_EQ(exchange::SendEQSL(http, acc, Contact()).Message, "Data transmission error");
    // Measured on the wall clock: the request to the silent server has to end by its own time-out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));

    EqslAccount dead{"DL1XYZ", "pw", "http://127.0.0.1:1"};
    EXPECT_EQ(exchange::SendEQSL(http, dead, Contact()).Message, "Data transmission error");
}

// The password rides in the request's query: it goes out over HTTPS only,
// or over plain HTTP to this computer (the tests' own server).
TEST(Eqsl, APasswordNeverTravelsInClearText) {
    // The decision rests on the parsed host, not on how the address begins: 127.0.0.1.example
    // starts like a loopback address but is an ordinary name. The scheme is matched in either
    // letter case, and an unclosed IPv6 bracket or a missing scheme is refused.
    const std::pair<const char*, bool> cases[] = {
        {"https://www.eqsl.cc", true},
        {"HTTPS://eqsl.example:8443/", true},
        {"http://127.0.0.1:8080", true},
        {"http://127.12.0.9", true},
        {"http://localhost:99/", true},
        {"http://[::1]:80", true},
        {"http://www.eqsl.cc", false},
        {"http://127.0.0.1.example", false},
        {"http://127.0.0.1@eqsl.example", false},  // the host is after the '@'
        {"http://localhost.example/", false},
        {"http://[::1", false},
        {"ftp://127.0.0.1", false},
        {"www.eqsl.cc", false},
    };
    for (const auto& [url, safe] : cases)
        EXPECT_EQ(exchange::EqslAddressKeepsPasswordSafe(url), safe) << url;

    // Refused before anything goes out: a server that is there sees nothing.
    HttpServer server;
    server.Set(HttpServer::Mode::Answer, "<BODY>\nResult: 1 out of 1 records added<BR>\n");
    platform::HttpClient http({2000, 3000, exchange::kEqslReplyCap, false, true});
    const EqslAccount plain{"DL1XYZ", "pw", "http://eqsl.example"};
    const exchange::EqslOutcome o = exchange::SendEQSL(http, plain, Contact());
    EXPECT_FALSE(o.Sent);
    EXPECT_EQ(o.Message,
              "The eQSL address http://eqsl.example is not an HTTPS address: the "
              "password would travel in clear text. Not sent.");
    // The message quotes the address but must not quote the password. "pw" does not occur in the
    // word "password", so the search is meaningful.
    EXPECT_EQ(o.Message.find("pw"), std::string::npos);
    // The same server through a name that is no loopback name.
    const EqslAccount dressed{"DL1XYZ", "pw", "http://user@" + server.Address()};
    EXPECT_TRUE(exchange::SendEQSL(http, dressed, Contact()).Sent);  // 127.0.0.1 after the '@'
    // Here the server's own address stands before the '@' and is merely the user part; the host is
    // eqsl.example.
    const EqslAccount disguised{"DL1XYZ", "pw", "http://" + server.Address() + "@eqsl.example"};
    EXPECT_FALSE(exchange::SendEQSL(http, disguised, Contact()).Sent);
    // One request in total: the one with user@ in front of the loopback host. Both refused sends
    // left no trace on the server.
    EXPECT_EQ(server.Targets().size(), 1u);
}

// Choice 0 sends nothing, 1 sends without asking and 2 asks each time. Choice 3 asks when the log
// holds an eQSL already sent to that call on the same band and mode, and otherwise sends at once.
// An unlisted choice such as 7 sends nothing, even though the answer would be yes.
TEST(Eqsl, ShouldSendByTheChoice) {
    using logbook::field::Call;
    logbook::TLogItems sent{};
    sent[Call] = "DL1ABC";
    // The log keeps Hz while the cases pass MHz, so the two are compared by band: 14070000 and
    // "14.080" are both 20m, "7.040" is not.
    sent[logbook::field::Freq] = "14070000";
    sent[logbook::field::Mode] = "BPSK31";
    sent[logbook::field::EqslSent] = "20261220";
    const logbook::LogList log = {logbook::JoinLogItems(sent)};
    std::vector<std::string> asked;
    bool answer = false;
    // Captures by reference, so the loop can change the answer and empty the list of questions
    // between cases.
    const auto ask = [&](const std::string& q) {
        asked.push_back(q);
        return answer;
    };
    struct Case {
        int choice;
        bool contest;
        const char* freq;
        const char* mode;
        bool answer, send, asks;
    } cases[] = {
        {0, false, "14.070", "BPSK31", true, false, false},
        {1, false, "14.070", "BPSK31", false, true, false},
        {2, false, "7.035", "CW", true, true, true},
        {2, false, "7.035", "CW", false, false, true},
        {3, false, "14.080", "BPSK31", false, false, true},  // same band and mode, already sent
        {3, false, "7.040", "BPSK31", false, true, false},   // a new band
        {3, false, "14.080", "RTTY", false, true, false},    // a new mode
        {3, true, "14.080", "BPSK31", false, true, false},   // contest
        {7, false, "14.080", "BPSK31", true, false, false},
    };
    for (const Case& c : cases) {
        asked.clear();
        answer = c.answer;
        EXPECT_EQ(exchange::ShouldSendEQSL(c.choice, c.contest, "DL1ABC", c.freq, c.mode, log, ask),
                  c.send)
            << c.choice << " " << c.freq << " " << c.mode;
        EXPECT_EQ(!asked.empty(), c.asks) << c.choice << " " << c.freq;
        if (!asked.empty()) {
            EXPECT_EQ(asked[0], "Send eQSL for contact with DL1ABC ?");
        }
    }
}

TEST(Eqsl, UploadsRunOffTheMainThreadAndReportOnIt) {
    HttpServer server;
    ui::HeadlessApplication ui;
    exchange::EqslAccount acc{"DL1XYZ", "pw", "http://" + server.Address()};
    // Declared outside the block because OnSent writes to it; it must outlive the uploader.
    std::vector<std::string> sent;
    {
        exchange::EqslUploader up(ui);
        // Shortens the time-out, which bounds both the silent case and the wait when the uploader
        // is destroyed.
        up.Options.TotalTimeoutMs = 1500;
        up.OnSent = [&](const EqslContact& c) { sent.push_back(c.Call); };
        server.Set(HttpServer::Mode::Answer, "<BODY>\n1 records added\n");
        up.Start(acc, Contact());
        // The result is delivered through the application's queue, so the test has to pump before
        // OnSent can run.
        ASSERT_TRUE(ui.PumpUntil([&] { return !sent.empty(); }));
        EXPECT_EQ(sent[0], "AB1CD/P");

        // A server that never answers: the window's timers keep running
        // until the request gives up with its message.
        server.Set(HttpServer::Mode::Silent);
        // The variable ui hides the namespace of the same name, but a name before '::' is looked
        // up among namespaces and types, so ui::Form still resolves.
        ui::Form form(ui, "f");
        ui::Timer timer(form, "t", 500);
        int ticks = 0;
        timer.OnTimer = [&] { ++ticks; };
        up.Start(acc, Contact());
        ASSERT_TRUE(ui.PumpUntil([&] {
            // Timers run on the virtual clock, so each round moves it by one timer interval while
            // the request waits in real time.
            ui.Advance(500);
            return !ui.Messages.empty();
        }));
        EXPECT_GT(ticks, 0);
        EXPECT_EQ(ui.Messages.back().Text, "Data transmission error");
        EXPECT_EQ(ui.Messages.back().Caption, "eQSL error");
        // Closing while an upload is under way waits at most for its time-out.
        up.Start(acc, Contact());
    }
    // Still the one contact from the first upload: neither the timed-out request nor the one cut
    // short by closing reported success.
    EXPECT_EQ(sent.size(), 1u);
}

}  // namespace
