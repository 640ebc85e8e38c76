/*
 * Carries values through exact arithmetic and drops bits only where a width is asked for. Naturals
 * are vectors of 32-bit limbs whose results are trimmed of leading zero limbs, and compare and
 * bitLength rely on that. A double enters through exactOf, goes unrounded through product and
 * difference, is cut to a width by rounded or quotient, and leaves through exactDouble.
 */
#include "support/exact.h"

#include <cassert>
#include <cstring>

namespace gauss::testing {

namespace {

void trim(Natural& n) {
    while (!n.limbs.empty() && n.limbs.back() == 0)
        n.limbs.pop_back();
}

} // namespace

Natural Natural::of(std::uint64_t v) {
    Natural n;
    n.limbs = {static_cast<std::uint32_t>(v), static_cast<std::uint32_t>(v >> 32)};
    trim(n);
    return n;
}

Natural Natural::powerOfTen(int k) {
    Natural n = of(1);
    const Natural ten = of(10);
    for (int i = 0; i < k; ++i)
        n = n * ten;
    return n;
}

int Natural::bitLength() const {
    if (limbs.empty()) return 0;
    int bits = 32;
    // The top limb of a trimmed number is not zero, so the loop ends. For 2^32 the limbs are 0 and
    // 1, giving 32 + 1 = 33.
    while ((limbs.back() >> (bits - 1)) == 0)
        --bits;
    return static_cast<int>(limbs.size() - 1) * 32 + bits;
}

bool Natural::bit(int i) const {
    return i >= 0 && static_cast<std::size_t>(i / 32) < limbs.size() &&
           ((limbs[static_cast<std::size_t>(i / 32)] >> (i % 32)) & 1) != 0;
}

bool Natural::anyBitBelow(int i) const {
    for (std::size_t k = 0; k < limbs.size() && static_cast<int>(32 * k) < i; ++k) {
        const int below = i - static_cast<int>(32 * k);
        // A 32-bit value cannot be shifted by 32, so a limb wholly below i takes the full mask.
        // With i = 35, limb 0 is tested whole and limb 1 with mask 7.
        const std::uint32_t mask = below >= 32 ? 0xFFFFFFFFu : (1u << below) - 1;
        if ((limbs[k] & mask) != 0) return true;
    }
    return false;
}

Natural Natural::shiftedRight(int count) const {
    const std::size_t whole = static_cast<std::size_t>(count / 32);
    if (whole >= limbs.size()) return {};
    const int s = count % 32;
    Natural out;
    for (std::size_t i = whole; i < limbs.size(); ++i) {
        const std::uint64_t pair =
            limbs[i] | (i + 1 < limbs.size() ? std::uint64_t{limbs[i + 1]} << 32 : 0);
        out.limbs.push_back(static_cast<std::uint32_t>(pair >> s));
    }
    trim(out);
    return out;
}

Natural Natural::shiftedLeft(int count) const {
    if (isZero()) return {};
    Natural out;
    out.limbs.assign(static_cast<std::size_t>(count / 32), 0);
    const int s = count % 32;
    std::uint32_t carry = 0;
    for (std::uint32_t limb : limbs) {
        out.limbs.push_back(s == 0 ? limb : (limb << s) | carry);
        carry = s == 0 ? 0 : limb >> (32 - s);
    }
    out.limbs.push_back(carry);
    trim(out);
    return out;
}

std::uint64_t Natural::low64() const {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < limbs.size() && i < 2; ++i)
        v |= std::uint64_t{limbs[i]} << (32 * i);
    return v;
}

int compare(const Natural& a, const Natural& b) {
    // More limbs mean a greater number only because neither operand has a leading zero limb.
    if (a.limbs.size() != b.limbs.size()) return a.limbs.size() < b.limbs.size() ? -1 : 1;
    for (std::size_t i = a.limbs.size(); i-- > 0;)
        if (a.limbs[i] != b.limbs[i]) return a.limbs[i] < b.limbs[i] ? -1 : 1;
    return 0;
}

