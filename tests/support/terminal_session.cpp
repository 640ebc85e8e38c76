/*
 * Runs the program as the child of forkpty and drives it from the master side. start comes first,
 * since it sets master and pid; waitFor and finish then draw output through readSome, which
 * appends it to seen. Both give up at a deadline fixed on entry.
 */
#include "support/terminal_session.h"

#include <cerrno>
#include <csignal>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "support/run_program.h"

namespace gauss::testing {

namespace {

void setMode(TerminalMode mode) {
    termios t{};
    tcgetattr(0, &t);
    if (mode == TerminalMode::Raw) {
        cfmakeraw(&t);
    } else {
        t.c_lflag |= ICANON;
        t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL);
        // With OPOST left on, the terminal could turn the program's LF into CR LF before the test
        // reads it.
        t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
        // A typed CR stays a CR, so it does not complete a line; LF does.
        t.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR);
    }
    tcsetattr(0, TCSANOW, &t);
}

} // namespace

bool TerminalSession::start(TerminalMode mode) {
    Command command;
    pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid < 0) return false;
    if (pid == 0) {
        setMode(mode);
        // Ignored signals stay ignored across exec, so a SIGPIPE ignored by the test process would
        // reach the program.
        signal(SIGPIPE, SIG_DFL);
        if (ignoreHangUp) signal(SIGHUP, SIG_IGN);
        for (int ignored : ignoredSignals)
            signal(ignored, SIG_IGN);
        if (standardOutput >= 0 && dup2(standardOutput, 1) < 0) _exit(126);
        if (standardError >= 0 && dup2(standardError, 2) < 0) _exit(126);
        execvp(command.argv()[0], command.argv());
        // start has already returned true in the parent; a failed exec shows only as exit status
        // 127.
        _exit(127);
    }
    return true;
}

bool TerminalSession::readSome(long long deadline) {
    for (;;) {
        const long long left = deadline - nowMilliseconds();
        if (left <= 0) return true; // the caller's deadline decides
        pollfd p{master, POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return false;
        if (ready == 0) return true;
        char buffer[512];
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n > 0) {
            seen.append(buffer, static_cast<std::size_t>(n));
            return true;
        }
        if (n < 0 && errno == EINTR) continue;
        return false; // EIO: the program has closed the terminal
    }
}

bool TerminalSession::waitFor(const std::string& text) {
    const long long deadline = nowMilliseconds() + WaitLimitMilliseconds;
    for (;;) {
        const std::size_t found = seen.find(text, looked);
        if (found != std::string::npos) {
            // A repeated prompt must appear again to match: two bytes found at 10 move looked to
            // 12.
            looked = found + text.size();
            return true;
        }
        if (nowMilliseconds() >= deadline || !readSome(deadline)) return false;
    }
}

bool TerminalSession::type(const std::string& bytes) {
    // A short write counts as failure and is not continued.
    return write(master, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

void TerminalSession::hangUp() {
    if (master >= 0) ::close(master);
    master = -1;
}

int TerminalSession::finish(int* signalNumber) {
    const long long deadline = nowMilliseconds() + WaitLimitMilliseconds;
    // After hangUp master is -1, so nothing is read.
    while (master >= 0 && nowMilliseconds() < deadline && readSome(deadline)) {
    }
    // The terminal closes as the program exits, a moment before its exit
    // status can be collected.
    const int status = waitForExit(pid, deadline, signalNumber);
    // Keeps the destructor from stopping a child already waited for.
    pid = -1;
    return status;
}

TerminalSession::~TerminalSession() {
    if (pid > 0) stopChild(pid);
    if (master >= 0) ::close(master);
}

} // namespace gauss::testing
