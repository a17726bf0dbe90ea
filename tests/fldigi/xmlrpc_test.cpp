// The XML-RPC client: request bytes, the response reader as tables, the bad
// bodies, and the whole path against Python's XML-RPC server on 127.0.0.1.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <string>

#include "fldigi/xmlrpc.h"
#include "platform/http_client.h"
#include "rpc_test_server.h"

namespace {

using fldigi::RpcClient;
using fldigi::RpcValue;

std::string Response(const std::string& value) {
    return "<?xml version=\"1.0\"?>\r\n<methodResponse><params><param>\r\n\t" + value +
           "\r\n</param></params></methodResponse>\r\n";
}

std::string FaultBody(const std::string& code, const std::string& text) {
    return "<?xml version=\"1.0\"?><methodResponse><fault><value><struct>"
           "<member><name>faultCode</name><value>" +
           code +
           "</value></member>"
           "<member><name>faultString</name><value>" +
           text +
           "</value></member>"
           "</struct></value></fault></methodResponse>";
}

TEST(XmlRpcRequest, ParameterElementsAndDocuments) {
    const std::pair<std::string, std::string> cases[] = {
        {fldigi::RpcIntParam(16), "<param><value><i4>16</i4></value></param>"},
        {fldigi::RpcIntParam(-1), "<param><value><i4>-1</i4></value></param>"},
        {fldigi::RpcDoubleParam(14070000.0),
         "<param><value><double>14070000</double></value></param>"},
        {fldigi::RpcDoubleParam(7035.5), "<param><value><double>7035.5</double></value></param>"},
        {fldigi::RpcDoubleParam(1296100000.25),
         "<param><value><double>1296100000.25</double></value></param>"},
        {fldigi::RpcStringParam("a&b<c>d'e\"f\xC3\xA4", false),
         "<param><value><string>a&amp;b&lt;c&gt;d&apos;e&quot;f\xC3\xA4</string></value></param>"},
        {fldigi::RpcStringParam("CQ <de>", true),
         "<param><value><base64>Q1EgPGRlPg==</base64></value></param>"},
        {fldigi::RpcStringParam("", false), "<param><value><string></string></value></param>"},
        {fldigi::RpcRequest("modem.olivia.set_tones", fldigi::RpcIntParam(16), ""),
         "<?xml version=\"1.0\"?><methodCall><methodName>modem.olivia.set_tones</methodName>"
         "<params><param><value><i4>16</i4></value></param></params></methodCall>"},
        {fldigi::RpcRequest("text.get_rx", fldigi::RpcIntParam(0), fldigi::RpcIntParam(20)),
         "<?xml version=\"1.0\"?><methodCall><methodName>text.get_rx</methodName><params>"
         "<param><value><i4>0</i4></value></param><param><value><i4>20</i4></value></param>"
         "</params></methodCall>"},
        {fldigi::RpcRequest("main.tx", "", ""),
         "<?xml version=\"1.0\"?><methodCall><methodName>main.tx</methodName></methodCall>"},
        // A second element without a first sends no parameters at all.
        {fldigi::RpcRequest("main.tx", "", fldigi::RpcIntParam(1)),
         "<?xml version=\"1.0\"?><methodCall><methodName>main.tx</methodName></methodCall>"},
    };
    for (const auto& [got, want] : cases) EXPECT_EQ(got, want);
}

TEST(XmlRpcText, EscapeUnescapeAndBase64) {
    EXPECT_EQ(fldigi::RpcUnescape("&lt;b&gt;"), "<b>");
    EXPECT_EQ(fldigi::RpcUnescape("&amp;&lt;&gt;&apos;&quot;"), "&<>'\"");
    // One pass: the operator's own "&lt;" comes back as typed, not as "<".
    EXPECT_EQ(fldigi::RpcUnescape(fldigi::RpcEscape("&lt; & &amp;")), "&lt; & &amp;");
    EXPECT_EQ(fldigi::RpcUnescape("&#60; &nbsp; &"), "&#60; &nbsp; &");

    const std::pair<std::string, std::string> b64[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {std::string(1, '\0'), "AA=="},
        {"\xFF\xFE\xFD", "//79"},
    };
    for (const auto& [plain, coded] : b64) {
        EXPECT_EQ(fldigi::Base64Encode(plain), coded);
        EXPECT_EQ(fldigi::Base64Decode(coded), plain) << coded;
    }
    EXPECT_EQ(fldigi::Base64Decode("Zm9v\nYmFy\r\n"), "foobar");  // Python breaks its lines
    for (const char* bad : {"Zm9", "Zm=v", "Z===", "Zm9v!A==", "Zg==Zg=="})
        EXPECT_FALSE(fldigi::Base64Decode(bad).has_value()) << bad;
}

struct ParseCase {
    const char* name;
    std::string body;
    std::string text;
    int integer;
    double real;
};

TEST(XmlRpcResponse, ValuesOfEveryType) {
    const ParseCase cases[] = {
        // fldigi's strings carry no type element.
        {"bare string", Response("<value>4.1.23</value>"), "4.1.23", INT_MAX, 0},
        {"typed string", Response("<value><string>BPSK31</string></value>"), "BPSK31", INT_MAX, 0},
        {"entities", Response("<value>&lt;b&gt; &amp; x</value>"), "<b> & x", INT_MAX, 0},
        {"typed entities", Response("<value><string>&lt;b&gt;</string></value>"), "<b>", INT_MAX,
         0},
        {"empty string", Response("<value><string></string></value>"), "", INT_MAX, 0},
        {"self-closed string", Response("<value><string/></value>"), "", INT_MAX, 0},
        {"nil", Response("<value></value>"), "", INT_MAX, 0},
        {"base64", Response("<value><base64>aGVsbG8=</base64></value>"), "hello", INT_MAX, 0},
        {"base64 NUL", Response("<value><base64>AA==</base64></value>"), std::string(1, '\0'),
         INT_MAX, 0},
        {"i4", Response("<value><i4>150</i4></value>"), "", 150, 0},
        {"int", Response("<value><int>-7</int></value>"), "", -7, 0},
        {"i4 limit", Response("<value><i4>2147483647</i4></value>"), "", INT_MAX, 0},
        {"double", Response("<value><double>14070000.000000</double></value>"), "", INT_MAX,
         14070000.0},
        {"boolean", Response("<value><boolean>1</boolean></value>"), "", INT_MAX, 0},
        {"no params", "<methodResponse><params></params></methodResponse>", "", INT_MAX, 0},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fldigi::RpcParseResponse(c.body).kind, fldigi::RpcResponse::Kind::Value);
        EXPECT_EQ(fldigi::RpcParseString(c.body), c.text);
        EXPECT_EQ(fldigi::RpcParseInt(c.body), c.integer);
        EXPECT_EQ(fldigi::RpcParseDouble(c.body), c.real);
    }
}