Natural operator+(const Natural& a, const Natural& b) {
    Natural out;
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < a.limbs.size() || i < b.limbs.size(); ++i) {
        carry += (i < a.limbs.size() ? a.limbs[i] : 0) +
                 std::uint64_t{i < b.limbs.size() ? b.limbs[i] : 0};
        out.limbs.push_back(static_cast<std::uint32_t>(carry));
        carry >>= 32;
    }
    out.limbs.push_back(static_cast<std::uint32_t>(carry));
    trim(out);
    return out;
}

Natural operator-(const Natural& a, const Natural& b) {
    assert(compare(a, b) >= 0);
    Natural out;
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < a.limbs.size(); ++i) {
        std::int64_t d = std::int64_t{a.limbs[i]} - (i < b.limbs.size() ? b.limbs[i] : 0) - borrow;
        // A negative d borrows 2^32 from the next limb: 0 - 1 stores 0xFFFFFFFF and sets borrow to
        // 1. With a >= b nothing is owed after the top limb.
        borrow = d < 0 ? 1 : 0;
        out.limbs.push_back(static_cast<std::uint32_t>(d + (borrow << 32)));
    }
    trim(out);
    return out;
}

Natural operator*(const Natural& a, const Natural& b) {
    Natural out;
    out.limbs.assign(a.limbs.size() + b.limbs.size(), 0);
    for (std::size_t i = 0; i < a.limbs.size(); ++i) {
        std::uint64_t carry = 0;
        for (std::size_t j = 0; j < b.limbs.size(); ++j) {
            // This cannot overflow: (2^32 - 1)^2 plus two terms of at most 2^32 - 1 comes to 2^64
            // - 1 at most.
            std::uint64_t t = std::uint64_t{a.limbs[i]} * b.limbs[j] + out.limbs[i + j] + carry;
            out.limbs[i + j] = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        out.limbs[i + b.limbs.size()] = static_cast<std::uint32_t>(carry);
    }
    trim(out);
    return out;
}

Division divide(const Natural& a, const Natural& b) {
    assert(!b.isZero());
    // Long division, one bit at a time.
    Division d;
    // The remainder is below b before each step, so doubled with a bit added it is below 2b, and
    // one subtraction is enough. 7 / 2 runs through the quotients 0, 1, 3 and ends with remainder
    // 1.
    for (int i = a.bitLength() - 1; i >= 0; --i) {
        d.remainder = d.remainder.shiftedLeft(1) + (a.bit(i) ? Natural::of(1) : Natural{});
        d.quotient = d.quotient.shiftedLeft(1);
        if (compare(d.remainder, b) >= 0) {
            d.remainder = d.remainder - b;
            d.quotient = d.quotient + Natural::of(1);
        }
    }
    return d;
}

Binary exactOf(double v) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    const int field = static_cast<int>((bits >> 52) & 0x7FF);
    assert(field != 0x7FF);
    const std::uint64_t fraction = bits & ((1ULL << 52) - 1);
    Binary x;
    x.negative = (bits >> 63) != 0;
    // A subnormal lacks the implied leading bit and uses the exponent of field 1. For 1.0 the
    // field is 1023, so the magnitude is 2^52 and the exponent -52.
    x.magnitude = Natural::of(field == 0 ? fraction : fraction | (1ULL << 52));
    x.exponent = (field == 0 ? 1 : field) - 1023 - 52;
    return x;
}

Binary negated(Binary x) {
    x.negative = !x.negative;
    return x;
}

Binary product(const Binary& a, const Binary& b) {
    return Binary{a.negative != b.negative, a.magnitude * b.magnitude, a.exponent + b.exponent};
}

