// Elimination and back substitution of dense systems of order 1 to 50 with
// the program's arithmetic on each of its update paths, beside the same two
// loops on the x87's long double with every store rounded to double; and the
// first choice of the path.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "solver/kernel_registry.h"
#include "solver/linear_system.h"
#include "solver/row_update.h"
#include "solver/update_path.h"

namespace {

using gauss::LinearSystem;

// A dense system of order n, entries uniform in [-100, 100).
LinearSystem denseOfOrder(int n) {
    LinearSystem s{};
    s.n = n;
    std::uint64_t state = 2024;
    auto next = [&state] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state >> 11) / 9007199254740992.0; // [0, 1)
    };
    for (int i = 1; i <= s.n; ++i) {
        for (int j = 1; j <= s.n; ++j)
            s.A(i, j) = next() * 200.0 - 100.0;
        s.B(i) = next() * 200.0 - 100.0;
    }
    return s;
}

// The part of the store a solve of order n reads, copied in (the whole store
// is 20 KiB, more than a solve of low order costs): the rows and the
// right-hand side, and the solution, which back substitution reads as zero
// where it has not written it yet.
void copyOrder(LinearSystem& to, const LinearSystem& from) {
    const int n = from.n;
    to.n = n;
    to.zeroPivotCount = from.zeroPivotCount;
    to.verdict = from.verdict;
    for (int i = 1; i <= n; ++i) {
        std::memcpy(&to.A(i, 1), &from.A.cell[(i - 1) * gauss::MaxOrder],
                    sizeof(double) * static_cast<unsigned>(n));
        to.B(i) = from.B(i);
        to.X(i) = from.X(i);
    }
}

const LinearSystem& denseSystem() {
    static const LinearSystem system = denseOfOrder(gauss::MaxOrder);
    return system;
}

void forwardEliminateX87(LinearSystem& s) {
    const int n = s.n;
    for (int i = 1; i <= n - 1; ++i) {
        for (int j = 1; j <= n - i; ++j) {
            const int r = i + j;
            // Each row is compared with the current pivot in turn, with no search for the largest
            // first. With 2, 5, 3 down the column, 5 swaps up and 2 is reduced with q = 0.4, then
            // 3 stays and is reduced with q = 0.6. Equal magnitudes don't swap.
            if (std::fabs(s.A(r, i)) > std::fabs(s.A(i, i))) {
                for (int k = i; k <= n; ++k) {
                    double t = s.A(r, k);
                    s.A(r, k) = s.A(i, k);
                    s.A(i, k) = t;
                }
                double t = s.B(r);
                s.B(r) = s.B(i);
                s.B(i) = t;
            }
            const double p = s.A(i, i), m = s.A(r, i);
            // After the swap test a zero pivot means the entry below it is zero too, so there is
            // nothing to eliminate and 0 / 0 is avoided.
            if (p == 0) continue;
            const long double q = static_cast<long double>(m) / p;
            s.B(r) = static_cast<double>(s.B(r) - q * s.B(i));
            for (int k = i; k <= n; ++k)
                s.A(r, k) = static_cast<double>(s.A(r, k) - q * s.A(i, k));
        }
    }
}

// Runs from the last row up, because row i needs X(i + 1) to X(n). Unlike zeroPivotCount, verdict
// isn't cleared here, so its value on entry matters; solve50 copies in a fresh system each time.
void backSubstituteX87(LinearSystem& s) {
    const int n = s.n;
    s.zeroPivotCount = 0;
    for (int i = n; i >= 1; --i) {
        if (s.A(i, i) != 0) {
            s.X(i) = s.B(i);
            // Each subtraction is rounded to double, so the order of c is part of the result.
            for (int c = n; c >= i + 1; --c)
                s.X(i) = static_cast<double>(s.X(i) - static_cast<long double>(s.X(c)) * s.A(i, c));
            s.X(i) = static_cast<double>(static_cast<long double>(s.X(i)) / s.A(i, i));
            continue;
        }
        ++s.zeroPivotCount;
        double r = s.B(i);
        for (int c = 1; c <= n; ++c)
            r = static_cast<double>(r - static_cast<long double>(s.A(i, c)) * s.X(c));
        // A nonzero residual always sets Inconsistent, while a zero one only fills a verdict still
        // at 0 and so can't undo an earlier finding. A row of zeros with B = 5 leaves r = 5 and
        // gives Inconsistent.
        s.verdict = r != 0           ? gauss::Inconsistent
                    : s.verdict == 0 ? gauss::Indeterminate
                                     : s.verdict;
    }
}

