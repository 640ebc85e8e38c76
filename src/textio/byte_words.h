// Eight bytes of text at a time in one 64-bit word, the first byte in the
// word's lowest eight bits whatever the machine's byte order, so that the
// lowest flagged byte of a test below is the first such byte of the text.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace gauss {

inline constexpr std::uint64_t EachByte = 0x0101010101010101ULL;
inline constexpr std::uint64_t EachTopBit = 0x8080808080808080ULL;

// The eight bytes at p, in any alignment.
inline std::uint64_t loadEight(const std::uint8_t* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
    return w;
}

// Stores w's eight bytes at p, the lowest first.
inline void storeEight(std::uint8_t* p, std::uint64_t w) {
    if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
    std::memcpy(p, &w, sizeof w);
}

// The top bit of each byte of w below limit (limit at most 128), exact for
// the lowest such byte: a byte above it may be flagged by the borrow it
// passes on, never one below. Zero when there is none.
inline std::uint64_t bytesBelow(std::uint64_t w, std::uint8_t limit) {
    return (w - EachByte * limit) & ~w & EachTopBit;
}

// The top bit of each byte of w equal to b, exact for the lowest one as above.
inline std::uint64_t bytesEqual(std::uint64_t w, std::uint8_t b) {
    return bytesBelow(w ^ (EachByte * b), 1);
}

// The index of the lowest flagged byte of a non-zero flag word.
inline std::int32_t firstFlagged(std::uint64_t flags) {
    return std::countr_zero(flags) / 8;
}

} // namespace gauss