Binary difference(const Binary& a, const Binary& b) {
    // Both on the smaller exponent, then a signed sum of a and -b.
    const int e = a.exponent < b.exponent ? a.exponent : b.exponent;
    const Natural ma = a.magnitude.shiftedLeft(a.exponent - e);
    const Natural mb = b.magnitude.shiftedLeft(b.exponent - e);
    const bool bNegated = !b.negative;
    Binary out;
    out.exponent = e;
    if (a.negative == bNegated) {
        out.negative = a.negative;
        out.magnitude = ma + mb;
        // Two zeros of one sign: -0 - +0 is -0, +0 - -0 is +0.
        return out;
    }
    const int order = compare(ma, mb);
    if (order == 0) return Binary{false, {}, 0}; // an exact zero is +0 when rounding to nearest
    out.negative = order > 0 ? a.negative : bNegated;
    out.magnitude = order > 0 ? ma - mb : mb - ma;
    return out;
}

Binary rounded(const Binary& x, int bits) {
    const int length = x.magnitude.bitLength();
    if (length <= bits) return x;
    const int dropped = length - bits;
    Binary out{x.negative, x.magnitude.shiftedRight(dropped), x.exponent + dropped};
    const bool half = x.magnitude.bit(dropped - 1);
    const bool sticky = x.magnitude.anyBitBelow(dropped - 1);
    // An exact half goes up only when the kept part is odd. To 3 bits, 11 (1011) keeps 5, which
    // becomes 6 for a value of 12, while 9 (1001) keeps 4 and gives 8.
    if (half && (sticky || out.magnitude.bit(0))) {
        out.magnitude = out.magnitude + Natural::of(1);
        // 15 to 3 bits keeps 7, which rounds up to 8, one bit too wide; it becomes 4 with the
        // exponent raised to 2, still 16.
        if (out.magnitude.bitLength() > bits) { // carried out: 2^bits
            out.magnitude = out.magnitude.shiftedRight(1);
            ++out.exponent;
        }
    }
    return out;
}

Binary quotient(const Binary& a, const Binary& b, int bits) {
    assert(!b.magnitude.isZero());
    Binary out;
    out.negative = a.negative != b.negative;
    if (a.magnitude.isZero()) return out;
    // Enough quotient bits for the rounding, and a sticky bit from the remainder.
    const int shift = bits + 2 + b.magnitude.bitLength() - a.magnitude.bitLength() + 1;
    // The shift makes the dividend at least bits + 3 bits longer than the divisor, so the quotient
    // has at least bits + 3 bits.
    const int s = shift > 0 ? shift : 0;
    const Division d = divide(a.magnitude.shiftedLeft(s), b.magnitude);
    // Bit 0 of the doubled quotient records whether a remainder was left, low enough for rounded
    // to take it as sticky and not as the half bit. 1 / 3 to 3 bits divides 128 by 3: 42 remainder
    // 2 gives 85 * 2^-8, rounded to 5 * 2^-4.
    out.magnitude = d.quotient.shiftedLeft(1) + (d.remainder.isZero() ? Natural{} : Natural::of(1));
    out.exponent = a.exponent - b.exponent - s - 1;
    return rounded(out, bits);
}

std::optional<double> exactDouble(const Binary& x) {
    std::uint64_t bits = x.negative ? 1ULL << 63 : 0;
    const int length = x.magnitude.bitLength();
    if (length != 0) {
        if (length > 53) return std::nullopt;
        const int top = x.exponent + length - 1; // the value is 1.f * 2^top
        if (top < -1022 || top > 1023) return std::nullopt;
        // The leading bit lands on bit 52, where the mask removes it because the format implies
        // it. For 3, top is 1, the exponent field 1024 and the fraction 2^51.
        const std::uint64_t m = x.magnitude.shiftedLeft(53 - length).low64();
        bits |= static_cast<std::uint64_t>(top + 1023) << 52 | (m & ((1ULL << 52) - 1));
    }
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

Extended nearestExtended(const Natural& n) {
    const Binary r = rounded(Binary{false, n, 0}, 64);
    const int length = r.magnitude.bitLength();
    // The leading bit goes to bit 63, since this format stores it explicitly. For n = 1 the
    // exponent is ExtendedBias and the significand 2^63.
    return makeExtended(false, ExtendedBias + r.exponent + length - 1,
                        r.magnitude.shiftedLeft(64 - length).low64());
}

} // namespace gauss::testing
