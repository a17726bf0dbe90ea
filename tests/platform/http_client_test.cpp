// The HTTP client against a real server on 127.0.0.1 (Python's XML-RPC
// server, which speaks HTTP/1.1 keep-alive) and against a port with nothing on it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "../fldigi/rpc_test_server.h"
#include "fldigi/xmlrpc.h"
#include "platform/http_client.h"

namespace {

// One server process serves every test of the suite, so its start-up is paid for once. When
// Start() returns a reason, it stays in why_ and SetUp skips each test with it; an empty why_
// means the server runs. The pointer is freed and cleared only after the last test.
class HttpClientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = new fldigi_test::RpcTestServer;
        why_ = server_->Start();
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    // GTEST_SKIP returns from SetUp and keeps the test body from running, so no test uses Url() of
    // a server that did not start.
    void SetUp() override {
        if (!why_.empty()) GTEST_SKIP() << "no local HTTP server: " << why_;
    }
    static std::string Call(const std::string& method, const std::string& params = {}) {
        return fldigi::RpcRequest(method, params, {});
    }
    // Static because SetUpTestSuite runs before any fixture object exists.
    static inline fldigi_test::RpcTestServer* server_ = nullptr;
    static inline std::string why_;
};

TEST_F(HttpClientTest, PostReturnsStatusAndBodyOverOneKeptConnection) {
    platform::HttpClient http;
    const std::string body = Call("echo", fldigi::RpcStringParam("abc", false));
    platform::HttpResponse first = http.Post(server_->Url(), body, "text/xml");
    ASSERT_TRUE(first.Completed) << first.Error;
    EXPECT_EQ(first.Status, 200);
    EXPECT_NE(first.Body.find("<string>abc</string>"), std::string::npos) << first.Body;
    // The client has just been made, so its first request must open a connection. The loop below
    // expects 0 for the same client and server, which shows that the connection was kept.
    EXPECT_EQ(first.NewConnections, 1);
    // A body over 1 KiB would wait for "100 Continue" if the client asked for it.
    const std::string large = Call("echo", fldigi::RpcStringParam(std::string(5000, 'x'), false));
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 3; ++i) {
        platform::HttpResponse again = http.Post(server_->Url(), large, "text/xml");
        ASSERT_TRUE(again.Completed) << again.Error;
        EXPECT_EQ(again.NewConnections, 0) << "request " << i << " opened a new connection";
    }
    // The limit covers all three requests together, so a one-second wait in any single one of them
    // breaks it.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(900));
}

TEST_F(HttpClientTest, ThisMachineIsReachedPastAProxyFromTheEnvironment) {
    // Port 9 on loopback has no listener: a request sent to this "proxy" fails.
    ::setenv("http_proxy", "http://127.0.0.1:9", 1);
    // Made after setenv, so the proxy is visible whether the client reads the environment when it
    // is built or when it sends. The variable is removed before the check, so later tests do not
    // inherit it.
    platform::HttpClient http;
    platform::HttpResponse r =
        http.Post(server_->Url(), Call("echo", fldigi::RpcIntParam(1)), "text/xml");
    ::unsetenv("http_proxy");
    EXPECT_TRUE(r.Completed) << r.Error;
}

TEST_F(HttpClientTest, GetCompletesWithTheServersStatus) {
    platform::HttpClient http;
    // The XML-RPC server answers GET with "501 Unsupported method".
    platform::HttpResponse r = http.Get(server_->Url() + "?key=secret");
    // An HTTP error status still counts as a completed exchange: Completed tells that an answer
    // arrived, Status what the server said.
    ASSERT_TRUE(r.Completed) << r.Error;
    EXPECT_EQ(r.Status, 501);
}

TEST_F(HttpClientTest, SlowAnswerEndsAtTheTotalTimeOut) {
    platform::HttpClient http({.ConnectTimeoutMs = 500, .TotalTimeoutMs = 400});
    const auto t0 = std::chrono::steady_clock::now();
    platform::HttpResponse r = http.Post(server_->Url() + "?token=hidden",
                                         Call("slow", fldigi::RpcIntParam(3)), "text/xml");
    const auto took = std::chrono::steady_clock::now() - t0;
    EXPECT_FALSE(r.Completed);
    // The limit set is 400 ms; the rest up to 1500 ms is slack for a busy machine.
    EXPECT_LT(took, std::chrono::milliseconds(1500));
    // The error text ends up in front of people, so the value from the query must not be in it,
    // while the method, the address and the cause must be.
    EXPECT_EQ(r.Error.find("hidden"), std::string::npos) << r.Error;
    EXPECT_NE(r.Error.find("POST http://127.0.0.1:"), std::string::npos) << r.Error;
    EXPECT_NE(r.Error.find("Timeout"), std::string::npos) << r.Error;
    // The client is usable again afterwards.
    platform::HttpResponse next =
        http.Post(server_->Url(), Call("echo", fldigi::RpcIntParam(5)), "text/xml");
    EXPECT_TRUE(next.Completed) << next.Error;
}

