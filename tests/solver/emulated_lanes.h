// A kernel for the tests alone: the eight-lane form of the double path over
// the compiler's generic vectors, so that the widest kernel's logic runs on
// every machine (emulated_lanes.cpp says why).
#pragma once

#include <vector>

#include "solver/kernel_registry.h"

namespace gauss::update {
#if GAUSS_DOUBLE_KERNELS
extern const Kernel emulatedEightLaneKernel;
#endif
} // namespace gauss::update

namespace gauss::testing {

// The kernels the differential tests compare: those this processor runs,
// and the eight-lane one over emulated lanes wherever the double path is
// built.
inline std::vector<const update::Kernel*> kernelsUnderTest() {
    std::vector<const update::Kernel*> kernels;
    for (const update::Kernel* kernel : update::availableKernels())
        kernels.push_back(kernel);
#if GAUSS_DOUBLE_KERNELS
    kernels.push_back(&update::emulatedEightLaneKernel);
#endif
    return kernels;
}

} // namespace gauss::testing
