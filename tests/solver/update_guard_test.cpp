// The double kernels are refused at compile time under every flag that
// changes double arithmetic: the probe compiled under each one reports that
// the solver's header would build none.
#include <gtest/gtest.h>

#include "solver/row_update.h"

namespace gauss::testing {

#define PROBE(name, flags) int name();
#include "update_guard_probes.inc"
#undef PROBE

namespace {

struct Probe {
    const char* flags;
    int (*kernels)();
};

constexpr Probe Probes[] = {
#define PROBE(name, flags) {flags, name},
#include "update_guard_probes.inc"
#undef PROBE
};

TEST(UpdateGuard, NoDoubleKernelUnderFlagsThatChangeDoubleArithmetic) {
    for (const Probe& probe : Probes)
        EXPECT_EQ(probe.kernels(), 0) << probe.flags;
}

TEST(UpdateGuard, TheKernelsAreBuiltWithoutThoseFlags) {
#if defined(__i386__)
    EXPECT_EQ(GAUSS_DOUBLE_KERNELS, 0); // the x87's excess precision
#else
    EXPECT_EQ(GAUSS_DOUBLE_KERNELS, 1);
#endif
}

} // namespace
} // namespace gauss::testing
