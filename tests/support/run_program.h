// Runs the built program as a child process with chosen standard streams and
// collects what it wrote. The program is GAUSS_PROGRAM from the environment,
// else the path CMake compiled in; GAUSS_EMULATOR (split on blanks, e.g.
// "qemu-aarch64" or "wine") is put in front of it when set, so the same
// tests can run a cross-built program. No shell is involved.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace gauss::testing {

enum class OutputSetup {
    Pipe,       // collected through a pipe
    Closed,     // descriptor 1 closed
    DevFull,    // /dev/full: every write fails with "no space"
    ReaderGone, // a pipe whose reading end is closed before the program starts
};

enum class InputSetup {
    Pipe,   // the given bytes, then end of input
    Closed, // descriptor 0 closed
};

struct RunSetup {
    OutputSetup output = OutputSetup::Pipe;
    InputSetup input = InputSetup::Pipe;
    std::string program;     // empty: the program under test (see above)
    bool useEmulator = true; // put GAUSS_EMULATOR in front
};

struct RunResult {
    std::string out;     // standard output (empty unless OutputSetup::Pipe)
    std::string err;     // standard error
    int exitStatus = -1; // the exit status, or -1 when a signal ended it
    int signal = 0;      // the signal that ended it, else 0
    bool hung = false;   // killed after waiting far longer than any run needs
};

// The program under test: GAUSS_PROGRAM, else the compiled-in path.
std::string programUnderTest();

// The words of the command that starts the program: GAUSS_EMULATOR's (when
// setup.useEmulator) and then the program's path.
std::vector<std::string> commandLine(const RunSetup& setup = {});

// A command as exec takes it: built from commandLine(setup), or from any
// words.
struct Command {
    explicit Command(const RunSetup& setup = {});
    explicit Command(std::vector<std::string> commandWords);
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;
    // The words as an array that ends in a null pointer; from commandLine,
    // argv()[0] is the file to run.
    char* const* argv() { return pointers.data(); }

  private:
    std::vector<std::string> words;
    std::vector<char*> pointers;
};

// A monotonic clock for the harness's waits.
long long nowMilliseconds();

// Far beyond what any wait of a run needs; only keeps a stuck run from
// hanging the suite.
inline constexpr int WaitLimitMilliseconds = 30000;

// Whether the program under test is a Windows program (its name ends in
// .exe), run under an emulator.
bool windowsProgram();

// Waits for the child until deadline (a nowMilliseconds time), killing it
// there. Returns its exit status, or -1 when a signal ended it or it had to
// be stopped; *signalNumber (when given) is the ending signal, else 0.
int waitForExit(pid_t pid, long long deadline, int* signalNumber = nullptr);

// Kills a child that may still run and collects it.
void stopChild(pid_t pid);

RunResult runProgram(std::string_view input, const RunSetup& setup = {});

} // namespace gauss::testing
