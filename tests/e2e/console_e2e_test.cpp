// Whole runs of the built program through its real standard streams: the
// prompts, the ways an answer can be typed, the end of input, the reports,
// and standard streams that are closed, full or without a reader.
//
// The listings' own lines are recognised by their width and set aside, so
// most of these tests hold the driver's lines and their order, not the
// numbers; the case files' runs are held byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/case_files.h"
#include "support/reference_text.h"
#include "support/report_text.h"
#include "support/run_program.h"

namespace gauss {
namespace {

using testing::InputSetup;
using testing::OutputSetup;
using testing::runProgram;
using testing::RunResult;
using testing::RunSetup;

using testing::CrLf;
using testing::OrderPrompt;
using testing::prompts;
const std::string& Indeterminate = testing::IndeterminateText;
const std::string& Inconsistent = testing::InconsistentText;
// Order 2, answered line by line: A = (1 2 / 3 4), B = (5 6), pause 0.
const std::string Order2 = "2\n1\n2\n3\n4\n5\n6\n0\n";

// The lines after the prompts that the driver writes itself: every line of
// 23 characters (a vector entry) or 24 n characters (a matrix row) is a
// listing's and is left out. Every line must end in CR LF.
std::vector<std::string> driverLines(const std::string& afterPrompts, int n) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < afterPrompts.size()) {
        const std::size_t end = afterPrompts.find(CrLf, at);
        if (end == std::string::npos) {
            lines.push_back("unterminated: " + afterPrompts.substr(at));
            break;
        }
        const std::string line = afterPrompts.substr(at, end - at);
        if (line.size() != 23 && line.size() != static_cast<std::size_t>(24 * n))
            lines.push_back(line);
        at = end + 2;
    }
    return lines;
}

const std::vector<std::string> SolvedSkeleton = {"", "", "", "", "", "X:"};
std::vector<std::string> verdictSkeleton(const std::string& verdict) {
    return {"", "", "", "", verdict};
}

std::string baseName(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The three lines of the report, the offset checked for its form only.
void expectReport(const std::string& err, const std::string& faultClass,
                  const std::string& message) {
    const testing::ReportParts parts = testing::parseReport(err);
    ASSERT_TRUE(parts.wellFormed) << ::testing::PrintToString(err);
    EXPECT_EQ(parts.faultClass, faultClass);
    EXPECT_EQ(parts.module, baseName(testing::programUnderTest()));
    EXPECT_EQ(parts.message, message + ".");
}

void expectNormalEnd(const RunResult& r) {
    EXPECT_FALSE(r.hung);
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.err, "");
}

TEST(ConsoleRun, Order2LineByLine) {
    const RunResult r = runProgram(Order2);
    expectNormalEnd(r);
    const std::string head = prompts(2);
    ASSERT_EQ(r.out.substr(0, head.size()), head);
    EXPECT_EQ(driverLines(r.out.substr(head.size()), 2), SolvedSkeleton);
}

