// The update on x86-64: AVX2 with fused multiply-add where the processor has
// both, else SSE2 with split products. Every step is one IEEE double
// operation, rounded to nearest; update_bound.md proves the acceptance test.
// Built with contraction off, so no product fuses with a sum by itself; the
// AVX2 functions carry their target attribute, and nothing else in this file
// or its headers is compiled for AVX2.

// Clang: the file's double operations as written whatever the command line
// says of reassociation, reciprocals, signed zeros or NaNs (GCC has no such
// pragma; row_update.h refuses the kernels under those flags instead).
#if defined(__clang__) && defined(__x86_64__)
#pragma float_control(precise, on)
#pragma clang fp contract(off)
#pragma clang fp reassociate(off)
#endif

#include "solver/kernel_common.h"
#include "solver/row_update.h"

#if defined(__x86_64__) && GAUSS_DOUBLE_KERNELS

#include <cpuid.h>
#include <emmintrin.h>
#include <immintrin.h>

#define GAUSS_AVX2 __attribute__((target("avx2,fma")))

namespace gauss::update {
namespace {

constexpr double VeltkampFactor = 0x1p27 + 1;

// ---- SSE2: two lanes, products split by Veltkamp and summed by Dekker.

struct Halves {
    __m128d high, low;
};

inline Halves splitSse2(__m128d x) {
    const __m128d g = _mm_mul_pd(_mm_set1_pd(VeltkampFactor), x);
    const __m128d high = _mm_sub_pd(g, _mm_sub_pd(g, x));
    return {high, _mm_sub_pd(x, high)};
}

// The accepted results in the lanes of mask, from a, b and b's halves.
inline __m128d updateSse2(__m128d a, __m128d b, Halves bh, Halves qs, __m128d qh, __m128d ql,
                          __m128d factor, __m128d& accepted) {
    const __m128d signMask = _mm_set1_pd(-0.0);
    const __m128d p1 = _mm_mul_pd(qh, b);
    // e1 = qh b - p1 exactly (Dekker).
    __m128d e1 = _mm_sub_pd(_mm_mul_pd(qs.high, bh.high), p1);
    e1 = _mm_add_pd(e1, _mm_mul_pd(qs.high, bh.low));
    e1 = _mm_add_pd(e1, _mm_mul_pd(qs.low, bh.high));
    e1 = _mm_add_pd(e1, _mm_mul_pd(qs.low, bh.low));
    const __m128d c = _mm_add_pd(_mm_mul_pd(ql, b), e1);
    // s1 + z = a - p1 exactly (two-sum).
    const __m128d s1 = _mm_sub_pd(a, p1);
    const __m128d v = _mm_sub_pd(s1, a);
    const __m128d z = _mm_sub_pd(_mm_sub_pd(a, _mm_sub_pd(s1, v)), _mm_add_pd(p1, v));
    const __m128d l = _mm_sub_pd(z, c);
    const __m128d sigma =
        _mm_add_pd(_mm_max_pd(_mm_andnot_pd(signMask, p1), _mm_set1_pd(ProductFloor)),
                   _mm_andnot_pd(signMask, s1));
    const __m128d width = _mm_mul_pd(sigma, factor);
    const __m128d hi = _mm_add_pd(s1, _mm_add_pd(l, width));
    const __m128d lo = _mm_add_pd(s1, _mm_sub_pd(l, width));
    // hi - lo is zero exactly when the two are equal and finite.
    accepted = _mm_cmpeq_pd(_mm_sub_pd(hi, lo), _mm_setzero_pd());
    return hi;
}

void splitRowSse2(const double* b, int count, double* high, double* low) {
    for (int k = 0; k < count; ++k) {
        const Halves h = splitSse2(_mm_set_sd(b[k]));
        high[k] = _mm_cvtsd_f64(h.high);
        low[k] = _mm_cvtsd_f64(h.low);
    }
}

std::uint64_t rowSse2(double* a, const double* b, const double* high, const double* low, int count,
                      double& rhsA, double rhsB, double qh, double ql, double factor) {
    const __m128d vqh = _mm_set1_pd(qh), vql = _mm_set1_pd(ql), vfactor = _mm_set1_pd(factor);
    const Halves qs = splitSse2(vqh);
    std::uint64_t rejected = 0;
    int k = 0;
    for (; k + 2 <= count; k += 2) {
        const __m128d va = _mm_loadu_pd(a + k);
        __m128d ok;
        const __m128d hi =
            updateSse2(va, _mm_loadu_pd(b + k), {_mm_loadu_pd(high + k), _mm_loadu_pd(low + k)}, qs,
                       vqh, vql, vfactor, ok);
        _mm_storeu_pd(a + k, _mm_or_pd(_mm_and_pd(ok, hi), _mm_andnot_pd(ok, va)));
        rejected |= static_cast<std::uint64_t>(~_mm_movemask_pd(ok) & 3) << k;
    }
    // The last element, if any, beside the right-hand side, split here.
    const bool last = k < count;
    const __m128d vb = _mm_set_pd(rhsB, last ? b[k] : 0.0);
    __m128d ok;
    const __m128d hi = updateSse2(_mm_set_pd(rhsA, last ? a[k] : 1.0), vb, splitSse2(vb), qs, vqh,
                                  vql, vfactor, ok);
    const int accepted = _mm_movemask_pd(ok);
    if (last) {
        if (accepted & 1)
            a[k] = _mm_cvtsd_f64(hi);
        else
            rejected |= 1ULL << k;
    }
    if (accepted & 2)
        rhsA = _mm_cvtsd_f64(_mm_unpackhi_pd(hi, hi));
    else
        rejected |= 1ULL << count;
    return rejected;
}

bool oneSse2(double a, double qh, double ql, double b, double factor, double& out) {
    const __m128d vqh = _mm_set1_pd(qh), vb = _mm_set_sd(b);
    __m128d ok;
    const __m128d hi = updateSse2(_mm_set_sd(a), vb, splitSse2(vb), splitSse2(vqh), vqh,
                                  _mm_set1_pd(ql), _mm_set1_pd(factor), ok);
    out = _mm_cvtsd_f64(hi);
    return (_mm_movemask_pd(ok) & 1) != 0;
}

// x y - RN(x y) exactly (Veltkamp's split and Dekker's product), for the
// operands of the domain, far from overflow and underflow.
inline double productErrorSse2(double x, double y, double product) {
    const Halves xs = splitSse2(_mm_set_sd(x)), ys = splitSse2(_mm_set_sd(y));
    const double xh = _mm_cvtsd_f64(xs.high), xl = _mm_cvtsd_f64(xs.low);
    const double yh = _mm_cvtsd_f64(ys.high), yl = _mm_cvtsd_f64(ys.low);
    return (((xh * yh - product) + xh * yl) + xl * yh) + xl * yl;
}

// Back substitution's chain as chainAvx2 runs it, the product's error by
// Dekker's algorithm.
int chainSse2(double& x, const double* q, const double* b, int count, std::ptrdiff_t step,
              double factor) {
    double a = x;
    int k = 0;
    for (; k < count; ++k) {
        const double qk = q[k * step], bk = b[k * step];
        if (!quotientInDomain(qk) || !operandInDomain(bk)) break;
        const double p1 = qk * bk;
        const double c = productErrorSse2(qk, bk, p1); // q has no low part
        const double s1 = a - p1;
        const double v = s1 - a;
        const double z = (a - (s1 - v)) - (p1 + v);
        const double l = z - c;
        const double p1Size = p1 < 0 ? -p1 : p1, s1Size = s1 < 0 ? -s1 : s1;
        const double sigma = (p1Size > ProductFloor ? p1Size : ProductFloor) + s1Size;
        const double width = sigma * factor;
        const double hi = s1 + (l + width), lo = s1 + (l - width);
        if (!(hi == lo && hi < Infinity && hi > -Infinity)) break;
        if (hi == s1) [[likely]]
            a = s1;
        else
            a = hi;
    }
    x = a;
    return k;
}

bool pivotSse2(double m, double p, double qh, double ql, double& out) {
    const double p1 = qh * p, g = ql * p;
    return pivotResidue(m, m - p1, productErrorSse2(qh, p, p1), g, productErrorSse2(ql, p, g), out);
}

bool quotientSse2(double m, double p, double& qh, double& ql) {
    // m / p and 1 / p in one division.
    const __m128d quotients = _mm_div_pd(_mm_set_pd(1.0, m), _mm_set1_pd(p));
    const double qd = _mm_cvtsd_f64(quotients);
    const double inverse = _mm_cvtsd_f64(_mm_unpackhi_pd(quotients, quotients));
    const double p1 = qd * p;
    // m - p1 is exact (p1 is within a factor two of m), and so is the
    // remainder m - qd p, a double for a correctly rounded quotient.
    const double r = (m - p1) - productErrorSse2(qd, p, p1);
    return quotientFromParts(qd, r * inverse, qh, ql);
}

// ---- AVX2: four lanes with fused multiply-add for the product's error.

GAUSS_AVX2 inline __m256d updateAvx2(__m256d a, __m256d b, __m256d qh, __m256d ql, __m256d factor,
                                     __m256d& accepted) {
    const __m256d signMask = _mm256_set1_pd(-0.0);
    const __m256d p1 = _mm256_mul_pd(qh, b);
    const __m256d e1 = _mm256_fmsub_pd(qh, b, p1);
    const __m256d c = _mm256_fmadd_pd(ql, b, e1);
    const __m256d s1 = _mm256_sub_pd(a, p1);
    const __m256d v = _mm256_sub_pd(s1, a);
    const __m256d z = _mm256_sub_pd(_mm256_sub_pd(a, _mm256_sub_pd(s1, v)), _mm256_add_pd(p1, v));
    const __m256d l = _mm256_sub_pd(z, c);
    const __m256d sigma =
        _mm256_add_pd(_mm256_max_pd(_mm256_andnot_pd(signMask, p1), _mm256_set1_pd(ProductFloor)),
                      _mm256_andnot_pd(signMask, s1));
    const __m256d width = _mm256_mul_pd(sigma, factor);
    const __m256d hi = _mm256_add_pd(s1, _mm256_add_pd(l, width));
    const __m256d lo = _mm256_add_pd(s1, _mm256_sub_pd(l, width));
    // hi - lo is zero exactly when the two are equal and finite.
    accepted = _mm256_cmp_pd(_mm256_sub_pd(hi, lo), _mm256_setzero_pd(), _CMP_EQ_OQ);
    return hi;
}

// The same in one lane, with the scalar forms of the instructions.
GAUSS_AVX2 inline bool updateAvx2Scalar(double a, double b, double qh, double ql, double factor,
                                        double& out) {
    const __m128d signMask = _mm_set_sd(-0.0);
    const __m128d va = _mm_set_sd(a), vb = _mm_set_sd(b), vqh = _mm_set_sd(qh);
    const __m128d p1 = _mm_mul_sd(vqh, vb);
    const __m128d e1 = _mm_fmsub_sd(vqh, vb, p1);
    const __m128d c = _mm_fmadd_sd(_mm_set_sd(ql), vb, e1);
    const __m128d s1 = _mm_sub_sd(va, p1);
    const __m128d v = _mm_sub_sd(s1, va);
    const __m128d z = _mm_sub_sd(_mm_sub_sd(va, _mm_sub_sd(s1, v)), _mm_add_sd(p1, v));
    const __m128d l = _mm_sub_sd(z, c);
    const __m128d sigma =
        _mm_add_sd(_mm_max_sd(_mm_andnot_pd(signMask, p1), _mm_set_sd(ProductFloor)),
                   _mm_andnot_pd(signMask, s1));
    const __m128d width = _mm_mul_sd(sigma, _mm_set_sd(factor));
    const __m128d hi = _mm_add_sd(s1, _mm_add_sd(l, width));
    const __m128d lo = _mm_add_sd(s1, _mm_sub_sd(l, width));
    const __m128d ok = _mm_cmp_sd(_mm_sub_sd(hi, lo), _mm_setzero_pd(), _CMP_EQ_OQ);
    out = _mm_cvtsd_f64(hi);
    return (_mm_movemask_pd(ok) & 1) != 0;
}

GAUSS_AVX2 std::uint64_t rowAvx2(double* a, const double* b, const double*, const double*,
                                 int count, double& rhsA, double rhsB, double qh, double ql,
                                 double factor) {
    const __m256d vqh = _mm256_set1_pd(qh), vql = _mm256_set1_pd(ql),
                  vfactor = _mm256_set1_pd(factor);
    std::uint64_t rejected = 0;
    int k = 0;
    for (; k + 4 <= count; k += 4) {
        const __m256d va = _mm256_loadu_pd(a + k);
        __m256d ok;
        const __m256d hi = updateAvx2(va, _mm256_loadu_pd(b + k), vqh, vql, vfactor, ok);
        _mm256_storeu_pd(a + k, _mm256_blendv_pd(va, hi, ok));
        rejected |= static_cast<std::uint64_t>(~_mm256_movemask_pd(ok) & 0xF) << k;
    }
    // The last up to three elements and the right-hand side in one vector,
    // built from registers (a store and an overlapping vector load would
    // wait for each other); unused lanes compute 1 - q 0.
    const int tail = count - k;
    const double* at = a + k;
    const double* bt = b + k;
    const double a0 = tail > 0 ? at[0] : rhsA, b0 = tail > 0 ? bt[0] : rhsB;
    const double a1 = tail > 1 ? at[1] : tail == 1 ? rhsA : 1.0;
    const double b1 = tail > 1 ? bt[1] : tail == 1 ? rhsB : 0.0;
    const double a2 = tail > 2 ? at[2] : tail == 2 ? rhsA : 1.0;
    const double b2 = tail > 2 ? bt[2] : tail == 2 ? rhsB : 0.0;
    const double a3 = tail == 3 ? rhsA : 1.0, b3 = tail == 3 ? rhsB : 0.0;
    __m256d ok;
    const __m256d hi = updateAvx2(_mm256_set_pd(a3, a2, a1, a0), _mm256_set_pd(b3, b2, b1, b0), vqh,
                                  vql, vfactor, ok);
    const int accepted = _mm256_movemask_pd(ok);
    double out[4];
    _mm256_storeu_pd(out, hi);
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

GAUSS_AVX2 bool oneAvx2(double a, double qh, double ql, double b, double factor, double& out) {
    return updateAvx2Scalar(a, b, qh, ql, factor, out);
}

GAUSS_AVX2 bool pivotAvx2(double m, double p, double qh, double ql, double& out) {
    const __m128d vp = _mm_set_sd(p), vqh = _mm_set_sd(qh), vql = _mm_set_sd(ql);
    const __m128d p1 = _mm_mul_sd(vqh, vp), g = _mm_mul_sd(vql, vp);
    return pivotResidue(m, _mm_cvtsd_f64(_mm_sub_sd(_mm_set_sd(m), p1)),
                        _mm_cvtsd_f64(_mm_fmsub_sd(vqh, vp, p1)), _mm_cvtsd_f64(g),
                        _mm_cvtsd_f64(_mm_fmsub_sd(vql, vp, g)), out);
}

GAUSS_AVX2 bool quotientAvx2(double m, double p, double& qh, double& ql) {
    const __m128d vp = _mm_set1_pd(p);
    // m / p and 1 / p in one division.
    const __m128d quotients = _mm_div_pd(_mm_set_pd(1.0, m), vp);
    const __m128d r = _mm_fnmadd_sd(quotients, vp, _mm_set_sd(m)); // m - qd p, exact
    const __m128d y = _mm_mul_sd(r, _mm_unpackhi_pd(quotients, quotients));
    return quotientFromParts(_mm_cvtsd_f64(quotients), _mm_cvtsd_f64(y), qh, ql);
}

// The running value of back substitution goes from one element to the next
// through s1 = RN(x - p1) alone where the interval confirms it (both ends
// equal s1, as in nearly every element), so the chain waits on one
// subtraction per element, and on the interval only where it must.
GAUSS_AVX2 int chainAvx2(double& x, const double* q, const double* b, int count,
                         std::ptrdiff_t step, double factor) {
    const __m128d signMask = _mm_set_sd(-0.0), vfactor = _mm_set_sd(factor);
    __m128d va = _mm_set_sd(x);
    int k = 0;
    for (; k < count; ++k) {
        const double qk = q[k * step], bk = b[k * step];
        if (!quotientInDomain(qk) || !operandInDomain(bk)) break;
        const __m128d vq = _mm_set_sd(qk), vb = _mm_set_sd(bk);
        const __m128d p1 = _mm_mul_sd(vq, vb);
        const __m128d c = _mm_fmsub_sd(vq, vb, p1); // q b - p1 exactly; q has no low part
        const __m128d s1 = _mm_sub_sd(va, p1);
        const __m128d v = _mm_sub_sd(s1, va);
        const __m128d z = _mm_sub_sd(_mm_sub_sd(va, _mm_sub_sd(s1, v)), _mm_add_sd(p1, v));
        const __m128d l = _mm_sub_sd(z, c);
        const __m128d sigma =
            _mm_add_sd(_mm_max_sd(_mm_andnot_pd(signMask, p1), _mm_set_sd(ProductFloor)),
                       _mm_andnot_pd(signMask, s1));
        const __m128d width = _mm_mul_sd(sigma, vfactor);
        const double hi = _mm_cvtsd_f64(_mm_add_sd(s1, _mm_add_sd(l, width)));
        const double lo = _mm_cvtsd_f64(_mm_add_sd(s1, _mm_sub_sd(l, width)));
        if (!(hi == lo && hi < Infinity && hi > -Infinity)) break;
        if (hi == _mm_cvtsd_f64(s1)) [[likely]]
            va = s1;
        else
            va = _mm_set_sd(hi);
    }
    x = _mm_cvtsd_f64(va);
    return k;
}

// AVX2 and FMA in the processor, and the operating system saving the AVX
// registers.
bool processorHasAvx2() {
    unsigned eax, ebx, ecx, edx;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
    constexpr unsigned Fma = 1u << 12, OsXsave = 1u << 27, Avx = 1u << 28;
    if ((ecx & (Fma | OsXsave | Avx)) != (Fma | OsXsave | Avx)) return false;
    unsigned xcr0Low, xcr0High;
    __asm__ volatile("xgetbv" : "=a"(xcr0Low), "=d"(xcr0High) : "c"(0));
    if ((xcr0Low & 6u) != 6u) return false;
    if (__get_cpuid_max(0, nullptr) < 7) return false;
    __cpuid_count(7, 0, eax, ebx, ecx, edx);
    return (ebx & (1u << 5)) != 0;
}

constexpr Kernel Sse2{"sse2", rowSse2, oneSse2, splitRowSse2, pivotSse2, quotientSse2, chainSse2};
constexpr Kernel Avx2{"avx2", rowAvx2, oneAvx2, nullptr, pivotAvx2, quotientAvx2, chainAvx2};

} // namespace

const Kernel* sse2Kernel() {
    return &Sse2;
}
const Kernel* avx2Kernel() {
    return processorHasAvx2() ? &Avx2 : nullptr;
}
const Kernel* neonKernel() {
    return nullptr;
}

} // namespace gauss::update

#endif
