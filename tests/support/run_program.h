// Runs the built program as a child process with chosen standard streams and
// collects what it wrote. The program is GAUSS_PROGRAM from the environment,
// else the path CMake compiled in; GAUSS_EMULATOR (split on blanks, e.g.
// "qemu-aarch64" or "wine") is put in front of it when set, so the same
// tests can run a cross-built program. No shell is involved.
#pragma once

#include <string>
#include <string_view>
#include <vector>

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

// The command as execvp takes it, built from commandLine(setup).
struct Command {
    explicit Command(const RunSetup& setup = {});
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;
    // argv[0] is the file to run; the array ends in a null pointer.
    char* const* argv() { return pointers.data(); }

  private:
    std::vector<std::string> words;
    std::vector<char*> pointers;
};

// A monotonic clock for the harness's waits.
long long nowMilliseconds();

RunResult runProgram(std::string_view input, const RunSetup& setup = {});

} // namespace gauss::testing
