// The whole runs kept as files in tests/cases, one run a file (the format is
// in tests/cases/README.md). They are compiled into the test programs, so a
// program under an emulator needs no access to the source tree; the Python
// and browser harnesses read the same files from there.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "solver/linear_system.h"
#include "support/systems.h"
#include "support/whole_runs.h"

namespace gauss::testing {

// A system as read and as the run leaves it: the reduced form with its
// residues, X (zero for a zero-pivot row) and the verdict.
struct CaseSystem {
    Rows a;
    Values b;
    Rows reducedA;
    Values reducedB;
    Values x;
    int zeroPivots = 0;
    Verdict verdict = VerdictNone;
};

struct WholeRunCase {
    std::string name;        // the file's name without .case
    std::string description; // its comment lines
    std::string input;       // the bytes on standard input
    // The system the input holds; standard output is then the dialogue, the
    // listings and the outcome of this system (caseOutput).
    std::optional<CaseSystem> system;
    std::optional<std::string> output; // standard output as stored
    int status = 0;
    // The fault report on standard error as "EClass: message.", its module
    // and offset left out; empty: standard error stays empty.
    std::string report;
};

// Reads one file's text; false with a message naming the line when it is not
// in the format.
bool parseCase(std::string_view name, std::string_view text, WholeRunCase& out, std::string& error);

// Every case file, in the order of their names. A file that does not read is
// left out and named in caseFileErrors() (a test of its own fails on it).
const std::vector<WholeRunCase>& wholeRunCases();
const std::vector<std::string>& caseFileErrors();

// The standard output a case expects: as stored, or built from its system
// with format giving the 23-character text of each value.
using RealFormatter = std::string (*)(double);
std::string caseOutput(const WholeRunCase& c, RealFormatter format);

// The parts of such an output: a matrix's or a vector's listing, and
// everything up to the end of the echo of the system as read.
std::string listingOf(const Rows& a, RealFormatter format);
std::string listingOf(const Values& v, RealFormatter format);
std::string echoOf(const Rows& a, const Values& b, RealFormatter format);

} // namespace gauss::testing
