// The 23-character real text form. The digits come from a 19-digit decimal
// expansion (its first digit 0 where the scaled value is below 10) computed
// step by step in the extended arithmetic, then rounded half up on the digit
// string. Each step is part of the visible result (ties
// go up, a scaled value from 10 up to 16 shows its leading 15 of 16 rounded
// digits), so none of them may be replaced by a correctly rounded conversion.
#include "textio/real_text.h"

#include <cstring>

#include "arith/wide.h"
#include "textio/byte_words.h"
#include "textio/power_of_ten.h"

namespace gauss {

namespace {

// The 15 digits: the field width less sign, point, "E", exponent sign and
// four exponent digits.
constexpr int ShownDigits = RealFieldWidth - 8;
static_assert(ShownDigits == 15);

constexpr std::uint64_t TenToThe15 = 1'000'000'000'000'000ULL;

// "00" to "99", so that the digits go out two at a time.
constexpr char DigitPairs[201] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

inline void putPair(char* out, unsigned v) {
    std::memcpy(out, DigitPairs + 2 * v, 2);
}

// The eight decimal digits of v < 10^8, leading zeros included, as one word
// of ASCII bytes, the first digit lowest: the two halves of four digits in
// 32-bit lanes, each split into pairs in 16-bit lanes, each pair into digits
// in bytes. Each split divides all lanes at once by a multiplication: x / 100
// is (x * 5243) >> 19 for x < 10^4, x / 10 is (x * 103) >> 10 for x < 100,
// and no lane's product reaches the next lane.
inline std::uint64_t eightDigitText(std::uint32_t v) {
    const std::uint64_t fours = (v / 10'000) | (static_cast<std::uint64_t>(v % 10'000) << 32);
    const std::uint64_t hundreds = ((fours * 5243) >> 19) & 0x0000007F0000007FULL;
    const std::uint64_t pairs = hundreds | ((fours - hundreds * 100) << 16);
    const std::uint64_t tens = ((pairs * 103) >> 10) & 0x000F000F000F000FULL;
    const std::uint64_t digits = tens | ((pairs - tens * 10) << 8);
    return digits + EachByte * '0';
}

constexpr std::uint64_t TenToThe17 = 100'000'000'000'000'000ULL;

// roundToInt64(mul(a, 10^17)) for a normal a = sig * 2^(e - 63) with
// 0 <= e <= 3 (1 <= a < 16), in integers: the exact product rounded to 64
// bits, nearest with ties to even, as the multiplication rounds it, then that
// value rounded to an integer, nearest with ties to even, as the conversion
// rounds it. The same two roundings without the general operations' cases.
std::uint64_t scaledDigits(std::uint64_t sig, std::int32_t e) {
    // M = sig * 10^17: 2^63 * 2^56 <= M < 2^64 * 2^57, so M has 120 or 121
    // bits, and 56 or 57 of them lie below the 64 the product keeps.
    std::uint64_t high, low;
    multiply64(sig, TenToThe17, high, low);
    std::int32_t drop = 64 - countLeadingZeros(high);
    std::uint64_t kept = (high << (64 - drop)) | (low >> drop);
    const std::uint64_t rest = low & ((std::uint64_t{1} << drop) - 1);
    const std::uint64_t half = std::uint64_t{1} << (drop - 1);
    if (rest > half || (rest == half && (kept & 1) != 0)) {
        if (++kept == 0) {
            kept = std::uint64_t{1} << 63;
            ++drop;
        }
    }
    // The product is kept * 2^(drop + e - 63): its last 63 - drop - e bits,
    // 2 to 7 of them, are the fraction.
    const std::int32_t fractionBits = 63 - drop - e;
    std::uint64_t whole = kept >> fractionBits;
    const std::uint64_t fraction = kept & ((std::uint64_t{1} << fractionBits) - 1);
    const std::uint64_t halfUnit = std::uint64_t{1} << (fractionBits - 1);
    if (fraction > halfUnit || (fraction == halfUnit && (whole & 1) != 0)) ++whole;
    return whole;
}

// Writes text right-aligned in the field, blanks in front.
void putSpecial(char* out, const char* text, int length) {
    const int blanks = RealFieldWidth - length;
    for (int i = 0; i < blanks; ++i)
        out[i] = ' ';
    for (int i = 0; i < length; ++i)
        out[blanks + i] = text[i];
}

} // namespace

