// Real tokens converted by parseReal beside the C library's strtold, over the
// same fixed million tokens: integers, 15- to 25-digit decimals and exponents
// across the whole range (some overflow or give infinity, zero or subnormals);
// and parseReal alone over the tokens of a whole order-50 run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "order50_run.h"
#include "textio/number_input.h"

namespace {

constexpr std::size_t TokenCount = 1'000'000;

struct Tokens {
    std::vector<char> text; // every token, each followed by a NUL for strtold
    std::vector<std::uint32_t> start;
    std::vector<std::int32_t> length;
};

const Tokens& tokens() {
    static const Tokens t = [] {
        Tokens k;
        std::uint64_t s = 0x7061727365ULL;
        auto next = [&s] {
            s ^= s << 13;
            s ^= s >> 7;
            s ^= s << 17;
            return s;
        };
        // Each token is written left to right into a small buffer.
        char token[64];
        int n = 0;
        auto digits = [&](std::uint64_t count, int periodAfter) {
            for (std::uint64_t d = 0; d < count; ++d) {
                token[n++] = static_cast<char>(d == 0 ? '1' + next() % 9 : '0' + next() % 10);
                if (static_cast<int>(d) + 1 == periodAfter) token[n++] = '.';
            }
        };
        for (std::size_t i = 0; i < TokenCount; ++i) {
            n = 0;
            if (next() % 4 == 0) token[n++] = '-';
            switch (next() % 3) {
            case 0: // an integer of 1 to 10 digits
                digits(1 + next() % 10, 0);
                break;
            case 1: { // a decimal of 15 to 25 digits
                std::uint64_t count = 15 + next() % 11;
                digits(count, 1 + static_cast<int>(next() % (count - 1)));
                break;
            }
            default: { // a few digits and an exponent anywhere in the range
                std::uint64_t count = 1 + next() % 17;
                digits(count, count > 2 ? 1 : 0);
                token[n++] = 'e';
                std::string e = std::to_string(static_cast<long long>(next() % 9800) - 4900);
                for (char c : e)
                    token[n++] = c;
                break;
            }
            }
            k.start.push_back(static_cast<std::uint32_t>(k.text.size()));
            k.length.push_back(n);
            k.text.insert(k.text.end(), token, token + n);
            k.text.push_back('\0');
        }
        return k;
    }();
    return t;
}

void ParseRealGauss(benchmark::State& state) {
    const Tokens& t = tokens();
    const auto* base = reinterpret_cast<const std::uint8_t*>(t.text.data());
    std::size_t i = 0;
    for (auto _ : state) {
        gauss::Extended value{};
        gauss::ArithFlags flags = 0;
        bool ok = gauss::parseReal(base + t.start[i], t.length[i], value, flags);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(value);
        if (++i == TokenCount) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

void ParseRealStrtold(benchmark::State& state) {
    const Tokens& t = tokens();
    std::size_t i = 0;
    for (auto _ : state) {
        char* end = nullptr;
        long double value = std::strtold(t.text.data() + t.start[i], &end);
        benchmark::DoNotOptimize(value);
        benchmark::DoNotOptimize(end);
        if (++i == TokenCount) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

// The tokens of a whole order-50 run, one after the other as the run reads them.
void ParseRealRunTokens(benchmark::State& state) {
    const std::vector<std::string>& t = bench::order50Tokens();
    std::size_t i = 0;
    for (auto _ : state) {
        gauss::Extended value{};
        gauss::ArithFlags flags = 0;
        bool ok = gauss::parseReal(reinterpret_cast<const std::uint8_t*>(t[i].data()),
                                   static_cast<std::int32_t>(t[i].size()), value, flags);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(value);
        if (++i == t.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(ParseRealGauss)->Name("ParseReal/gauss");
BENCHMARK(ParseRealRunTokens)->Name("ParseReal/gauss-order50-run");
BENCHMARK(ParseRealStrtold)->Name("ParseReal/strtold");

} // namespace
