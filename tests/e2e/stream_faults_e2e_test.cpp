// The built program on standard streams that fail or surprise in the ways a
// real system offers: standard input that is a directory, /dev/null, or a
// file with the end-of-input mark; standard output on a pipe whose reader
// goes away in the middle of the run; and a run typed line by line on a
// pseudo-terminal with bare Enters and a final token that is not a number.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "support/report_text.h"
#include "support/run_program.h"
#include "support/terminal_session.h"
#include "support/whole_runs.h"

namespace gauss {
namespace {

using testing::OrderPrompt;
// A Windows program under an emulator reports the emulator's codes, not
// the POSIX ones.
using testing::windowsProgram;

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
        testing::RunSetup setup;
        setup.input = testing::InputSetup::File;
        setup.inputPath = c.path;
        const testing::RunResult r = testing::runProgram("", setup);
        EXPECT_FALSE(r.hung);
        EXPECT_EQ(r.exitStatus, c.status);
        EXPECT_EQ(r.signal, 0);
        ASSERT_EQ(r.out.rfind(OrderPrompt, 0), 0u);
        if (c.status == 1) {
            if (c.report.empty())
                EXPECT_EQ(testing::parseReport(r.err).faultClass, "EInOutError");
            else
                EXPECT_EQ(reportSummary(r.err), c.report);
            EXPECT_EQ(r.out, OrderPrompt);
        } else {
            EXPECT_EQ(r.err, "");
            const std::string tail = c.lastLine + "\r\n";
            ASSERT_GE(r.out.size(), tail.size());
            EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
        }
    }
}

TEST(StreamFaults, PipeWhoseReaderLeavesInTheMiddleOfTheRun) {
    // The answers up to B1 make the prompts pass 128 bytes, so the first
    // block is on the pipe while the program waits for B2. The reader takes
    // that block and leaves; the next block finds no reader.
    testing::RunSetup setup;
    setup.input = testing::InputSetup::Held;
    testing::Child child(setup);
    ASSERT_TRUE(child.send("2\n1\n2\n3\n4\n5\n"));
    child.readOutput(128);
    ASSERT_EQ(child.output().size(), 128u);
    EXPECT_EQ(child.output().rfind(OrderPrompt + "Entre com A11: \r\n", 0), 0u);
    child.closeOutput();
    ASSERT_TRUE(child.send("6\n0\n"));
    child.closeInput();
    const testing::RunResult r = child.finish();
    EXPECT_FALSE(r.hung);
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.signal, 0) << "ended by a signal";
    if (windowsProgram())
        EXPECT_EQ(testing::parseReport(r.err).faultClass, "EInOutError");
    else
        EXPECT_EQ(reportSummary(r.err), "EInOutError: I/O error 32.");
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
