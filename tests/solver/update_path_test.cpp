// The hardware double path of the solver's update against the x87 (the
// arithmetic's separate integer operations on machines without one): every
// kernel built for this target, element by element on hard updates, the
// pivot column's residues, and the refusals that keep a broken double path
// out.
#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "arith/operands.h"
#include "arith/wide.h"
#include "solver/emulated_lanes.h"
#include "solver/kernel_registry.h"
#include "solver/linear_system.h"
#include "solver/row_update.h"
#include "solver/update_path.h"
#include "support/differential.h"
#include "support/exact.h"
#include "support/fault_capture.h"
#include "support/split_mix.h"
#include "support/workers.h"
#include "support/x87.h"

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace gauss {
namespace {

using testing::SplitMix;
using update::Kernel;

std::vector<const Kernel*> builtKernels() {
    return testing::kernelsUnderTest();
}

// store(a - q b) by separate operations, with every fault bit raised: the
// x87's product, difference and store where the machine has one, else the
// arithmetic's integer operations (which other tests hold to the x87).
double separate(double a, Extended q, double b, ArithFlags& flags) {
#if GAUSS_HAVE_X87
    unsigned product = 0, difference = 0, store = 0;
    const long double t = x87::mul(x87::toLong(q), static_cast<long double>(b), product);
    const long double d = x87::sub(static_cast<long double>(a), t, difference);
    const double r = x87::store(d, store);
    flags = static_cast<ArithFlags>(product | difference | store);
    return r;
#else
    const Extended t = mul(q, ext(b), flags);
    return storeDouble(sub(ext(a), t, flags), flags);
#endif
}

// Each worker computes its references on the x87 at 64-bit precision, which
// is not every system's default for a new thread.
void prepareReference() {
#if GAUSS_HAVE_X87
    x87::setControlWord();
#endif
}

double withExponent(SplitMix& rng, int low, int high) {
    const int e = low + static_cast<int>(rng.below(static_cast<std::uint32_t>(high - low + 1)));
    const std::uint64_t bits =
        (rng.next() & 0x800FFFFFFFFFFFFFULL) | (static_cast<std::uint64_t>(e + 1023) << 52);
    return bitsDouble(bits);
}

// A pivot row entry: zero, the edges of the domain, or an ordinary value.
double randomB(SplitMix& rng) {
    const double sign = rng.below(2) ? -1.0 : 1.0;
    switch (rng.below(10)) {
    case 0:
        return sign * 0.0;
    case 1:
        return sign * (0x1p-400 + rng.below(3) * 0x1p-452);
    case 2:
        return sign * (0x1p400 - (1 + rng.below(3)) * 0x1p347);
    case 3:
        return withExponent(rng, -400, 399);
    case 4:
        return sign * static_cast<double>(1 + rng.below(20));
    default:
        return withExponent(rng, -30, 30);
    }
}

// A quotient in the domain: as elimination forms it (|m| <= |p|), a double
// as in back substitution, at the domain's exponent edges, with a split on
// or next to a tie, or any extended value.
Extended randomQuotient(SplitMix& rng) {
    for (;;) {
        Extended q;
        const bool sign = rng.below(2) != 0;
        switch (rng.below(6)) {
        case 0: {
            double m = withExponent(rng, -40, 40), p = withExponent(rng, -40, 40);
            if (std::fabs(m) > std::fabs(p)) std::swap(m, p);
            ArithFlags f = 0;
            q = div(ext(m), ext(p), f);
            break;
        }
        case 1:
            q = ext(withExponent(rng, -60, 60));
            break;
        case 2:
            q = makeExtended(sign, ExtendedBias + (rng.below(2) ? -500 : 499),
                             testing::edgeSignificand(rng) | (1ULL << 63));
            break;
        case 3: {
            const std::uint64_t low[] = {0x3FF, 0x400, 0x401, 0xC00, 0x7FF, 0x001};
            q = makeExtended(sign, ExtendedBias - 20 + static_cast<int>(rng.below(40)),
                             ((rng.next() << 11) | (1ULL << 63)) | low[rng.below(6)]);
            break;
        }
        default:
            q = makeExtended(sign, ExtendedBias - 60 + static_cast<int>(rng.below(120)),
                             testing::edgeSignificand(rng) | (1ULL << 63));
            break;
        }
        double qh, ql;
        if (update::splitQuotient(q, qh, ql)) return q;
    }
}

double storeOf(Extended x) {
    ArithFlags f = 0;
    return storeDouble(x, f);
}

// An element a against b for the quotient q, built to be hard: the
// difference on or next to a midpoint of the doubles after the extended
// rounding (from either side of the magnitudes), cancellation, exact zeros,
// and the values at the ends of the double range.
double hardA(SplitMix& rng, Extended q, double& b, bool midpointsOnly) {
    ArithFlags f = 0;
    const unsigned kind = midpointsOnly ? rng.below(2) : rng.below(9);
    if (kind == 1) { // |a| far above |q b|: b chosen so that q b is near a's half ulp
        const double a = withExponent(rng, -40, 40);
        const int ea = exponentOf(ext(a));
        const Extended half =
            makeExtended(rng.below(2) != 0, ExtendedBias + ea - 53 + static_cast<int>(rng.below(3)),
                         (1ULL << 63) | (rng.below(2) ? 0 : rng.next() >> (1 + rng.below(63))));
        const double candidate = storeOf(div(half, q, f));
        if (f == 0 && candidate != 0 && update::operandInDomain(candidate)) b = candidate;
        return a;
    }
    const Extended t = mul(q, ext(b), f);
    if (isZero(t)) return withExponent(rng, -40, 40);
    const int et = exponentOf(t);
    switch (kind) {
    case 0: { // |a| far below |q b|: a - t = -(t's top 53 bits) + half an ulp + delta
        const Extended top = makeExtended(signBit(t), biasedExponent(t), t.significand & ~0x7FFULL);
        const Extended rest = sub(t, top, f);
        const Extended half = makeExtended(signBit(t), ExtendedBias + et - 53, 1ULL << 63);
        const int shift = static_cast<int>(rng.below(31));
        const std::uint64_t j = rng.next() >> (44 + rng.below(20));
        Extended delta = isZero(extendInteger(j)) ? ExtendedZero : extendInteger(j);
        if (!isZero(delta)) {
            delta = makeExtended(rng.below(2) != 0, biasedExponent(delta) + et - 63 - shift,
                                 delta.significand);
        }
        return storeOf(add(add(rest, half, f), delta, f));
    }
    case 2: // comparable magnitudes
        return storeOf(mul(t, ext(withExponent(rng, -2, 2)), f));
    case 3: { // cancellation: a within a few ulps of q b
        const double near = storeOf(t);
        const std::int64_t j = static_cast<std::int64_t>(rng.below(7)) - 3;
        return bitsDouble(doubleBits(near) + static_cast<std::uint64_t>(j));
    }
    case 4: { // the range ends
        const double ends[] = {0.0,
                               -0.0,
                               0x1p-1074,
                               -0x1.8p-1073,
                               0x1p-1022,
                               0x1.fffffffffffffp1023,
                               -0x1.fffffffffffffp1023,
                               __builtin_inf(),
                               -__builtin_inf()};
        return ends[rng.below(9)];
    }
    case 5:
        return withExponent(rng, -1022, 1023);
    case 6: { // cancellation of 0 to 52 bits: a shares the top bits of q b
        const int kept = static_cast<int>(rng.below(53));
        const std::uint64_t low = kept == 0 ? 0 : rng.next() >> (64 - kept);
        return bitsDouble(doubleBits(storeOf(t)) ^ low);
    }
    default:
        return withExponent(rng, et - 70, et + 70 > 1023 ? 1023 : et + 70);
    }
}

struct Tally {
    std::uint64_t compared = 0, accepted = 0, mismatches = 0;
    std::string first;
    void add(const Tally& o) {
        compared += o.compared;
        accepted += o.accepted;
        mismatches += o.mismatches;
        if (first.empty()) first = o.first;
    }
};

void check(Tally& tally, bool accepted, double fast, double a, Extended q, double b) {
    ++tally.compared;
    if (!accepted) return;
    ++tally.accepted;
    ArithFlags flags = 0;
    const double exact = separate(a, q, b, flags);
    if (flags == 0 && doubleBits(fast) == doubleBits(exact)) return;
    if (tally.mismatches++ == 0) {
        char text[200];
        std::snprintf(text, sizeof text, "a=%a q=%s b=%a: fast %a, exact %a (flags %u)", a,
                      testing::hexOf(q).c_str(), b, fast, exact, flags);
        tally.first = text;
    }
}

// Back substitution's chain x <- store(x - q b), q a double: each step's b
// drawn hard against the running value (q b next to x, or next to half an
// ulp of x), the running value on the reference after every step.
void runChain(const Kernel& kernel, SplitMix& rng, int count, double factor, bool midpointsOnly,
              Tally& tally) {
    double q[MaxOrder], b[MaxOrder], want[MaxOrder + 1];
    want[0] = withExponent(rng, -40, 40);
    int n = 0;
    for (; n < count; ++n) {
        const double x = want[n];
        q[n] = withExponent(rng, -60, 60);
        ArithFlags f = 0;
        double bn = 0;
        // A zero or infinite running value has no ulp to aim at.
        const bool aimable = x != 0 && x - x == 0;
        switch (!aimable ? 2 : midpointsOnly ? rng.below(2) : rng.below(3)) {
        case 0: { // q b within a few ulps of x
            const double near = storeOf(div(ext(x), ext(q[n]), f));
            bn = bitsDouble(doubleBits(near) + static_cast<std::uint64_t>(
                                                   static_cast<std::int64_t>(rng.below(7)) - 3));
            break;
        }
        case 1: { // q b next to half an ulp of x
            const Extended half = makeExtended(
                rng.below(2) != 0,
                ExtendedBias + exponentOf(ext(x)) - 53 + static_cast<int>(rng.below(3)),
                (1ULL << 63) | (rng.below(2) ? 0 : rng.next() >> (1 + rng.below(63))));
            bn = storeOf(div(half, ext(q[n]), f));
            break;
        }
        default:
            bn = randomB(rng);
            break;
        }
        b[n] = f == 0 && update::operandInDomain(bn) ? bn : randomB(rng);
        ArithFlags flags = 0;
        want[n + 1] = separate(x, ext(q[n]), b[n], flags);
        if (flags != 0) break; // the chain ends at a fault
    }
    double x = want[0];
    for (int k = 0; k < n;) {
        const int taken = kernel.chain(x, q + k, b + k, n - k, 1, factor);
        tally.compared += static_cast<std::uint64_t>(taken);
        tally.accepted += static_cast<std::uint64_t>(taken);
        k += taken;
        if (doubleBits(x) != doubleBits(want[k]) && tally.mismatches++ == 0) {
            char text[200];
            std::snprintf(text, sizeof text, "chain step %d: x=%a q=%a b=%a: fast %a, exact %a",
                          k - 1, want[k > 0 ? k - 1 : 0], q[k > 0 ? k - 1 : 0],
                          b[k > 0 ? k - 1 : 0], x, want[k]);
            tally.first = text;
        }
        if (k < n) { // the element it stopped at, on the exact path
            ++tally.compared;
            x = want[++k];
        }
    }
}

// Rows of random length, each element and the right-hand side drawn hard,
// through the row kernel.
void runRows(const Kernel& kernel, std::uint64_t seed, std::uint64_t elements, double factor,
             bool midpointsOnly, Tally& tally) {
    SplitMix rng{seed};
    while (tally.compared < elements) {
        const Extended q = randomQuotient(rng);
        double qh, ql;
        update::splitQuotient(q, qh, ql);
        const int count = 1 + static_cast<int>(rng.below(MaxOrder));
        double a[MaxOrder], b[MaxOrder], before[MaxOrder], high[MaxOrder], low[MaxOrder];
        for (int k = 0; k < count; ++k) {
            b[k] = randomB(rng);
            a[k] = before[k] = hardA(rng, q, b[k], midpointsOnly);
        }
        double rhsB = randomB(rng);
        const double rhsBefore = hardA(rng, q, rhsB, midpointsOnly);
        double rhs = rhsBefore;
        if (kernel.split != nullptr) kernel.split(b, count, high, low);
        const std::uint64_t rejected =
            kernel.row(a, b, high, low, count, rhs, rhsB, qh, ql, factor);
        for (int k = 0; k < count; ++k) {
            const bool accepted = ((rejected >> k) & 1) == 0;
            check(tally, accepted, a[k], before[k], q, b[k]);
            if (!accepted && doubleBits(a[k]) != doubleBits(before[k])) {
                ++tally.mismatches;
                tally.first = "a rejected element was changed";
            }
        }
        check(tally, ((rejected >> count) & 1) == 0, rhs, rhsBefore, q, rhsB);
        if (rng.below(4) == 0) runChain(kernel, rng, count, factor, midpointsOnly, tally);
    }
}

Tally runInThreads(const Kernel& kernel, std::uint64_t elements, double factor, bool midpointsOnly,
                   std::uint64_t seed) {
    // The same split of the cases on every machine, whatever runs them.
    constexpr unsigned Shares = 8;
    const unsigned workers = testing::workerCount(Shares);
    std::vector<Tally> tallies(Shares);
    testing::runWorkers(workers, [&](unsigned w) {
        prepareReference();
        for (unsigned t = w; t < Shares; t += workers)
            runRows(kernel, seed + t, elements / Shares, factor, midpointsOnly, tallies[t]);
    });
    Tally total;
    for (const Tally& t : tallies)
        total.add(t);
    return total;
}

TEST(UpdatePath, ReportsThePathTaken) {
    const char* path = updatePathName();
    std::printf("update path: %s\n", path);
    ::testing::Test::RecordProperty("update_path", path);
    // Which path each target takes is stated once, in cmake/targets.txt, and
    // the build summary holds each build to it; here, the name is the exact
    // path or a kernel of the registry, and on x86-64, where the processor
    // decides, the widest kernel the processor has.
    EXPECT_TRUE(std::string(path) == "exact" || update::kernelNamed(path) != nullptr) << path;
#if defined(__x86_64__)
    if (update::kernelNamed("avx512") != nullptr) {
        EXPECT_STREQ(path, "avx512");
    } else if (update::kernelNamed("avx2") != nullptr) {
        EXPECT_STREQ(path, "avx2");
    }
#endif
}

// Every kernel built is compared here, or is named as one this processor
// cannot run: its own differential tests run where the processor has it,
// and the eight-lane kernel's logic runs everywhere over emulated lanes.
TEST(UpdatePath, EveryKernelBuiltIsComparedWhereTheProcessorRunsIt) {
    std::string missing;
    for (const Kernel* kernel : update::builtKernels())
        if (update::kernelNamed(kernel->name) == nullptr)
            missing += std::string(" ") + kernel->name;
    if (!missing.empty())
        GTEST_SKIP() << "this processor does not run" << missing
                     << ": those kernels' differential tests are left out here";
}

// The hard updates per kernel, 10^7 unless GAUSS_UPDATE_DIFF_CASES says
// otherwise; the other differential tests here take a share of it. Under an
// emulator the reference is the integer path, not the x87, and the whole
// count runs there as well.
std::uint64_t updateCases() {
    return testing::casesFromEnvironment("GAUSS_UPDATE_DIFF_CASES", 10'000'000,
                                         GAUSS_HAVE_X87 != 0);
}

TEST(UpdatePath, EveryKernelGivesTheExactBitsWhereItAccepts) {
    const std::uint64_t cases = updateCases();
    for (const Kernel* kernel : builtKernels()) {
        const Tally t = runInThreads(*kernel, cases, update::IntervalFactor, false, 1000);
        std::printf("%s: %llu hard updates, %llu accepted, %llu mismatches\n", kernel->name,
                    static_cast<unsigned long long>(t.compared),
                    static_cast<unsigned long long>(t.accepted),
                    static_cast<unsigned long long>(t.mismatches));
        EXPECT_EQ(t.mismatches, 0u) << kernel->name << ": " << t.first;
        // The cases are hard, not hopeless: most are still decided here.
        EXPECT_GT(t.accepted, t.compared / 3) << kernel->name;
    }
}

TEST(UpdatePath, AnIntervalOfHalfTheWidthAcceptsWrongResults) {
    // 2^-65 instead of 2^-64 (1 + 2^-38): the bound the proof needs is not
    // slack, and these cases see it.
    for (const Kernel* kernel : builtKernels()) {
        const std::uint64_t cases = updateCases() / 5;
        const Tally narrow = runInThreads(*kernel, cases, 0x1p-65, true, 2000);
        const Tally proven = runInThreads(*kernel, cases, update::IntervalFactor, true, 2000);
        std::printf("%s: 2^-65 gives %llu mismatches in %llu\n", kernel->name,
                    static_cast<unsigned long long>(narrow.mismatches),
                    static_cast<unsigned long long>(narrow.compared));
        EXPECT_GT(narrow.mismatches, 0u) << kernel->name;
        EXPECT_EQ(proven.mismatches, 0u) << kernel->name << ": " << proven.first;
    }
}

// The extended quotient m / p with the x87's fault bits, or the arithmetic's
// where the machine has no x87.
Extended referenceQuotient(double m, double p, ArithFlags& flags) {
#if GAUSS_HAVE_X87
    unsigned f = 0;
    const long double q = x87::div(static_cast<long double>(m), static_cast<long double>(p), f);
    flags = static_cast<ArithFlags>(f);
    return x87::fromLong(q);
#else
    return div(ext(m), ext(p), flags);
#endif
}

// q as the update takes it: qh = q rounded to a double, ql = q - qh (exact).
void referenceSplit(Extended q, double& qh, double& ql) {
#if GAUSS_HAVE_X87
    unsigned f = 0;
    qh = x87::store(x87::toLong(q), f);
    ql = x87::store(x87::sub(x87::toLong(q), qh, f), f);
#else
    ArithFlags f = 0;
    qh = storeDouble(q, f);
    ql = storeDouble(sub(q, ext(qh), f), f);
#endif
}

TEST(UpdatePath, ThePivotColumnEntryIsTheExactResidueAndTheQuotientTheExtendedOne) {
    prepareReference();
    for (const Kernel* kernel : builtKernels()) {
        SplitMix rng{77};
        Tally tally;
        std::uint64_t quotients = 0, quotientsTaken = 0, quotientMismatches = 0;
        std::string firstQuotient;
        const std::uint64_t cases = updateCases() / 10;
        for (std::uint64_t n = 0; n < cases; ++n) {
            double m = withExponent(rng, -60, 60), p = withExponent(rng, -60, 60);
            switch (rng.below(6)) {
            case 0: // an exact quotient: the residue is +0
                m = p * static_cast<double>(static_cast<int>(rng.below(9)) - 4) / 4;
                break;
            case 1: // m a power of two
                m = bitsDouble(doubleBits(m) & ~((1ULL << 52) - 1));
                break;
            case 2: // few bits, so that the residue lands on ties
                m = static_cast<double>(1 + rng.below(1 << 20)) * 0x1p-10;
                p = static_cast<double>(1 + rng.below(1 << 20)) * 0x1p-7;
                break;
            case 3:
                p = withExponent(rng, -400, 399);
                m = withExponent(rng, -440, 440);
                break;
            default:
                break;
            }
            ArithFlags f = 0;
            const Extended q = referenceQuotient(m, p, f);
            double qh, ql, out;
            if (f != 0 || !update::splitQuotient(q, qh, ql) || !update::operandInDomain(p))
                continue;
            const bool accepted = kernel->pivotColumn(m, p, qh, ql, out);
            check(tally, accepted, out, m, q, p);
            // The solver asks for the quotient only with p in the domain.
            double fastH, fastL, wantH, wantL;
            ++quotients;
            if (!kernel->quotient(m, p, fastH, fastL)) continue;
            ++quotientsTaken;
            referenceSplit(q, wantH, wantL);
            if ((doubleBits(fastH) != doubleBits(wantH) ||
                 doubleBits(fastL) != doubleBits(wantL)) &&
                quotientMismatches++ == 0) {
                char text[200];
                std::snprintf(text, sizeof text, "m=%a p=%a: fast %a + %a, exact %s = %a + %a", m,
                              p, fastH, fastL, testing::hexOf(q).c_str(), wantH, wantL);
                firstQuotient = text;
            }
        }
        EXPECT_EQ(tally.mismatches, 0u) << kernel->name << ": " << tally.first;
        // All but the powers of two (a sixth of the cases) and near-ties.
        EXPECT_GT(tally.accepted, tally.compared * 3 / 4) << kernel->name;
        EXPECT_EQ(quotientMismatches, 0u) << kernel->name << ": " << firstQuotient;
        // The double quotient decides all but powers of two and near-ties.
        EXPECT_GT(quotientsTaken, quotients * 3 / 4) << kernel->name;
    }
}

// A portable kernel with the faults a compiler's rewriting of the double
// steps causes: the two-sum's error term gone, the product's error gone, the
// quotient's low part gone.
enum Breakage { Sound, CollapsedTwoSum, NoProductError, NoLowPart };

template <Breakage B>
bool portableOne(double a, double qh, double ql, double b, double factor, double& out) {
    const double p1 = qh * b;
    const double e1 = B == NoProductError ? 0.0 : std::fma(qh, b, -p1);
    const double c = B == NoLowPart ? e1 : std::fma(ql, b, e1);
    const double s1 = a - p1;
    const double v = s1 - a;
    const double z = B == CollapsedTwoSum ? 0.0 : (a - (s1 - v)) - (p1 + v);
    const double l = z - c;
    const double width = (std::fmax(std::fabs(p1), 0x1p-900) + std::fabs(s1)) * factor;
    const double hi = s1 + (l + width), lo = s1 + (l - width);
    out = hi;
    return hi == lo && std::fabs(hi) < __builtin_inf();
}
template <Breakage B>
std::uint64_t portableRow(double* a, const double* b, const double*, const double*, int count,
                          double& rhsA, double rhsB, double qh, double ql, double factor) {
    std::uint64_t rejected = 0;
    double out;
    for (int k = 0; k < count; ++k) {
        if (portableOne<B>(a[k], qh, ql, b[k], factor, out))
            a[k] = out;
        else
            rejected |= 1ULL << k;
    }
    if (portableOne<B>(rhsA, qh, ql, rhsB, factor, out))
        rhsA = out;
    else
        rejected |= 1ULL << count;
    return rejected;
}
template <Breakage B>
int portableChain(double& x, const double* q, const double* b, int count, std::ptrdiff_t step,
                  double factor) {
    int k = 0;
    double out;
    for (; k < count; ++k) {
        const double qk = q[k * step], bk = b[k * step];
        if (!update::quotientInDomain(qk) || !update::operandInDomain(bk) ||
            !portableOne<B>(x, qk, 0.0, bk, factor, out))
            break;
        x = out;
    }
    return k;
}
bool noPivot(double, double, double, double, double&) {
    return false;
}
bool noQuotient(double, double, double&, double&) {
    return false;
}
template <Breakage B>
constexpr Kernel portable{"portable", portableRow<B>, nullptr,
                          noPivot,    noQuotient,     portableChain<B>};

// A pivot column form that takes every residue for zero.
bool zeroPivot(double, double, double, double, double& out) {
    out = 0.0;
    return true;
}
constexpr Kernel zeroResidues{"zero residues", portableRow<Sound>, nullptr,
                              zeroPivot,       noQuotient,         portableChain<Sound>};
// A quotient that is only the double one.
bool doubleQuotient(double m, double p, double& qh, double& ql) {
    qh = m / p;
    ql = 0.0;
    return true;
}
constexpr Kernel doubleQuotients{"double quotients", portableRow<Sound>,  nullptr, noPivot,
                                 doubleQuotient,     portableChain<Sound>};

TEST(UpdatePath, TheSelfTestRefusesABrokenDoublePath) {
    // The portable kernels drop a step of the double arithmetic as written.
    // Where the compiler evaluates doubles with excess precision (a target
    // that builds no kernel), the wider registers can make up for the lost
    // term, so there only the forms that are wrong in any precision count.
#if GAUSS_DOUBLE_ARITHMETIC_AS_WRITTEN
    EXPECT_TRUE(update::selfTest(portable<Sound>));
    EXPECT_FALSE(update::selfTest(portable<CollapsedTwoSum>));
    EXPECT_FALSE(update::selfTest(portable<NoProductError>));
    EXPECT_FALSE(update::selfTest(portable<NoLowPart>));
#endif
    EXPECT_FALSE(update::selfTest(zeroResidues));
    EXPECT_FALSE(update::selfTest(doubleQuotients));
    for (const Kernel* kernel : builtKernels())
        EXPECT_TRUE(update::selfTest(*kernel)) << kernel->name;
}

// Row kernels that go wrong in one place of rows of one length only (place
// Count is the right-hand side): an element with a nonzero b comes out one
// unit in the last place away, or the results of two neighbouring places are
// swapped.
template <int Count, int Place>
std::uint64_t rowOffAtOnePlace(double* a, const double* b, const double* high, const double* low,
                               int count, double& rhsA, double rhsB, double qh, double ql,
                               double factor) {
    const std::uint64_t rejected =
        portableRow<Sound>(a, b, high, low, count, rhsA, rhsB, qh, ql, factor);
    double& x = Place == count ? rhsA : a[Place];
    const double bx = Place == count ? rhsB : b[Place];
    if (count == Count && ((rejected >> Place) & 1) == 0 && bx != 0.0)
        x = std::nextafter(x, INFINITY);
    return rejected;
}
template <int Count, int Place>
std::uint64_t rowSwappingPlaces(double* a, const double* b, const double* high, const double* low,
                                int count, double& rhsA, double rhsB, double qh, double ql,
                                double factor) {
    const std::uint64_t rejected =
        portableRow<Sound>(a, b, high, low, count, rhsA, rhsB, qh, ql, factor);
    if (count == Count && ((rejected >> Place) & 3) == 0) {
        double& next = Place + 1 == count ? rhsA : a[Place + 1];
        std::swap(a[Place], next);
    }
    return rejected;
}
template <auto Row>
constexpr Kernel rowKernel{"broken row", Row, nullptr, noPivot, noQuotient, portableChain<Sound>};

TEST(UpdatePath, TheSelfTestRefusesARowWrongInOnePlace) {
#if !GAUSS_DOUBLE_ARITHMETIC_AS_WRITTEN
    GTEST_SKIP() << "the portable kernels need double arithmetic as written";
#endif
    ASSERT_TRUE(update::selfTest(rowKernel<portableRow<Sound>>));
    for (const Kernel* kernel :
         {&rowKernel<rowOffAtOnePlace<1, 0>>, &rowKernel<rowOffAtOnePlace<1, 1>>,
          &rowKernel<rowOffAtOnePlace<4, 3>>, &rowKernel<rowOffAtOnePlace<5, 2>>,
          &rowKernel<rowOffAtOnePlace<8, 8>>, &rowKernel<rowOffAtOnePlace<9, 8>>,
          &rowKernel<rowOffAtOnePlace<9, 9>>, &rowKernel<rowOffAtOnePlace<16, 15>>,
          &rowKernel<rowOffAtOnePlace<17, 16>>, &rowKernel<rowOffAtOnePlace<20, 13>>,
          &rowKernel<rowOffAtOnePlace<23, 22>>, &rowKernel<rowOffAtOnePlace<23, 23>>,
          &rowKernel<rowSwappingPlaces<2, 0>>, &rowKernel<rowSwappingPlaces<4, 3>>,
          &rowKernel<rowSwappingPlaces<9, 4>>, &rowKernel<rowSwappingPlaces<17, 7>>,
          &rowKernel<rowSwappingPlaces<23, 22>>})
        EXPECT_FALSE(update::selfTest(*kernel));
}

// Row kernels that lose the two-sum's error term only in some lanes of an
// eight-lane kernel: from the tail's second lane on (the tail being what
// follows the last whole vector of eight, the right-hand side included),
// or in the last lane of whole vectors; and one that writes an element it
// rejects. The self-test's hard cases must reach every lane of a vector and
// of a tail, and see a rejected element changed.
enum LaneFault { InTheTail, InTheLastLane, RejectedWritten };
template <LaneFault F>
std::uint64_t rowWrongInSomeLanes(double* a, const double* b, const double*, const double*,
                                  int count, double& rhsA, double rhsB, double qh, double ql,
                                  double factor) {
    const int whole = count / 8 * 8;
    std::uint64_t rejected = 0;
    for (int k = 0; k <= count; ++k) {
        double& x = k == count ? rhsA : a[k];
        const double bk = k == count ? rhsB : b[k];
        const bool broken =
            F == InTheTail ? k > whole : F == InTheLastLane && k < whole && k % 8 == 7;
        double out;
        const bool accepted = broken ? portableOne<CollapsedTwoSum>(x, qh, ql, bk, factor, out)
                                     : portableOne<Sound>(x, qh, ql, bk, factor, out);
        if (accepted || F == RejectedWritten) x = out;
        if (!accepted) rejected |= 1ULL << k;
    }
    return rejected;
}

TEST(UpdatePath, TheSelfTestRefusesARowWrongInSomeLanesOfTheWidestVectors) {
#if !GAUSS_DOUBLE_ARITHMETIC_AS_WRITTEN
    GTEST_SKIP() << "the portable kernels need double arithmetic as written";
#endif
    EXPECT_FALSE(update::selfTest(rowKernel<rowWrongInSomeLanes<InTheTail>>));
    EXPECT_FALSE(update::selfTest(rowKernel<rowWrongInSomeLanes<InTheLastLane>>));
    EXPECT_FALSE(update::selfTest(rowKernel<rowWrongInSomeLanes<RejectedWritten>>));
}

// The written bound holds for 2^-500 <= |q| < 2^500 and b zero or 2^-400 <=
// |b| < 2^400: just outside those edges the double path takes nothing, and
// just inside it may. The quotient's edges for the extended q, the double q
// of back substitution's chain, and a right-hand side outside the domain in
// a row update, which then takes the exact path.
TEST(UpdatePath, NothingOutsideTheProvenDomainTakesTheDoublePath) {
    const struct {
        int exponent;
        std::uint64_t significand;
        bool inDomain;
    } quotients[] = {{499, ~0ULL, true},
                     {500, 1ULL << 63, false},
                     {-500, 1ULL << 63, true},
                     {-501, ~0ULL, false}};
    for (const auto& c : quotients) {
        for (bool negative : {false, true}) {
            SCOPED_TRACE("q exponent " + std::to_string(c.exponent) + (negative ? ", -" : ""));
            double qh = 0, ql = 0;
            const Extended q = makeExtended(negative, ExtendedBias + c.exponent, c.significand);
            EXPECT_EQ(update::splitQuotient(q, qh, ql), c.inDomain);
            // The chain's q is a double: the same edges, rounded inwards.
            const double qd = std::ldexp(negative ? -1.0 : 1.0, c.exponent) *
                              (c.significand == ~0ULL ? 2 - 0x1p-52 : 1.0);
            EXPECT_EQ(update::quotientInDomain(qd), c.inDomain);
            for (const Kernel* kernel : builtKernels()) {
                const double q1[1] = {qd}, b1[1] = {0.75};
                double x = 0x1p-20;
                const int taken = kernel->chain(x, q1, b1, 1, 1, update::IntervalFactor);
                if (!c.inDomain) {
                    EXPECT_EQ(taken, 0) << kernel->name;
                    EXPECT_EQ(x, 0x1p-20) << kernel->name;
                } else if (taken == 1) {
                    ArithFlags flags = 0;
                    EXPECT_EQ(doubleBits(x), doubleBits(separate(0x1p-20, ext(qd), 0.75, flags)))
                        << kernel->name;
                }
            }
        }
    }
    const struct {
        double b;
        bool inDomain;
    } operands[] = {{0.0, true},        {-0.0, true},
                    {0x1p-400, true},   {0x1p400 - 0x1p347, true},
                    {0x1p400, false},   {0x1p-400 - 0x1p-452, false},
                    {0x1p-1074, false}, {DBL_MAX, false}};
    for (const auto& c : operands) {
        for (double sign : {1.0, -1.0}) {
            const double b = sign * c.b;
            SCOPED_TRACE(b);
            EXPECT_EQ(update::operandInDomain(b), c.inDomain);
            if (c.b == 0) continue;
            // A row of one element, m = 1.5 against p = 2.5, with b as the
            // pivot row's right-hand side: outside the domain the right-hand
            // side is one more element on the exact path than 0.5 is.
            for (const Kernel* kernel : builtKernels()) {
                const auto exactCount = [&](double bI, double& bR) {
                    update::PivotRow pivot{};
                    double aR[1] = {1.5};
                    const double aI[1] = {2.5};
                    bR = 1.0;
                    return update::reduceRow(kernel, pivot, bR, bI, aR, aI, 1).exactElements;
                };
                double inside = 0, outside = 0;
                const int base = exactCount(0.5, inside);
                const int count = exactCount(b, outside);
                EXPECT_EQ(count, base + (c.inDomain ? 0 : 1)) << kernel->name;
                ArithFlags flags = 0;
                ArithFlags qFlags = 0;
                const Extended q = div(ext(1.5), ext(2.5), qFlags);
                const double want = separate(1.0, q, b, flags);
                if (flags == 0) {
                    EXPECT_EQ(doubleBits(outside), doubleBits(want)) << kernel->name;
                }
            }
        }
    }
}

// Back substitution's last division, store(x / p), takes the kernel's
// quotient only for p in the domain: with a subnormal p the remainder x -
// qd p is not a double, and the kernel's own check would take quotients
// whose extended value stores elsewhere (these x and p, found so). Each
// against the x87's division and store, as the 1-by-1 system's solution.
TEST(UpdatePath, BackSubstitutionDividesByAPivotOutsideTheDomainOnTheExactPath) {
    prepareReference();
    const double cases[][2] = {{0x1.82fdb9b3fcae5p-1014, 0x0.981beb8799abdp-1022},
                               {0x1.764b32eaebfbfp-1015, 0x0.ccf818e3689f9p-1022},
                               {0x1.3c190e955a546p-1019, 0x0.d6f8811273289p-1022},
                               {0x1.07038fb65051ep-1022, 0x0.e97e845894e6fp-1022},
                               {0x1.0d62409c65953p-1022, 0x0.9be07bba7fee7p-1022},
                               // p at the domain's edges, either side
                               {0x1.5555555555555p-390, 0x1p-400},
                               {0x1.5555555555555p-390, 0x1.fffffffffffffp-401},
                               {0x1.5555555555555p390, 0x1.fffffffffffffp399},
                               {0x1.5555555555555p390, 0x1p400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::hexOf(ext(c[0])) + " / " + testing::hexOf(ext(c[1])));
#if GAUSS_HAVE_X87
        unsigned f = 0;
        const double want = x87::store(
            x87::div(static_cast<long double>(c[0]), static_cast<long double>(c[1]), f), f);
#else
        ArithFlags f = 0;
        const double want = storeDouble(div(ext(c[0]), ext(c[1]), f), f);
#endif
        for (const Kernel* kernel : builtKernels()) {
            LinearSystem s{};
            s.n = 1;
            s.A(1, 1) = c[1];
            s.B(1) = c[0];
            update::backSubstituteWith(s, kernel);
            EXPECT_EQ(doubleBits(s.X(1)), doubleBits(want)) << kernel->name;
        }
    }
}

// The pivot column's residue is rounded to the 64-bit grid G of m's binade
// from a sum whose error is below 2^-40 G, so a sum that close to a half-way
// point may lie on either side of it and must be refused. Here m = 1.5, p =
// 1 and qh = 1.5, so the residue is -ql exactly: 3.5 G less 2^-40 G is
// refused, 3.25 G is taken as 3 G.
TEST(UpdatePath, APivotResidueNextToAHalfWayPointIsRefused) {
    constexpr double G = 0x1p-63;
    for (const Kernel* kernel : builtKernels()) {
        double out = -1;
        EXPECT_FALSE(kernel->pivotColumn(1.5, 1.0, 1.5, -(3.5 - 0x1p-40) * G, out)) << kernel->name;
        EXPECT_FALSE(kernel->pivotColumn(1.5, 1.0, 1.5, (3.5 - 0x1p-40) * G, out)) << kernel->name;
        ASSERT_TRUE(kernel->pivotColumn(1.5, 1.0, 1.5, -3.25 * G, out)) << kernel->name;
        EXPECT_EQ(out, 3 * G) << kernel->name;
    }
}

// A row update against the pivot row (p, b...): the row (m, a...) and the
// right-hand sides bR against bI, every element next to cancellation (a
// within an ulp or two of q b, for q the extended m / p), so that a quotient
// without its low part, or one a unit of its grid off, gives other bits.
struct HardRow {
    double aR[4], aI[4];
    double bR, bI;
};
HardRow hardRow(double m, double p) {
    HardRow row{{m, 0, 0, 0}, {p, 1.25, -0x1.5555555555555p-1, 0x1.921fb54442d18p+3}, 0, 0};
    row.bI = -0x1.8cccccccccccdp+2;
    ArithFlags f = 0;
    const Extended q = div(ext(m), ext(p), f);
    const std::int64_t nudge[] = {0, 1, -2};
    for (int k = 1; k < 4; ++k)
        row.aR[k] = bitsDouble(doubleBits(storeOf(mul(q, ext(row.aI[k]), f))) +
                               static_cast<std::uint64_t>(nudge[k - 1]));
    row.bR = bitsDouble(doubleBits(storeOf(mul(q, ext(row.bI), f))) + 1);
    return row;
}

// Every element of reduceRow against the reference store(a - q b), q the
// reference quotient m / p; how many of them took the exact path.
int expectRowAsReference(const Kernel* kernel, double m, double p) {
    HardRow row = hardRow(m, p);
    const HardRow before = row;
    ArithFlags qFlags = 0;
    const Extended q = referenceQuotient(m, p, qFlags);
    EXPECT_EQ(qFlags, 0u);
    update::PivotRow pivot{};
    const update::RowOutcome outcome =
        update::reduceRow(kernel, pivot, row.bR, row.bI, row.aR, row.aI, 4);
    EXPECT_EQ(outcome.flags, 0u);
    for (int k = 0; k < 4; ++k) {
        ArithFlags flags = 0;
        const double want = separate(before.aR[k], q, before.aI[k], flags);
        EXPECT_EQ(flags, 0u);
        EXPECT_EQ(doubleBits(row.aR[k]), doubleBits(want))
            << "element " << k << ": " << row.aR[k] << " for " << want;
    }
    ArithFlags flags = 0;
    const double want = separate(before.bR, q, before.bI, flags);
    EXPECT_EQ(doubleBits(row.bR), doubleBits(want)) << "right-hand side";
    return outcome.exactElements;
}

// The pivot itself outside the domain, the rest of its row inside: the whole
// update takes the exact path. Below 2^-400 the remainder m - RN(m / p) p
// that the kernels' quotient needs falls under the subnormals and is lost
// (the quotient comes out without its low part); at 2^400 and above the
// written bound no longer holds.
TEST(UpdatePath, APivotOutsideTheDomainTakesTheExactPath) {
    prepareReference();
    const struct {
        double p, m;
    } cases[] = {
        {0x0.fffffffffffffp-1022, 0x1.c7a748fff35ecp-1023}, // the largest subnormal
        {0x0.8000000000001p-1022, -0x1.6d5a0d43af578p-1024},
        {0x0.00000000003fdp-1022, 0x1.3p-1065},             // few bits
        {0x1.5f0a3028d9fffp-1000, 0x1.c7a748fff35ecp-1001}, // normal, far below 2^-400
        {0x1.fffffffffffffp-401, 0x1.1636781e263b4p-401},   // one ulp below 2^-400
        {-0x1.08344ffbd8001p-450, 0x1.71a450f49e7c4p-451},
        {0x1p400, 0x1.a6f89efee983fp399}, // the upper edge
        {-0x1.fffffffffffffp+1023, 0x1.95610026d8895p+1023},
        {0x1.4099facbb6fffp+700, 0x1.1636781e263b4p+700},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::hexOf(ext(c.p)) + " / " + testing::hexOf(ext(c.m)));
        ASSERT_FALSE(update::operandInDomain(c.p));
        for (const Kernel* kernel : builtKernels()) {
            SCOPED_TRACE(kernel->name);
            EXPECT_EQ(expectRowAsReference(kernel, c.m, c.p), 5);
        }
    }
    // The same rows with the pivot one step inside the domain: the kernels
    // take them, and give the same bits.
    for (double p : {0x1p-400, -0x1.fffffffffffffp+399}) {
        for (const Kernel* kernel : builtKernels()) {
            SCOPED_TRACE(kernel->name);
            EXPECT_LT(expectRowAsReference(kernel, p * 0x1.a727e92cf6134p-1, p), 5);
        }
    }
}

// Whether m / p lies within 2^-53 G of a half-way point of the 64-bit grid
// G of its binade, in exact arithmetic: with u = |m / p| / G in [2^63,
// 2^64), 2u is within 2^-52 of an odd integer.
bool nearAHalfWayPoint(double m, double p) {
    const testing::Binary a = testing::exactOf(std::fabs(m)), b = testing::exactOf(std::fabs(p));
    const testing::Natural& top = a.magnitude;
    const testing::Natural& bottom = b.magnitude;
    int s = 63 - (top.bitLength() - bottom.bitLength());
    if (testing::compare(top.shiftedLeft(s), bottom.shiftedLeft(63)) < 0) ++s;
    const testing::Division twice = testing::divide(top.shiftedLeft(s + 1), bottom);
    if (twice.quotient.bit(0)) return testing::compare(twice.remainder.shiftedLeft(52), bottom) < 0;
    return testing::compare((bottom - twice.remainder).shiftedLeft(52), bottom) < 0;
}

// Quotients within 2^-53 G of a half-way point of the 64-bit grid (found by
// exact arithmetic, near_tie_quotients.py beside this file; the test proves
// each one again). The kernels' quotient
// knows m / p to some 2^-42 G, so each lies on either side for them and must
// be refused. The first six are ones where the double steps round to the
// wrong side of the tie and the next unit of the grid; taken, they would
// give the pivot column's residue the wrong sign.
constexpr double NearTieQuotients[][2] = {
    {0x1.a64f4db4ae2ddp+0, 0x1.f70888e317041p+0}, {0x1.dd237d4d9efd6p+0, 0x1.8ecfc79823eb3p+0},
    {0x1.08bd017b074a9p+0, 0x1.f29d9bc9e28ebp+0}, {0x1.ed6bf6cfd6445p+0, 0x1.f7837fc44e14bp+0},
    {0x1.52f26adcc5082p+0, 0x1.d4ce34a17fe93p+0}, {0x1.c0b66ee1d5587p+0, 0x1.5fff787e26637p+0},
    {0x1.a727e92cf6134p+0, 0x1.8c3b71edb7001p+0}, {0x1.1e167429c74cbp+0, 0x1.1c155d2138001p+0},
    {0x1.1b14d19cf059cp+0, 0x1.1c155d2138001p+0}, {0x1.9251cf7f5b069p+0, 0x1.f3e6a55e4a001p+0},
    {0x1.e6c742f172b0ep+0, 0x1.f8e300153bfffp+0}, {0x1.76f19eb669c4ep+0, 0x1.51791b2b33fffp+0},
};

TEST(UpdatePath, AQuotientNextToAHalfWayPointOfTheGridIsRefused) {
    prepareReference();
    // Each case also scaled, with its signs changed: the distance to the
    // tie in units of the grid stays the same.
    const struct {
        int m, p;
        double sign;
    } scalings[] = {{0, 0, 1.0}, {-120, 60, -1.0}, {300, -150, 1.0}, {-7, 0, -1.0}};
    for (const auto& pair : NearTieQuotients) {
        for (const auto& scaling : scalings) {
            const double m = scaling.sign * std::ldexp(pair[0], scaling.m);
            const double p = std::ldexp(pair[1], scaling.p);
            SCOPED_TRACE(testing::hexOf(ext(m)) + " / " + testing::hexOf(ext(p)));
            ASSERT_TRUE(nearAHalfWayPoint(m, p));
            for (const Kernel* kernel : builtKernels()) {
                SCOPED_TRACE(kernel->name);
                double qh = 0, ql = 0;
                EXPECT_FALSE(kernel->quotient(m, p, qh, ql)) << qh << " + " << ql;
                // The row update then takes the extended quotient: every
                // element, the pivot column's residue first, as the reference.
                expectRowAsReference(kernel, m, p);
            }
        }
    }
}

TEST(UpdatePath, TheExactPathUnderAnotherFloatingPointEnvironment) {
    // WebAssembly has no other rounding mode, nor anything else to change.
#if GAUSS_DOUBLE_KERNELS && defined(FE_UPWARD) && defined(FE_DOWNWARD) && defined(FE_TOWARDZERO)
    if (builtKernels().empty()) GTEST_SKIP() << "no double kernel on this target";
    if (std::string(update::environmentRegisterName()) == "none") {
        // Nothing tells what the arithmetic does here (soft-float ARM): the
        // double path is refused in every environment.
        EXPECT_EQ(update::activeKernel(), nullptr);
        GTEST_SKIP() << "no environment register read on this target: always the exact path";
    }
    ASSERT_NE(update::activeKernel(), nullptr);
    for (int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        ASSERT_EQ(std::fesetround(mode), 0);
        EXPECT_EQ(update::activeKernel(), nullptr) << mode;
        EXPECT_STREQ(updatePathName(), "exact");
        std::fesetround(FE_TONEAREST);
    }
#if defined(__x86_64__)
    const unsigned csr = _mm_getcsr();
    for (unsigned bit : {0x8000u /* flush to zero */, 0x0040u /* denormals are zero */,
                         0x0200u /* division by zero unmasked */}) {
        _mm_setcsr(bit == 0x0200u ? csr & ~bit : csr | bit);
        const bool refused = update::activeKernel() == nullptr;
        _mm_setcsr(csr);
        EXPECT_TRUE(refused) << bit;
    }
#endif
    EXPECT_NE(update::activeKernel(), nullptr);
#else
    GTEST_SKIP() << "no double kernel, or no other floating-point environment, on this target";
#endif
}

} // namespace
} // namespace gauss
