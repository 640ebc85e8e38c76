// Whole runs of the program on systems whose reduced form and solution are
// known exactly, compared as the bytes a user sees (the small known systems
// are case files, run by ConsoleRun.EachCaseFileAsItSays).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "solver/linear_system.h"
#include "support/case_files.h"
#include "support/exact_solver.h"
#include "support/reference_text.h"
#include "support/report_text.h"
#include "support/run_program.h"

namespace gauss {
namespace {

using testing::Rows;
using testing::runProgram;
using testing::Values;
constexpr double Inf = std::numeric_limits<double>::infinity();
using testing::CrLf;

std::string input(const std::vector<std::string>& tokens) {
    std::string s;
    for (const auto& t : tokens)
        s += t + "\n";
    return s;
}

// The shortest decimal token that names v; infinities as an exponent too
// large for the format.
std::string token(double v) {
    // The exponent has to be this large. The stack test expects 1E400 to end the run at the read
    // with EOverflow, while 1E5120 gets through as an infinity and only faults later, in the
    // arithmetic.
    if (std::isinf(v)) return v > 0 ? "1e5120" : "-1e5120";
    char buf[40];
    // Seventeen significant digits are enough to bring back any finite double, so the loop ends
    // with a token that reads as v. For 13, one digit gives 1e+01, which reads as 10, and two
    // digits give 13.
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, v);
        if (std::strtod(buf, nullptr) == v) break;
    }
    return buf;
}

std::vector<std::string> tokensOf(const Rows& a, const Values& b) {
    // The order of the tokens is the order of the prompts: the size, A row by row, then B. An
    // order-2 system gives 1 + 4 + 2 = 7 tokens. The answer to the closing pause is not among
    // them; callers append it.
    std::vector<std::string> t{std::to_string(a.size())};
    for (const auto& row : a)
        for (double v : row)
            t.push_back(token(v));
    for (double v : b)
        t.push_back(token(v));
    return t;
}

// Everything up to and including the echo of the system as read.
std::string echo(const Rows& a, const Values& b) {
    return testing::echoOf(a, b, testing::referenceText);
}

void expectReport(const std::string& err, const std::string& faultClass,
                  const std::string& message) {
    const testing::ReportParts report = testing::parseReport(err);
    // A failed ASSERT leaves only this helper, so the calling test goes on to its next check.
    ASSERT_TRUE(report.wellFormed) << err;
    EXPECT_EQ(report.faultClass, faultClass);
    EXPECT_TRUE(report.module == "gauss" || report.module == "gauss.exe") << report.module;
    // The report closes the message with a period, which the callers' tables leave out.
    EXPECT_EQ(report.message, message + ".");
}

TEST(SolverRuns, TranscriptOfOrderTwo) {
    // The whole dialogue, line by line.
    auto r = runProgram("2\n13\n1\n7\n1\n14\n8\n0\n");
    // The multiplier is 7/13, so A22 becomes 1 - 7/13 = 6/13 and B2 becomes 8 - 14 * 7/13 = 6/13,
    // giving X = (1, 1). A21 is listed as the subtraction leaves it, a rounding residue of -2^-61
    // and not a clean zero, so the expected text depends on the precision of the arithmetic.
    const std::string expected = "Entre com a ordem da matriz A: \r\n"
                                 "Entre com A11: \r\n"
                                 "Entre com A12: \r\n"
                                 "Entre com A21: \r\n"
                                 "Entre com A22: \r\n"
                                 "Entre com B1: \r\n"
                                 "Entre com B2: \r\n"
                                 " 1.30000000000000E+0001  1.00000000000000E+0000 \r\n"
                                 " 7.00000000000000E+0000  1.00000000000000E+0000 \r\n"
                                 "\r\n"
                                 " 1.40000000000000E+0001\r\n"
                                 " 8.00000000000000E+0000\r\n"
                                 "\r\n"
                                 "\r\n"
                                 " 1.30000000000000E+0001  1.00000000000000E+0000 \r\n"
                                 "-4.33680868994202E-0019  4.61538461538462E-0001 \r\n"
                                 "\r\n"
                                 " 1.40000000000000E+0001\r\n"
                                 " 4.61538461538462E-0001\r\n"
                                 "\r\n"
                                 "X:\r\n"
                                 " 1.00000000000000E+0000\r\n"
                                 " 1.00000000000000E+0000\r\n";
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exitStatus, 0);
}

