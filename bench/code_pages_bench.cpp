// Converting received and transmitted text: a tick's worth of text and the
// whole receive pane when the code page is switched.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/code_pages.h"

namespace {

std::string ReceivedBytes(std::size_t size) {
    // Mostly ASCII with Cyrillic words, as a KOI8/CP1251 QSO reads.
    const std::string piece = "CQ CQ DE UA3ABC \xCF\xD2\xC9\xD7\xC5\xD4 73 ";
    std::string s;
    while (s.size() < size) s += piece;
    s.resize(size);
    return s;
}

void BM_CodePageToUtf8(benchmark::State& state) {
    const std::string bytes = ReceivedBytes(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(platform::CodePageToUtf8(bytes, 4));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CodePageToUtf8)->Arg(64)->Arg(1 << 16);

void BM_Utf8ToCodePage(benchmark::State& state) {
    const std::string text =
        platform::CodePageToUtf8(ReceivedBytes(static_cast<std::size_t>(state.range(0))), 4);
    for (auto _ : state) benchmark::DoNotOptimize(platform::Utf8ToCodePage(text, 4));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_Utf8ToCodePage)->Arg(64)->Arg(1 << 16);

void BM_ByteByByte(benchmark::State& state) {
    const std::string bytes = ReceivedBytes(1 << 12);
    for (auto _ : state) {
        std::string out;
        for (const char c : bytes) {
            out.append(platform::CodePageByteToUtf8(static_cast<unsigned char>(c), 13));
        }
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ByteByByte);

}  // namespace

BENCHMARK_MAIN();