// One solve of the system of order n per iteration: the store copied in,
// elimination, back substitution.
template <void (*Forward)(LinearSystem&), void (*Back)(LinearSystem&)>
void solve(benchmark::State& state, int n) {
    const LinearSystem system = denseOfOrder(n);
    static LinearSystem work;
    for (auto _ : state) {
        copyOrder(work, system);
        Forward(work);
        Back(work);
        benchmark::DoNotOptimize(&work);
        benchmark::ClobberMemory();
    }
}

// The solver with its update path forced: a kernel by name, or the integer
// path alone (null).
template <const char* Name> const gauss::update::Kernel* named() {
    return gauss::update::kernelNamed(Name);
}
// The kernel looked up once: the lookup is no part of a solve.
template <const gauss::update::Kernel* (*Choose)()> void forwardWith(LinearSystem& s) {
    static const gauss::update::Kernel* const kernel = Choose();
    gauss::update::forwardEliminateWith(s, kernel, nullptr, nullptr);
}
template <const gauss::update::Kernel* (*Choose)()> void backWith(LinearSystem& s) {
    static const gauss::update::Kernel* const kernel = Choose();
    gauss::update::backSubstituteWith(s, kernel);
}
const gauss::update::Kernel* noKernel() {
    return nullptr;
}
template <const char* Name> void solveWith(benchmark::State& state, int n) {
    if (gauss::update::kernelNamed(Name) == nullptr) {
        state.SkipWithError("this processor does not run this kernel");
        return;
    }
    solve<forwardWith<named<Name>>, backWith<named<Name>>>(state, n);
}
constexpr char Avx512[] = "avx512", Avx2[] = "avx2", Sse2[] = "sse2", Scalar[] = "scalar";

// Solve/<order>/<path>: "gauss" the solver as a run uses it (the path chosen
// at start-up), then each kernel this target builds (the SSE2 form is the
// x86-64 baseline, the scalar form what targets without vectors take), the
// integer path alone, and the x87's loops.
struct Path {
    const char* name;
    void (*run)(benchmark::State&, int);
};
const Path Paths[] = {
    {"gauss", solve<gauss::forwardEliminate, gauss::backSubstitute>},
#if GAUSS_KERNELS_X86
    {"avx512", solveWith<Avx512>},
    {"avx2", solveWith<Avx2>},
    {"sse2", solveWith<Sse2>},
#endif
#if GAUSS_DOUBLE_KERNELS
    {"scalar", solveWith<Scalar>},
#endif
    {"exact", solve<forwardWith<noKernel>, backWith<noKernel>>},
    {"x87", solve<forwardEliminateX87, backSubstituteX87>},
};
constexpr int Orders[] = {1, 2, 5, 10, 20, 30, 40, 50};

// Registered order by order, so that the paths of one order run side by
// side and a filter such as 'Solve/50/' picks one order's.
[[maybe_unused]] const bool registered = [] {
    for (int n : Orders)
        for (const Path& path : Paths)
            benchmark::RegisterBenchmark(("Solve/" + std::to_string(n) + "/" + path.name).c_str(),
                                         path.run, n);
    return true;
}();

// The first choice of the path, as the first solve of a run makes it: the
// processor's features (from the C library where it keeps them), then the
// best kernel's self-test. Beside it, the processor's own CPUID and XGETBV
// read instead, and the self-test of each kernel on its own.
void firstChoice(benchmark::State& state) {
    for (auto _ : state) {
#if GAUSS_KERNELS_X86
        gauss::update::ProcessorDescription processor;
        if (!gauss::update::cLibraryDescription(processor))
            processor = gauss::update::readProcessor();
        benchmark::DoNotOptimize(gauss::update::featuresOf(processor));
#endif
        benchmark::DoNotOptimize(gauss::update::chooseKernel());
    }
    state.SetLabel(gauss::updatePathName());
}
BENCHMARK(firstChoice)->Name("FirstChoice/gauss");

#if GAUSS_KERNELS_X86
void processorOwnFeatures(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(gauss::update::featuresOf(gauss::update::readProcessor()));
}
BENCHMARK(processorOwnFeatures)->Name("FirstChoice/cpuid");
#endif

