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

inline std::uint64_t casesFromEnvironment(const char* variable, std::uint64_t fallback) {
    const char* env = std::getenv(variable);
    return env != nullptr ? std::strtoull(env, nullptr, 10) : fallback;
}

inline std::string hexOf(Extended x) {
    char text[40];
    std::snprintf(text, sizeof text, "%04X:%016" PRIX64, x.signExponent, x.significand);
    return text;
}

} // namespace gauss::testing
