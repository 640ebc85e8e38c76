// The double path's update, written once over a lane policy: each step of
// update_bound.md is one line below, under its name there. A policy is a
// small struct of static functions (one file each, the lanes_*.cpp files):
//
//   V, M               a vector of Width doubles and a mask of its lanes;
//                      V's + - * are the lanes' IEEE operations, rounded to
//                      nearest (plain double for the scalar policy)
//   Width, Fused       lanes per vector; whether fms/fma fuse in hardware
//   splat(x)           x in every lane
//   make(f)            lane t from f(t)
//   abs(v), max(v, w)  per lane
//   isZero(v)          the mask of the lanes that hold a zero
//   select(m, y, n)    y where m is set, n elsewhere
//   bits(m)            bit t set for each lane t set in m
//   fms(x, y, p)       x y - p, one rounding (Fused policies only)
//   fma(x, y, z)       x y + z, one rounding (Fused policies only)
//
// The vector policies take what all vector types do alike from
// VectorLanes<Width, Fused> below and add the rest from their instruction
// set.
//
// Included once, first, by each lanes file, after it defines
// GAUSS_LANES_TARGET (the target attribute its functions need, or nothing).
// Everything here has internal linkage: no function compiled for one
// instruction set can stand in for another file's copy at link time.
#pragma once

// Clang: the double operations of the including file as written, whatever
// the command line says of contraction or reassociation (GCC has no such
// pragma; row_update.h refuses the kernels under those flags, and the build
// turns contraction off).
#if defined(__clang__)
#pragma clang fp contract(off)
#pragma clang fp reassociate(off)
#endif

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "arith/binary64.h"
#include "arith/wide.h"
#include "solver/kernel_registry.h"
#include "solver/row_update.h"

#ifndef GAUSS_LANES_TARGET
#define GAUSS_LANES_TARGET
#endif

