// Small systems whose reduced form, residues included, solution and verdict
// are known exactly: the whole-run case files that hold a system and end
// normally (case_files.h). Each value was worked out apart from the solver:
// the finite systems are checked against the exact reference
// (exact_solver.h) by a test of the case files, and the infinite one by hand.
// x holds every entry of X, zero for a zero-pivot row, although a run prints
// X only when there is none.
#pragma once

#include <string>
#include <vector>

#include "solver/linear_system.h"
#include "support/case_files.h"
#include "support/systems.h"

namespace gauss::testing {

struct KnownSystem {
    std::string name;
    Rows a;
    Values b;
    Rows reducedA;
    Values reducedB;
    Values x;
    int zeroPivots;
    Verdict verdict;
};

inline const std::vector<KnownSystem>& knownSystems() {
    static const std::vector<KnownSystem> systems = [] {
        std::vector<KnownSystem> all;
        for (const WholeRunCase& c : wholeRunCases()) {
            if (!c.system || !c.report.empty()) continue;
            const CaseSystem& s = *c.system;
            all.push_back({c.description.empty() ? c.name : c.description, s.a, s.b, s.reducedA,
                           s.reducedB, s.x, s.zeroPivots, s.verdict});
        }
        return all;
    }();
    return systems;
}

} // namespace gauss::testing