TEST(XmlRpcResponse, StructsArraysAndFaults) {
    const fldigi::RpcResponse names = fldigi::RpcParseResponse(
        Response("<value><array><data><value>CW</value><value><string>MFSK8</string></value>"
                 "<value>OLIVIA</value></data></array></value>"));
    ASSERT_EQ(names.kind, fldigi::RpcResponse::Kind::Value);
    ASSERT_EQ(names.value.type, RpcValue::Type::Array);
    ASSERT_EQ(names.value.items.size(), 3u);
    EXPECT_EQ(names.value.items[1].text, "MFSK8");

    const fldigi::RpcResponse st = fldigi::RpcParseResponse(Response(
        "<value><struct><member><name>a</name><value><i4>1</i4></value></member>"
        "<member><name>b</name><value><array><data/></array></value></member></struct></value>"));
    ASSERT_EQ(st.value.type, RpcValue::Type::Struct);
    ASSERT_NE(st.value.Member("b"), nullptr);
    EXPECT_EQ(st.value.Member("b")->type, RpcValue::Type::Array);
    EXPECT_EQ(st.value.Member("a")->number, 1);

    const struct {
        std::string body;
        int code;
        std::string text;
    } faults[] = {
        {FaultBody("<i4>-1</i4>", "no.such.method: unknown method name"), -1,
         "no.such.method: unknown method name"},
        {FaultBody("<int>4</int>", "<string>Too &lt;many&gt;</string>"), 4, "Too <many>"},
    };
    for (const auto& f : faults) {
        const fldigi::RpcResponse r = fldigi::RpcParseResponse(f.body);
        EXPECT_EQ(r.kind, fldigi::RpcResponse::Kind::Fault);
        EXPECT_EQ(r.faultCode, f.code);
        EXPECT_EQ(r.faultString, f.text);
    }
}