namespace gauss::update {
namespace {

// Whether the compiler says the hardware fuses a multiply and an add (one
// instruction, one rounding). A policy without vector fused forms of its
// own fuses only then: a library's fma elsewhere may be slow, emulated, or
// (as one Windows runtime's is) rounded twice.
#if defined(__FP_FAST_FMA)
inline constexpr bool HardwareFuses = true;
#else
inline constexpr bool HardwareFuses = false;
#endif

// The compilers' vector types (the intrinsics' types are ones of them) add,
// index, compare and convert alike; a mask is a vector of 64-bit integers,
// all ones in a lane that is set.
template <int Lanes> struct VectorTypes;
template <> struct VectorTypes<2> {
    using V = double __attribute__((vector_size(16)));
    using M = std::int64_t __attribute__((vector_size(16)));
};
template <> struct VectorTypes<4> {
    using V = double __attribute__((vector_size(32)));
    using M = std::int64_t __attribute__((vector_size(32)));
};
template <> struct VectorTypes<8> {
    using V = double __attribute__((vector_size(64)));
    using M = std::int64_t __attribute__((vector_size(64)));
};

template <int Lanes, bool FusedHardware> struct VectorLanes {
    using V = typename VectorTypes<Lanes>::V;
    using M = typename VectorTypes<Lanes>::M;
    static constexpr int Width = Lanes;
    static constexpr bool Fused = FusedHardware;
    // Lane by lane from values in registers (lanes stored one by one and
    // loaded as a vector would wait for each other).
    template <class F> GAUSS_LANES_TARGET static V make(F lane) {
        return [&]<int... T>(std::integer_sequence<int, T...>) GAUSS_LANES_TARGET {
            return V{lane(T)...};
        }
        (std::make_integer_sequence<int, Width>{});
    }
    GAUSS_LANES_TARGET static V splat(double x) {
        return make([x](int) { return x; });
    }
    GAUSS_LANES_TARGET static V abs(V x) { return (V)((M)x & ~(M)splat(-0.0)); }
    GAUSS_LANES_TARGET static M isZero(V x) { return (M)(x == splat(0.0)); }
    GAUSS_LANES_TARGET static V select(M m, V yes, V no) {
        return (V)(((M)yes & m) | ((M)no & ~m));
    }
};

// A vector's lanes from memory and back; lane 0 first, as every target here
// lays a vector out.
template <class P> GAUSS_LANES_TARGET inline typename P::V load(const double* x) {
    typename P::V v;
    std::memcpy(&v, x, sizeof v);
    return v;
}
template <class P> GAUSS_LANES_TARGET inline void store(double* x, typename P::V v) {
    std::memcpy(x, &v, sizeof v);
}
template <class P> GAUSS_LANES_TARGET inline double first(typename P::V v) {
    double x;
    std::memcpy(&x, &v, sizeof x);
    return x;
}

// x = high + low exactly, each half of at most 26 significant bits
// (Veltkamp's split; no overflow for |x| below 2^996).
template <class P> struct Halves { typename P::V high, low; };
template <class P> GAUSS_LANES_TARGET inline Halves<P> split(typename P::V x) {
    const typename P::V g = P::splat(VeltkampFactor) * x;
    const typename P::V high = g - (g - x);
    return {high, x - high};
}

// x y - p for p = RN(x y), exactly where the exponents of x and y add up to
// at least -970: the fused multiply-subtract, or Dekker's product of the
// halves.
template <class P>
GAUSS_LANES_TARGET inline typename P::V productError(typename P::V x, const Halves<P>& xs,
                                                     typename P::V y, const Halves<P>& ys,
                                                     typename P::V p) {
    if constexpr (P::Fused)
        return P::fms(x, y, p);
    else
        return (((xs.high * ys.high - p) + xs.high * ys.low) + xs.low * ys.high) + xs.low * ys.low;
}

// x y + z: one rounding where the policy fuses, two elsewhere.
template <class P>
GAUSS_LANES_TARGET inline typename P::V mulAdd(typename P::V x, typename P::V y, typename P::V z) {
    if constexpr (P::Fused)
        return P::fma(x, y, z);
    else
        return x * y + z;
}

// The result of the steps for one vector: hi and s1 in every lane, and the
// lanes where hi is proven.
template <class P> struct Interval {
    typename P::V hi, s1;
    typename P::M accepted;
};

// store(a - (qh + ql) b) where the interval decides it; bs and qs are b's and
// qh's halves (unused by a fused policy).
template <class P>
GAUSS_LANES_TARGET inline Interval<P> steps(typename P::V a, typename P::V b, const Halves<P>& bs,
                                            typename P::V qh, const Halves<P>& qs, typename P::V ql,
                                            typename P::V K) {
    using V = typename P::V;
    const V p1 = qh * b;                             // p1 = RN(qh·b)
    const V e1 = productError<P>(qh, qs, b, bs, p1); // e1 = qh·b − p1 (exact)
    const V c = mulAdd<P>(ql, b, e1);                // c ≈ e1 + ql·b
    const V s1 = a - p1;                             // s1 = RN(a − p1)
    const V v = s1 - a;                              // v = RN(s1 − a)
    const V z = (a - (s1 - v)) - (p1 + v);           // z = a − p1 − s1 (exact, two-sum)
    const V L = z - c;                               // L = RN(z − c)
    // σ = RN(max(|p1|, 2^−900) + |s1|)
    const V sigma = P::max(P::abs(p1), P::splat(ProductFloor)) + P::abs(s1);
    const V w = sigma * K;               // w = RN(σ·K)
    const V yh = L + w;                  // yh = RN(L + w)
    const V yl = L - w;                  // yl = RN(L − w)
    const V hi = s1 + yh;                // hi = RN(s1 + yh)
    const V lo = s1 + yl;                // lo = RN(s1 + yl)
    return {hi, s1, P::isZero(hi - lo)}; // hi − lo = 0: equal and finite
}

template <class P> inline constexpr unsigned AllLanes = (1u << P::Width) - 1;

// The pivot row's halves, for a policy that multiplies by Dekker's product.
template <class P>
GAUSS_LANES_TARGET void splitRow(const double* b, int count, double* high, double* low) {
    for (int k = 0; k < count; ++k) {
        const Halves<P> h = split<P>(P::splat(b[k]));
        high[k] = first<P>(h.high);
        low[k] = first<P>(h.low);
    }
}

template <class P>
GAUSS_LANES_TARGET std::uint64_t row(double* a, const double* b, const double* high,
                                     const double* low, int count, double& rhsA, double rhsB,
                                     double qh, double ql, double factor) {
    using V = typename P::V;
    constexpr int W = P::Width;
    const V vqh = P::splat(qh), vql = P::splat(ql), K = P::splat(factor);
    const Halves<P> qs = split<P>(vqh);
    std::uint64_t rejected = 0;
    int k = 0;
    for (; k + W <= count; k += W) {
        const V va = load<P>(a + k), vb = load<P>(b + k);
        Halves<P> bs{vb, vb};
        if constexpr (!P::Fused) bs = {load<P>(high + k), load<P>(low + k)};
        const Interval<P> r = steps<P>(va, vb, bs, vqh, qs, vql, K);
        store<P>(a + k, P::select(r.accepted, r.hi, va));
        rejected |= static_cast<std::uint64_t>(~P::bits(r.accepted) & AllLanes<P>) << k;
    }
    // The last elements (fewer than a vector) and the right-hand side in one
    // vector built from registers (stores and an overlapping vector load
    // would wait for each other); unused lanes compute 1 - q 0, exactly 1.
    const int tail = count - k;
    const V vb = P::make([&](int t) { return t < tail ? b[k + t] : t == tail ? rhsB : 0.0; });
    const V va = P::make([&](int t) { return t < tail ? a[k + t] : t == tail ? rhsA : 1.0; });
    const Interval<P> r = steps<P>(va, vb, split<P>(vb), vqh, qs, vql, K);
    const unsigned accepted = P::bits(r.accepted);
    double out[W];
    store<P>(out, r.hi);
    for (int t = 0; t < tail; ++t) {
        if ((accepted >> t) & 1)
            a[k + t] = out[t];
        else
            rejected |= 1ULL << (k + t);
    }
    if ((accepted >> tail) & 1)
        rhsA = out[tail];
    else
        rejected |= 1ULL << count;
    return rejected;
}

// Back substitution's chain (update_bound.md): the running value goes from
// one element to the next through s1 alone where both ends equal it, as in
// nearly every element, so the chain waits on one subtraction per element.
template <class P>
GAUSS_LANES_TARGET int chain(double& x, const double* q, const double* b, int count,
                             std::ptrdiff_t step, double factor) {
    using V = typename P::V;
    const V K = P::splat(factor), zero = P::splat(0.0);
    V va = P::splat(x);
    int k = 0;
    for (; k < count; ++k) {
        const double qk = q[k * step], bk = b[k * step];
        if (!quotientInDomain(qk) || !operandInDomain(bk)) break;
        const V vq = P::splat(qk), vb = P::splat(bk);
        // q is a double here: no low part, and c = e1 exactly.
        const Interval<P> r = steps<P>(va, vb, split<P>(vb), vq, split<P>(vq), zero, K);
        if ((P::bits(r.accepted) & 1) == 0) break;
        const double hi = first<P>(r.hi);
        if (hi == first<P>(r.s1)) [[likely]]
            va = r.s1;
        else
            va = P::splat(hi);
    }
    x = first<P>(va);
    return k;
}

// The pivot column's entry m - q p, with q = RN64(m / p) the quotient of the
// same m and p, from the exact parts of the residue R = m - q p:
// R = s - e1 - g - ge, where s = m - p1 exactly. The extended product t
// rounds m - R to the 64-bit grid G of m's binade, and m - t is then the
// multiple of G nearest R, ties to even; it is proven wherever the rounded
// sum is clear of a half-way point and m is not a power of two (where the
// grid below m is finer).
template <class P>
GAUSS_LANES_TARGET bool pivotColumn(double m, double p, double qh, double ql, double& out) {
    using V = typename P::V;
    const V vp = P::splat(p), vqh = P::splat(qh), vql = P::splat(ql);
    const Halves<P> ps = split<P>(vp);
    const V p1 = vqh * vp, g = vql * vp;
    const double s = m - first<P>(p1);
    const double e1 = first<P>(productError<P>(vqh, split<P>(vqh), vp, ps, p1));
    const double ge = first<P>(productError<P>(vql, split<P>(vql), vp, ps, g));
    const std::uint64_t bits = doubleBits(m);
    const std::uint64_t exponent = binary64::exponentField(bits);
    if (binary64::fractionField(bits) == 0 || exponent < 63 + 1 ||
        exponent > binary64::MaxExponent - 1 - 63)
        return false;
    const double grid = bitsDouble(binary64::pack(false, exponent - 63, 0));
    const double scale =
        bitsDouble(binary64::pack(false, 2 * binary64::Bias + 63 - exponent, 0)); // 1 / grid
    const double residue = ((s - e1) - first<P>(g)) - ge; // within 2^-40 grid
    const double x = residue * scale;
    const double k = (x + Shift) - Shift;
    const double d = x - k;
    if (!(d < Clear && d > -Clear)) return false;
    out = k * grid;
    return true;
}

// q = RN64(m / p), split as the solver's update takes it (qh = q rounded to
// a double, ql = q - qh), from qd = RN(m / p) and y, the remainder r = m -
// qd p (exact) times 1 / p, rounded: m / p = qd + r / p, and with qd not a
// power of two, qd + r / p stays in qd's binade, so q is qd plus the multiple
// kG of that binade's 64-bit grid G nearest r / p. Proven where y / G is
// clear of a half-way point (its error is below 2^-41) and qd is in the
// quotient's domain; |k| < 2^10 keeps kG below half an ulp of qd, so qh = qd
// and ql = kG.
template <class P> GAUSS_LANES_TARGET bool quotient(double m, double p, double& qh, double& ql) {
    using V = typename P::V;
    const double qd = m / p, inverse = 1.0 / p;
    const V vqd = P::splat(qd), vp = P::splat(p);
    // The remainder m - qd p, a double for a correctly rounded quotient: one
    // fused rounding of it, or (m - p1) - (qd p - p1) with both parts exact
    // (p1 is within a factor two of m).
    double r;
    if constexpr (P::Fused) {
        r = first<P>(P::fma(-vqd, vp, P::splat(m)));
    } else {
        const V p1 = vqd * vp;
        r = (m - first<P>(p1)) -
            first<P>(productError<P>(vqd, split<P>(vqd), vp, split<P>(vp), p1));
    }
    const double y = r * inverse;
    const std::uint64_t bits = doubleBits(qd);
    const std::uint64_t exponent = binary64::exponentField(bits);
    if (binary64::fractionField(bits) == 0 || !quotientInDomain(qd)) return false;
    const double x = y * bitsDouble(binary64::pack(false, 2 * binary64::Bias + 63 - exponent,
                                                   0)); // y / G, exactly
    const double k = (x + Shift) - Shift;
    const double d = x - k;
    if (!(d < Clear && d > -Clear && k < QuotientLowLimit && k > -QuotientLowLimit)) return false;
    qh = qd;
    ql = k * bitsDouble(binary64::pack(false, exponent - 63, 0)); // exact: k has at most 10 bits
    return true;
}

// The three forms of a row update in one call, with no call between them:
// the row's first element, the pivot column's, is the residue alone, so the
// row form starts after it (it would only refuse it).
template <class P>
GAUSS_LANES_TARGET bool reduce(double* a, const double* b, const double* high, const double* low,
                               int count, double& rhsA, double rhsB, double& qh, double& ql,
                               std::uint64_t& rejected) {
    const double m = a[0], p = b[0];
    if (!quotient<P>(m, p, qh, ql)) return false;
    rejected =
        row<P>(a + 1, b + 1, high + 1, low + 1, count - 1, rhsA, rhsB, qh, ql, IntervalFactor) << 1;
    double residue;
    if (pivotColumn<P>(m, p, qh, ql, residue))
        a[0] = residue;
    else
        rejected |= 1;
    return true;
}

// The kernel of a policy, as the registry lists it.
template <class P> constexpr Kernel kernelOf(const char* name) {
    static_assert(P::Width <= WidestLanes, "the self-test's rows must hold two vectors and a tail");
    return {name,     row<P>,   P::Fused ? nullptr : splitRow<P>, pivotColumn<P>, quotient<P>,
            chain<P>, reduce<P>};
}

} // namespace
} // namespace gauss::update
