// Reading fldigi's answers: the small ones the poll makes four of a second,
// and the largest received-text piece one tick may read (64 KiB in base64).
#include <benchmark/benchmark.h>

#include <string>

#include "fldigi/xmlrpc.h"

namespace {

std::string Response(const std::string& value) {
    return "<?xml version=\"1.0\"?>\r\n<methodResponse><params><param>\r\n\t<value>" + value +
           "</value>\r\n</param></params></methodResponse>\r\n";
}

void BM_ParseVersion(benchmark::State& state) {
    const std::string body = Response("4.1.23");
    for (auto _ : state) benchmark::DoNotOptimize(fldigi::RpcParseString(body));
}
BENCHMARK(BM_ParseVersion);

void BM_ParseRxPiece(benchmark::State& state) {
    const std::string text(static_cast<std::size_t>(state.range(0)), 'e');
    const std::string body = Response("<base64>" + fldigi::Base64Encode(text) + "</base64>");
    for (auto _ : state) benchmark::DoNotOptimize(fldigi::RpcParseString(body));
    state.SetBytesProcessed(state.iterations() * static_cast<long>(body.size()));
}
BENCHMARK(BM_ParseRxPiece)->Arg(64)->Arg(64 * 1024);

void BM_AddTxRequest(benchmark::State& state) {
    const std::string text = "CQ CQ DE DL1ABC DL1ABC <&> K ";
    for (auto _ : state)
        benchmark::DoNotOptimize(
            fldigi::RpcRequest("text.add_tx", fldigi::RpcStringParam(text, false), ""));
}
BENCHMARK(BM_AddTxRequest);

}  // namespace

BENCHMARK_MAIN();
