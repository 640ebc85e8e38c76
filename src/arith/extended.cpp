// The extended arithmetic in integer C++. Each operation unpacks its operands
// into sign, exponent and a normalized 64-bit significand, computes the exact
// result as a 128-bit significand (high word plus a word of round and sticky
// bits), and ends in one rounding core, roundPack.
#include "arith/extended.h"

#include "arith/binary64.h"
#include "arith/check.h"
#include "arith/wide.h"

namespace gauss {

namespace {

constexpr std::uint64_t TopBit = 1ULL << 63;
constexpr std::uint64_t QuietBit = 1ULL << 62;
// The x87's default NaN, the result of an invalid operation.
constexpr Extended DefaultNaN = makeExtended(true, ExtendedMaxExponent, 0xC000000000000000ULL);

// A finite non-zero value: |x| = sig * 2^(exp - ExtendedBias - 63) with bit
// 63 of sig set. exp may be below 1 for values from the subnormal range.
struct Unpacked {
    bool sign;
    std::int32_t exp;
    std::uint64_t sig;
};

inline Unpacked unpackFinite(Extended x) {
    Unpacked u{signBit(x), biasedExponent(x), x.significand};
    if (u.exp == 0) u.exp = 1; // subnormal: the same scale as the smallest normal exponent
    if ((u.sig & TopBit) == 0) {
        // Off the normal path, so the check costs nothing there: a pseudo-zero
        // is no operand (extended.h), and its shift would be by 64.
        GAUSS_ASSERT(u.sig != 0);
        int s = countLeadingZeros(u.sig);
        u.sig <<= s;
        u.exp -= s;
    }
    return u;
}

inline Extended signedZero(bool sign) {
    return makeExtended(sign, 0, 0);
}
inline Extended signedInfinity(bool sign) {
    return makeExtended(sign, ExtendedMaxExponent, TopBit);
}

inline bool roundsUp(std::uint64_t lsbWord, std::uint64_t extra) {
    return extra > TopBit || (extra == TopBit && (lsbWord & 1) != 0);
}

// The rounding core: the value (sig + extra / 2^64) * 2^(exp - bias - 63),
// sig normalized, rounded once to the format, nearest with ties to even,
// subnormal results included.
Extended roundPack(bool sign, std::int32_t exp, std::uint64_t sig, std::uint64_t extra,
                   ArithFlags& flags) {
    if (exp <= 0) {
        shiftRightJam(sig, extra, static_cast<std::uint32_t>(1 - exp));
        if (roundsUp(sig, extra)) ++sig; // may carry into bit 63: the smallest normal value
        return makeExtended(sign, (sig & TopBit) ? 1 : 0, sig);
    }
    if (roundsUp(sig, extra)) {
        if (++sig == 0) {
            sig = TopBit;
            ++exp;
        }
    }
    if (exp >= ExtendedMaxExponent) {
        flags |= FlagOverflow;
        return signedInfinity(sign);
    }
    return makeExtended(sign, exp, sig);
}

inline Extended quieted(Extended x) {
    return Extended{x.significand | QuietBit, x.signExponent};
}

// NaN operands: a signalling NaN is invalid; the result is the quieted NaN,
// the one with the larger significand when both are NaNs.
Extended propagateNaN(Extended a, Extended b, ArithFlags& flags) {
    bool aNaN = isNaN(a), bNaN = isNaN(b);
    if ((aNaN && !(a.significand & QuietBit)) || (bNaN && !(b.significand & QuietBit)))
        flags |= FlagInvalid;
    if (aNaN && bNaN) {
        bool aQuiet = a.significand & QuietBit, bQuiet = b.significand & QuietBit;
        if (aQuiet != bQuiet) return quieted(aQuiet ? a : b);
        return quieted((a.significand & ~QuietBit) >= (b.significand & ~QuietBit) ? a : b);
    }
    return quieted(aNaN ? a : b);
}

// |a| + |b| for finite non-zero operands, with the result's sign given.
Extended addMagnitudes(Unpacked a, Unpacked b, bool sign, ArithFlags& flags) {
    if (a.exp < b.exp) {
        Unpacked t = a;
        a = b;
        b = t;
    }
    std::uint64_t bHigh = b.sig, bLow = 0;
    shiftRightJam(bHigh, bLow, static_cast<std::uint32_t>(a.exp - b.exp));
    std::uint64_t sum = a.sig + bHigh;
    std::int32_t exp = a.exp;
    std::uint64_t extra = bLow;
    if (sum < a.sig) { // carry into a new exponent
        extra = (sum << 63) | (extra >> 1) | (extra & 1);
        sum = (sum >> 1) | TopBit;
        ++exp;
    }
    return roundPack(sign, exp, sum, extra, flags);
}

// |a| - |b| for finite non-zero operands; sign is that of a's side.
Extended subMagnitudes(Unpacked a, Unpacked b, bool sign, ArithFlags& flags) {
    if (a.exp < b.exp || (a.exp == b.exp && a.sig < b.sig)) {
        Unpacked t = a;
        a = b;
        b = t;
        sign = !sign;
    } else if (a.exp == b.exp && a.sig == b.sig) {
        return signedZero(false); // exact cancellation gives +0 when rounding to nearest
    }
    std::uint64_t bHigh = b.sig, bLow = 0;
    shiftRightJam(bHigh, bLow, static_cast<std::uint32_t>(a.exp - b.exp));
    std::uint64_t low = 0 - bLow;
    std::uint64_t high = a.sig - bHigh - (bLow != 0 ? 1 : 0);
    std::int32_t exp = a.exp;
    if (high == 0) { // only when the exponents differ by at most one: nothing was jammed
        high = low;
        low = 0;
        exp -= 64;
    }
    int s = countLeadingZeros(high);
    if (s != 0) {
        high = (high << s) | (low >> (64 - s));
        low <<= s;
        exp -= s;
    }
    return roundPack(sign, exp, high, low, flags);
}

Extended addSigned(Extended a, Extended b, bool bNegated, ArithFlags& flags) {
    bool signA = signBit(a), signB = signBit(b) != bNegated;
    if (!isFinite(a) || !isFinite(b)) {
        if (isNaN(a) || isNaN(b)) return propagateNaN(a, b, flags);
        if (isInf(a) && isInf(b) && signA != signB) {
            flags |= FlagInvalid;
            return DefaultNaN;
        }
        return signedInfinity(isInf(a) ? signA : signB);
    }
    if (isZero(b)) {
        if (isZero(a)) return signedZero(signA && signB);
        return a;
    }
    if (isZero(a)) return makeExtended(signB, biasedExponent(b), b.significand);
    Unpacked ua = unpackFinite(a), ub = unpackFinite(b);
    if (signA == signB) return addMagnitudes(ua, ub, signA, flags);
    return subMagnitudes(ua, ub, signA, flags);
}

} // namespace

// Every double; extendDouble takes the normal ones itself.
Extended extendSpecialDouble(double value) {
    using binary64::Bias, binary64::DroppedBits, binary64::FractionBits, binary64::HiddenBit;
    const std::uint64_t bits = doubleBits(value);
    const bool sign = binary64::signField(bits);
    const int exp = static_cast<int>(binary64::exponentField(bits));
    const std::uint64_t mantissa = binary64::fractionField(bits);
    if (exp == static_cast<int>(binary64::MaxExponent)) {
        if (mantissa == 0) return signedInfinity(sign);
        return makeExtended(sign, ExtendedMaxExponent,
                            TopBit | QuietBit | (mantissa << DroppedBits));
    }
    if (exp == 0) {
        if (mantissa == 0) return signedZero(sign);
        // mantissa * 2^(1 - Bias - FractionBits), its leading bit moved to bit 63
        const int s = countLeadingZeros(mantissa);
        return makeExtended(sign, ExtendedBias + 63 - (Bias - 1 + FractionBits) - s, mantissa << s);
    }
    return makeExtended(sign, exp - Bias + ExtendedBias, (mantissa | HiddenBit) << DroppedBits);
}

Extended add(Extended a, Extended b, ArithFlags& flags) {
    return addSigned(a, b, false, flags);
}

Extended sub(Extended a, Extended b, ArithFlags& flags) {
    return addSigned(a, b, true, flags);
}

Extended mul(Extended a, Extended b, ArithFlags& flags) {
    bool sign = signBit(a) != signBit(b);
    if (!isFinite(a) || !isFinite(b)) {
        if (isNaN(a) || isNaN(b)) return propagateNaN(a, b, flags);
        if (isZero(a) || isZero(b)) {
            flags |= FlagInvalid;
            return DefaultNaN;
        }
        return signedInfinity(sign);
    }
    if (isZero(a) || isZero(b)) return signedZero(sign);
    Unpacked ua = unpackFinite(a), ub = unpackFinite(b);
    std::uint64_t high, low;
    multiply64(ua.sig, ub.sig, high, low);
    std::int32_t exp = ua.exp + ub.exp - ExtendedBias + 1;
    if ((high & TopBit) == 0) {
        high = (high << 1) | (low >> 63);
        low <<= 1;
        --exp;
    }
    return roundPack(sign, exp, high, low, flags);
}

Extended div(Extended a, Extended b, ArithFlags& flags) {
    bool sign = signBit(a) != signBit(b);
    if (!isFinite(a) || !isFinite(b)) {
        if (isNaN(a) || isNaN(b)) return propagateNaN(a, b, flags);
        if (isInf(a) && isInf(b)) {
            flags |= FlagInvalid;
            return DefaultNaN;
        }
        return isInf(a) ? signedInfinity(sign) : signedZero(sign);
    }
    if (isZero(b)) {
        if (isZero(a)) {
            flags |= FlagInvalid;
            return DefaultNaN;
        }
        flags |= FlagZeroDivide;
        return signedInfinity(sign);
    }
    if (isZero(a)) return signedZero(sign);
    Unpacked ua = unpackFinite(a), ub = unpackFinite(b);
    // Dividend sig_a * 2^64 or sig_a * 2^63, chosen so that the quotient has
    // its leading bit in bit 63; its high word stays below the divisor.
    std::int32_t exp = ua.exp - ub.exp + ExtendedBias;
    std::uint64_t high = ua.sig, low = 0;
    if (ua.sig >= ub.sig) {
        low = ua.sig << 63;
        high = ua.sig >> 1;
    } else {
        --exp;
    }
    std::uint64_t remainder;
    std::uint64_t quotient = divide128(high, low, ub.sig, remainder);
    // The remainder against half the divisor is all that rounding needs.
    std::uint64_t extra = 0;
    if (remainder != 0) {
        std::uint64_t rest = ub.sig - remainder;
        extra = remainder > rest ? 0xC000000000000000ULL : remainder == rest ? TopBit : 1;
    }
    return roundPack(sign, exp, quotient, extra, flags);
}

// Every value; storeDouble takes the common ones itself.
double storeDoubleInGeneral(Extended x, ArithFlags& flags) {
    using binary64::MaxExponent, binary64::pack;
    const bool sign = signBit(x);
    if (!isFinite(x)) {
        if (isInf(x)) return bitsDouble(pack(sign, MaxExponent, 0));
        if (!(x.significand & QuietBit)) flags |= FlagInvalid;
        return bitsDouble(pack(
            sign, MaxExponent,
            binary64::QuietBit | binary64::fractionField(x.significand >> binary64::DroppedBits)));
    }
    if (isZero(x)) return bitsDouble(pack(sign, 0, 0));
    const Unpacked u = unpackFinite(x);
    const std::int32_t doubleExp = u.exp - ExtendedBias + binary64::Bias;
    if (doubleExp >= static_cast<std::int32_t>(MaxExponent)) {
        flags |= FlagOverflow;
        return bitsDouble(pack(sign, MaxExponent, 0));
    }
    std::uint64_t high = u.sig, low = 0;
    std::uint64_t exponentBelow = 0; // the exponent field less the leading bit's carry
    if (doubleExp <= 0)
        shiftRightJam(high, low, static_cast<std::uint32_t>(1 - doubleExp));
    else
        exponentBelow = static_cast<std::uint64_t>(doubleExp - 1);
    // A carry out of the rounded significand lands in the exponent field,
    // which is how subnormals become normal and 2^1024 overflows.
    const std::uint64_t bits =
        pack(false, exponentBelow, binary64::roundSignificand(high, low != 0));
    if (bits >= pack(false, MaxExponent, 0)) {
        flags |= FlagOverflow;
        return bitsDouble(pack(sign, MaxExponent, 0));
    }
    return bitsDouble(pack(sign, 0, 0) | bits);
}

std::int64_t roundToInt64(Extended x, ArithFlags& flags) {
    constexpr std::int64_t Indefinite = static_cast<std::int64_t>(TopBit);
    if (!isFinite(x)) {
        flags |= FlagInvalid;
        return Indefinite;
    }
    if (isZero(x)) return 0;
    Unpacked u = unpackFinite(x);
    std::int32_t e = u.exp - ExtendedBias; // |x| = sig * 2^(e - 63)
    if (e < -1) return 0;
    if (e >= 63) {
        if (e == 63 && u.sig == TopBit && u.sign) return Indefinite; // exactly -2^63
        flags |= FlagInvalid;
        return Indefinite;
    }
    int shift = 63 - e; // 1 .. 64
    std::uint64_t whole = shift == 64 ? 0 : u.sig >> shift;
    std::uint64_t fraction = shift == 64 ? u.sig : u.sig << (64 - shift);
    if (roundsUp(whole, fraction)) ++whole;
    if (whole >= TopBit) {
        if (u.sign && whole == TopBit) return Indefinite;
        flags |= FlagInvalid;
        return Indefinite;
    }
    std::int64_t v = static_cast<std::int64_t>(whole);
    return u.sign ? -v : v;
}

bool equal(Extended a, Extended b) {
    if (isNaN(a) || isNaN(b)) return false;
    if (isZero(a) && isZero(b)) return true;
    return identical(a, b);
}

bool less(Extended a, Extended b) {
    if (isNaN(a) || isNaN(b)) return false;
    if (isZero(a) && isZero(b)) return false;
    bool signA = signBit(a), signB = signBit(b);
    if (signA != signB) return signA;
    // Canonical encodings order by (exponent, significand) within one sign.
    bool magnitudeLess = biasedExponent(a) < biasedExponent(b) ||
                         (biasedExponent(a) == biasedExponent(b) && a.significand < b.significand);
    bool sameMagnitude = biasedExponent(a) == biasedExponent(b) && a.significand == b.significand;
    return signA ? !magnitudeLess && !sameMagnitude : magnitudeLess;
}

int exponentOf(Extended x) {
    // A zero significand is zero whatever the exponent field holds, and the
    // normalizing shift below would be by 64.
    GAUSS_ASSERT(isFinite(x) && x.significand != 0);
    return unpackFinite(x).exp - ExtendedBias;
}

const char* wideStepsName() {
#if defined(GAUSS_HAVE_INT128)
    return "128-bit integers";
#else
    return "32-bit halves";
#endif
}

} // namespace gauss
