// The case files themselves: each reads, each system in them is what the
// exact reference makes of it and what the input says, and each stored
// standard output is the dialogue's own text. A value in a file is never
// taken on trust; the runners then hold the program to them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/case_files.h"
#include "support/exact_solver.h"

namespace gauss {
namespace {

using testing::WholeRunCase;

std::uint64_t bitsOf(double v) {
    std::uint64_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

bool finite(const testing::CaseSystem& s) {
    for (const auto& row : s.a)
        for (double v : row)
            if (!std::isfinite(v)) return false;
    return std::all_of(s.b.begin(), s.b.end(), [](double v) { return std::isfinite(v); });
}

// The first token of each input line, read by the C library (a token too
// large for a double reads as an infinity).
std::vector<double> leadingNumbers(const std::string& input) {
    std::vector<double> values;
    std::size_t at = 0;
    while (at < input.size()) {
        std::size_t end = input.find('\n', at);
        if (end == std::string::npos) end = input.size();
        const std::string line = input.substr(at, end - at);
        values.push_back(std::strtod(line.c_str(), nullptr));
        at = end + 1;
    }
    return values;
}

TEST(CaseFiles, EveryFileReads) {
    EXPECT_EQ(testing::caseFileErrors(), std::vector<std::string>{});
    EXPECT_FALSE(testing::wholeRunCases().empty());
}

TEST(CaseFiles, SystemsAreWhatTheInputHoldsAndTheExactReferenceGives) {
    for (const WholeRunCase& c : testing::wholeRunCases()) {
        if (!c.system) continue;
        SCOPED_TRACE(c.name);
        const testing::CaseSystem& s = *c.system;
        const std::size_t n = s.a.size();
        // The order, A row by row and B, one a line.
        const std::vector<double> read = leadingNumbers(c.input);
        ASSERT_GE(read.size(), 1 + n * n + n);
        EXPECT_EQ(read[0], static_cast<double>(n));
        for (std::size_t k = 0; k < n * n + n; ++k) {
            const double want = k < n * n ? s.a[k / n][k % n] : s.b[k - n * n];
            EXPECT_EQ(bitsOf(read[1 + k]), bitsOf(want)) << "value " << k + 1;
        }
        if (!finite(s)) continue; // worked by hand
        const testing::ExactOutcome exact = testing::solveExactly(s.a, s.b);
        ASSERT_EQ(exact.outOfRange, "");
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t j = 0; j < n; ++j)
                EXPECT_EQ(bitsOf(s.reducedA[i][j]), bitsOf(exact.reducedA[i][j]))
                    << "A" << i + 1 << j + 1;
            EXPECT_EQ(bitsOf(s.reducedB[i]), bitsOf(exact.reducedB[i])) << "B" << i + 1;
            EXPECT_EQ(bitsOf(s.x[i]), bitsOf(exact.x[i])) << "X" << i + 1;
        }
        EXPECT_EQ(s.zeroPivots, exact.zeroPivots);
        EXPECT_EQ(s.verdict, exact.verdict);
    }
}

// A stored standard output is the dialogue up to where the run stopped: the
// prompts of the order read (only the order prompt for one out of range).
TEST(CaseFiles, StoredOutputIsTheDialoguesPrompts) {
    for (const WholeRunCase& c : testing::wholeRunCases()) {
        if (!c.output) continue;
        SCOPED_TRACE(c.name);
        const long order = std::strtol(c.input.c_str(), nullptr, 10);
        const std::string dialogue = testing::prompts(order >= 1 && order <= 50 ? int(order) : 0);
        EXPECT_EQ(dialogue.compare(0, c.output->size(), *c.output), 0) << *c.output;
        EXPECT_LE(c.output->size(), dialogue.size());
    }
}

TEST(CaseFiles, MalformedFilesAreRefusedWithTheirLine) {
    const std::string system = "a: 1\nb: 2\nreduced-a: 1\nreduced-b: 2\nx: 2\nzero-pivots: 0\n"
                               "verdict: none\n";
    const struct {
        std::string text;
        const char* error;
    } cases[] = {
        {"input: 1\\n\nstatus: 0\n", ": give either the system"},
        {"input: 1\\n\nstatus: 0\nstdout: x\n" + system, ": give either the system"},
        {"status: 0\nstdout: x\n", ": no input"},
        {"input: x\nstdout: x\n", ": no status"},
        {"input: x\nstatus: 256\nstdout: x\n", "status is not a number"},
        {"input: x\nstatus: 1\nstdout: x \n", "line 3: a blank at the end"},
        {"input: x\nstatus: 1\nstdout: x\ninput: y\n", "line 4: a second input"},
        {"input: x\nstatus: 1\nstdin: x\n", "line 3: unknown key stdin"},
        {"input: x\nstatus: 1\nstdout:x\n", "line 3: no blank after the colon"},
        {"input: \\q\nstatus: 1\nstdout: x\n", "input: unknown escape"},
        {"input: \\x4\nstatus: 1\nstdout: x\n", "input: unknown escape"},
        {"input: x\nstatus: 1\nstdout: x\nreport: overflow\n", "report is not"},
        {"input: x\nstatus: 0\na: 1\n", "a system needs all of"},
        {"input: x\nstatus: 0\n" + system.substr(0, system.find("verdict")) + "verdict: maybe\n",
         "verdict is none"},
        {"input: x\nstatus: 0\n" + std::string("a: 1 2\n") + system.substr(5),
         "not all of one order"},
        {"input: x\nstatus: 0\n" + std::string("a: 0x1p3\n") + system.substr(5), "not a decimal"},
        {"input: x\nstatus: 0\n" + std::string("a: nan\n") + system.substr(5), "not a decimal"},
        {"input: x\nstatus: 0\n" + std::string("a: 1e400\n") + system.substr(5), "not a decimal"},
        {"input: x\nstatus: 0\n" + system.substr(0, system.find("zero")) +
             "zero-pivots: 2\nverdict: none\n",
         "zero-pivots is not"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        WholeRunCase parsed;
        std::string error;
        EXPECT_FALSE(testing::parseCase("bad", c.text, parsed, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(error.rfind("bad.case", 0), 0u) << error;
    }
    // What the format allows: comments, blank lines, CR LF line ends, an
    // empty input, escapes for every byte.
    WholeRunCase parsed;
    std::string error;
    ASSERT_TRUE(testing::parseCase("good",
                                   "# one\r\n\r\n# two\r\ninput:\r\nstatus: 1\r\n"
                                   "stdout: \\x00\\xfF\\\\\\t\\r\\n\\x20\r\n",
                                   parsed, error))
        << error;
    EXPECT_EQ(parsed.description, "one two");
    EXPECT_EQ(parsed.input, "");
    EXPECT_EQ(*parsed.output, std::string("\0\xff\\\t\r\n ", 7));
    EXPECT_EQ(parsed.report, "");
    EXPECT_EQ(parsed.status, 1);
}

} // namespace
} // namespace gauss
