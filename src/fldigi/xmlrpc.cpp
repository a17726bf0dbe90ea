/*
 * Turns method calls into XML-RPC request text, sends it through a pluggable transport and reads
 * the reply back into typed values. The typed calls of RpcClient wrap their arguments as
 * parameters and go through RpcCall, which resets the outcome fields, posts the request and parses
 * the body into last_; they then read last_ through Result, which is null after a fault. Parsing
 * is recursive descent over a Reader: ParseValue takes one value and hands structs and arrays to
 * helpers that call it again. The outcome fields describe the latest call alone, so read them
 * before making another.
 */
#include "fldigi/xmlrpc.h"

#include <charconv>
#include <climits>
#include <cmath>

#include <fmt/format.h>

#include "platform/http_client.h"

namespace fldigi {

namespace {

// The position of a character is its six-bit value, so the encoder indexes this string and the
// decoder searches it: A is 0 and the slash is 63.
constexpr std::string_view kB64 =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Deeper values than this are refused: fldigi never nests more than three.
constexpr int kMaxDepth = 32;

// Swaps the first occurrence only and does not look at the inserted text again. Without the key
// the text comes back unchanged.
std::string Replace(std::string text, std::string_view key, std::string_view value) {
    const std::size_t at = text.find(key);
    if (at != std::string::npos) text.replace(at, key.size(), value);
    return text;
}

// The value text must already be escaped or encoded, since it is inserted here as it stands.
std::string TypedParam(std::string_view type, std::string_view valueText) {
    // The type marker stands twice in the template, hence two passes for the opening and the
    // closing tag. The value goes in afterwards, so an argument that itself contains %t or %v is
    // sent as written.
    std::string typed = Replace(Replace("<%t>%v</%t>", "%t", type), "%t", type);
    typed = Replace(std::move(typed), "%v", valueText);
    return Replace("<param><value>%v</value></param>", "%v", typed);
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A cursor over the response text; every step fails rather than guesses.
class Reader {
public:
    explicit Reader(std::string_view s) : s_(s) {}

    void SkipSpace() {
        while (pos_ < s_.size() && IsSpace(s_[pos_])) ++pos_;
    }
    // Skips the XML declaration and comments before the root element.
    void SkipProlog() {
        // Loops because the declaration and comments can follow one another. An unterminated one
        // leaves the position in front of it, and the caller's Open of the root element then
        // fails.
        for (;;) {
            SkipSpace();
            if (s_.substr(pos_, 2) == "<?") {
                const std::size_t end = s_.find("?>", pos_);
                if (end == std::string_view::npos) return;
                pos_ = end + 2;
            } else if (s_.substr(pos_, 4) == "<!--") {
                const std::size_t end = s_.find("-->", pos_);
                if (end == std::string_view::npos) return;
                pos_ = end + 3;
            } else {
                return;
            }
        }
    }
    // Consumes "<name>" after optional white space.
    bool Open(std::string_view name) { return Tag("<", name, ">"); }
    bool Close(std::string_view name) { return Tag("</", name, ">"); }
    bool PeekClose(std::string_view name) {
        const std::size_t keep = pos_;
        const bool ok = Close(name);
        pos_ = keep;
        return ok;
    }
    // The name of the next opening tag, without consuming it; empty when the
    // next thing is not an opening tag. A self-closing tag reports "name/".
    std::string_view PeekOpen() {
        // Works on a copy of the position, so a caller can pick its branch first and consume the
        // tag with Open afterwards. Everything up to the closing bracket counts as the name, so an
        // attribute makes the comparison with a plain name fail.
        std::size_t p = pos_;
        while (p < s_.size() && IsSpace(s_[p])) ++p;
        if (p >= s_.size() || s_[p] != '<' || p + 1 >= s_.size() || s_[p + 1] == '/') return {};
        const std::size_t end = s_.find('>', p);
        if (end == std::string_view::npos) return {};
        return s_.substr(p + 1, end - p - 1);
    }
    // Text up to the next '<' (raw, entities not decoded).
    std::string_view Text() {
        // Text with no tag after it means the response was cut off. An empty text is a normal
        // result, so callers test Failed and not emptiness.
        const std::size_t end = s_.find('<', pos_);
        if (end == std::string_view::npos) {
            failed_ = true;
            return {};
        }
        // This view points into the response body and lives only as long as that does; parsed
        // values therefore hold copies.
        std::string_view t = s_.substr(pos_, end - pos_);
        pos_ = end;
        return t;
    }
    bool AtEnd() {
        SkipSpace();
        return pos_ == s_.size();
    }
    bool Failed() const { return failed_; }
    void Fail() { failed_ = true; }

private:
    bool Tag(std::string_view open, std::string_view name, std::string_view close) {
        SkipSpace();
        const std::size_t n = open.size() + name.size() + close.size();
        // The length test comes first. As pos_ never passes the end of the text, the subtraction
        // cannot wrap and the positions given to substr stay in range.
        if (s_.size() - pos_ < n || s_.substr(pos_, open.size()) != open ||
            s_.substr(pos_ + open.size(), name.size()) != name ||
            s_.substr(pos_ + open.size() + name.size(), close.size()) != close) {
            failed_ = true;
            return false;
        }
        pos_ += n;
        return true;
    }

    std::string_view s_;
    std::size_t pos_ = 0;
    // Nothing sets this back to false, so after one failed step the reader can only be given up.
    bool failed_ = false;
};

// Succeeds only when the whole text is the number: an empty text, "12a" or a number with blanks
// around it fails. out is written on success alone.
bool ParseInt(std::string_view t, long long& out) {
    // from_chars takes a minus sign but no plus sign. A lone plus becomes empty here and is
    // refused below.
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    long long v = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || ec != std::errc() || p != t.data() + t.size()) return false;
    // Reading into a long long first lets 2147483648 show up as too large. The later casts to int
    // rely on this range.
    if (v < INT_MIN || v > INT_MAX) return false;
    out = v;
    return true;
}

bool ParseValue(Reader& r, RpcValue& v, int depth);

// Expects the opening tag to be consumed already, and takes the text and the closing tag before it
// interprets anything. On failure v may be partly filled, so callers must drop it.
bool ParseScalar(Reader& r, RpcValue& v, std::string_view type) {
    const std::string_view raw = r.Text();
    if (r.Failed() || !r.Close(type)) return false;
    if (type == "string") {
        v.type = RpcValue::Type::String;
        v.text = RpcUnescape(raw);
    } else if (type == "i4" || type == "int") {
        v.type = RpcValue::Type::Int;
        v.text = std::string(raw);
        if (!ParseInt(raw, v.number)) return false;
    } else if (type == "boolean") {
        v.type = RpcValue::Type::Boolean;
        v.text = std::string(raw);
        if (raw != "0" && raw != "1") return false;
        v.number = raw == "1";
    } else if (type == "double") {
        v.type = RpcValue::Type::Double;
        v.text = std::string(raw);
        std::string_view t = raw;
        if (!t.empty() && t.front() == '+') t.remove_prefix(1);
        auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v.real);
        // from_chars also accepts words such as inf and nan, which is why finiteness is tested
        // too. A number too large for a double, such as 1e999, fails through ec.
        if (t.empty() || ec != std::errc() || p != t.data() + t.size() || !std::isfinite(v.real))
            return false;
    } else if (type == "base64") {
        v.type = RpcValue::Type::Base64;
        auto bytes = Base64Decode(raw);
        if (!bytes) return false;
        v.text = std::move(*bytes);
    } else if (type == "dateTime.iso8601") {
        v.type = RpcValue::Type::DateTime;
        // Kept as raw text; its form is not checked.
        v.text = std::string(raw);
    } else {
        return false;
    }
    return true;
}

// Members keep their order, and a repeated name is stored again, in which case Member finds the
// first one.
bool ParseStruct(Reader& r, RpcValue& v, int depth) {
    v.type = RpcValue::Type::Struct;
    while (r.PeekOpen() == "member") {
        // PeekOpen has just seen this very tag, so the result of Open needs no test.
        r.Open("member");
        if (!r.Open("name")) return false;
        std::string name = RpcUnescape(r.Text());
        if (r.Failed() || !r.Close("name")) return false;
        RpcValue member;
        if (!ParseValue(r, member, depth + 1) || !r.Close("member")) return false;
        v.members.push_back({std::move(name), std::move(member)});
    }
    // Anything but a member ends the loop, so an unexpected element is noticed here as a missing
    // closing tag.
    return r.Close("struct");
}

bool ParseArray(Reader& r, RpcValue& v, int depth) {
    v.type = RpcValue::Type::Array;
    // An empty array has two forms: a self-closing data element, handled here, or an opened one
    // without values, for which the loop below runs zero times.
    if (r.PeekOpen() == "data/") {
        r.Open("data/");
        return r.Close("array");
    }
    if (!r.Open("data")) return false;
    while (r.PeekOpen() == "value") {
        RpcValue item;
        if (!ParseValue(r, item, depth + 1)) return false;
        v.items.push_back(std::move(item));
    }
    return r.Close("data") && r.Close("array");
}

// "<value>...</value>"
bool ParseValue(Reader& r, RpcValue& v, int depth) {
    // The outermost value has depth 0 and every struct or array around a value adds one, so 32
    // passes and 33 fails. This bounds the recursion and with it the use of the call stack.
    if (depth > kMaxDepth) return false;
    if (r.PeekOpen() == "value/") {
        r.Open("value/");
        v.type = RpcValue::Type::String;  // an empty untyped value
        return true;
    }
    if (!r.Open("value")) return false;
    // The type tag is only peeked at, so each branch below has to open it itself.
    const std::string_view type = r.PeekOpen();
    if (type.empty()) {
        // No type element: a string, or nil when empty (fldigi's "no result").
        const std::string_view raw = r.Text();
        if (r.Failed() || !r.Close("value")) return false;
        // White space is part of an untyped string: a value holding two blanks is a String of two
        // blanks, not Nil.
        v.type = raw.empty() ? RpcValue::Type::Nil : RpcValue::Type::String;
        v.text = RpcUnescape(raw);
        return true;
    }
    bool ok;
    if (type == "nil/") {
        r.Open("nil/");
        v.type = RpcValue::Type::Nil;
        ok = true;
    } else if (type == "string/") {
        r.Open("string/");
        v.type = RpcValue::Type::String;
        ok = true;
    } else if (type == "struct/") {
        r.Open("struct/");
        v.type = RpcValue::Type::Struct;
        ok = true;
    } else if (type == "struct") {
        r.Open("struct");
        ok = ParseStruct(r, v, depth);
    } else if (type == "array") {
        r.Open("array");
        ok = ParseArray(r, v, depth);
    } else {
        // ParseScalar closes with the same name that is opened here, so an i4 element cannot be
        // ended by an int tag.
        const std::string name(type);
        r.Open(name);
        ok = ParseScalar(r, v, name);
    }
    // Every branch has consumed its own type element by now, self-closing or not, which leaves
    // just the end of the value.
    return ok && r.Close("value");
}

}  // namespace

