// Response bodies from an XML-RPC server (fldigi, or whatever answers on its
// port): the reader and every typed call over them, and the text helpers'
// round trips on the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fldigi/xmlrpc.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    const fldigi::RpcResponse r = fldigi::RpcParseResponse(body);

    fldigi::RpcClient rpc([&body](const std::string&, const std::string&,
                                  std::string&) -> std::optional<std::string> { return body; });
    const std::string text = rpc.RpcCallString("u", "m");
    if (rpc.RpcFault != (r.kind != fldigi::RpcResponse::Kind::Value))
        fuzz::Mismatch("fault flag and reader");
    if (rpc.RpcLastResponse != body) fuzz::Mismatch("last response");
    if (!rpc.RpcFault && text != fldigi::RpcParseString(body)) fuzz::Mismatch("string call");
    const int n = rpc.RpcCallIntParam("u", "m", 7);
    if (rpc.RpcFault && n != 7) fuzz::Mismatch("int fault value");
    if (rpc.RpcCallDouble("u", "m") != -1.0 && rpc.RpcFault) fuzz::Mismatch("double fault value");
    rpc.RpcCallStringArray("u", "m");

    if (fldigi::Base64Decode(fldigi::Base64Encode(body)) != body) fuzz::Mismatch("base64");
    if (fldigi::RpcUnescape(fldigi::RpcEscape(body)) != body) fuzz::Mismatch("escape");
    // A string sent back as fldigi would answer it reads as the same string.
    const std::string echo = "<methodResponse><params><param><value><string>" +
                             fldigi::RpcEscape(body) +
                             "</string></value></param></params></methodResponse>";
    if (fldigi::RpcParseString(echo) != body) fuzz::Mismatch("string round trip");
    return 0;
}