TEST(ConsoleRun, EveryWayOfTypingTheAnswersGivesTheSameTranscript) {
    const RunResult reference = runProgram(Order2);
    struct Case {
        const char* name;
        std::string input;
    } cases[] = {
        {"CR LF line ends", "2\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n0\r\n"},
        {"several numbers on a line", "2 7 8\n1 9\n2\t9 9\n3 x y\n4 1e400\n5 ,5\n6\n0 0\n"},
        {"blank lines before answers", "\n\n2\n\n1\n \t\n2\n\r\n3\n\n\n4\n5\n\n6\n\n0\n"},
        {"leading blanks and other control bytes", std::string("  2\n\t1\n\x01"
                                                               "2\n\x1f"
                                                               "3\n") +
                                                       '\0' + "4\n5\n6\n0\n"},
        {"a lone CR inside a line", "2\r99\n1\r9\n2\n3\r\r\n4\n5\n6\n0\n"},
        {"no line end at the very end", "2\n1\n2\n3\n4\n5\n6\n0"},
        {"hexadecimal order and reals in other forms", "$2\n1.0\n20e-1\n+3\n.4e1\n5.\n6\n0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult r = runProgram(c.input);
        expectNormalEnd(r);
        EXPECT_EQ(r.out, reference.out);
    }
}

TEST(ConsoleRun, EndOfInputEndsEveryReadWithZero) {
    struct Case {
        const char* name;
        std::string input;
        std::string last;
    } cases[] = {
        // A lone CR does not end a line: after the order nothing else counts.
        {"lone CRs only", "2\r1\r2\r3\r4\r5\r6\r0\r", Indeterminate},
        // The mark 26 ends the input for good: A = (1 2 / 0 0), B = 0.
        {"byte 26", "2\n1\n2\x1a\n3\n4\n5\n6\n0\n", Indeterminate},
        {"input ends after the order", "2\n", Indeterminate},
        {"input ends inside A", "2\n1\n2\n", Indeterminate},
        {"input ends inside B", "2\n1\n2\n2\n4\n3\n", Inconsistent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult r = runProgram(c.input);
        expectNormalEnd(r);
        const std::string head = prompts(2);
        ASSERT_EQ(r.out.substr(0, head.size()), head);
        EXPECT_EQ(driverLines(r.out.substr(head.size()), 2), verdictSkeleton(c.last));
    }
    // Cut after every byte of a whole run: always a normal end.
    for (std::size_t cut = 1; cut < Order2.size(); ++cut) {
        SCOPED_TRACE(cut);
        const RunResult r = runProgram(Order2.substr(0, cut));
        expectNormalEnd(r);
        EXPECT_EQ(r.out.substr(0, prompts(2).size()), prompts(2));
    }
}

TEST(ConsoleRun, SmallestAndLargestOrders) {
    for (int n : {1, 50}) {
        SCOPED_TRACE(n);
        std::string input = std::to_string(n) + "\n";
        for (int k = 0; k < n * n + n; ++k)
            input += k % (n + 1) == 0 ? "2\n" : "0\n"; // 2 on the diagonal, then B
        const RunResult r = runProgram(input + "0\n");
        expectNormalEnd(r);
        const std::string head = prompts(n);
        ASSERT_EQ(r.out.substr(0, head.size()), head);
        EXPECT_EQ(driverLines(r.out.substr(head.size()), n), SolvedSkeleton);
    }
}

// Every case file through the real streams: standard output byte for byte
// (built from the case's system by the x87 reference of the text form), the
// exit status, and standard error empty or the report the file names.
TEST(ConsoleRun, EachCaseFileAsItSays) {
    ASSERT_EQ(testing::caseFileErrors(), std::vector<std::string>{});
    for (const testing::WholeRunCase& c : testing::wholeRunCases()) {
        SCOPED_TRACE(c.name);
        const RunResult r = runProgram(c.input);
        EXPECT_FALSE(r.hung);
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.exitStatus, c.status);
        EXPECT_EQ(r.out, testing::caseOutput(c, testing::referenceText));
        if (c.report.empty()) {
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_EQ(testing::reportSummary(r.err), c.report);
            EXPECT_EQ(testing::parseReport(r.err).module, baseName(testing::programUnderTest()));
        }
    }
}

TEST(ConsoleRun, StandardStreamsThatFail) {
    struct Case {
        const char* name;
        OutputSetup output;
        InputSetup input;
        std::string message;
    } cases[] = {
        {"standard output closed", OutputSetup::Closed, InputSetup::Pipe, "I/O error 105"},
        {"standard output on /dev/full", OutputSetup::DevFull, InputSetup::Pipe, "I/O error 28"},
        // More than 128 bytes of prompts: a block goes out while the run is on.
        {"standard output on a pipe without reader", OutputSetup::ReaderGone, InputSetup::Pipe,
         "I/O error 32"},
        {"standard input closed", OutputSetup::Pipe, InputSetup::Closed, "I/O error 104"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunSetup setup;
        setup.output = c.output;
        setup.input = c.input;
        const RunResult r = runProgram(Order2, setup);
        EXPECT_FALSE(r.hung);
        EXPECT_EQ(r.signal, 0) << "ended by a signal";
        EXPECT_EQ(r.exitStatus, 1);
        expectReport(r.err, "EInOutError", c.message);
        if (c.output == OutputSetup::Pipe) {
            EXPECT_EQ(r.out, OrderPrompt);
        }
    }
}

} // namespace
} // namespace gauss