// A client whose transport gives a canned body, and records what was sent.
struct Canned {
    std::optional<std::string> body;
    std::string sent;
    RpcClient client{[this](const std::string&, const std::string& request,
                            std::string& error) -> std::optional<std::string> {
        sent = request;
        if (!body) error = "refused";
        return body;
    }};
};

TEST(XmlRpcClient, BadBodiesGiveOnlyTheFaultValues) {
    std::string deep;
    for (int i = 0; i < 5000; ++i) deep += "<value><array><data>";
    const struct {
        const char* name;
        std::string body;
    } bad[] = {
        {"empty", ""},
        {"not XML", "HTTP 500 internal error, sorry"},
        {"HTML", "<html><body>no</body></html>"},
        {"truncated", Response("<value><i4>12</i4></value>").substr(0, 60)},
        {"no end tag", "<methodResponse><params><param><value><i4>12"},
        {"absurdly deep", Response(deep)},
        {"huge number", Response("<value><i4>99999999999999999999</i4></value>")},
        {"i4 over 32 bits", Response("<value><i4>2147483648</i4></value>")},
        {"not a number", Response("<value><i4>12abc</i4></value>")},
        {"empty i4", Response("<value><i4></i4></value>")},
        {"bad double", Response("<value><double>1.5e</double></value>")},
        {"infinite double", Response("<value><double>1e999</double></value>")},
        {"invalid base64", Response("<value><base64>@@@</base64></value>")},
        {"unknown type", Response("<value><float>1</float></value>")},
        {"mismatched tags", Response("<value><i4>1</int></value>")},
        {"trailing junk", Response("<value>1</value>") + "<extra/>"},
        {"fault not a struct", "<methodResponse><fault><value>x</value></fault></methodResponse>"},
    };
    Canned c;
    for (const auto& b : bad) {
        SCOPED_TRACE(b.name);
        c.body = b.body;
        EXPECT_EQ(c.client.RpcCallString("u", "m"), "");
        EXPECT_TRUE(c.client.RpcFault);
        EXPECT_EQ(c.client.RpcFaultCode, fldigi::kRpcNotUnderstood);
        EXPECT_EQ(c.client.RpcFaultString, "Response not understood");
        EXPECT_EQ(c.client.RpcLastResponse, b.body);
        EXPECT_EQ(c.client.RpcCallInt("u", "m"), -1);
        EXPECT_EQ(c.client.RpcCallIntParam("u", "m", 42), 42);
        EXPECT_EQ(c.client.RpcCallDouble("u", "m"), -1.0);
        EXPECT_FALSE(c.client.RpcCallStringArray("u", "m").has_value());
    }
    // A fault without its string is still a fault.
    c.body =
        "<methodResponse><fault><value><struct><member><name>faultCode</name>"
        "<value><i4>3</i4></value></member></struct></value></fault></methodResponse>";
    EXPECT_EQ(c.client.RpcCallInt("u", "m"), -1);
    EXPECT_TRUE(c.client.RpcFault);
    EXPECT_EQ(c.client.RpcFaultCode, 3);
    EXPECT_EQ(c.client.RpcFaultString, "");
}