TEST_F(HttpClientTest, BodyOverTheCapIsRefused) {
    platform::HttpClient http({.MaxBodyBytes = 100000});
    // The "raw" answer is the chunk repeated: 101 times 1000 bytes is 101000, over the cap, and
    // 100 times is exactly 100000, which still fits. The cap itself is therefore an allowed size.
    const std::string chunk(1000, 'z');
    platform::HttpResponse r = http.Post(
        server_->Url(), Call("raw", fldigi::RpcStringParam(chunk, true) + fldigi::RpcIntParam(101)),
        "text/xml");
    EXPECT_FALSE(r.Completed);
    // The part read before the cap was hit is not handed out.
    EXPECT_TRUE(r.Body.empty());
    EXPECT_NE(r.Error.find("larger than 100000 bytes"), std::string::npos) << r.Error;
    platform::HttpResponse fits = http.Post(
        server_->Url(), Call("raw", fldigi::RpcStringParam(chunk, true) + fldigi::RpcIntParam(100)),
        "text/xml");
    ASSERT_TRUE(fits.Completed) << fits.Error;
    EXPECT_EQ(fits.Body.size(), 100000u);
}

TEST(HttpClient, NothingListeningIsAnErrorWithTheAddress) {
    platform::HttpClient http({.ConnectTimeoutMs = 500, .TotalTimeoutMs = 1000});
    // Port 9 (discard) has no listener on a test machine's loopback.
    platform::HttpResponse r = http.Get("http://user:pw@127.0.0.1:9/x?q=1");
    EXPECT_FALSE(r.Completed);
    // rfind with position 0 can match only at the start, so this is a prefix test. The name, the
    // password and the query of the requested URL are gone from the text.
    EXPECT_EQ(r.Error.rfind("GET http://127.0.0.1:9/x: ", 0), 0u) << r.Error;
}

TEST(HttpClient, UrlForDisplayDropsQueryAndUserInformation) {
    // Pairs of input and expected text. An @ counts as the end of user information only before the
    // first slash of the path, so the one in "/p@q" stays. A URL without a scheme still loses its
    // query.
    const std::pair<const char*, const char*> cases[] = {
        {"http://127.0.0.1:7362/RPC2", "http://127.0.0.1:7362/RPC2"},
        {"https://h.example/a/b?user=x&password=y", "https://h.example/a/b"},
        {"http://u:p@h.example/path#frag", "http://h.example/path"},
        {"http://h.example/p@q", "http://h.example/p@q"},
        {"http://u@h.example", "http://h.example"},
        {"h.example/x?y", "h.example/x"},
    };
    for (const auto& [in, want] : cases) EXPECT_EQ(platform::UrlForDisplay(in), want) << in;
}

TEST(HttpClient, APasswordGoesOnlyOverHttpsOrToThisMachine) {
    // The scheme is compared without regard to case, and the host must match as a whole: a longer
    // name that merely begins with the loopback address is false. What stands before an @ is not
    // the host, so the two rows with an @ give opposite results.
    const std::pair<const char*, bool> cases[] = {
        {"https://lotw.example.org/lotwuser", true},
        {"HTTPS://xmldata.example.com/xml/", true},
        {"http://127.0.0.1:8080/x", true},
        {"http://localhost/x", true},
        {"http://[::1]:99/x", true},
        {"http://lotw.example.org/lotwuser", false},
        {"http://127.0.0.1.example.org/x", false},
        {"http://127.0.0.1@evil.example/x", false},
        {"http://evil.example@127.0.0.1/x", true},
        {"ftp://127.0.0.1/x", false},
        {"lotw.example.org", false},
    };
    for (const auto& [url, safe] : cases) EXPECT_EQ(platform::KeepsSecretSafe(url), safe) << url;
}

}  // namespace