template <const char* Name> void selfTestOf(benchmark::State& state) {
    const gauss::update::Kernel* kernel = gauss::update::kernelNamed(Name);
    if (kernel == nullptr) {
        state.SkipWithError("this processor does not run this kernel");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(gauss::update::selfTest(*kernel));
}
#if GAUSS_KERNELS_X86
BENCHMARK(selfTestOf<Avx512>)->Name("FirstChoice/self-test-avx512");
BENCHMARK(selfTestOf<Avx2>)->Name("FirstChoice/self-test-avx2");
BENCHMARK(selfTestOf<Sse2>)->Name("FirstChoice/self-test-sse2");
#endif
#if GAUSS_DOUBLE_KERNELS
BENCHMARK(selfTestOf<Scalar>)->Name("FirstChoice/self-test-scalar");
#endif

} // namespace

namespace {

// How many elements of the elimination took the exact path, for the
// benchmark's system and for three kinds of order-50 systems; reported as
// counters (the time is that of the dispatched elimination).
struct Tally {
    double elements = 0, exact = 0;
};

void countRow(void* context, const LinearSystem& s, int i, int,
              const gauss::update::RowOutcome& o) {
    auto& tally = *static_cast<Tally*>(context);
    // An update at step i covers columns i to n, which is n - i + 1 elements, plus B: 51 for n =
    // 50 and i = 1, 3 for i = 49.
    tally.elements += s.n - i + 2;
    tally.exact += o.exactElements;
}

LinearSystem integerSystem() {
    LinearSystem s{};
    s.n = gauss::MaxOrder;
    std::uint64_t state = 7;
    for (int i = 1; i <= s.n; ++i) {
        for (int j = 1; j <= s.n; ++j) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            s.A(i, j) = static_cast<double>(static_cast<int>((state >> 33) % 19) - 9);
        }
        s.B(i) = static_cast<double>(i);
    }
    return s;
}

LinearSystem hilbertSystem() {
    LinearSystem s{};
    s.n = gauss::MaxOrder;
    for (int i = 1; i <= s.n; ++i) {
        for (int j = 1; j <= s.n; ++j)
            s.A(i, j) = 1.0 / (i + j - 1);
        s.B(i) = 1.0;
    }
    return s;
}

// Rows 26 to 50 are sums of two of the first rows: rank 25.
LinearSystem rankDeficientSystem() {
    LinearSystem s = denseSystem();
    // Row 26 is row 1 + row 2 and row 49 is row 24 + row 25. For row 50, i - 24 = 26 wraps to 1,
    // giving row 25 + row 1. B is summed the same way, so the new equations agree with their
    // sources up to rounding. The constants assume order 50.
    for (int i = 26; i <= s.n; ++i) {
        for (int j = 1; j <= s.n; ++j)
            s.A(i, j) = s.A(i - 25, j) + s.A(i - 24 > 25 ? 1 : i - 24, j);
        s.B(i) = s.B(i - 25) + s.B(i - 24 > 25 ? 1 : i - 24);
    }
    return s;
}

template <LinearSystem (*Make)()> void exactFraction(benchmark::State& state) {
    const LinearSystem system = Make();
    static LinearSystem work;
    Tally tally;
    for (auto _ : state) {
        work = system;
        // Cleared each pass, so the counts left for the report are those of a single elimination,
        // the last one.
        tally = Tally{};
        gauss::update::forwardEliminateWith(work, gauss::update::activeKernel(), countRow, &tally);
        benchmark::DoNotOptimize(&work);
    }
    state.counters["exact_fraction"] = tally.exact / tally.elements;
    state.SetLabel(gauss::updatePathName());
}

// denseSystem returns a reference, which doesn't fit the by-value signature of Make.
LinearSystem benchmarkSystem() {
    return denseSystem();
}

BENCHMARK(exactFraction<benchmarkSystem>)->Name("ExactFraction/dense");
BENCHMARK(exactFraction<integerSystem>)->Name("ExactFraction/integer");
BENCHMARK(exactFraction<hilbertSystem>)->Name("ExactFraction/hilbert");
BENCHMARK(exactFraction<rankDeficientSystem>)->Name("ExactFraction/rank-deficient");

} // namespace