std::string RpcEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Each input character is looked at once, so the ampersand of an inserted entity is not
    // escaped a second time.
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '\'': out += "&apos;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string RpcUnescape(std::string_view text) {
    static constexpr std::pair<std::string_view, char> kEntities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&apos;", '\''}, {"&quot;", '"'}};
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        bool done = false;
        if (text[i] == '&') {
            for (const auto& [entity, c] : kEntities) {
                // substr stops at the end of the text, so a cut-off entity matches nothing and is
                // copied character by character.
                if (text.substr(i, entity.size()) == entity) {
                    out += c;
                    i += entity.size();
                    done = true;
                    break;
                }
            }
        }
        if (!done) out += text[i++];
    }
    return out;
}

std::string Base64Encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Written with i + 2 because size() - 2 would wrap around for inputs shorter than two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        // Going through unsigned char keeps bytes from 0x80 up from sign-extending over the
        // neighbouring bits.
        const unsigned n = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += kB64[(n >> 18) & 63];
        out += kB64[(n >> 12) & 63];
        out += kB64[(n >> 6) & 63];
        out += kB64[n & 63];
    }
    // One or two bytes are left. The single byte M (77) splits into the groups 19 and 16, which
    // gives "TQ", and two equals signs fill the block; two bytes give three digits and one sign.
    if (i < bytes.size()) {
        unsigned n = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += kB64[(n >> 18) & 63];
        out += kB64[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? kB64[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::string> Base64Decode(std::string_view text) {
    std::string digits;
    digits.reserve(text.size());
    for (char c : text) {
        if (!IsSpace(c)) digits += c;
    }
    // White space is gone by now, so this counts digits and padding. Unpadded data fails, while an
    // empty text passes and decodes to an empty string, not nullopt.
    if (digits.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(digits.size() / 4 * 3);
    for (std::size_t i = 0; i < digits.size(); i += 4) {
        unsigned n = 0;
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = digits[i + k];
            unsigned d = 0;
            if (c == '=') {
                // Padding only at the very end, in the last two places.
                if (i + 4 != digits.size() || k < 2) return std::nullopt;
                ++pad;
            } else {
                // A digit after padding is refused, as in "TQ=A".
                if (pad) return std::nullopt;
                const std::size_t at = kB64.find(c);
                if (at == std::string_view::npos) return std::nullopt;
                d = static_cast<unsigned>(at);
            }
            n = (n << 6) | d;
        }
        // A block holds three bytes, less one for each padding sign. "TQ==" makes n 0x4D0000 with
        // pad at 2, so only 0x4D, the letter M, is written.
        out += static_cast<char>((n >> 16) & 0xFF);
        if (pad < 2) out += static_cast<char>((n >> 8) & 0xFF);
        if (pad < 1) out += static_cast<char>(n & 0xFF);
    }
    return out;
}

// The Base64 alphabet has no character that XML reserves, so only plain text needs RpcEscape.
std::string RpcStringParam(std::string_view text, bool asBase64) {
    return asBase64 ? TypedParam("base64", Base64Encode(text))
                    : TypedParam("string", RpcEscape(text));
}

std::string RpcIntParam(int value) { return TypedParam("i4", std::to_string(value)); }

std::string RpcDoubleParam(double value) {
    // Locale-free: the wire always has a "." whatever the desktop's separator.
    if (!std::isfinite(value)) value = 0;
    // Fifteen significant digits send 0.1 as "0.1", where seventeen would send
    // 0.10000000000000001. NaN and the infinities have no form in XML-RPC and have become 0 by
    // now.
    return TypedParam("double", fmt::format("{:.15g}", value));
}

std::string RpcRequest(std::string_view method, std::string_view first, std::string_view second) {
    std::string doc =
        "<?xml version=\"1.0\"?><methodCall><methodName>%m</methodName>%p</methodCall>";
    doc = Replace(std::move(doc), "%m", RpcEscape(method));
    std::string params;
    // second counts only together with first: when first is empty, both are left out.
    if (!first.empty()) {
        params = Replace("<params>%q</params>", "%q", std::string(first) + std::string(second));
    }
    // The parameters go in last and are not searched again, so a marker inside an argument
    // survives.
    return Replace(std::move(doc), "%p", params);
}

// Null when the name is missing. The pointer leads into members and is valid only while this value
// stays unchanged.
const RpcValue* RpcValue::Member(std::string_view name) const {
    for (const RpcMember& m : members) {
        if (m.name == name) return &m.value;
    }
    return nullptr;
}

RpcResponse RpcParseResponse(std::string_view body) {
    // kind starts as Malformed, so the early returns below report an unreadable response without
    // setting anything.
    RpcResponse out;
    Reader r(body);
    r.SkipProlog();
    if (!r.Open("methodResponse")) return out;
    if (r.PeekOpen() == "fault") {
        r.Open("fault");
        RpcValue v;
        if (!ParseValue(r, v, 0) || !r.Close("fault")) return out;
        if (v.type != RpcValue::Type::Struct) return out;
        const RpcValue* code = v.Member("faultCode");
        const RpcValue* text = v.Member("faultString");
        // A missing or non-integer faultCode gives 0, and the response still counts as a fault.
        out.faultCode =
            code && code->type == RpcValue::Type::Int ? static_cast<int>(code->number) : 0;
        out.faultString = text && text->type == RpcValue::Type::String ? text->text : std::string();
        // code and text point into v, so v may be moved only after both have been read.
        out.value = std::move(v);
        out.kind = RpcResponse::Kind::Fault;
    } else {
        if (!r.Open("params")) return out;
        // An empty params element is a valid answer and leaves the value Nil. A second param makes
        // the Close below fail.
        if (r.PeekOpen() == "param") {
            r.Open("param");
            if (!ParseValue(r, out.value, 0) || !r.Close("param")) return out;
        }
        if (!r.Close("params")) return out;
        out.kind = RpcResponse::Kind::Value;
    }
    // kind is already set at this point, so a missing end tag or trailing text has to reset the
    // whole result.
    if (!r.Close("methodResponse") || !r.AtEnd()) {
        out = RpcResponse{};
        return out;
    }
    return out;
}

std::string RpcParseString(std::string_view body) {
    const RpcResponse r = RpcParseResponse(body);
    if (r.kind != RpcResponse::Kind::Value) return {};
    const auto t = r.value.type;
    return t == RpcValue::Type::String || t == RpcValue::Type::Base64 ? r.value.text
                                                                      : std::string();
}

int RpcParseInt(std::string_view body) {
    const RpcResponse r = RpcParseResponse(body);
    if (r.kind != RpcResponse::Kind::Value || r.value.type != RpcValue::Type::Int) return INT_MAX;
    // ParseInt has kept the number within the range of int, so the cast loses nothing.
    return static_cast<int>(r.value.number);
}

double RpcParseDouble(std::string_view body) {
    const RpcResponse r = RpcParseResponse(body);
    if (r.kind != RpcResponse::Kind::Value || r.value.type != RpcValue::Type::Double) return 0;
    return r.value.real;
}

// The client is captured by reference and must outlive the returned function and its copies,
// including the one an RpcClient holds.
RpcTransport HttpTransport(platform::HttpClient& http) {
    return [&http](const std::string& url, const std::string& body,
                   std::string& error) -> std::optional<std::string> {
        platform::HttpResponse r = http.Post(url, body, "text/xml");
        if (!r.Completed) {
            error = r.Error;
            return std::nullopt;
        }
        return std::move(r.Body);
    };
}

std::string RpcClient::RpcCall(const std::string& url, const std::string& method,
                               const std::string& first, const std::string& second) {
    // Everything from the previous call is cleared first, so a failure below cannot leave an old
    // result behind.
    RpcFault = false;
    RpcFaultCode = 0;
    RpcFaultString.clear();
    RpcLastError.clear();
    last_ = RpcResponse{};
    std::optional<std::string> body;
    // A transport can fail by returning nullopt or by throwing; either way body stays empty and
    // the call ends as kRpcPostFailed.
    try {
        body = transport_(url, RpcRequest(method, first, second), RpcLastError);
    } catch (const std::exception& e) {
        RpcLastError = e.what();
    }
    if (!body) {
        RpcLastResponse.clear();
        RpcFault = true;
        RpcFaultCode = kRpcPostFailed;
        RpcFaultString = "Post request failed";
        return {};
    }
    // Stored before parsing, so the raw text stays available when it holds a fault or cannot be
    // read.
    RpcLastResponse = *body;
    last_ = RpcParseResponse(*body);
    if (last_.kind == RpcResponse::Kind::Fault) {
        RpcFault = true;
        RpcFaultCode = last_.faultCode;
        RpcFaultString = last_.faultString;
    } else if (last_.kind == RpcResponse::Kind::Malformed) {
        RpcFault = true;
        RpcFaultCode = kRpcNotUnderstood;
        RpcFaultString = "Response not understood";
    }
    // The body is returned as received, even with RpcFault set. The typed calls ignore it and read
    // last_.
    return RpcLastResponse;
}

std::string RpcClient::ResultString() const {
    const RpcValue* v = Result();
    if (!v) return {};
    return v->type == RpcValue::Type::String || v->type == RpcValue::Type::Base64 ? v->text
                                                                                  : std::string();
}

std::string RpcClient::RpcCallString(const std::string& url, const std::string& method) {
    RpcCall(url, method, {}, {});
    return ResultString();
}

std::string RpcClient::RpcCallStringParam(const std::string& url, const std::string& method,
                                          const std::string& a, const std::string& b,
                                          bool asBase64) {
    // An empty text is left out of the request; it is not sent as an empty string parameter.
    RpcCall(url, method, a.empty() ? std::string() : RpcStringParam(a, asBase64),
            b.empty() ? std::string() : RpcStringParam(b, asBase64));
    return ResultString();
}

std::string RpcClient::RpcCallIntInt(const std::string& url, const std::string& method, int a,
                                     int b) {
    RpcCall(url, method, RpcIntParam(a), RpcIntParam(b));
    return ResultString();
}

std::string RpcClient::RpcCallDoubleParam(const std::string& url, const std::string& method,
                                          double v) {
    RpcCall(url, method, RpcDoubleParam(v), {});
    return ResultString();
}

int RpcClient::RpcCallInt(const std::string& url, const std::string& method) {
    RpcCall(url, method, {}, {});
    const RpcValue* v = Result();
    // A server may also answer -1, so only RpcFault tells a fault from a result.
    return v && v->type == RpcValue::Type::Int ? static_cast<int>(v->number) : -1;
}

int RpcClient::RpcCallIntParam(const std::string& url, const std::string& method, int value) {
    RpcCall(url, method, RpcIntParam(value), {});
    const RpcValue* v = Result();
    // Without an integer result the caller gets back the value it passed in, after a fault too.
    return v && v->type == RpcValue::Type::Int ? static_cast<int>(v->number) : value;
}

double RpcClient::RpcCallDouble(const std::string& url, const std::string& method) {
    RpcCall(url, method, {}, {});
    const RpcValue* v = Result();
    return v && v->type == RpcValue::Type::Double ? v->real : -1.0;
}

std::optional<std::vector<std::string>> RpcClient::RpcCallStringArray(const std::string& url,
                                                                      const std::string& method) {
    RpcCall(url, method, {}, {});
    const RpcValue* v = Result();
    if (!v || v->type != RpcValue::Type::Array) return std::nullopt;
    std::vector<std::string> out;
    for (const RpcValue& item : v->items) {
        // One item of another type, Base64 included, discards the whole list. An empty array gives
        // an empty list, not nullopt.
        if (item.type != RpcValue::Type::String) return std::nullopt;
        out.push_back(item.text);
    }
    return out;
}

}  // namespace fldigi
