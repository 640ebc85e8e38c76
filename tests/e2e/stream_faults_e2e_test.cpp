// The built program on standard streams that fail or surprise in the ways a
// real system offers: standard input that is a directory, /dev/null, or a
// file with the end-of-input mark; standard output on a pipe whose reader
// goes away in the middle of the run; and a run typed line by line on a
// pseudo-terminal with bare Enters and a final token that is not a number.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "support/report_text.h"
#include "support/run_program.h"
#include "support/terminal_session.h"
#include "support/whole_runs.h"

namespace gauss {
namespace {

using testing::nowMilliseconds;
using testing::OrderPrompt;
using testing::WaitLimitMilliseconds;
// A Windows program under an emulator reports the emulator's codes, not
// the POSIX ones.
using testing::windowsProgram;

struct Child {
    pid_t pid = -1;
    int out = -1; // the program's standard output, read end
    int err = -1; // its standard error, read end
    std::string outText, errText;

    // Starts the program with input as its standard input (the descriptor
    // is taken over) and standard output and error on pipes.
    void start(int input) {
        testing::Command command;
        int outPipe[2], errPipe[2];
        ASSERT_EQ(pipe(outPipe), 0);
        ASSERT_EQ(pipe(errPipe), 0);
        pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            dup2(input, 0);
            dup2(outPipe[1], 1);
            dup2(errPipe[1], 2);
            for (int fd : {input, outPipe[0], outPipe[1], errPipe[0], errPipe[1]})
                if (fd > 2) ::close(fd);
            signal(SIGPIPE, SIG_DFL);
            execvp(command.argv()[0], command.argv());
            _exit(127);
        }
        ::close(input);
        ::close(outPipe[1]);
        ::close(errPipe[1]);
        out = outPipe[0];
        err = errPipe[0];
    }
    // Reads standard output until it holds at least count bytes (or ends).
    void readOutput(std::size_t count) {
        const long long deadline = nowMilliseconds() + WaitLimitMilliseconds;
        while (outText.size() < count && nowMilliseconds() < deadline) {
            char buffer[4096];
            const std::size_t want = std::min(sizeof buffer, count - outText.size());
            const ssize_t n = read(out, buffer, want);
            if (n > 0)
                outText.append(buffer, static_cast<std::size_t>(n));
            else if (n == 0 || errno != EINTR)
                return;
        }
    }
    // Reads both streams to their end and returns the exit status (-1 when
    // ended by a signal or stopped after the wait limit).
    int finish(int* signalNumber = nullptr) {
        const long long deadline = nowMilliseconds() + WaitLimitMilliseconds;
        while ((out >= 0 || err >= 0) && nowMilliseconds() < deadline) {
            pollfd p[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
            if (poll(p, 2, 1000) < 0 && errno != EINTR) break;
            for (int k = 0; k < 2; ++k) {
                int& fd = k == 0 ? out : err;
                if (fd < 0 || (p[k].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
                char buffer[4096];
                const ssize_t n = read(fd, buffer, sizeof buffer);
                if (n > 0) {
                    (k == 0 ? outText : errText).append(buffer, static_cast<std::size_t>(n));
                } else {
                    ::close(fd);
                    fd = -1;
                }
            }
        }
        const int status = testing::waitForExit(pid, deadline, signalNumber);
        pid = -1;
        return status;
    }
    ~Child() {
        if (pid > 0) testing::stopChild(pid);
        for (int fd : {out, err})
            if (fd >= 0) ::close(fd);
    }
};

using testing::reportSummary;

// A file in the temporary folder holding bytes; removed with the object.
struct TempFile {
    std::string path;
    explicit TempFile(const std::string& bytes) {
        char name[] = "/tmp/gauss-e2e-XXXXXX";
        const int fd = mkstemp(name);
        path = name;
        if (fd >= 0) {
            (void)!write(fd, bytes.data(), bytes.size());
            ::close(fd);
        }
    }
    ~TempFile() { unlink(path.c_str()); }
};

TEST(StreamFaults, StandardInputOfEveryKind) {
    const TempFile marked("2\n1\n2\x1a\n3\n4\n5\n6\n0\n");
    const TempFile onlyMark("\x1a"
                            "2\n1\n2\n3\n4\n5\n6\n0\n");
    const TempFile plain("1\n2\n4\n0\n");
    struct Case {
        const char* name;
        std::string path;
        int status;
        std::string report; // empty: none
        std::string lastLine;
    } cases[] = {
        // A read of a directory is refused with EISDIR.
        {"a directory", "/tmp", 1, windowsProgram() ? "" : "EInOutError: I/O error 21.", ""},
        // No byte at all: the order reads as 0.
        {"/dev/null", "/dev/null", 1, "ERangeError: Ordem 0 fora do intervalo de 1 a 50.", ""},
        // The mark ends the input for good: A = (1 2 / 0 0), B = 0.
        {"a file with the mark 26", marked.path, 0, "", "Sistema compativel e indeterminado. "},
        {"a file that begins with the mark 26", onlyMark.path, 1,
         "ERangeError: Ordem 0 fora do intervalo de 1 a 50.", ""},
        {"a plain file", plain.path, 0, "", " 2.00000000000000E+0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int input = open(c.path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(input, 0);
        Child child;
        child.start(input);
        int sig = 0;
        EXPECT_EQ(child.finish(&sig), c.status);
        EXPECT_EQ(sig, 0);
        ASSERT_EQ(child.outText.rfind(OrderPrompt, 0), 0u);
        if (c.status == 1) {
            if (c.report.empty())
                EXPECT_EQ(testing::parseReport(child.errText).faultClass, "EInOutError");
            else
                EXPECT_EQ(reportSummary(child.errText), c.report);
            EXPECT_EQ(child.outText, OrderPrompt);
        } else {
            EXPECT_EQ(child.errText, "");
            const std::string tail = c.lastLine + "\r\n";
            ASSERT_GE(child.outText.size(), tail.size());
            EXPECT_EQ(child.outText.substr(child.outText.size() - tail.size()), tail);
        }
    }
}

TEST(StreamFaults, PipeWhoseReaderLeavesInTheMiddleOfTheRun) {
    // The answers up to B1 make the prompts pass 128 bytes, so the first
    // block is on the pipe while the program waits for B2. The reader takes
    // that block and leaves; the next block finds no reader.
    int in[2];
    ASSERT_EQ(pipe(in), 0);
    Child child;
    child.start(in[0]);
    const std::string first = "2\n1\n2\n3\n4\n5\n";
    ASSERT_EQ(write(in[1], first.data(), first.size()), static_cast<ssize_t>(first.size()));
    child.readOutput(128);
    ASSERT_EQ(child.outText.size(), 128u);
    EXPECT_EQ(child.outText.rfind(OrderPrompt + "Entre com A11: \r\n", 0), 0u);
    ::close(child.out);
    child.out = -1;
    const std::string rest = "6\n0\n";
    ASSERT_EQ(write(in[1], rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
    ::close(in[1]);
    int sig = 0;
    EXPECT_EQ(child.finish(&sig), 1);
    EXPECT_EQ(sig, 0) << "ended by a signal";
    if (windowsProgram())
        EXPECT_EQ(testing::parseReport(child.errText).faultClass, "EInOutError");
    else
        EXPECT_EQ(reportSummary(child.errText), "EInOutError: I/O error 32.");
}

// A pseudo-terminal in line mode without echo: the program gets the typed
// text one line per read, and its own bytes come through unchanged.
TEST(StreamFaults, TerminalTypedLineByLineWithBareEntersAndAFinalBadToken) {
    if (windowsProgram())
        GTEST_SKIP() << "a Windows program's console on a pseudo-terminal is the emulator's "
                        "rendering (cursor and erase sequences), not the program's bytes";
    testing::TerminalSession t;
    ASSERT_TRUE(t.start(testing::TerminalMode::LinesWithoutEcho));
    // Each answer after one or two bare Enters, typed once its prompt shows.
    const std::vector<std::pair<std::string, std::string>> dialogue = {
        {OrderPrompt, "1\n"},
        {"Entre com A11: \r\n", "4\n"},
        {"Entre com B1: \r\n", "  2\n"},
        {"\r\nX:\r\n 5.00000000000000E-0001\r\n", ""}};
    for (const auto& [prompt, answer] : dialogue) {
        ASSERT_TRUE(t.waitFor(prompt)) << ::testing::PrintToString(t.seen);
        if (answer.empty()) continue;
        ASSERT_TRUE(t.type("\n"));
        ASSERT_TRUE(t.type("\n"));
        ASSERT_TRUE(t.type(answer));
    }
    // The closing pause: a bare Enter keeps it waiting, a word ends the run.
    ASSERT_TRUE(t.type("\n"));
    ASSERT_TRUE(t.type("fim\n"));
    const std::string reportEnd = "Invalid numeric input.\r\n\r\n";
    EXPECT_TRUE(t.waitFor(reportEnd)) << ::testing::PrintToString(t.seen);
    EXPECT_EQ(t.finish(), 1);
    // The bare Enters wrote nothing: the terminal shows the dialogue, the
    // listings and the solution, then the report (standard error is the
    // same terminal).
    const std::string four = " 4.00000000000000E+0000", two = " 2.00000000000000E+0000";
    const std::string transcript = testing::prompts(1) + four + " \r\n\r\n" + two + "\r\n\r\n\r\n" +
                                   four + " \r\n\r\n" + two +
                                   "\r\n\r\nX:\r\n 5.00000000000000E-0001\r\n";
    ASSERT_EQ(t.seen.substr(0, transcript.size()), transcript);
    EXPECT_EQ(reportSummary(t.seen.substr(transcript.size())),
              "EInOutError: Invalid numeric input.");
}

} // namespace
} // namespace gauss
