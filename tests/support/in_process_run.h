// Drives one whole run of the program inside the test process, over the fake
// platform (tests/support/fake_platform.h): the run's state is put back to
// how a fresh process has it, the fatal report is installed as main installs
// it, and the run's exit comes back as a status instead of ending the test.
#pragma once

namespace gauss::testing {

// Zeroes the store, closes both console streams and clears the pending I/O
// error, as at program start.
void resetRunState();

// Runs the dialogue as main does; returns the exit status. Set up the fake
// console (fake::reset() and its knobs) before, read its records after.
int runProgramInProcess();

} // namespace gauss::testing
