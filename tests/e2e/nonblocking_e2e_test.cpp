// Standard streams that the caller made non-blocking: an empty input pipe
// that stays open, and an output pipe that fills while nobody reads it. A
// read or write that would wait fails with the system's EAGAIN, and the run
// ends at once with its report, as with any refused read or write. Windows
// has no such mode for a pipe, and a Windows program cannot see the flag,
// which belongs to the stream that other processes share: under Wine the
// run waits as on any pipe and goes on when input comes or room frees.
#include <gtest/gtest.h>

#include <string>

#include "support/report_text.h"
#include "support/run_program.h"
#include "support/whole_runs.h"

namespace gauss {
namespace {

using testing::reportSummary;

// EAGAIN: 11 on Linux, 6 in WASI's numbering.
std::string wouldWaitReport() {
    return testing::wasmProgram() ? "EInOutError: I/O error 6." : "EInOutError: I/O error 11.";
}

// The order-1 run 2 * x = 4 as the program writes it.
const std::string OrderOneRun =
    testing::prompts(1) + " 2.00000000000000E+0000 \r\n\r\n 4.00000000000000E+0000\r\n\r\n\r\n"
                          " 2.00000000000000E+0000 \r\n\r\n 4.00000000000000E+0000\r\n\r\n"
                          "X:\r\n 2.00000000000000E+0000\r\n";

TEST(NonBlockingStreams, AnEmptyInputThatStaysOpen) {
    testing::RunSetup setup;
    setup.input = testing::InputSetup::Held;
    setup.inputNonBlocking = true;
    testing::Child child(setup);
    if (testing::windowsProgram()) {
        ASSERT_TRUE(child.send("1\n2\n4\n0\n"));
        const testing::RunResult r = child.finish();
        EXPECT_EQ(r.exitStatus, 0) << r.err;
        EXPECT_EQ(r.out, OrderOneRun);
        return;
    }
    // Nothing is sent, and the input is not closed before the run ends.
    ASSERT_TRUE(child.waitForEnd(testing::nowMilliseconds() + testing::WaitLimitMilliseconds))
        << "the run waits for input";
    const testing::RunResult r = child.finish();
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(reportSummary(r.err), wouldWaitReport()) << r.err;
    EXPECT_EQ(r.out, testing::OrderPrompt);
}

TEST(NonBlockingStreams, AnOutputThatFillsWhileNobodyReadsIt) {
    // An order-50 run writes far more than a pipe holds (64 KiB on Linux).
    std::string input = "50\n";
    for (int i = 1; i <= 50; ++i)
        for (int j = 1; j <= 50; ++j)
            input += i == j ? "2\n" : "0\n";
    for (int i = 1; i <= 50; ++i)
        input += "4\n";
    input += "0\n";
    testing::RunSetup setup;
    setup.input = testing::InputSetup::Pipe;
    setup.outputNonBlocking = true;
    testing::Child child(setup);
    if (testing::windowsProgram()) {
        const testing::RunResult r = child.finish(input);
        EXPECT_EQ(r.exitStatus, 0) << r.err;
        EXPECT_GT(r.out.size(), 65536u);
        EXPECT_EQ(r.out.substr(0, testing::prompts(50).size()), testing::prompts(50));
        return;
    }
    // The input fits in the input pipe; the output is read only after the
    // run has ended.
    ASSERT_TRUE(child.send(input));
    child.closeInput();
    ASSERT_TRUE(child.waitForEnd(testing::nowMilliseconds() + testing::WaitLimitMilliseconds))
        << "the run waits for room";
    const testing::RunResult r = child.finish();
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(reportSummary(r.err), wouldWaitReport()) << r.err;
    EXPECT_EQ(r.out.substr(0, testing::prompts(50).size()), testing::prompts(50));
}

} // namespace
} // namespace gauss
