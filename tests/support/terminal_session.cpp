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

// Far beyond what a prompt needs; only keeps a held-back prompt from
// hanging the suite.
constexpr int WaitLimitMilliseconds = 30000;

void setMode(TerminalMode mode) {
    termios t{};
    tcgetattr(0, &t);
    if (mode == TerminalMode::Raw) {
        cfmakeraw(&t);
    } else {
        t.c_lflag |= ICANON;
        t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL);
        t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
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
        signal(SIGPIPE, SIG_DFL);
        execvp(command.argv()[0], command.argv());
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
            looked = found + text.size();
            return true;
        }
        if (nowMilliseconds() >= deadline || !readSome(deadline)) return false;
    }
}

bool TerminalSession::type(const std::string& bytes) {
    return write(master, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

int TerminalSession::finish() {
    const long long deadline = nowMilliseconds() + WaitLimitMilliseconds;
    while (nowMilliseconds() < deadline && readSome(deadline)) {
    }
    // The terminal closes as the program exits, a moment before its exit
    // status can be collected.
    int status = 0;
    pid_t done = 0;
    while ((done = waitpid(pid, &status, WNOHANG)) == 0 && nowMilliseconds() < deadline)
        poll(nullptr, 0, 10);
    if (done == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        pid = -1;
        return -1;
    }
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TerminalSession::~TerminalSession() {
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    if (master >= 0) ::close(master);
}

} // namespace gauss::testing
