// Three ways a run could end without its report, tried on the built program:
// a file-size limit that refuses standard output in the middle of the run,
// a program path too long for the system to give back (the report must
// still name a module), and a terminal that hangs up while the program
// waits for input (the system's code is shown as its own number).
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/report_text.h"
#include "support/run_program.h"
#include "support/scratch.h"
#include "support/terminal_session.h"
#include "support/whole_runs.h"

namespace gauss {
namespace {

using testing::reportSummary;
using testing::Scratch;
using testing::windowsProgram;

std::string readAll(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

std::string readWhole(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    std::string text = readAll(fd);
    close(fd);
    return text;
}

void writeWhole(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        ASSERT_GT(n, 0) << std::strerror(errno);
        done += static_cast<std::size_t>(n);
    }
}

// A run with standard input from the given bytes and standard output in a
// file (standard error stays on a pipe, which no file-size limit touches; a
// report is far smaller than a pipe holds).
testing::RunResult runWithFiles(const Scratch& dir, const std::string& input,
                                testing::RunSetup setup = {}) {
    setup.inputPath = dir.file("in");
    setup.outputPath = dir.file("out");
    const int in = open(setup.inputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    EXPECT_GE(in, 0);
    writeWhole(in, input);
    close(in);
    setup.input = testing::InputSetup::File;
    setup.output = testing::OutputSetup::File;
    return testing::runProgram("", setup);
}

// --- The file-size limit ---------------------------------------------------

// An order-3 run: its first 234 bytes are the prompts, known texts; the
// listings follow.
const std::string OrderThree = "3\n2\n1\n1\n4\n-6\n0\n-2\n7\n2\n5\n-2\n9\n0\n";

// Standard output in a file under a size limit: the write that would pass
// the limit is refused (after the system has taken what still fits), the run
// ends with the report of that refusal and status 1, and every byte before
// it is in the file. Standard output on a file is handed on in blocks of 128
// bytes, so the limits fall inside a block, on a block's end, and in the
// listings; 0 refuses the first block.
TEST(FileSizeLimit, RefusedWriteEndsInTheReportWithEveryByteBeforeIt) {
    if (windowsProgram()) GTEST_SKIP() << "a Windows program knows no file-size limit";
    Scratch dir;
    const testing::RunResult whole = runWithFiles(dir, OrderThree);
    ASSERT_EQ(whole.exitStatus, 0) << whole.err;
    const std::string prompts = testing::prompts(3);
    ASSERT_EQ(prompts.size(), 234u);
    ASSERT_EQ(whole.out.substr(0, prompts.size()), prompts);
    ASSERT_GT(whole.out.size(), 600u);

    for (const rlim_t limit : {rlim_t{0}, rlim_t{100}, rlim_t{128}, rlim_t{200}, rlim_t{500}}) {
        SCOPED_TRACE("limit " + std::to_string(limit) + " bytes");
        testing::RunSetup setup;
        setup.limits = {{RLIMIT_FSIZE, limit, limit}};
        const testing::RunResult r = runWithFiles(dir, OrderThree, setup);
        EXPECT_FALSE(r.hung);
        EXPECT_EQ(r.signal, 0) << "ended by a signal";
        EXPECT_EQ(r.exitStatus, 1);
        // EFBIG is 27 on Linux, whatever the processor.
        EXPECT_EQ(reportSummary(r.err), "EInOutError: I/O error 27.");
        const std::string expected =
            limit <= prompts.size() ? prompts.substr(0, limit) : whole.out.substr(0, limit);
        EXPECT_EQ(r.out, expected);
    }
}

// The last two checks of a run: a bad token at the closing pause ends the
// run at the check after that read, with every byte of the run written
// before the report; a refusal of the last held bytes, handed on only when
// the run closes its output, at the check after that. The two places differ:
// a run that let the pause's failure wait for the later check would report
// it at the wrong statement.
TEST(FileSizeLimit, TheClosingPauseAndTheLastHandOverReportAtTheirOwnChecks) {
    if (windowsProgram()) GTEST_SKIP() << "a Windows program knows no file-size limit";
    Scratch dir;
    const testing::RunResult whole = runWithFiles(dir, OrderThree);
    ASSERT_EQ(whole.exitStatus, 0) << whole.err;
    // The last block is a partial one, held until the output is closed.
    ASSERT_NE(whole.out.size() % 128, 0u);

    const std::string badPause = OrderThree.substr(0, OrderThree.size() - 2) + "x\n";
    const testing::RunResult pause = runWithFiles(dir, badPause);
    EXPECT_EQ(pause.exitStatus, 1);
    EXPECT_EQ(reportSummary(pause.err), "EInOutError: Invalid numeric input.");
    EXPECT_EQ(pause.out, whole.out);

    const rlim_t limit = whole.out.size() - 1;
    testing::RunSetup setup;
    setup.limits = {{RLIMIT_FSIZE, limit, limit}};
    const testing::RunResult last = runWithFiles(dir, OrderThree, setup);
    EXPECT_EQ(last.exitStatus, 1);
    EXPECT_EQ(reportSummary(last.err), "EInOutError: I/O error 27.");
    EXPECT_EQ(last.out, whole.out.substr(0, limit));

    const testing::ReportParts pauseReport = testing::parseReport(pause.err);
    const testing::ReportParts lastReport = testing::parseReport(last.err);
    ASSERT_TRUE(pauseReport.wellFormed && lastReport.wellFormed) << pause.err << last.err;
    EXPECT_NE(pauseReport.offset, lastReport.offset);
}

// --- The module name -------------------------------------------------------

// Directories nested deep enough that the program's full path is longer than
// the 4096 bytes the system's own lookup of it takes. No single path reaches
// them, so they are made and entered through descriptors (the scratch
// directory's removal takes them away).
struct DeepDirectory {
    std::vector<int> levels; // descriptors, outermost first
    explicit DeepDirectory(const std::string& base) {
        const std::string name(250, 'd');
        levels.push_back(open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        for (std::size_t depth = base.size(); depth <= 4200; depth += name.size() + 1) {
            const int parent = levels.back();
            if (parent < 0 || mkdirat(parent, name.c_str(), 0700) != 0) std::abort();
            levels.push_back(openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        }
    }
    int innermost() const { return levels.back(); }
    ~DeepDirectory() {
        for (int fd : levels)
            close(fd);
    }
};

void copyFile(const std::string& from, int toDir, const char* toName) {
    const std::string bytes = readWhole(from);
    ASSERT_FALSE(bytes.empty()) << from;
    const int to = openat(toDir, toName, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0700);
    ASSERT_GE(to, 0);
    writeWhole(to, bytes);
    close(to);
}

// The module named in the report of a run that ends at once (a token that is
// not a number), the program started as file with the given argument list.
// The emulator in front of the program, if any, and whether it can be told
// the name to start the program under (qemu's -0 can; Wine starts a Windows
// program, whose layer takes its name from the system alone).
struct Emulator {
    std::vector<std::string> words;
    bool takesStartName = true;
};
Emulator emulatorInFront() {
    Emulator e;
    e.words = testing::commandLine();
    e.words.pop_back();
    if (!e.words.empty()) {
        const std::string& path = e.words.front();
        const std::string base = path.substr(path.rfind('/') + 1);
        e.takesStartName = base.rfind("qemu", 0) == 0;
    }
    return e;
}

// The module named in the report of a run that ends at once (a token that is
// not a number): the program started from workingDirectory as ./file, under
// the name startedAs (null: with no argument list at all).
std::string moduleOf(const Scratch& dir, const Emulator& emulator, int workingDirectory,
                     const char* file, const char* startedAs) {
    testing::RunSetup setup;
    setup.arguments = emulator.words;
    if (!emulator.words.empty())
        setup.arguments.insert(setup.arguments.end(), {"-0", startedAs});
    else if (startedAs != nullptr)
        setup.arguments.push_back(startedAs);
    const std::string path = std::string("./") + file;
    if (!emulator.words.empty()) setup.arguments.push_back(path);
    setup.executable = emulator.words.empty() ? path : emulator.words.front();
    setup.workingDirectory = workingDirectory;
    const testing::RunResult r = runWithFiles(dir, "x\n", setup);
    EXPECT_EQ(r.exitStatus, 1) << r.err;
    // A sanitizer's runtime cannot read the path either and says so first,
    // on a line of its own; that line is not the program's.
    std::string err = r.err;
    if (err.rfind("==", 0) == 0 &&
        err.find("WARNING: reading executable name failed") < err.find('\n'))
        err.erase(0, err.find('\n') + 1);
    const testing::ReportParts parts = testing::parseReport(err);
    EXPECT_TRUE(parts.wellFormed) << r.err;
    EXPECT_EQ(parts.message, "Invalid numeric input.");
    return parts.module;
}

// The report names a module whatever the system can tell: the file's own
// name while its path can be read, else the last part of the name the
// program was started under, else gauss.
TEST(ReportModuleName, FallsBackToTheNameStartedUnderThenToGauss) {
    const Emulator emulator = emulatorInFront();
    if (!emulator.takesStartName) GTEST_SKIP() << "no way to choose the name started under";
    Scratch dir;
    const int top = open(dir.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(top, 0);
    copyFile(testing::programUnderTest(), top, "gauss-short");
    DeepDirectory deep(dir.path);
    copyFile(testing::programUnderTest(), deep.innermost(), "gauss-deep");

    struct Case {
        const char* name;
        bool deep;
        const char* startedAs;
        const char* module;
    } cases[] = {
        {"a path the system gives", false, "started/as/solver", "gauss-short"},
        {"a path too long, started under a path", true, "started/as/solver", "solver"},
        {"a path too long, started under a plain name", true, "solver", "solver"},
        {"a path too long, started under an empty name", true, "", "gauss"},
        {"a path too long, started under a directory's name", true, "started/as/", "gauss"},
        {"a path too long, started with no argument list", true, nullptr, "gauss"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An emulator always hands the program a name.
        if (c.startedAs == nullptr && !emulator.words.empty()) continue;
        const int from = c.deep ? deep.innermost() : top;
        EXPECT_EQ(moduleOf(dir, emulator, from, c.deep ? "gauss-deep" : "gauss-short", c.startedAs),
                  c.module);
    }
    close(top);
}

// A file name beyond ASCII is shown in the console's code page, converted
// once: on Windows (under Wine, whose console page in the C locale is code
// page 437) the e acute of r\u00e9solve.exe is the byte 82 there; where the
// console's page is ASCII each byte beyond it is a '?' (two for the e
// acute's UTF-8). The WebAssembly module has one fixed name.
TEST(ReportModuleName, ANameBeyondAsciiInTheConsolesCodePage) {
    if (testing::wasmProgram()) GTEST_SKIP() << "the module's name is fixed";
    const bool windows = testing::windowsProgram();
    const std::string file = std::string("r\xc3\xa9solve") + (windows ? ".exe" : "");
    const std::string shown = windows ? "r\x82solve.exe" : "r??solve";
    Scratch dir;
    const int top = open(dir.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(top, 0);
    copyFile(testing::programUnderTest(), top, file.c_str());
    close(top);
    testing::RunSetup setup;
    setup.program = dir.file(file.c_str());
    setup.environment = {"LC_ALL=C.UTF-8"};
    const testing::RunResult r = runWithFiles(dir, "x\n", setup);
    EXPECT_EQ(r.exitStatus, 1) << r.err;
    const testing::ReportParts parts = testing::parseReport(r.err);
    ASSERT_TRUE(parts.wellFormed) << r.err;
    EXPECT_EQ(parts.module, shown) << ::testing::PrintToString(r.err);
    EXPECT_EQ(parts.message, "Invalid numeric input.");
}

// --- A terminal that hangs up ----------------------------------------------

// The terminal closes while the program waits at the order prompt; with
// SIGHUP ignored the program is not killed, and its read fails with the
// system's EIO (5 on Linux, 29 in WASI's numbering). That is shown as the
// system's number, not as the text the report has for the Windows code 5.
TEST(TerminalHangUp, ReadOnAClosedTerminalReportsTheSystemsCodeAsANumber) {
    Scratch dir;
    const std::string errPath = dir.file("err");
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(err, 0);

    // The report goes to a file: the terminal is gone by then.
    testing::TerminalSession t;
    t.standardError = err;
    t.ignoreHangUp = true;
    const bool started = t.start(testing::TerminalMode::Raw);
    close(err);
    ASSERT_TRUE(started);

    // The prompt is on the terminal, so the program has gone on to its read.
    ASSERT_TRUE(t.waitFor(testing::OrderPrompt)) << t.seen;
    EXPECT_EQ(t.seen, testing::OrderPrompt);
    // Give the read time to block, then hang up.
    poll(nullptr, 0, 100);
    t.hangUp();

    int signal = 0;
    EXPECT_EQ(t.finish(&signal), 1) << "signal " << signal;
    const std::string report = readWhole(errPath);
    EXPECT_EQ(reportSummary(report),
              testing::wasmProgram() ? "EInOutError: I/O error 29." : "EInOutError: I/O error 5.")
        << report;
}

} // namespace
} // namespace gauss