std::int32_t formatReal(Extended value, char* out) {
    if (!isFinite(value)) {
        if (isInf(value))
            putSpecial(out, signBit(value) ? "-Inf" : "+Inf", 4);
        else
            putSpecial(out, "Nan", 3);
        return RealFieldWidth;
    }

    // The steps below are carried out in the flags forms: for a finite value
    // none of them can fault (the scales stay far inside the tables' range
    // and the last product is below 1.6e18), so the flags are never looked at.
    ArithFlags flags = 0;
    Extended a = magnitude(value);
    std::int32_t K = 0;
    std::uint64_t N = 0;
    // A zero significand is zero whatever the exponent field says.
    if (a.significand != 0) {
        // Scale into 1 <= a < 16 by powers of ten: k = floor(e * log10(2)),
        // or one nearer zero, is 0 only for 0 <= e <= 3, and |k| stays below
        // 4952.
        for (;;) {
            // A normal a (the only kind a double gives) has its exponent in
            // the field; any other finite one is normalized first.
            const std::int32_t biased = biasedExponent(a);
            const bool normal = (a.significand >> 63) != 0 && biased != 0;
            const std::int32_t e = normal ? biased - ExtendedBias : exponentOf(a);
            const std::int32_t k = floorLog10OfPowerOfTwo(e);
            if (k == 0) break;
            K += k;
            a = scaleByPowerOfTen(a, -k, flags);
        }
        // 1 <= a < 16, so 10^17 <= N <= 1.6e18: well inside 64 bits.
        const std::int32_t e = biasedExponent(a) - ExtendedBias;
        if ((a.significand >> 63) != 0 && e >= 0 && e <= 3)
            N = scaledDigits(a.significand, e);
        else
            N = static_cast<std::uint64_t>(
                roundToInt64(mul(a, smallPowersOfTen[17], flags), flags));
    }

    // N read as the 19-digit string D[0..18]; rounding half up at D[16] and
    // dropping D[16..18] leaves the 16 digits D[0..15] as Q.
    std::uint64_t Q = (N + 500) / 1000;
    std::int32_t exponent = K;
    if (Q >= TenToThe15) {
        // D[0] is 1: show D[0..14], one decimal place further up.
        Q /= 10;
        exponent += 1;
    }

    out[0] = signBit(value) ? '-' : ' ';
    // Q < 10^15 (and at least 10^14 unless the value is zero): the top seven
    // digits (the lead and six after the point) and the last eight, each
    // group as one word. The top group goes one place early, behind a leading
    // zero, and the lead then moves over it to make room for the point.
    const std::uint32_t top = static_cast<std::uint32_t>(Q / 100'000'000ULL);
    const std::uint32_t low = static_cast<std::uint32_t>(Q % 100'000'000ULL);
    auto* const bytes = reinterpret_cast<std::uint8_t*>(out);
    storeEight(bytes + 1, eightDigitText(top));
    out[1] = out[2];
    out[2] = '.';
    storeEight(bytes + 9, eightDigitText(low));
    out[17] = 'E';
    out[18] = exponent < 0 ? '-' : '+';
    // |exponent| <= 4952 for any extended value, so four digits always hold it.
    const unsigned magnitudeOfExponent = static_cast<unsigned>(exponent < 0 ? -exponent : exponent);
    putPair(out + 19, magnitudeOfExponent / 100);
    putPair(out + 21, magnitudeOfExponent % 100);
    return RealFieldWidth;
}

void writeReal(ConsoleWriter& w, Extended value) {
    if (char* const room = roomFor(w, RealFieldWidth)) {
        takeBuilt(w, formatReal(value, room));
        return;
    }
    char text[RealFieldWidth];
    writeAscii(w, text, formatReal(value, text));
}

} // namespace gauss