TEST(SolverRuns, ArithmeticFaultsEndTheRunWithTheReport) {
    // In order: 1e308 - (1/1) * -1e308 is 2e308, beyond a double; 1 / 1e-310 is about 1e310, too
    // large to store; 1/inf is 0, and 0 * inf is invalid; the last leaves A22 = -inf and B2 = 0,
    // so x2 = 0 / -inf = -0, and inf * -0 is invalid.
    const struct {
        const char* name;
        Rows a;
        Values b;
        bool reducedListed; // the fault comes after elimination
        const char* faultClass;
        const char* message;
    } faults[] = {
        {"overflow in elimination",
         {{1, -1e308}, {1, 1e308}},
         {0, 0},
         false,
         "EOverflow",
         "Floating point overflow"},
        {"overflow storing the solution",
         {{1e-310}},
         {1},
         true,
         "EOverflow",
         "Floating point overflow"},
        {"infinite pivot",
         {{Inf, 1}, {1, 1}},
         {1, 1},
         false,
         "EInvalidOp",
         "Invalid floating point operation"},
        {"infinity meets -0 in back substitution",
         {{1, Inf}, {1, 1}},
         {1, 1},
         true,
         "EInvalidOp",
         "Invalid floating point operation"},
    };
    for (const auto& f : faults) {
        auto r = runProgram(input(tokensOf(f.a, f.b)) + "0\n");
        EXPECT_EQ(r.exitStatus, 1) << f.name;
        expectReport(r.err, f.faultClass, f.message);
        const std::string head = echo(f.a, f.b);
        // This must stop the test on a mismatch: output shorter than the echo would make the
        // substr below throw.
        ASSERT_EQ(r.out.substr(0, head.size()), head) << f.name;
        const int n = static_cast<int>(f.a.size());
        // After the echo: either nothing, or the reduced system and nothing else.
        std::string rest = r.out.substr(head.size());
        std::size_t lines = 0;
        for (std::size_t p = rest.find(CrLf); p != std::string::npos; p = rest.find(CrLf, p + 2))
            ++lines;
        // The reduced system takes n rows, a blank line and n right-hand sides, 5 lines for order
        // 2. The blank line and heading before the solution would raise the count, so a run that
        // got as far as X: fails here.
        EXPECT_EQ(lines, f.reducedListed ? static_cast<std::size_t>(2 * n + 1) : 0u) << f.name;
    }
    // A = (1, inf / 1, 1): elimination leaves -inf in A[2][2] without a fault.
    auto r = runProgram("2\n1\n1e5120\n1\n1\n1\n1\n");
    // Row 2 becomes 1 - 1 * 1 = 0 and 1 - 1 * inf = -inf.
    const std::string reduced =
        testing::listingOf(Rows{{1, Inf}, {0, -Inf}}, testing::referenceText);
    EXPECT_NE(r.out.find(reduced), std::string::npos) << r.out;
}

TEST(SolverRuns, OrderFiftyRunsToTheEnd) {
    Rows a(50, Values(50));
    Values b(50);
    // A fixed seed gives the same system on every run.
    std::uint64_t state = 77;
    auto next = [&state] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // The product wraps modulo 2^64, and the shift keeps the top 24 bits. The cast to signed
        // comes before the subtraction, which would otherwise wrap for remainders below 1000.
        // Values run from -125 to 125 in steps of 1/8, all exact in a double.
        return static_cast<double>(static_cast<std::int64_t>(state >> 40) % 2001 - 1000) / 8;
    };
    for (auto& row : a)
        for (double& v : row)
            v = next();
    for (double& v : b)
        v = next();
    auto r = runProgram(input(tokensOf(a, b)) + "0\n");
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.err, "");
    // Every printed value against the exact reference.
    const testing::ExactOutcome exact = testing::solveExactly(a, b);
    // The comparison below needs a system that stays in range and meets no zero pivot, so changing
    // the seed or the generator can stop the test here.
    ASSERT_EQ(exact.outOfRange, "");
    ASSERT_EQ(exact.zeroPivots, 0);
    testing::WholeRunCase expected;
    expected.system = testing::CaseSystem{
        a, b, exact.reducedA, exact.reducedB, exact.x, exact.zeroPivots, exact.verdict};
    EXPECT_EQ(r.out, testing::caseOutput(expected, testing::referenceText));
}

} // namespace
} // namespace gauss
