// A small XML-RPC client for fldigi's server. Requests are built from fixed
// templates; responses are read by a strict reader of the value grammar that
// refuses anything it does not understand (truncated, absurdly nested, a
// number that does not fit, bad base64), so a broken peer only ever gives
// the calls' fault values.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {
class HttpClient;
}

namespace fldigi {

// --- the pure part: values to request text and response text to values

// The five XML special characters as their entities; everything else as it is.
std::string RpcEscape(std::string_view text);
// Reverses RpcEscape in one pass ("&amp;lt;" gives "&lt;"); other entities stay.
std::string RpcUnescape(std::string_view text);
std::string Base64Encode(std::string_view bytes);
// Standard alphabet with "=" padding; white space is skipped. nullopt when invalid.
std::optional<std::string> Base64Decode(std::string_view text);

// Complete <param> elements.
std::string RpcStringParam(std::string_view text, bool asBase64);
std::string RpcIntParam(int value);
std::string RpcDoubleParam(double value);
// The methodCall document; an empty first element leaves out the <params> block.
std::string RpcRequest(std::string_view method, std::string_view first, std::string_view second);

struct RpcMember;

struct RpcValue {
    enum class Type { Nil, String, Base64, Int, Boolean, Double, DateTime, Struct, Array };
    Type type = Type::Nil;
    std::string text;                // String: unescaped; Base64: decoded; numbers: their text
    long long number = 0;            // Int, Boolean
    double real = 0;                 // Double
    std::vector<RpcValue> items;     // Array
    std::vector<RpcMember> members;  // Struct
    const RpcValue* Member(std::string_view name) const;
};

struct RpcMember {
    std::string name;
    RpcValue value;
};

struct RpcResponse {
    enum class Kind { Value, Fault, Malformed };
    Kind kind = Kind::Malformed;
    RpcValue value;     // Value: the result
    int faultCode = 0;  // Fault
    std::string faultString;
};

// Reads a methodResponse body. Values without a type element are strings.
RpcResponse RpcParseResponse(std::string_view body);

// The result of a response as text (string or decoded base64), empty otherwise.
std::string RpcParseString(std::string_view body);
// The result as an integer (i4 or int); 2147483647 when it is none.
int RpcParseInt(std::string_view body);
// The result as a number (double); 0 when it is none.
double RpcParseDouble(std::string_view body);

// --- the client

// Posts body to url; nullopt when the exchange did not complete. error tells why.
using RpcTransport = std::function<std::optional<std::string>(
    const std::string& url, const std::string& body, std::string& error)>;
// A transport over the HTTP client: content type text/xml.
RpcTransport HttpTransport(platform::HttpClient& http);

inline constexpr int kRpcPostFailed = 999;
// A body that is not a methodResponse this reader understands.
inline constexpr int kRpcNotUnderstood = -32700;

class RpcClient {
public:
    explicit RpcClient(RpcTransport transport) : transport_(std::move(transport)) {}

    // The outcome of the last call, rewritten by every call.
    bool RpcFault = false;
    int RpcFaultCode = 0;
    std::string RpcFaultString;
    std::string RpcLastResponse;
    // Why the last request did not complete (for the trace), empty otherwise.
    std::string RpcLastError;

    std::string RpcCall(const std::string& url, const std::string& method, const std::string& first,
                        const std::string& second);

    std::string RpcCallString(const std::string& url, const std::string& method);
    std::string RpcCallStringParam(const std::string& url, const std::string& method,
                                   const std::string& a, const std::string& b, bool asBase64);
    std::string RpcCallIntInt(const std::string& url, const std::string& method, int a, int b);
    std::string RpcCallDoubleParam(const std::string& url, const std::string& method, double v);
    int RpcCallInt(const std::string& url, const std::string& method);
    int RpcCallIntParam(const std::string& url, const std::string& method, int v);
    double RpcCallDouble(const std::string& url, const std::string& method);
    // An array of strings; nullopt on a fault or any other result.
    std::optional<std::vector<std::string>> RpcCallStringArray(const std::string& url,
                                                               const std::string& method);

private:
    // The parsed result of the last call that was not a fault.
    const RpcValue* Result() const { return RpcFault ? nullptr : &last_.value; }
    std::string ResultString() const;

    RpcTransport transport_;
    RpcResponse last_;
};

}  // namespace fldigi
