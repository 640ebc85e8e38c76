// Every pair of a fixed list of edge operands through each operation of the
// arithmetic, on every target and always in full (the random differential
// tests take a share of their cases under an emulator). On the x87 each
// result is compared with the hardware's; everywhere the results of each
// operation are folded into a digest that must be the one the x87's results
// give, written below, so that a target without the x87 is held to it too.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "arith/extended.h"
#include "arith/wide.h"
#include "support/differential.h"
#include "support/x87.h"

namespace gauss {
namespace {

constexpr std::uint64_t Top = 1ULL << 63;

// The edge operands' magnitudes, each taken with both signs: zero, the
// subnormals and the normal edge of both formats, one, powers of two and
// their neighbours, the half-way points of the double grid next to one and
// at the top of the range with a unit of the 64-bit grid either side, the
// limits of the rounding to a 64-bit integer, the largest values and
// infinity.
constexpr Extended Magnitudes[] = {
    makeExtended(false, 0, 0),                                       // zero
    makeExtended(false, 0, 1),                                       // least subnormal
    makeExtended(false, 0, ~0ULL >> 1),                              // largest subnormal
    makeExtended(false, 1, Top),                                     // least normal
    makeExtended(false, ExtendedBias - 1076, ~0ULL),                 // below half the least double
    makeExtended(false, ExtendedBias - 1075, Top),                   // half the least double
    makeExtended(false, ExtendedBias - 1075, Top | 1),               // above half the least double
    makeExtended(false, ExtendedBias - 1074, Top),                   // the least double
    makeExtended(false, ExtendedBias - 1023, 0xFFFFFFFFFFFFF000ULL), // largest double subnormal
    makeExtended(false, ExtendedBias - 1023, 0xFFFFFFFFFFFFF800ULL), // its half-way point above
    makeExtended(false, ExtendedBias - 1022, Top),                   // least normal double
    makeExtended(false, ExtendedBias - 64, Top),                     // half a unit of 1's grid
    makeExtended(false, ExtendedBias - 64, Top | (1ULL << 62)),      // 3 2^-65
    makeExtended(false, ExtendedBias - 1, ~0ULL),                    // just below 1
    makeExtended(false, ExtendedBias, Top),                          // 1
    makeExtended(false, ExtendedBias, Top | 1),                      // just above 1
    makeExtended(false, ExtendedBias, Top | 0x3FF),                  // 1 + 2^-53, less a unit
    makeExtended(false, ExtendedBias, Top | 0x400),                  // 1 + 2^-53
    makeExtended(false, ExtendedBias, Top | 0x401),                  // 1 + 2^-53, and a unit
    makeExtended(false, ExtendedBias, Top | (1ULL << 62)),           // 1.5
    makeExtended(false, ExtendedBias + 62, ~0ULL),                   // 2^63 - 1/2
    makeExtended(false, ExtendedBias + 63, Top),                     // 2^63
    makeExtended(false, ExtendedBias + 1023, 0xFFFFFFFFFFFFF800ULL), // the largest double
    makeExtended(false, ExtendedBias + 1023, 0xFFFFFFFFFFFFFBFFULL), // below its half-way point
    makeExtended(false, ExtendedBias + 1023, 0xFFFFFFFFFFFFFC00ULL), // the half-way point above it
    makeExtended(false, ExtendedBias + 1024, Top),                   // 2^1024
    makeExtended(false, ExtendedMaxExponent - 1, ~0ULL),             // the largest extended
    makeExtended(false, ExtendedMaxExponent, Top),                   // infinity
};
constexpr int MagnitudeCount = sizeof Magnitudes / sizeof Magnitudes[0];
constexpr int OperandCount = 2 * MagnitudeCount;

Extended operand(int i) {
    const Extended m = Magnitudes[i / 2];
    return makeExtended(i % 2 != 0, biasedExponent(m), m.significand);
}

enum class Op { Add, Sub, Mul, Div, Store, RoundToInteger, Compare };

// What one case gives, in a form both sides fill in.
struct Result {
    std::uint64_t bits = 0;
    std::uint64_t more = 0;
    unsigned flags = 0;
    bool operator==(const Result&) const = default;
};

Result ours(Op op, Extended a, Extended b) {
    Result r;
    ArithFlags flags = 0;
    switch (op) {
    case Op::Add:
    case Op::Sub:
    case Op::Mul:
    case Op::Div: {
        const Extended x = op == Op::Add   ? add(a, b, flags)
                           : op == Op::Sub ? sub(a, b, flags)
                           : op == Op::Mul ? mul(a, b, flags)
                                           : div(a, b, flags);
        r = {x.significand, x.signExponent, flags};
        break;
    }
    case Op::Store:
        r = {doubleBits(storeDouble(a, flags)), 0, flags};
        break;
    case Op::RoundToInteger:
        r = {static_cast<std::uint64_t>(roundToInt64(a, flags)), 0, flags};
        break;
    case Op::Compare:
        r = {static_cast<std::uint64_t>(less(a, b)), static_cast<std::uint64_t>(equal(a, b)), 0};
        break;
    }
    return r;
}

#if GAUSS_HAVE_X87
Result theirs(Op op, Extended a, Extended b) {
    const long double la = x87::toLong(a), lb = x87::toLong(b);
    unsigned flags = 0;
    switch (op) {
    case Op::Add:
    case Op::Sub:
    case Op::Mul:
    case Op::Div: {
        const Extended x = x87::fromLong(op == Op::Add   ? x87::add(la, lb, flags)
                                         : op == Op::Sub ? x87::sub(la, lb, flags)
                                         : op == Op::Mul ? x87::mul(la, lb, flags)
                                                         : x87::div(la, lb, flags));
        return {x.significand, x.signExponent, flags};
    }
    case Op::Store:
        return {doubleBits(x87::store(la, flags)), 0, flags};
    case Op::RoundToInteger:
        return {static_cast<std::uint64_t>(x87::roundToInteger(la, flags)), 0, flags};
    case Op::Compare: {
        volatile long double x = la, y = lb;
        return {static_cast<std::uint64_t>(x < y), static_cast<std::uint64_t>(x == y), 0};
    }
    }
    return {};
}

std::string describe(const Result& r) {
    char text[80];
    std::snprintf(text, sizeof text, "%04" PRIX64 ":%016" PRIX64 " flags %u", r.more, r.bits,
                  r.flags);
    return text;
}
#endif

// FNV-1a over the results, byte by byte, in the order of the cases.
struct Digest {
    std::uint64_t h = 0xCBF29CE484222325ULL;
    void byte(unsigned b) { h = (h ^ (b & 0xFF)) * 0x100000001B3ULL; }
    void word(std::uint64_t v) {
        for (int i = 0; i < 8; ++i)
            byte(static_cast<unsigned>(v >> (8 * i)));
    }
    void add(const Result& r) {
        word(r.bits);
        word(r.more);
        byte(r.flags);
    }
};

struct Operation {
    const char* name;
    Op op;
    bool binary;
    std::uint64_t digest; // of the x87's results
};

// The digests were taken from the x87's results; on the x87 the test checks
// again that they are.
constexpr Operation Operations[] = {
    {"Add", Op::Add, true, 0x7F429391CAA7E0DBULL},
    {"Sub", Op::Sub, true, 0xCD9C6EDD6A34F37ULL},
    {"Mul", Op::Mul, true, 0x428DE05368F57201ULL},
    {"Div", Op::Div, true, 0x756A3C8992AB2A01ULL},
    {"Store", Op::Store, false, 0xFAB3ED8E2D80A013ULL},
    {"RoundToInteger", Op::RoundToInteger, false, 0xD8E033F4DB072000ULL},
    {"Compare", Op::Compare, true, 0x50D5875FD6D45BE2ULL},
};

TEST(BoundaryGrid, EveryPairOfEdgeOperandsInEveryOperation) {
#if GAUSS_HAVE_X87
    x87::setControlWord();
#endif
    for (const Operation& operation : Operations) {
        SCOPED_TRACE(operation.name);
        Digest ourDigest;
        [[maybe_unused]] Digest x87Digest;
        [[maybe_unused]] int mismatches = 0;
        int cases = 0;
        for (int i = 0; i < OperandCount; ++i) {
            for (int j = 0; j < (operation.binary ? OperandCount : 1); ++j) {
                const Extended a = operand(i), b = operand(j);
                const Result got = ours(operation.op, a, b);
                ourDigest.add(got);
                ++cases;
#if GAUSS_HAVE_X87
                const Result want = theirs(operation.op, a, b);
                x87Digest.add(want);
                // The x87's invalid results are its default NaN; ours must
                // be the same bits.
                if (!(got == want) && ++mismatches <= 10)
                    ADD_FAILURE() << testing::hexOf(a) << " , " << testing::hexOf(b) << ": ours "
                                  << describe(got) << ", x87 " << describe(want);
#endif
            }
        }
        std::printf("[grid] %s: %d cases, digest 0x%016" PRIX64 "\n", operation.name, cases,
                    ourDigest.h);
#if GAUSS_HAVE_X87
        EXPECT_EQ(mismatches, 0);
        EXPECT_EQ(x87Digest.h, operation.digest)
            << "the x87's digest is not the one written: 0x" << std::hex << x87Digest.h;
#endif
        EXPECT_EQ(ourDigest.h, operation.digest);
    }
}

} // namespace
} // namespace gauss
