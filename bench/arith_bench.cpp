// Each extended operation beside the same operation on the x87's long double,
// over the same operand arrays (normal values that neither overflow nor
// underflow, as in the solver).
#include <benchmark/benchmark.h>

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <vector>

#include "arith/extended.h"

namespace {

using gauss::Extended;

constexpr int Count = 4096;

struct Operands {
    std::vector<Extended> a, b;
    std::vector<long double> la, lb;
    std::vector<double> da;
};

// Built once, on the first call, then shared read-only by the kernels below. They call it before
// their timed loops, so generating the operands isn't measured, and the fixed seed gives each run
// the same numbers.
const Operands& operands() {
    static const Operands ops = [] {
        Operands o;
        std::uint64_t s = 12345;
        auto next = [&s] {
            // The state must start nonzero: zero would map to itself and every draw would be 0.
            s ^= s << 13;
            s ^= s >> 7;
            s ^= s << 17;
            return s;
        };
        for (int i = 0; i < Count; ++i) {
            // Two products of doubles: full 64-bit significands, moderate exponents.
            double x = static_cast<double>(next() % 2000000) / 997.0 - 1000.0;
            // y lies between 0.5 and about 2018.7, so ey stays clear of zero and the division
            // kernels never meet a zero divisor.
            double y = static_cast<double>(next() % 2000000) / 991.0 + 0.5;
            gauss::ArithFlags f = 0;
            Extended ex = gauss::mul(gauss::extendDouble(x), gauss::extendDouble(1.0 / 3.0), f);
            Extended ey = gauss::mul(gauss::extendDouble(y), gauss::extendDouble(1.0 / 7.0), f);
            o.a.push_back(ex);
            o.b.push_back(ey);
            long double lx = 0, ly = 0;
            // Copying the ten value bytes gives both arrays bit-identical operands. This relies on
            // Extended having the x87's layout, significand first, then sign and exponent. The
            // copy leaves the padding of the long double alone, so lx and ly start at 0.
            std::memcpy(&lx, &ex, 10);
            std::memcpy(&ly, &ey, 10);
            o.la.push_back(lx);
            o.lb.push_back(ly);
            o.da.push_back(x);
        }
        return o;
    }();
    return ops;
}

template <Extended (*Op)(Extended, Extended)> void extendedKernel(benchmark::State& state) {
    const Operands& o = operands();
    std::vector<Extended> out(Count);
    for (auto _ : state) {
        for (int i = 0; i < Count; ++i)
            out[i] = Op(o.a[i], o.b[i]);
        // With the pointer escaped and memory clobbered, the compiler must treat the results as
        // used and can't drop the loop.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Count);
}

// gauss::add can also be called with flags. The wrappers fix the two-operand call and give it the
// exact signature extendedKernel takes.
Extended addOp(Extended a, Extended b) {
    return gauss::add(a, b);
}
Extended subOp(Extended a, Extended b) {
    return gauss::sub(a, b);
}
Extended mulOp(Extended a, Extended b) {
    return gauss::mul(a, b);
}
Extended divOp(Extended a, Extended b) {
    return gauss::div(a, b);
}

enum class X87Op { Add, Sub, Mul, Div };

template <X87Op Op> void x87Kernel(benchmark::State& state) {
    const Operands& o = operands();
    std::vector<long double> out(Count);
    for (auto _ : state) {
        for (int i = 0; i < Count; ++i) {
            long double a = o.la[i], b = o.lb[i];
            // Op is a compile-time constant, so the selection can be folded away, leaving one
            // operation in each instantiation.
            out[i] = Op == X87Op::Add   ? a + b
                     : Op == X87Op::Sub ? a - b
                     : Op == X87Op::Mul ? a * b
                                        : a / b;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Count);
}

void storeExtended(benchmark::State& state) {
    const Operands& o = operands();
    std::vector<double> out(Count);
    for (auto _ : state) {
        for (int i = 0; i < Count; ++i)
            out[i] = gauss::storeDouble(o.a[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Count);
}

// Reads la, whose elements have the same bits as the array storeExtended reads, so both loops
// round the same values to double.
void storeX87(benchmark::State& state) {
    const Operands& o = operands();
    std::vector<double> out(Count);
    for (auto _ : state) {
        for (int i = 0; i < Count; ++i)
            out[i] = static_cast<double>(o.la[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Count);
}

BENCHMARK(extendedKernel<addOp>)->Name("Add/extended");
BENCHMARK(x87Kernel<X87Op::Add>)->Name("Add/x87");
BENCHMARK(extendedKernel<subOp>)->Name("Sub/extended");
BENCHMARK(x87Kernel<X87Op::Sub>)->Name("Sub/x87");
BENCHMARK(extendedKernel<mulOp>)->Name("Mul/extended");
BENCHMARK(x87Kernel<X87Op::Mul>)->Name("Mul/x87");
BENCHMARK(extendedKernel<divOp>)->Name("Div/extended");
BENCHMARK(x87Kernel<X87Op::Div>)->Name("Div/x87");
BENCHMARK(storeExtended)->Name("Store/extended");
BENCHMARK(storeX87)->Name("Store/x87");

} // namespace
