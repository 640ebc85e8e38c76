// The program with the solver's kernel fixed when it was built
// (GAUSS_PINNED_KERNEL: a kernel's name, or "exact"), so that the whole-run
// tests run a dialogue under each kernel the processor has, not only the
// one the program would choose. A processor without that kernel ends the
// run at once with status 77, which the runner of these tests reports as
// skipped; a kernel whose self-test fails ends it with status 2.
#include <unistd.h>

#include <cstring>

#include "arith/fault.h"
#include "dialogue/fatal_report.h"
#include "dialogue/run.h"
#include "platform/platform.h"
#include "solver/kernel_registry.h"

int main(int argc, char* argv[]) {
    const bool exact = std::strcmp(GAUSS_PINNED_KERNEL, "exact") == 0;
    if (!exact && gauss::update::kernelNamed(GAUSS_PINNED_KERNEL) == nullptr) {
        static const char message[] = "kernel " GAUSS_PINNED_KERNEL " not on this processor\n";
        static_cast<void>(!write(2, message, sizeof message - 1));
        return 77;
    }
    // A kernel the processor has but whose self-test fails is a fault of
    // the kernel, not a reason to skip.
    if (!gauss::update::pinKernel(GAUSS_PINNED_KERNEL)) {
        static const char message[] = "kernel " GAUSS_PINNED_KERNEL " fails its self-test\n";
        static_cast<void>(!write(2, message, sizeof message - 1));
        return 2;
    }
    gauss::platform::startUp(argc > 0 ? argv[0] : nullptr);
    gauss::setFaultHandler(gauss::fatalReport);
    int status = gauss::runDialogue();
    gauss::platform::exitProcess(status);
}
