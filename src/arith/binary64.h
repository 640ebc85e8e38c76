// The double's bit layout, written once: sign in bit 63, an 11-bit exponent
// with bias 1023 in bits 52..62, a 52-bit fraction below it with the leading
// bit implicit. Everything here is constexpr, so the kernels' vector code and
// the lane policies' constants use it at no cost.
#pragma once

#include <bit>
#include <cstdint>

namespace gauss::binary64 {

inline constexpr int FractionBits = 52;
inline constexpr int Bias = 1023;
inline constexpr std::uint32_t MaxExponent = 0x7FF; // infinities and NaNs
inline constexpr std::uint64_t FractionMask = (1ULL << FractionBits) - 1;
inline constexpr std::uint64_t HiddenBit = 1ULL << FractionBits;
inline constexpr std::uint64_t SignMask = 1ULL << 63;
inline constexpr std::uint64_t QuietBit = 1ULL << (FractionBits - 1);
// How many low bits of a 64-bit significand (leading bit in bit 63) a double
// has no room for.
inline constexpr int DroppedBits = 63 - FractionBits;

constexpr std::uint32_t exponentField(std::uint64_t bits) {
    return static_cast<std::uint32_t>(bits >> FractionBits) & MaxExponent;
}
constexpr std::uint64_t fractionField(std::uint64_t bits) {
    return bits & FractionMask;
}
constexpr bool signField(std::uint64_t bits) {
    return (bits >> 63) != 0;
}

// The bits of a double from its fields. The fraction is added to the shifted
// exponent, not or-ed: a significand that carries its leading bit (2^52 up
// to 2^53, as a rounding leaves it) is packed with the exponent less one, and
// a rounding's carry to 2^53 lands in the exponent, as it must.
constexpr std::uint64_t pack(bool negative, std::uint64_t exponent, std::uint64_t fraction) {
    return (static_cast<std::uint64_t>(negative) << 63) | ((exponent << FractionBits) + fraction);
}

// 2^e for e in the normal range, -1022 <= e <= 1023.
constexpr double powerOfTwo(int e) {
    return std::bit_cast<double>(pack(false, static_cast<std::uint64_t>(e + Bias), 0));
}

// A 64-bit significand rounded to the double's 53 bits, nearest with ties to
// even; sticky says whether anything non-zero lies below it. The result
// carries the leading bit where sig did and may be 2^53 after a carry, which
// pack then moves into the exponent.
constexpr std::uint64_t roundSignificand(std::uint64_t sig, bool sticky) {
    constexpr std::uint64_t Half = 1ULL << (DroppedBits - 1);
    const std::uint64_t dropped = sig & ((1ULL << DroppedBits) - 1);
    const std::uint64_t kept = sig >> DroppedBits;
    return kept + (static_cast<std::uint64_t>(dropped > Half) |
                   (static_cast<std::uint64_t>(dropped == Half) &
                    (static_cast<std::uint64_t>(sticky) | (kept & 1))));
}

} // namespace gauss::binary64
