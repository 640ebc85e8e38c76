// Whole runs inside the test process over the fake platform: the order of
// prompts and reads, the hand-over policy seen from the dialogue, and the
// whole runs of the case files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/case_files.h"
#include "support/fake_platform.h"
#include "support/in_process_run.h"
#include "support/report_text.h"
#include "support/x87_oracle.h"

namespace gauss {
namespace {

using platform::HandleKind;
using platform::StdStream;

using testing::OrderPrompt;

std::string promptsOfOrder2() {
    return testing::prompts(2);
}

// The report with its offset checked for form and masked.
std::string maskedReport(const std::string& err) {
    const testing::ReportParts parts = testing::parseReport(err);
    if (!parts.wellFormed) return "not a report: " + err;
    return "Exception " + parts.faultClass + " in module " + parts.module + " at XXXXXXXX.\r\n" +
           parts.message + "\r\n\r\n";
}

std::string report(const std::string& faultClass, const std::string& message) {
    return "Exception " + faultClass + " in module gauss at XXXXXXXX.\r\n" + message + ".\r\n\r\n";
}

struct RunTest : ::testing::Test {
    void SetUp() override { fake::reset(); }
    static fake::Console& sys() { return fake::console(); }
};

TEST_F(RunTest, OnATerminalEveryPromptIsHandedOnBeforeTheReadThatFollowsIt) {
    sys().outputKind = HandleKind::CharacterDevice;
    sys().input = "2\n1\n2\n3\n4\n5\n6\n0\n";
    sys().fetchLimit = 2; // one answer per fetch, as a terminal delivers lines
    EXPECT_EQ(testing::runProgramInProcess(), 0);
    const std::string prompts = promptsOfOrder2();
    std::string shown;
    int fetches = 0;
    for (const fake::Call& call : sys().calls) {
        if (call.stream == StdStream::Output) {
            shown += call.bytes;
        } else if (call.stream == StdStream::Input && fetches < 7) {
            ++fetches;
            // Before the k-th fetch the terminal shows exactly k prompt lines.
            std::size_t end = 0;
            for (int k = 0; k < fetches; ++k)
                end = prompts.find("\r\n", end) + 2;
            EXPECT_EQ(shown, prompts.substr(0, end)) << "fetch " << fetches;
        }
    }
    EXPECT_EQ(fetches, 7);
    EXPECT_EQ(sys().output.substr(0, prompts.size()), prompts);
    EXPECT_EQ(sys().error, "");
}

TEST_F(RunTest, OnAPipeTextArrivesInFullBlocksAndTheRestAtTheEnd) {
    sys().input = "2\n1\n2\n3\n4\n5\n6\n0\n";
    sys().fetchLimit = 2; // one answer per fetch, so the log shows which answer came when
    EXPECT_EQ(testing::runProgramInProcess(), 0);
    const auto writes = sys().writesTo(StdStream::Output);
    ASSERT_FALSE(writes.empty());
    for (std::size_t k = 0; k + 1 < writes.size(); ++k)
        EXPECT_EQ(writes[k].size(), 128u) << k;
    EXPECT_LE(writes.back().size(), 128u);
    EXPECT_EQ(sys().output.substr(0, promptsOfOrder2().size()), promptsOfOrder2());
    // The prompts up to B1 come to 117 bytes, and B2's makes 133: the first
    // block goes out while the B2 prompt is written, after the answer to B1
    // was fetched and before the answer to B2 is; nothing goes out before.
    int fetches = 0;
    int fetchesBeforeFirstWrite = -1;
    for (const fake::Call& call : sys().calls) {
        if (call.stream == StdStream::Input) ++fetches;
        if (call.stream == StdStream::Output && fetchesBeforeFirstWrite < 0)
            fetchesBeforeFirstWrite = fetches;
    }
    EXPECT_EQ(fetchesBeforeFirstWrite, 6);
    // The rest is handed over at the end, after the closing pause was fetched.
    EXPECT_EQ(sys().calls.back().stream, StdStream::Output);
}

// Every case file in-process: the exit status, the report and standard
// output, byte for byte where the x87 gives the reference of the text form;
// elsewhere the listings are held by the comparison of the whole runs with
// the build machine's program, and here only the prompts before them and
// the solution's heading.
TEST_F(RunTest, EachCaseFileAsItSays) {
    ASSERT_EQ(testing::caseFileErrors(), std::vector<std::string>{});
    for (const testing::WholeRunCase& c : testing::wholeRunCases()) {
        SCOPED_TRACE(c.name);
        fake::reset();
        sys().input = c.input;
        EXPECT_EQ(testing::runProgramInProcess(), c.status);
#if GAUSS_HAVE_X87
        EXPECT_EQ(sys().output,
                  testing::caseOutput(c, [](double v) { return oracle::formatReal(v); }));
#else
        const std::string expected =
            c.output ? *c.output : testing::prompts(static_cast<int>(c.system->a.size()));
        EXPECT_EQ(sys().output.substr(0, expected.size()), expected);
        if (c.system && c.system->verdict == VerdictNone) {
            EXPECT_NE(sys().output.find("\r\nX:\r\n"), std::string::npos);
        }
#endif
        if (c.report.empty()) {
            EXPECT_EQ(sys().error, "");
        } else {
            const std::size_t colon = c.report.find(": ");
            EXPECT_EQ(maskedReport(sys().error), "Exception " + c.report.substr(0, colon) +
                                                     " in module gauss at XXXXXXXX.\r\n" +
                                                     c.report.substr(colon + 2) + "\r\n\r\n");
        }
    }
}

TEST_F(RunTest, ConsoleFailuresEndTheRunWithTheirCode) {
    struct Case {
        const char* name;
        void (*setUp)(fake::Console&);
        std::string message;
    } cases[] = {
        {"first write refused on a terminal",
         [](fake::Console& c) {
             c.outputKind = HandleKind::CharacterDevice;
             c.refuseWrite = 1;
             c.refuseWriteCode = 28;
         },
         "I/O error 28"},
        {"a fetch refused",
         [](fake::Console& c) {
             c.refuseRead = 3;
             c.refuseReadCode = 5;
             c.fetchLimit = 2;
         },
         "I/O error 5"},
        {"every write refused on a pipe",
         [](fake::Console& c) {
             c.refuseWrite = 1;
             c.refuseLaterWrites = true;
             c.refuseWriteCode = 32;
         },
         "I/O error 32"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake::reset();
        sys().input = "2\n1\n2\n3\n4\n5\n6\n0\n";
        c.setUp(sys());
        EXPECT_EQ(testing::runProgramInProcess(), 1);
        EXPECT_EQ(maskedReport(sys().error), report("EInOutError", c.message));
    }
}

TEST_F(RunTest, AFailedWriteOfTheHeldTextReplacesTheFaultInHand) {
    // A bad order on a pipe: the prompt is still held when the report
    // begins, and its refused hand-over is what gets reported.
    sys().input = "abc\n";
    sys().refuseWrite = 1;
    sys().refuseWriteCode = 28;
    EXPECT_EQ(testing::runProgramInProcess(), 1);
    EXPECT_EQ(maskedReport(sys().error), report("EInOutError", "I/O error 28"));
    EXPECT_EQ(sys().output, "");
}

TEST_F(RunTest, EndOfInputAtEveryStageEndsNormally) {
    const std::string full = "2\n1\n2\n3\n4\n5\n6\n0\n";
    for (std::size_t cut = 1; cut <= full.size(); ++cut) {
        SCOPED_TRACE(cut);
        fake::reset();
        sys().input = full.substr(0, cut);
        EXPECT_EQ(testing::runProgramInProcess(), 0);
        EXPECT_EQ(sys().output.substr(0, promptsOfOrder2().size()), promptsOfOrder2());
        EXPECT_EQ(sys().error, "");
    }
}

TEST_F(RunTest, ClosingPauseFaultsLikeAnyOtherRead) {
    for (const char* pause : {"zz\n", "1E400\n"}) {
        SCOPED_TRACE(pause);
        fake::reset();
        sys().input = std::string("1\n2\n4\n") + pause;
        EXPECT_EQ(testing::runProgramInProcess(), 1);
        EXPECT_NE(sys().output.find("\r\nX:\r\n"), std::string::npos);
        EXPECT_EQ(maskedReport(sys().error), pause[0] == 'z'
                                                 ? report("EInOutError", "Invalid numeric input")
                                                 : report("EOverflow", "Floating point overflow"));
    }
}

} // namespace
} // namespace gauss
