// Elimination and back substitution carried out in exact arithmetic, each
// operation then rounded as the program's arithmetic rounds it: to a 64-bit
// significand, and to a double at every store. A reference for the solver
// that shares none of its arithmetic. It takes finite systems whose values
// stay normal doubles; anything else is named in `outOfRange`.
#pragma once

#include <string>

#include "support/systems.h"

namespace gauss::testing {

struct ExactOutcome {
    Rows reducedA;
    Values reducedB;
    Values x; // every entry, zero for the zero-pivot rows
    int zeroPivots = 0;
    Verdict verdict = VerdictNone;
    std::string outOfRange; // empty when every value was in range
};

ExactOutcome solveExactly(const Rows& a, const Values& b);

} // namespace gauss::testing
