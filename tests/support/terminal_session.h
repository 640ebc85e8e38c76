// The program under test on a pseudo-terminal: standard input, output and
// error are the terminal, as when a person types at it. The test reads what
// the terminal shows and types answers; waits are bounded, so a prompt held
// back fails the test instead of hanging it.
#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

namespace gauss::testing {

enum class TerminalMode {
    Raw,              // bytes pass unchanged both ways; each typed byte reaches the program
    LinesWithoutEcho, // typed text reaches the program a line at a time, without echo;
                      // the program's own bytes come through unchanged
};

struct TerminalSession {
    int master = -1;
    pid_t pid = -1;
    std::string seen; // everything read from the terminal so far
    // Set before start: descriptors to take standard output and standard
    // error in place of the terminal (-1: the terminal), and whether the
    // program starts with SIGHUP ignored, so that a hang-up leaves it running,
    // and with which other signals ignored.
    int standardOutput = -1;
    int standardError = -1;
    bool ignoreHangUp = false;
    std::vector<int> ignoredSignals;

    TerminalSession() = default;
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;
    ~TerminalSession(); // a program still running is killed

    // Starts the program on a new terminal; false when that fails.
    bool start(TerminalMode mode);
    // Reads until text has appeared after the place of the text found
    // before; false on a timeout or at the end of the program's output.
    bool waitFor(const std::string& text);
    // Types bytes at the terminal; false if they did not all go in.
    bool type(const std::string& bytes);
    // Closes the terminal's master side, as a terminal that goes away.
    void hangUp();
    // Reads everything up to the program's end (nothing after a hang-up),
    // then returns its exit status; -1 when a signal ended it (put in
    // *signalNumber, else 0 there) or it had to be stopped.
    int finish(int* signalNumber = nullptr);

  private:
    std::size_t looked = 0; // where the next expected text may begin
    // Reads what the terminal has within the time left; false at its end.
    bool readSome(long long deadline);
};

} // namespace gauss::testing
