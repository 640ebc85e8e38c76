// Arbitrary operands for every extended operation, the store, the rounding to
// an integer, the comparisons and the solver's fused update store(a - q*b),
// each compared bit for bit and fault for fault with the x87.
//
// Input: byte 0 chooses the operation and how the second operand is made
// (taken as it comes, or near the first for cancellation and ties); then
// operands of 10 bytes (64-bit significand, 16-bit sign and exponent).
// Encodings the x87 refuses (unnormals, pseudo-denormals) and NaNs, which no
// run can produce, are put into the nearest valid form first.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "arith/extended.h"
#include "arith/fused.h"
#include "support/fault_capture.h"
#include "support/x87_oracle.h"

#if !GAUSS_HAVE_X87
#error "the fuzz targets compare against the x87 80-bit long double"
#endif

namespace {

using namespace gauss;

Extended canonical(Extended x) {
    const int e = biasedExponent(x);
    if (e == ExtendedMaxExponent)
        x.significand = 1ULL << 63; // infinity
    else if (e != 0)
        x.significand |= 1ULL << 63;
    else
        x.significand &= ~(1ULL << 63);
    return x;
}

double canonicalDouble(std::uint64_t bits) {
    if (((bits >> 52) & 0x7FF) == 0x7FF) bits &= 0xFFF0000000000000ULL; // infinity
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

struct Bytes {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    std::uint64_t take(int n) {
        std::uint64_t v = 0;
        for (int i = 0; i < n; ++i)
            v |= static_cast<std::uint64_t>(at < size ? data[at++] : 0) << (8 * i);
        return v;
    }
    Extended extended() {
        Extended x{};
        x.significand = take(8);
        x.signExponent = static_cast<std::uint16_t>(take(2));
        return canonical(x);
    }
};

bool sameResult(Extended ours, long double theirs) {
    const Extended t = x87::fromLong(theirs);
    return ours.significand == t.significand && ours.signExponent == t.signExponent;
}

[[noreturn]] void mismatch(const char* op, Extended a, Extended b, unsigned ours, unsigned theirs) {
    std::fprintf(stderr, "%s mismatch: a %04X:%016llX b %04X:%016llX flags ours %u x87 %u\n", op,
                 a.signExponent, static_cast<unsigned long long>(a.significand), b.signExponent,
                 static_cast<unsigned long long>(b.significand), ours, theirs);
    std::abort();
}

// The class raiseArithmeticFault chooses for one operation's flags.
const FaultClass* classOf(unsigned flags) {
    if (flags & FlagInvalid) return &EInvalidOp;
    if (flags & FlagZeroDivide) return &EZeroDivide;
    if (flags & FlagOverflow) return &EOverflow;
    return nullptr;
}

void fusedUpdate(Bytes& in, unsigned mode) {
    const double a = canonicalDouble(in.take(8));
    const Extended q = in.extended();
    double b = canonicalDouble(in.take(8));
    if (mode & 1) {
        // b near a / q, so that the difference cancels deeply.
        unsigned g = 0;
        const double near = x87::store(x87::div(a, x87::toLong(q), g), g);
        if (std::isfinite(near)) b = near;
    }
    unsigned f1 = 0, f2 = 0, f3 = 0;
    const long double t = x87::mul(x87::toLong(q), b, f1);
    const long double d = x87::sub(a, t, f2);
    const double want = x87::store(d, f3);
    const unsigned theirs = f1 | f2 | f3;
    ArithFlags ours = 0;
    const double got = storeDifference(a, q, b, ours);
    const Extended ea = extendDouble(a), eb = extendDouble(b);
    if (f1 == 0) {
        // With a number for the product, the flags form must match exactly.
        if (ours != theirs || (theirs == 0 && std::memcmp(&got, &want, 8) != 0))
            mismatch("fused (flags form)", ea, eb, ours, theirs);
    } else if (ours == 0) {
        mismatch("fused (flags form)", ea, eb, ours, theirs);
    }
    // The faulting form names the first operation that faults.
    const FaultClass* expected = f1 ? classOf(f1) : f2 ? classOf(f2) : classOf(f3);
    double got2 = 0;
    const auto fault = testing::captureFault([&] { got2 = storeDifference(a, q, b); });
    const FaultClass* raised = fault ? fault->faultClass : nullptr;
    if (raised != expected || (expected == nullptr && std::memcmp(&got2, &want, 8) != 0))
        mismatch("fused (faulting form)", ea, eb, raised ? 1 : 0, expected ? 1 : 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    x87::setControlWord();
    Bytes in{data, size, 1};
    const unsigned op = data[0] % 9, mode = data[0] / 9;
    if (op == 8) {
        fusedUpdate(in, mode);
        return 0;
    }
    const Extended a = in.extended();
    Extended b = in.extended();
    if (mode & 1) {
        // Near a: the exponent within a few places, the significand a's
        // own give or take a little.
        const int shift = static_cast<int>(b.signExponent % 80) - 8;
        const int e = biasedExponent(a) - shift;
        const std::uint64_t delta = b.significand % 16;
        b = canonical(makeExtended(signBit(b),
                                   e < 0        ? 0
                                   : e > 0x7FFE ? 0x7FFE
                                                : e,
                                   (mode & 2) ? a.significand + delta : a.significand - delta));
    }
    const long double la = x87::toLong(a), lb = x87::toLong(b);
    ArithFlags ours = 0;
    unsigned theirs = 0;
    switch (op) {
    case 0:
    case 1:
    case 2:
    case 3: {
        const Extended r = op == 0   ? add(a, b, ours)
                           : op == 1 ? sub(a, b, ours)
                           : op == 2 ? mul(a, b, ours)
                                     : div(a, b, ours);
        const long double t = op == 0   ? x87::add(la, lb, theirs)
                              : op == 1 ? x87::sub(la, lb, theirs)
                              : op == 2 ? x87::mul(la, lb, theirs)
                                        : x87::div(la, lb, theirs);
        if (!sameResult(r, t) || ours != theirs)
            mismatch(op == 0   ? "add"
                     : op == 1 ? "sub"
                     : op == 2 ? "mul"
                               : "div",
                     a, b, ours, theirs);
        break;
    }
    case 4: {
        const double r = storeDouble(a, ours);
        const double t = x87::store(la, theirs);
        if (std::memcmp(&r, &t, 8) != 0 || ours != theirs) mismatch("store", a, b, ours, theirs);
        break;
    }
    case 5: {
        const std::int64_t r = roundToInt64(a, ours);
        const long long t = x87::roundToInteger(la, theirs);
        if (r != t || ours != theirs) mismatch("roundToInt64", a, b, ours, theirs);
        break;
    }
    case 6: {
        volatile long double x = la, y = lb;
        if (less(a, b) != (x < y) || equal(a, b) != (x == y) || greater(a, b) != (x > y))
            mismatch("compare", a, b, 0, 0);
        break;
    }
    case 7: {
        // Widening a double and the faulting forms' fault classes.
        const double d = canonicalDouble(a.significand);
        volatile long double w = d;
        if (!sameResult(extendDouble(d), w)) mismatch("extendDouble", a, b, 0, 0);
        theirs = 0;
        x87::mul(la, lb, theirs);
        const auto fault = testing::captureFault([&] { (void)mul(a, b); });
        const FaultClass* raised = fault ? fault->faultClass : nullptr;
        if (raised != classOf(theirs))
            mismatch("mul (faulting form)", a, b, raised ? 1 : 0, theirs);
        break;
    }
    }
    return 0;
}
