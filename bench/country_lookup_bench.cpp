// Country lookups with the shipped data: the index against the line-by-line
// search, over a mix of ordinary calls, portable calls, whole calls from the
// data, unknown prefixes and garbage. Before timing, every call of the mix is
// looked up both ways and the answers are compared.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "logbook/country_data.h"

namespace {

// Length of the shared list; the comparison before the timing goes through it once in full.
constexpr std::size_t kCalls = 100000;

// Loaded once and shared, so the lookup benchmarks, which fetch it before their loops, do not time
// the loading.
const logbook::CountryData& Data() {
    static const logbook::CountryData data = logbook::LoadCountryData(TARVO_BINARY_DIR);
    return data;
}

// Plain prefixes and (marker-stripped) whole calls listed in the data.
void CollectTokens(const logbook::CountryData& data, std::vector<std::string>& prefixes,
                   std::vector<std::string>& wholeCalls) {
    for (const std::string& line : data.CountryList().Lines()) {
        // Lines that begin with a capital letter are passed over; the others are read as lists of
        // tokens.
        if (!line.empty() && line[0] >= 'A' && line[0] <= 'Z') continue;
        std::string token;
        bool marked = false, cut = false;
        // The added comma closes the last token of a line that ends without a separator. The line
        // " 4X,=ZZ9ZZ(14);" gives the prefix 4X and the whole call ZZ9ZZ: the "=" marks the token,
        // the "(" cuts off the rest, and the ";" stores it and clears both flags. Empty tokens are
        // dropped.
        for (char c : line + ",") {
            if (c == ',' || c == ';') {
                if (!token.empty()) (marked ? wholeCalls : prefixes).push_back(token);
                token.clear();
                marked = cut = false;
            } else if (c == '=') {
                marked = true;
            } else if (c == '(' || c == '[' || c == '<' || c == '{' || c == '~') {
                // The cut lasts until the next separator, so closing brackets need no case of
                // their own.
                cut = true;
            } else if (!cut && c != ' ') {
                token += c;
            }
        }
    }
}

std::vector<std::string> MakeCalls() {
    std::vector<std::string> prefixes, wholeCalls;
    CollectTokens(Data(), prefixes, wholeCalls);
    // pick takes a remainder by the list's size, so neither list may be empty.
    if (prefixes.empty()) prefixes = {"DL", "G", "K", "JA", "VK"};
    if (wholeCalls.empty()) wholeCalls = {"W1AW"};
    // The fixed seed keeps the mix the same from run to run for the same data.
    std::mt19937 rng(5);
    auto pick = [&](const std::vector<std::string>& v) -> const std::string& {
        return v[rng() % v.size()];
    };
    auto letters = [&](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += static_cast<char>('A' + rng() % 26);
        return s;
    };
    // A prefix without a digit gets one, then one to three letters follow: DL may become DL7KQ. A
    // digit anywhere is enough, so 9A stays as it is and may become 9AKQ.
    auto ordinary = [&] {
        std::string p = pick(prefixes);
        if (p.find_first_of("0123456789") == std::string::npos)
            p += static_cast<char>('0' + rng() % 10);
        return p + letters(1 + static_cast<int>(rng() % 3));
    };
    const std::vector<std::string> portable = {"/P", "/M", "/MM", "/AM", "/QRP", "/5"};
    // Up to two letters are added to these, so the empty call itself also turns up in the mix.
    const std::vector<std::string> garbage = {"", "DL", "ABC", "G4-ABC", "/G4ABC", "12345", "Q"};

    std::vector<std::string> calls;
    calls.reserve(kCalls);
    while (calls.size() < kCalls) {
        // One draw sets the shares: 55% ordinary calls, 10% with a portable ending, 10% with a
        // foreign prefix in front, 8% whole calls from the data, 10% starting with Q and 7%
        // garbage. The limits are cumulative, so moving one changes two shares.
        const unsigned r = rng() % 100;
        if (r < 55) calls.push_back(ordinary());
        else if (r < 65) calls.push_back(ordinary() + pick(portable));
        else if (r < 75) calls.push_back(pick(prefixes) + "/" + ordinary());
        else if (r < 83) calls.push_back(pick(wholeCalls));
        else if (r < 93)
            calls.push_back("Q" + letters(1) + std::to_string(rng() % 10) +
                            letters(2));  // Q is no country
        else calls.push_back(pick(garbage) + letters(static_cast<int>(rng() % 3)));
    }
    return calls;
}

// Both lookup benchmarks and CompareAll walk this same list in the same order, which makes their
// times comparable.
const std::vector<std::string>& Calls() {
    static const std::vector<std::string> calls = MakeCalls();
    return calls;
}

void BM_LookupIndexed(benchmark::State& state) {
    const auto& data = Data();
    const auto& calls = Calls();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(logbook::LookupCountry(data, calls[i]));
        if (++i == calls.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LookupIndexed);

void BM_LookupPlain(benchmark::State& state) {
    const auto& data = Data();
    const auto& calls = Calls();
    // The slow search may get through just part of the list. As the kinds of call are mixed at
    // random, the first calls already resemble the whole.
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(logbook::LookupCountryPlain(data, calls[i]));
        if (++i == calls.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LookupPlain)->Unit(benchmark::kMicrosecond);

void BM_LoadCountryData(benchmark::State& state) {
    // Calls the loader directly, since Data() would load once and then return the same object.
    // Freeing each result is part of the time.
    for (auto _ : state) benchmark::DoNotOptimize(logbook::LoadCountryData(TARVO_BINARY_DIR));
}
BENCHMARK(BM_LoadCountryData)->Unit(benchmark::kMillisecond);

// All calls both ways; the number of differing answers.
std::size_t CompareAll() {
    using Clock = std::chrono::steady_clock;
    const auto& data = Data();
    const auto& calls = Calls();
    std::size_t found = 0, differ = 0;
    Clock::duration indexed{}, plain{};
    for (const std::string& call : calls) {
        // Three clock readings frame the two lookups, with t1 ending one and starting the other.
        // The cost of reading the clock is in both sums and weighs more on the faster lookup.
        const auto t0 = Clock::now();
        const logbook::CountryInfo a = logbook::LookupCountry(data, call);
        const auto t1 = Clock::now();
        const logbook::CountryInfo b = logbook::LookupCountryPlain(data, call);
        const auto t2 = Clock::now();
        indexed += t1 - t0;
        plain += t2 - t1;
        found += a.Found;
        // Each difference is counted, but just the first five are printed, because the count is
        // raised inside the condition.
        if (!(a == b) && ++differ <= 5)
            std::printf("DIFFERENT %s\n  index %s\n  plain %s\n", call.c_str(),
                        logbook::ToString(a).c_str(), logbook::ToString(b).c_str());
    }
    // Spreads a total over the list: 0.2 s for 100,000 calls is 2 us per lookup.
    auto perCall = [&](Clock::duration d) {
        return std::chrono::duration<double, std::micro>(d).count() /
               static_cast<double>(calls.size());
    };
    std::printf("country data: %zu lines in prefix.dat, %zu lines in wf1b.dat\n",
                data.PrefixList().Lines().size(), data.CountryList().Lines().size());
    std::printf("%zu calls, %zu found: %zu answers differ between index and plain search\n",
                calls.size(), found, differ);
    std::printf("one pass over all calls: index %.3f us/lookup, plain %.1f us/lookup\n",
                perCall(indexed), perCall(plain));
    return differ;
}

}  // namespace

int main(int argc, char** argv) {
    // Without data both searches would agree on finding nothing, so the run ends as failed before
    // comparing.
    if (!Data().CountryDataLoaded()) {
        std::printf("no country data in %s\n", TARVO_BINARY_DIR);
        return 1;
    }
    // Done before the library reads its arguments, so the comparison covers the full list even
    // when a filter leaves out the lookup benchmarks.
    const std::size_t differ = CompareAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The timings are still printed when answers differ, but the exit status then reports failure
    // to a calling script.
    return differ == 0 ? 0 : 1;
}
