// Drives one whole run of the program inside the test process, over the fake
// platform (tests/support/fake_platform.h): the run's state is put back to
// how a fresh process has it, the fatal report is installed as main installs
// it, and the run's exit comes back as a status instead of ending the test.
#pragma once

#include <string>
#include <vector>

namespace gauss::testing {

// Zeroes the store, closes both console streams and clears the pending I/O
// error, as at program start.
void resetRunState();

// Runs the dialogue as main does; returns the exit status. Set up the fake
// console (fake::reset() and its knobs) before, read its records after.
int runProgramInProcess();

// What a run left on the fake console.
struct RunOutcome {
    int status;
    std::string output;              // every byte that reached standard output
    std::string error;               // standard error
    std::vector<std::string> writes; // each write to standard output, in order
    int reads;                       // fetches from standard input
};

// runProgramInProcess, then the fake console's records of the run.
RunOutcome runAndCollect();

} // namespace gauss::testing