TEST(XmlRpcClient, TypedCallsAndTheirFaultValues) {
    Canned c;
    c.body = Response("<value><i4>1500</i4></value>");
    EXPECT_EQ(c.client.RpcCallInt("u", "modem.get_carrier"), 1500);
    EXPECT_FALSE(c.client.RpcFault);
    EXPECT_EQ(c.client.RpcFaultCode, 0);
    EXPECT_EQ(c.client.RpcCallIntParam("u", "modem.olivia.set_tones", 8), 1500);
    EXPECT_EQ(c.sent, fldigi::RpcRequest("modem.olivia.set_tones", fldigi::RpcIntParam(8), ""));
    // A value of another type than the call reads is its fault value.
    EXPECT_EQ(c.client.RpcCallDouble("u", "m"), -1.0);
    EXPECT_EQ(c.client.RpcCallString("u", "m"), "");

    c.body = Response("<value>rx</value>");
    EXPECT_EQ(c.client.RpcCallString("u", "main.get_trx_status"), "rx");
    EXPECT_EQ(c.client.RpcCallInt("u", "m"), -1);
    EXPECT_EQ(c.client.RpcCallIntParam("u", "m", 8), 8);

    c.body = Response("<value><base64>Q1E=</base64></value>");
    EXPECT_EQ(c.client.RpcCallIntInt("u", "text.get_rx", 0, 2), "CQ");
    EXPECT_EQ(c.sent,
              fldigi::RpcRequest("text.get_rx", fldigi::RpcIntParam(0), fldigi::RpcIntParam(2)));

    c.client.RpcCallStringParam("u", "text.add_tx", "a<b", "", false);
    EXPECT_EQ(c.sent, fldigi::RpcRequest("text.add_tx", fldigi::RpcStringParam("a<b", false), ""));
    c.client.RpcCallStringParam("u", "m", "", "second", true);
    EXPECT_EQ(c.sent, fldigi::RpcRequest("m", "", ""));
    c.client.RpcCallDoubleParam("u", "main.set_frequency", 7035000);
    EXPECT_EQ(c.sent,
              fldigi::RpcRequest("main.set_frequency", fldigi::RpcDoubleParam(7035000), ""));

    c.body = FaultBody("<i4>-1</i4>", "no.such.method: unknown method name");
    EXPECT_EQ(c.client.RpcCallString("u", "x"), "");
    EXPECT_EQ(c.client.RpcFaultCode, -1);
    EXPECT_EQ(c.client.RpcFaultString, "no.such.method: unknown method name");
    EXPECT_EQ(c.client.RpcLastResponse, *c.body);

    c.body.reset();
    EXPECT_EQ(c.client.RpcCallDouble("u", "m"), -1.0);
    EXPECT_TRUE(c.client.RpcFault);
    EXPECT_EQ(c.client.RpcFaultCode, 999);
    EXPECT_EQ(c.client.RpcFaultString, "Post request failed");
    EXPECT_EQ(c.client.RpcLastError, "refused");
    EXPECT_EQ(c.client.RpcLastResponse, "");

    // The next good call clears the fault.
    c.body = Response("<value>ok</value>");
    EXPECT_EQ(c.client.RpcCallString("u", "m"), "ok");
    EXPECT_FALSE(c.client.RpcFault);
    EXPECT_EQ(c.client.RpcFaultString, "");
    EXPECT_EQ(c.client.RpcLastError, "");
}

class XmlRpcServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = new fldigi_test::RpcTestServer;
        why_ = server_->Start();
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        if (!why_.empty()) GTEST_SKIP() << "no Python XML-RPC server: " << why_;
        url = server_->Url();
    }
    static inline fldigi_test::RpcTestServer* server_ = nullptr;
    static inline std::string why_;
    platform::HttpClient http{{.ConnectTimeoutMs = 500, .TotalTimeoutMs = 1000}};
    RpcClient rpc{fldigi::HttpTransport(http)};
    std::string url;
};

TEST_F(XmlRpcServerTest, TypedValuesRoundTrip) {
    const std::string special = "a&b <c> 'd' \"e\" \xC3\xA4";
    EXPECT_EQ(rpc.RpcCallStringParam(url, "echo", special, "", false), special);
    EXPECT_NE(rpc.RpcLastResponse.find("<string>"), std::string::npos);
    // Python answers bytes in base64 and breaks its lines.
    const std::string bytes(200, 'q');
    EXPECT_EQ(rpc.RpcCallStringParam(url, "echo", bytes, "", true), bytes);
    EXPECT_EQ(rpc.RpcCallIntParam(url, "echo", -12345), -12345);
    EXPECT_EQ(rpc.RpcCallDoubleParam(url, "echo", 14070000.5), "");
    EXPECT_DOUBLE_EQ(fldigi::RpcParseDouble(rpc.RpcLastResponse), 14070000.5);
    EXPECT_FALSE(rpc.RpcFault);
    const std::string twoInts = rpc.RpcCallIntInt(url, "calls", 1, 2);
    EXPECT_TRUE(rpc.RpcFault) << "calls() takes no arguments";
    EXPECT_EQ(twoInts, "");
}

TEST_F(XmlRpcServerTest, FaultsSlowAnswersAndGarbage) {
    EXPECT_EQ(
        rpc.RpcCall(url, "fail", fldigi::RpcIntParam(7), fldigi::RpcStringParam("bad <x>", false))
            .empty(),
        false);
    EXPECT_TRUE(rpc.RpcFault);
    EXPECT_EQ(rpc.RpcFaultCode, 7);
    EXPECT_EQ(rpc.RpcFaultString, "bad <x>");

    EXPECT_EQ(rpc.RpcCallInt(url, "no.such.method"), -1);
    EXPECT_TRUE(rpc.RpcFault);
    EXPECT_EQ(rpc.RpcFaultCode, 1);  // Python's code for an unknown method

    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(rpc.RpcCallIntParam(url, "slow", 3), 3);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(1600));
    EXPECT_EQ(rpc.RpcFaultCode, 999);
    EXPECT_EQ(rpc.RpcFaultString, "Post request failed");

    for (const std::string garbage : {"", "<html>busy</html>", "<methodResponse><params><param>"}) {
        const std::string raw = fldigi::RpcStringParam(garbage, true);
        rpc.RpcCall(url, "raw", raw, "");
        EXPECT_TRUE(rpc.RpcFault) << garbage;
        EXPECT_EQ(rpc.RpcLastResponse, garbage);
    }
    // A body over 1 MiB never reaches the reader.
    rpc.RpcCall(url, "raw", fldigi::RpcStringParam(std::string(1024, 'x'), true),
                fldigi::RpcIntParam(1025));
    EXPECT_EQ(rpc.RpcFaultCode, 999);
    EXPECT_NE(rpc.RpcLastError.find("larger than"), std::string::npos) << rpc.RpcLastError;
}

TEST(XmlRpcNothingListening, IsPostRequestFailed) {
    platform::HttpClient http{{.ConnectTimeoutMs = 500, .TotalTimeoutMs = 1000}};
    RpcClient rpc{fldigi::HttpTransport(http)};
    EXPECT_EQ(rpc.RpcCallString("http://127.0.0.1:9/RPC2", "fldigi.version"), "");
    EXPECT_TRUE(rpc.RpcFault);
    EXPECT_EQ(rpc.RpcFaultCode, 999);
    EXPECT_EQ(rpc.RpcFaultString, "Post request failed");
}

}  // namespace
