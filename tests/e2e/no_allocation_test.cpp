// Runs of the allocation-watching copy of the program: normal ends, reports
// and console failures alike must not allocate.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/run_program.h"

namespace gauss {
namespace {

using testing::OutputSetup;
using testing::runProgram;
using testing::RunSetup;

// Must stay a substring of the line alloc_watch.cpp writes: if the two drift apart, the searches
// for absence below pass whatever the program does, and only the self-test fails.
const std::string Marker = "ALLOCATION DURING RUN";

RunSetup watched(OutputSetup output = OutputSetup::Pipe) {
    RunSetup setup;
    setup.program = GAUSS_ALLOC_WATCH_PATH;
    setup.useEmulator = false; // a native helper, whatever the program under test
    setup.output = output;
    return setup;
}

// Gives the absence checks their meaning: with the variable set, the watch's constructor allocates
// once on purpose, so the marker has to turn up.
TEST(NoAllocation, TheWatchSeesAnAllocation) {
    setenv("GAUSS_ALLOC_WATCH_SELFTEST", "1", 1);
    const auto r = runProgram("1\n1\n1\n0\n", watched());
    // Left set, the variable would make later watched runs that inherit it print the marker too.
    unsetenv("GAUSS_ALLOC_WATCH_SELFTEST");
    EXPECT_NE(r.err.find(Marker), std::string::npos);
}

TEST(NoAllocation, NoRunAllocates) {
    std::string order50 = "50\n";
    // 2550 is 50 * 50 coefficients plus 50 right-hand sides. Diagonal entries get 100 more: k = 51
    // is row 1, column 1, giving 2 + 100 = 102. From k = 2500 on, k / 50 is 50, which k % 50 never
    // reaches.
    for (int k = 0; k < 2550; ++k)
        order50 += std::to_string(k % 7 + (k % 50 == k / 50 ? 100 : 0)) + "\n";
    struct Case {
        const char* name;
        std::string input;
        OutputSetup output;
        int status;
    } cases[] = {
        {"order 2", "2\n1\n2\n3\n4\n5\n6\n0\n", OutputSetup::Pipe, 0},
        {"order 50", order50 + "0\n", OutputSetup::Pipe, 0},
        {"singular", "2\n1\n1\n1\n1\n2\n3\n0\n", OutputSetup::Pipe, 0},
        {"end of input", "3\n1\n", OutputSetup::Pipe, 0},
        {"bad token", "2\n1\nx\n", OutputSetup::Pipe, 1},
        {"overflow", "2\n1E400\n", OutputSetup::Pipe, 1},
        {"order out of range", "51\n", OutputSetup::Pipe, 1},
        {"stdout closed", "1\n1\n1\n", OutputSetup::Closed, 1},
        {"stdout full", "1\n1\n1\n", OutputSetup::DevFull, 1},
        {"reader gone", "2\n1\n2\n3\n4\n5\n6\n0\n", OutputSetup::ReaderGone, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = runProgram(c.input, watched(c.output));
        EXPECT_EQ(r.err.find(Marker), std::string::npos) << r.err;
        // A run that ended early would also lack the marker; the status shows it ended as the case
        // intends.
        EXPECT_EQ(r.exitStatus, c.status) << r.err;
    }
}

} // namespace
} // namespace gauss
