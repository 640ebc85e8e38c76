// What the differential tests share: the case count, which an environment
// variable can raise for a long run, and the bits of a value in hex.
#pragma once

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "arith/extended.h"

namespace gauss::testing {

// A count that the variable sets is taken as given; the default count is
// divided by GAUSS_DIFF_CASE_DIVISOR when that is set (runs under an emulator,
// which computes the x87 in software, take a share of the default), unless
// the test says its cases cost no more there (shared false).
inline std::uint64_t casesFromEnvironment(const char* variable, std::uint64_t fallback,
                                          bool shared = true) {
    const char* env = std::getenv(variable);
    if (env != nullptr) return std::strtoull(env, nullptr, 10);
    if (!shared) return fallback;
    const char* divisorText = std::getenv("GAUSS_DIFF_CASE_DIVISOR");
    const std::uint64_t divisor =
        divisorText != nullptr ? std::strtoull(divisorText, nullptr, 10) : 1;
    return divisor > 1 ? fallback / divisor : fallback;
}

inline std::string hexOf(Extended x) {
    char text[40];
    std::snprintf(text, sizeof text, "%04X:%016" PRIX64, x.signExponent, x.significand);
    return text;
}

} // namespace gauss::testing
