// The row update on the chosen path, the choice of that path, and its
// self-test.
#include "solver/row_update.h"

#include <atomic>
#include <bit>
#include <initializer_list>

#include "solver/float_environment.h"
#include "solver/update_path.h"

namespace gauss::update {

bool splitQuotient(Extended q, double& qh, double& ql) {
    const int e = biasedExponent(q) - ExtendedBias;
    if (!(q.significand >> 63) || e < -500 || e >= 500) return false;
    const std::uint64_t sign = static_cast<std::uint64_t>(signBit(q)) << 63;
    // Nearest even to 53 bits; the rest, relative to the rounded value, is a
    // whole number of units 2^(e - 63) between -1024 and 1024.
    const std::uint64_t rest = q.significand & 0x7FF;
    std::uint64_t m = q.significand >> 11;
    const std::uint64_t up = static_cast<std::uint64_t>(rest > 0x400) | ((rest == 0x400) & m & 1);
    m += up;
    const std::int64_t units =
        static_cast<std::int64_t>(rest) - static_cast<std::int64_t>(up << 11);
    int eh = e;
    if (m == (1ULL << 53)) {
        m >>= 1;
        ++eh;
    }
    qh =
        bitsDouble(sign | (static_cast<std::uint64_t>(eh + 1023) << 52) | (m & ((1ULL << 52) - 1)));
    // Exact: the whole number has at most 11 bits and the scale is a normal
    // power of two.
    const double unit = bitsDouble(static_cast<std::uint64_t>(e - 63 + 1023) << 52);
    const double magnitude = static_cast<double>(units) * unit;
    ql = sign != 0 ? -magnitude : magnitude;
    return true;
}

#if !GAUSS_DOUBLE_KERNELS
const Kernel* sse2Kernel() {
    return nullptr;
}
const Kernel* avx2Kernel() {
    return nullptr;
}
const Kernel* neonKernel() {
    return nullptr;
}
#endif

namespace {

struct Case {
    double a;
    Extended q;
    double b;
};

constexpr Extended extendedOf(bool negative, int exponent, std::uint64_t significand) {
    return makeExtended(negative, exponent + ExtendedBias, significand);
}

// Each case is decided by one part of the computation; a kernel that loses
// that part accepts a wrong result there.
constexpr Case SelfTestCases[] = {
    // |a| far below |q b|, the difference on a midpoint after the x87
    // rounding: only the two-sum's error term tells which way it goes.
    {0x1p-54 + 0x1p-70, ExtendedOne, 1.0},
    {-(0x1p-54 + 0x1p-70), ExtendedOne, -1.0},
    {0x1p-54 + 0x1p-70, extendedOf(true, 0, 1ULL << 63), -1.0},
    {0x1p-30 + 0x1p-70, extendedOf(false, 0, 1ULL << 63), 0x1p24},
    // The product's rounding error decides: (1 + 2^-30)^2 = 1 + 2^-29 + 2^-60,
    // and a - q b = -(1 + 2^-29 - 2^-53) is a midpoint that the double
    // rounding of a - p1 alone would miss.
    {0x1p-53 + 0x1p-60, extendedOf(false, 0, (1ULL << 63) | (1ULL << 33)), 1 + 0x1p-30},
    {-(0x1p-53 + 0x1p-60), extendedOf(true, 0, (1ULL << 63) | (1ULL << 33)), 1 + 0x1p-30},
    // The low part of q decides the same way: q = 1 + 2^-29 + 2^-60.
    {0x1p-53 + 0x1p-60, extendedOf(false, 0, (1ULL << 63) | (1ULL << 34) | 8), 1.0},
    {3 + 0x1p-51, extendedOf(false, 1, (1ULL << 63) | 0x7FF), 1.5},
    // The product's error carries the result across a midpoint that
    // RN(a - p1) ties the other way: the result is not s1 (q a double, as in
    // back substitution). a - q b = -(1 - 2^-54 - 2^-60).
    {0x1p-54, extendedOf(false, -1, 0xFFFFFFFC00000000ULL), 1 + 0x1p-30},
    {-0x1p-54, extendedOf(true, -1, 0xFFFFFFFC00000000ULL), 1 + 0x1p-30},
    // Exact cancellation: the exact path's +0, whatever the signs.
    {1.0, ExtendedOne, 1.0},
    {-1.0, ExtendedOne, -1.0},
    {0.0, ExtendedOne, 0.0},
    {-0.0, ExtendedOne, 0.0},
    // Ordinary updates, a zero b, and results near the double range limits.
    {0.75, extendedOf(true, -1, 0xAAAAAAAAAAAAAAABULL), 0.3},
    {5.0, extendedOf(false, -2, 0xC90FDAA22168C235ULL), 0.0},
    {0x1.fffffffffffffp1023, extendedOf(true, -1, 1ULL << 63), 0x1p399},
    {0x1p-1022, extendedOf(false, -300, 0x8000000000000001ULL), 0x1p-399},
    {0x1p-1074, extendedOf(false, -500, 0xFFFFFFFFFFFFFFFFULL), 0x1p-400},
};
} // namespace

bool selfTest(const Kernel& kernel) {
    for (const Case& c : SelfTestCases) {
        double qh, ql, out;
        if (!splitQuotient(c.q, qh, ql) || !operandInDomain(c.b)) return false;
        ArithFlags flags = 0;
        const double exact = exactUpdate(c.a, c.q, c.b, flags);
        const auto agrees = [&](bool accepted, double fast) {
            return !accepted || (flags == 0 && doubleBits(fast) == doubleBits(exact));
        };
        const bool accepted = kernel.one(c.a, qh, ql, c.b, IntervalFactor, out);
        if (!agrees(accepted, out)) return false;
        // Back substitution's chain, for the quotients that are doubles:
        // the case after two steps that leave the value as it is (and the
        // value as it was wherever the chain stops short).
        if (ql == 0) {
            const double q[3] = {1.0, -1.0, qh}, b[3] = {0.0, 0.0, c.b};
            double x = c.a;
            const int taken = kernel.chain(x, q, b, 3, 1, IntervalFactor);
            if (taken == 3 ? !agrees(true, x) : doubleBits(x) != doubleBits(c.a)) return false;
            x = c.a;
            const int one = kernel.chain(x, q + 2, b + 2, 1, 1, IntervalFactor);
            if (one == 1 ? !agrees(true, x) : doubleBits(x) != doubleBits(c.a)) return false;
        }
        // In rows of every length up to two vectors and a tail: the case at
        // every other place, the right-hand side counted as the place after
        // the last, and elements whose b is zero between them; then the
        // other way round. Every place, the right-hand side among them,
        // holds the case in one of the two rows, beside elements that must
        // come out as they were (1 - q 0 is 1 exactly).
        for (int count = 1; count <= 9; ++count) {
            for (int parity = 0; parity <= 1; ++parity) {
                double a[9], b[9], high[9], low[9];
                for (int t = 0; t < count; ++t) {
                    a[t] = t % 2 == parity ? c.a : 1.0;
                    b[t] = t % 2 == parity ? c.b : 0.0;
                }
                const bool rhsIsCase = count % 2 == parity;
                double rhs = rhsIsCase ? c.a : 1.0;
                if (kernel.split != nullptr) kernel.split(b, count, high, low);
                const std::uint64_t rejected = kernel.row(
                    a, b, high, low, count, rhs, rhsIsCase ? c.b : 0.0, qh, ql, IntervalFactor);
                for (int t = 0; t <= count; ++t) {
                    const bool accepted = ((rejected >> t) & 1) == 0;
                    const double result = t == count ? rhs : a[t];
                    if (t % 2 == parity ? !agrees(accepted, result)
                                        : accepted && doubleBits(result) != doubleBits(1.0))
                        return false;
                }
            }
        }
    }
    // The pivot column's residues, from quotients of the same m and p.
    constexpr double Pivots[][2] = {{7, 13},
                                    {1, 3},
                                    {-5, 9},
                                    {0.1, 0.7},
                                    {3, -0x1.8000000000001p1},
                                    {0x1.fffffffffffffp-1, 0x1.0000000000001p0}};
    for (const auto& mp : Pivots) {
        ArithFlags flags = 0;
        const Extended q = div(ext(mp[0]), ext(mp[1]), flags);
        double qh, ql, out;
        if (flags != 0 || !splitQuotient(q, qh, ql)) return false;
        const double exact = exactUpdate(mp[0], q, mp[1], flags);
        const bool accepted = kernel.pivotColumn(mp[0], mp[1], qh, ql, out);
        if (accepted && (flags != 0 || doubleBits(out) != doubleBits(exact))) return false;
        double fastH, fastL;
        if (kernel.quotient(mp[0], mp[1], fastH, fastL) &&
            (doubleBits(fastH) != doubleBits(qh) || doubleBits(fastL) != doubleBits(ql)))
            return false;
    }
    return true;
}

namespace {

// The kernel once chosen; Unchosen until the first solve asks.
const Kernel ExactPath{"exact", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
const Kernel Unchosen{"unchosen", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
std::atomic<const Kernel*> chosen{&Unchosen};

} // namespace

const Kernel* activeKernel() {
    if (!environmentIsDefault()) return nullptr;
    const Kernel* kernel = chosen.load(std::memory_order_acquire);
    if (kernel == &Unchosen) {
        kernel = &ExactPath;
        for (const Kernel* candidate : {avx2Kernel(), sse2Kernel(), neonKernel()}) {
            if (candidate != nullptr && selfTest(*candidate)) {
                kernel = candidate;
                break;
            }
        }
        chosen.store(kernel, std::memory_order_release);
    }
    return kernel == &ExactPath ? nullptr : kernel;
}

RowOutcome reduceRow(const Kernel* kernel, PivotRow& pivot, double& bR, double bI, double* aR,
                     const double* aI, int count) {
    RowOutcome outcome{0, 0, count + 1};
    const double m = aR[0], p = aI[0];
    if (kernel != nullptr && !pivot.known) {
        pivot.known = true;
        bool inDomain = true;
        for (int k = 0; k < count; ++k)
            inDomain &= operandInDomain(aI[k]);
        pivot.inDomain = inDomain;
        if (pivot.inDomain && kernel->split != nullptr)
            kernel->split(aI, count, pivot.high, pivot.low);
    }
    // The quotient stays in extended; it is the same value for every k. The
    // kernel gives it as qh + ql where it can, the extended division (which
    // raises its own fault) otherwise.
    Extended q = ExtendedZero;
    double qh, ql;
    bool haveQ = false;
    bool fast = kernel != nullptr && pivot.inDomain && kernel->quotient(m, p, qh, ql);
    if (!fast) {
        q = div(ext(m), ext(p));
        haveQ = true;
        fast = kernel != nullptr && pivot.inDomain && splitQuotient(q, qh, ql);
    }
    if (fast) {
        // A right-hand side outside the domain goes in as a neutral
        // element and takes the exact path.
        const bool rhsInDomain = operandInDomain(bI);
        double rhsA = rhsInDomain ? bR : 1.0;
        std::uint64_t rejected = kernel->row(aR, aI, pivot.high, pivot.low, count, rhsA,
                                             rhsInDomain ? bI : 0.0, qh, ql, IntervalFactor);
        const bool rhsDone = rhsInDomain && ((rejected >> count) & 1) == 0;
        if (rhsDone) bR = rhsA;
        rejected &= ~(1ULL << count);
        // aR[0] is the pivot column's entry, m against p.
        double residue;
        if ((rejected & 1) != 0 && kernel->pivotColumn(aR[0], aI[0], qh, ql, residue)) {
            aR[0] = residue;
            rejected &= ~1ULL;
        }
        outcome.exactElements = (rejected != 0 ? std::popcount(rejected) : 0) + (rhsDone ? 0 : 1);
        if (outcome.exactElements == 0) return outcome;
        // qh + ql is q, exactly representable: the sum is exact.
        if (!haveQ) q = add(ext(qh), ext(ql));
        // The rejected elements in the exact path's own order: the
        // right-hand side, then the row from left to right. Accepted
        // elements never fault, so the first fault is the exact path's.
        if (!rhsDone) {
            bR = exactUpdate(bR, q, bI, outcome.flags);
            if (outcome.flags != 0) {
                outcome.element = -1;
                return outcome;
            }
        }
        for (; rejected != 0; rejected &= rejected - 1) {
            const int k = std::countr_zero(rejected);
            aR[k] = exactUpdate(aR[k], q, aI[k], outcome.flags);
            if (outcome.flags != 0) {
                outcome.element = k;
                return outcome;
            }
        }
        return outcome;
    }
    bR = exactUpdate(bR, q, bI, outcome.flags);
    if (outcome.flags != 0) {
        outcome.element = -1;
        return outcome;
    }
    for (int k = 0; k < count; ++k) {
        aR[k] = exactUpdate(aR[k], q, aI[k], outcome.flags);
        if (outcome.flags != 0) {
            outcome.element = k;
            return outcome;
        }
    }
    return outcome;
}

} // namespace gauss::update

namespace gauss {

const char* updatePathName() {
    const update::Kernel* kernel = update::activeKernel();
    return kernel != nullptr ? kernel->name : "exact";
}

} // namespace gauss
