#include "support/run_program.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#ifndef GAUSS_PROGRAM_PATH
#error "GAUSS_PROGRAM_PATH must name the program under test"
#endif

namespace gauss::testing {

namespace {

// A run takes milliseconds; this only keeps a hung program from hanging the
// test suite with it.
constexpr int HangLimitMilliseconds = 60000;

std::vector<std::string> splitOnBlanks(const char* text) {
    std::vector<std::string> words;
    std::string word;
    for (const char* p = text; p != nullptr && *p != '\0'; ++p) {
        if (*p == ' ' || *p == '\t') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += *p;
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

void closeIfOpen(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// In the child: only async-signal-safe calls until exec.
[[noreturn]] void childExec(char* const* argv, int in, int out, int err, const RunSetup& setup,
                            int devFull) {
    // The program must guard itself against SIGPIPE; it must not inherit a
    // disposition from the test process.
    signal(SIGPIPE, SIG_DFL);
    if (setup.input == InputSetup::Closed)
        ::close(0);
    else if (dup2(in, 0) < 0)
        _exit(126);
    if (setup.output == OutputSetup::Closed) {
        ::close(1);
    } else if (setup.output == OutputSetup::DevFull) {
        if (dup2(devFull, 1) < 0) _exit(126);
    } else if (dup2(out, 1) < 0) {
        _exit(126);
    }
    if (dup2(err, 2) < 0) _exit(126);
    for (int fd = 3; fd < 1024; ++fd)
        ::close(fd);
    execvp(argv[0], argv);
    _exit(127);
}

} // namespace

long long nowMilliseconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

bool windowsProgram() {
    const std::string p = programUnderTest();
    return p.size() > 4 && p.compare(p.size() - 4, 4, ".exe") == 0;
}

int waitForExit(pid_t pid, long long deadline, int* signalNumber) {
    int status = 0;
    pid_t done = 0;
    while ((done = waitpid(pid, &status, WNOHANG)) == 0 && nowMilliseconds() < deadline)
        poll(nullptr, 0, 5);
    if (signalNumber != nullptr) *signalNumber = 0;
    if (done != pid) {
        stopChild(pid);
        return -1;
    }
    if (WIFSIGNALED(status) && signalNumber != nullptr) *signalNumber = WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void stopChild(pid_t pid) {
    kill(pid, SIGKILL);
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

Command::Command(const RunSetup& setup) : Command(commandLine(setup)) {}

Command::Command(std::vector<std::string> commandWords) : words(std::move(commandWords)) {
    for (std::string& w : words)
        pointers.push_back(w.data());
    pointers.push_back(nullptr);
}

std::vector<std::string> commandLine(const RunSetup& setup) {
    std::vector<std::string> words;
    if (setup.useEmulator) {
        words = splitOnBlanks(std::getenv("GAUSS_EMULATOR"));
    }
    words.push_back(setup.program.empty() ? programUnderTest() : setup.program);
    return words;
}

std::string programUnderTest() {
    const char* fromEnv = std::getenv("GAUSS_PROGRAM");
    return fromEnv != nullptr && *fromEnv != '\0' ? fromEnv : GAUSS_PROGRAM_PATH;
}

RunResult runProgram(std::string_view input, const RunSetup& setup) {
    // Writing the input to a program that has already ended must come back
    // as an error here, not end the test process.
    signal(SIGPIPE, SIG_IGN);

    Command command(setup);

    RunResult result;
    int inPipe[2] = {-1, -1}, outPipe[2] = {-1, -1}, errPipe[2] = {-1, -1};
    int devFull = -1;
    if (pipe2(inPipe, O_CLOEXEC) != 0 || pipe2(outPipe, O_CLOEXEC) != 0 ||
        pipe2(errPipe, O_CLOEXEC) != 0)
        std::abort();
    if (setup.output == OutputSetup::DevFull &&
        (devFull = open("/dev/full", O_WRONLY | O_CLOEXEC)) < 0)
        std::abort();
    if (setup.output == OutputSetup::ReaderGone) closeIfOpen(outPipe[0]);

    const pid_t pid = fork();
    if (pid < 0) std::abort();
    if (pid == 0) childExec(command.argv(), inPipe[0], outPipe[1], errPipe[1], setup, devFull);

    closeIfOpen(inPipe[0]);
    closeIfOpen(outPipe[1]);
    closeIfOpen(errPipe[1]);
    closeIfOpen(devFull);
    int toChild = inPipe[1];
    int fromOut = outPipe[0];
    int fromErr = errPipe[0];
    fcntl(toChild, F_SETFL, O_NONBLOCK);
    std::size_t sent = 0;
    if (input.empty()) closeIfOpen(toChild);

    const long long deadline = nowMilliseconds() + HangLimitMilliseconds;
    while (fromOut >= 0 || fromErr >= 0 || toChild >= 0) {
        pollfd fds[3];
        int count = 0;
        if (toChild >= 0) fds[count++] = pollfd{toChild, POLLOUT, 0};
        if (fromOut >= 0) fds[count++] = pollfd{fromOut, POLLIN, 0};
        if (fromErr >= 0) fds[count++] = pollfd{fromErr, POLLIN, 0};
        const long long left = deadline - nowMilliseconds();
        if (left <= 0) {
            result.hung = true;
            kill(pid, SIGKILL);
            break;
        }
        if (poll(fds, static_cast<nfds_t>(count), static_cast<int>(left)) < 0) {
            if (errno == EINTR) continue;
            std::abort();
        }
        for (int k = 0; k < count; ++k) {
            if (fds[k].revents == 0) continue;
            if (fds[k].fd == toChild) {
                const ssize_t n = write(toChild, input.data() + sent, input.size() - sent);
                if (n > 0) sent += static_cast<std::size_t>(n);
                if ((n < 0 && errno != EAGAIN && errno != EINTR) || sent == input.size())
                    closeIfOpen(toChild);
            } else {
                char buffer[4096];
                const ssize_t n = read(fds[k].fd, buffer, sizeof buffer);
                if (n > 0) {
                    (fds[k].fd == fromOut ? result.out : result.err)
                        .append(buffer, static_cast<std::size_t>(n));
                } else if (n == 0 || errno != EINTR) {
                    if (fds[k].fd == fromOut)
                        closeIfOpen(fromOut);
                    else
                        closeIfOpen(fromErr);
                }
            }
        }
    }
    closeIfOpen(toChild);
    closeIfOpen(fromOut);
    closeIfOpen(fromErr);

    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) {
        result.exitStatus = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    return result;
}

} // namespace gauss::testing
