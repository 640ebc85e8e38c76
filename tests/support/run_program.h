// Runs the built program as a child process with chosen standard streams,
// environment and resource limits, and collects what it wrote. The one
// runner of whole runs on pipes and files (terminal_session.h runs it on a
// pseudo-terminal). The program is GAUSS_PROGRAM from the environment, else
// the path CMake compiled in; GAUSS_EMULATOR (split on blanks, e.g.
// "qemu-aarch64" or "wine") is put in front of it when set, so the same tests
// can run a cross-built program. No shell is involved.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <sys/resource.h>
#include <sys/types.h>

namespace gauss::testing {

enum class OutputSetup {
    Pipe,       // collected through a pipe
    Closed,     // descriptor 1 closed
    DevFull,    // /dev/full: every write fails with "no space"
    ReaderGone, // a pipe whose reading end is closed before the program starts
    File,       // the file RunSetup::outputPath, created or emptied; read back afterwards
};

enum class InputSetup {
    Pipe,   // the bytes given to runProgram or Child::finish, then end of input
    Held,   // a pipe the test writes to itself (Child::send, Child::closeInput)
    File,   // the file RunSetup::inputPath (a directory or a device is fine too)
    Closed, // descriptor 0 closed
};

// A limit set in the child before the program starts (setrlimit).
struct ResourceLimit {
    int resource; // RLIMIT_FSIZE, RLIMIT_STACK, ...
    rlim_t soft;
    rlim_t hard;
};

struct RunSetup {
    OutputSetup output = OutputSetup::Pipe;
    InputSetup input = InputSetup::Pipe;
    // Each end the program gets made non-blocking (O_NONBLOCK) first.
    bool inputNonBlocking = false;
    bool outputNonBlocking = false;
    std::string inputPath;  // InputSetup::File
    std::string outputPath; // OutputSetup::File
    std::vector<ResourceLimit> limits;
    // NAME=VALUE entries over the test process's own environment.
    std::vector<std::string> environment;
    std::string program;     // empty: the program under test (see above)
    bool useEmulator = true; // put GAUSS_EMULATOR in front
    // When not empty, the file started instead (looked up in PATH when the
    // name has no slash), with exactly `arguments` as its argument list, an
    // empty one included: nothing is put in front.
    std::string executable;
    std::vector<std::string> arguments;
    // A directory descriptor the child changes to before it starts the
    // program, or -1.
    int workingDirectory = -1;
};

struct RunResult {
    std::string out;     // standard output (empty unless OutputSetup::Pipe or File)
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

// Whether the program under test is a WebAssembly module (its name ends in
// .wasm), whose error codes are WASI's numbers.
bool wasmProgram();

// Waits for the child until deadline (a nowMilliseconds time), killing it
// there. Returns its exit status, or -1 when a signal ended it or it had to
// be stopped; *signalNumber (when given) is the ending signal, else 0.
int waitForExit(pid_t pid, long long deadline, int* signalNumber = nullptr);

// Kills a child that may still run and collects it.
void stopChild(pid_t pid);

// A started run, for tests that act while it runs; runProgram below is the
// whole of it in one call. Any failure to set the run up aborts the test
// program: no test can go on from there.
class Child {
  public:
    explicit Child(const RunSetup& setup = {});
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child();

    // InputSetup::Held: writes all of bytes, waiting while the pipe is
    // full (so only as much as the program takes without writing more than
    // a pipe holds). False when the program no longer reads.
    bool send(std::string_view bytes);
    void closeInput();
    // InputSetup::Held: how many bytes sent the program has not read yet;
    // false when that cannot be told.
    bool unreadInput(int* count) const;
    // Sends the program a signal; false when it cannot be sent.
    bool sendSignal(int signal) const;
    // Waits for the program's end without reading its output, at most
    // until deadline (a nowMilliseconds time); true when it has ended (finish
    // then gives its status and what it wrote).
    bool waitForEnd(long long deadline);
    // Reads standard output (a pipe) until it holds at least count bytes, or
    // ends.
    void readOutput(std::size_t count);
    // The reader of standard output goes away; what was read stays.
    void closeOutput();
    // Hands over input (InputSetup::Pipe) while reading both streams to
    // their end, waits for the program and gives everything it wrote.
    RunResult finish(std::string_view input = {});
    // Standard output read so far.
    const std::string& output() const { return result.out; }

  private:
    RunSetup setup;
    pid_t pid = -1;
    bool ended = false; // collected by waitForEnd
    int toChild = -1, fromOut = -1, fromErr = -1;
    RunResult result;
};

RunResult runProgram(std::string_view input, const RunSetup& setup = {});

} // namespace gauss::testing
