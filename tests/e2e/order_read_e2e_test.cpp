// A failed read of the order ends the run at the check that follows it:
// before the order's range is looked at, and before anything more is
// written. On a pipe a bad token yields the order 0, so a run that went on
// would be refused for its range and the pending code would still name the
// fault; what tells the two apart is the place the report gives, which must
// be that one check for every way the read can fail. A terminal that hangs
// up after a digit leaves a valid order with the error pending: going on
// would write the first coefficient's prompt.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "support/report_text.h"
#include "support/run_program.h"
#include "support/terminal_session.h"
#include "support/whole_runs.h"

namespace gauss {
namespace {

using testing::InputSetup;
using testing::OutputSetup;
using testing::parseReport;
using testing::reportSummary;
using testing::RunSetup;

std::string offsetOf(const std::string& err) {
    const testing::ReportParts parts = parseReport(err);
    EXPECT_TRUE(parts.wellFormed) << err;
    return parts.offset;
}

// The place of the check after the order's read: where a bad token at the
// order is reported.
std::string orderCheckOffset() {
    const testing::RunResult r = testing::runProgram("x\n");
    EXPECT_EQ(reportSummary(r.err), "EInOutError: Invalid numeric input.");
    return offsetOf(r.err);
}

TEST(FailedOrderRead, EndsTheRunAtTheCheckAfterTheReadOnAPipe) {
    const std::string check = orderCheckOffset();
    // Two other places a run that read no order could end: the refusal of
    // the order's range, and the report's own hand-over of held output
    // when that fails (here because the reader of standard output has gone).
    const std::string range = offsetOf(testing::runProgram("0\n").err);
    RunSetup gone;
    gone.output = OutputSetup::ReaderGone;
    const std::string handOver = offsetOf(testing::runProgram("x\n", gone).err);
    EXPECT_NE(check, range);
    EXPECT_NE(check, handOver);

    RunSetup closedInput;
    closedInput.input = InputSetup::Closed;
    const struct Case {
        const char* name;
        const char* input;
        RunSetup setup;
        const char* summary;
    } cases[] = {
        {"a token that is not a number", "abc\n", {}, "EInOutError: Invalid numeric input."},
        {"a number beyond the order's range, then a letter",
         "51x\n",
         {},
         "EInOutError: Invalid numeric input."},
        {"a real", "2.0\n", {}, "EInOutError: Invalid numeric input."},
        {"a sign alone", "-\n3\n", {}, "EInOutError: Invalid numeric input."},
        {"a bad token cut by the end of input", "7q", {}, "EInOutError: Invalid numeric input."},
        {"standard input closed", "", closedInput, "EInOutError: I/O error 104."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Wine puts handles of its own in place of closed descriptors.
        if (c.setup.input == InputSetup::Closed && testing::windowsProgram()) continue;
        const testing::RunResult r = testing::runProgram(c.input, c.setup);
        EXPECT_EQ(r.exitStatus, 1);
        EXPECT_EQ(r.out, testing::OrderPrompt);
        EXPECT_EQ(reportSummary(r.err), c.summary);
        EXPECT_EQ(offsetOf(r.err), check);
    }
}

// The state of a process (R running, S asleep, ...), from /proc/<pid>/stat.
char processState(pid_t pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    FILE* f = std::fopen(path.c_str(), "r");
    if (f == nullptr) return '?';
    char state = '?';
    // The name in parentheses may hold blanks; the state follows its ')'.
    int c = 0;
    while ((c = std::fgetc(f)) != EOF && c != ')') {
    }
    if (std::fscanf(f, " %c", &state) != 1) state = '?';
    std::fclose(f);
    return state;
}

// The bytes a process has read in all, from /proc/<pid>/io.
long long bytesRead(pid_t pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/io";
    FILE* f = std::fopen(path.c_str(), "r");
    if (f == nullptr) return -1;
    long long rchar = -1;
    if (std::fscanf(f, "rchar: %lld", &rchar) != 1) rchar = -1;
    std::fclose(f);
    return rchar;
}

// Waits until the program sleeps (in a read: nothing else of it sleeps)
// having read at least the given count of bytes in all; returns the count,
// or -1 on a timeout.
long long waitAsleepHavingRead(pid_t pid, long long atLeast) {
    const long long deadline = testing::nowMilliseconds() + testing::WaitLimitMilliseconds;
    while (testing::nowMilliseconds() < deadline) {
        const long long read = bytesRead(pid);
        if (read >= atLeast && processState(pid) == 'S' && bytesRead(pid) == read) return read;
        poll(nullptr, 0, 5);
    }
    return -1;
}

std::string readWhole(const char* path) {
    std::string text;
    FILE* f = std::fopen(path, "rb");
    if (f == nullptr) return text;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        text.append(buffer, n);
    std::fclose(f);
    return text;
}

// Standard input is a terminal, standard output and error are files, so
// that what the program writes after the terminal has gone is still seen.
TEST(FailedOrderRead, EndsTheRunAtTheCheckAfterTheReadOnATerminal) {
    if (testing::windowsProgram()) GTEST_SKIP() << "a Windows program has no POSIX terminal";
    const std::string check = orderCheckOffset();
    const struct Case {
        const char* name;
        const char* typed;
        bool hangUp; // after the program has taken what was typed
        const char* summary;
    } cases[] = {
        {"a digit, then the terminal hangs up", "5", true, "EInOutError: I/O error 5."},
        {"a token that is not a number", "x\n", false, "EInOutError: Invalid numeric input."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char dir[] = "/tmp/gauss-order-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        const std::string outPath = std::string(dir) + "/out", errPath = std::string(dir) + "/err";
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(out, 0);
        ASSERT_GE(err, 0);

        testing::TerminalSession t;
        t.standardOutput = out;
        t.standardError = err;
        t.ignoreHangUp = true;
        const bool started = t.start(testing::TerminalMode::Raw);
        close(out);
        close(err);
        ASSERT_TRUE(started);
        // Asleep in the first read: the prompt is held for the file.
        const long long before = waitAsleepHavingRead(t.pid, 0);
        ASSERT_GE(before, 0);
        ASSERT_TRUE(t.type(c.typed));
        if (c.hangUp) {
            // The digit taken, the program waits for the rest of the token.
            ASSERT_GE(waitAsleepHavingRead(t.pid, before + 1), 0);
            t.hangUp();
        }
        int signal = 0;
        EXPECT_EQ(t.finish(&signal), 1) << "signal " << signal;
        const std::string report = readWhole(errPath.c_str());
        EXPECT_EQ(reportSummary(report), c.summary);
        EXPECT_EQ(offsetOf(report), check);
        EXPECT_EQ(readWhole(outPath.c_str()), testing::OrderPrompt);
        EXPECT_EQ(t.seen, "");
        EXPECT_EQ(std::system(("rm -rf '" + std::string(dir) + "'").c_str()), 0);
    }
}

} // namespace
} // namespace gauss
