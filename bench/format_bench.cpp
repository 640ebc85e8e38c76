// The real text form beside two library conversions, over the same fixed
// million doubles: half of them of the magnitudes a solved system shows
// (1e-6 to 1e6, full mantissas, either sign), half any finite double.
// Also formatReal alone over the values a whole order-50 run lists.
// The library forms have the same 15 significant digits: snprintf of the
// value widened to long double, and std::to_chars of the double.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "arith/extended.h"
#include "order50_run.h"
#include "textio/real_text.h"

namespace {

constexpr std::size_t ValueCount = 1'000'000;

const std::vector<double>& values() {
    static const std::vector<double> v = [] {
        std::vector<double> out;
        out.reserve(ValueCount);
        std::uint64_t s = 0x666F726D6174ULL;
        auto next = [&s] {
            s ^= s << 13;
            s ^= s >> 7;
            s ^= s << 17;
            return s;
        };
        for (std::size_t i = 0; i < ValueCount; ++i) {
            std::uint64_t bits = next();
            double x;
            if (i % 2 == 0) {
                const double mantissa = 1.0 + static_cast<double>(bits >> 12) * 0x1p-52;
                x = std::ldexp(mantissa, static_cast<int>(next() % 40) - 20);
                if (next() % 2) x = -x;
            } else {
                bits &= ~(0x7FFULL << 52);
                bits |= (1 + next() % 2046) << 52; // finite and normal
                std::memcpy(&x, &bits, sizeof x);
            }
            out.push_back(x);
        }
        return out;
    }();
    return v;
}

// formatReal over the values one after the other, from the start again at the end.
void formatEach(benchmark::State& state, const std::vector<double>& v) {
    char text[gauss::RealFieldWidth];
    std::size_t i = 0;
    for (auto _ : state) {
        std::int32_t length = gauss::formatReal(gauss::extendDouble(v[i]), text);
        benchmark::DoNotOptimize(length);
        benchmark::DoNotOptimize(text);
        if (++i == v.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

void FormatRealGauss(benchmark::State& state) {
    formatEach(state, values());
}

void FormatRealSnprintf(benchmark::State& state) {
    const std::vector<double>& v = values();
    char text[40];
    std::size_t i = 0;
    for (auto _ : state) {
        int length = std::snprintf(text, sizeof text, "%.14Le", static_cast<long double>(v[i]));
        benchmark::DoNotOptimize(length);
        benchmark::DoNotOptimize(text);
        if (++i == ValueCount) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

void FormatRealToChars(benchmark::State& state) {
    const std::vector<double>& v = values();
    char text[40];
    std::size_t i = 0;
    for (auto _ : state) {
        std::to_chars_result r =
            std::to_chars(text, text + sizeof text, v[i], std::chars_format::scientific, 14);
        benchmark::DoNotOptimize(r);
        benchmark::DoNotOptimize(text);
        if (++i == ValueCount) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

// The 5150 values a whole order-50 run lists, in the order it lists them.
void FormatRealRunValues(benchmark::State& state) {
    formatEach(state, bench::order50Listed());
}

BENCHMARK(FormatRealGauss)->Name("FormatReal/gauss");
BENCHMARK(FormatRealRunValues)->Name("FormatReal/gauss-order50-run");
BENCHMARK(FormatRealSnprintf)->Name("FormatReal/snprintf");
BENCHMARK(FormatRealToChars)->Name("FormatReal/to_chars");

} // namespace
