/*
 * Starts the program in a forked child with prepared standard streams and gathers its output and
 * exit status. The Child constructor builds the argument and environment arrays, opens the streams
 * and forks; childExec then rewires descriptors 0 to 2 and executes the file. A test may steer the
 * run through the other Child methods before finish pumps input and output together and collects
 * the status. The pid and the three pipe ends are the shared state: -1 marks each as gone, and the
 * destructor closes or kills whatever is left.
 */
#include "support/run_program.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

#ifndef GAUSS_PROGRAM_PATH
#error "GAUSS_PROGRAM_PATH must name the program under test"
#endif

namespace gauss::testing {

namespace {

// A run takes milliseconds; this only keeps a hung program from hanging the
// test suite with it.
constexpr int HangLimitMilliseconds = 60000;

// Runs of blanks yield no empty words, so "a  b" gives two words. A null pointer, as getenv
// returns for an unset variable, gives an empty list.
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

// Resetting the descriptor to -1 makes a second call harmless, which finish followed by the
// destructor relies on. It also stops a number the system has since reused from being closed.
void closeIfOpen(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Puts fd on the standard descriptor target, or closes the target for -1.
bool place(int fd, int target) {
    // A target that was closed already (EBADF) is in the wanted state, so it counts as success.
    if (fd < 0) return ::close(target) == 0 || errno == EBADF;
    return dup2(fd, target) == target;
}

// In the child: only async-signal-safe calls until exec, so everything is
// made beforehand.
[[noreturn]] void childExec(const char* file, char* const* argv, char* const* envp, int in, int out,
                            int err, const RunSetup& setup) {
    // Each disposition and the signal mask as a fresh process has them: the
    // program must guard itself.
    signal(SIGPIPE, SIG_DFL);
    signal(SIGXFSZ, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    // Ignored signals and the blocked mask both survive exec, and the Child constructor has
    // SIGPIPE ignored in the parent, so without these resets the program would inherit that.
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (setup.workingDirectory >= 0 && fchdir(setup.workingDirectory) != 0) _exit(124);
    for (const ResourceLimit& l : setup.limits) {
        const rlimit limit{l.soft, l.hard};
        if (setrlimit(l.resource, &limit) != 0) _exit(125);
    }
    // Each setup step has its own exit status, 124 for the directory, 125 for a limit, 126 for the
    // streams and 127 for exec, so a failed start can be told apart in exitStatus.
    if (!place(in, 0) || !place(out, 1) || !place(err, 2)) _exit(126);
    // Comes after the directory change and the stream placement, which still need descriptors
    // above 2. Whatever else the test process holds open stays out of the program.
    for (int fd = 3; fd < 1024; ++fd)
        ::close(fd);
    execvpe(file, argv, envp);
    _exit(127);
}

// The environment of the child: the test process's own, with each of
// overrides (NAME=VALUE) in place of an entry of the same name.
std::vector<std::string> environmentWith(const std::vector<std::string>& overrides) {
    std::vector<std::string> words;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        // The name keeps its "=", so an override "PATH=/x" replaces "PATH=/bin" but leaves
        // "PATHS=1" alone.
        const std::string name = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const std::string& o : overrides)
            replaced = replaced || o.compare(0, name.size(), name) == 0;
        if (!replaced) words.push_back(entry);
    }
    words.insert(words.end(), overrides.begin(), overrides.end());
    return words;
}

// Close-on-exec matters for end of input: if the program kept a copy of the writing end of its own
// input pipe, closing the parent's end would not end that input.
void pipeOrAbort(int ends[2]) {
    if (pipe2(ends, O_CLOEXEC) != 0) std::abort();
}

int openOrAbort(const std::string& path, int flags) {
    const int fd = open(path.c_str(), flags | O_CLOEXEC, 0600);
    if (fd < 0) std::abort();
    return fd;
}

// A file that cannot be opened reads as empty text, and an interrupted read is retried.
std::string readFile(const std::string& path) {
    std::string text;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) text.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    return text;
}

} // namespace

// Whole milliseconds, the rest cut off: 12 s and 345678901 ns give 12345.
long long nowMilliseconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

bool windowsProgram() {
    const std::string p = programUnderTest();
    return p.size() > 4 && p.compare(p.size() - 4, 4, ".exe") == 0;
}

bool wasmProgram() {
    const std::string p = programUnderTest();
    return p.size() > 5 && p.compare(p.size() - 5, 5, ".wasm") == 0;
}

// waitpid has no timeout, so the child is polled every 5 ms. A deadline of 0 means one look and
// then the kill, which is how finish ends a hung run.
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

// The wait after the kill reaps the child so that no zombie remains. The pid must not have been
// collected before, since the system may have given the number to another process.
void stopChild(pid_t pid) {
    kill(pid, SIGKILL);
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

Command::Command(const RunSetup& setup) : Command(commandLine(setup)) {}

// The pointers refer to the characters of the words held here, so the words must not change
// afterwards. A copy would point into the other object's strings, hence the deleted copying.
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

// A variable that is set but empty counts as unset.
std::string programUnderTest() {
    const char* fromEnv = std::getenv("GAUSS_PROGRAM");
    return fromEnv != nullptr && *fromEnv != '\0' ? fromEnv : GAUSS_PROGRAM_PATH;
}

Child::Child(const RunSetup& runSetup) : setup(runSetup) {
    // Writing the input to a program that has already ended must come back
    // as an error here, not end the test process.
    signal(SIGPIPE, SIG_IGN);

    std::vector<std::string> words =
        setup.executable.empty() ? commandLine(setup) : setup.arguments;
    // Copied out before the words are moved into the Command below, which leaves them unspecified.
    const std::string file = setup.executable.empty() ? words.front() : setup.executable;
    Command argv(std::move(words));
    // Built before the fork because it allocates memory, which the child must not do.
    Command envp(environmentWith(setup.environment));

    int in = -1, out = -1, err = -1, ends[2];
    switch (setup.input) {
    case InputSetup::Pipe:
    case InputSetup::Held:
        pipeOrAbort(ends);
        in = ends[0];
        toChild = ends[1];
        break;
    case InputSetup::File:
        in = openOrAbort(setup.inputPath, O_RDONLY);
        break;
    // The descriptor stays -1, which tells place to close the child's descriptor 0.
    case InputSetup::Closed:
        break;
    }
    switch (setup.output) {
    case OutputSetup::Pipe:
        pipeOrAbort(ends);
        fromOut = ends[0];
        out = ends[1];
        break;
    case OutputSetup::ReaderGone:
        pipeOrAbort(ends);
        ::close(ends[0]);
        out = ends[1];
        break;
    case OutputSetup::DevFull:
        out = openOrAbort("/dev/full", O_WRONLY);
        break;
    case OutputSetup::File:
        out = openOrAbort(setup.outputPath, O_WRONLY | O_CREAT | O_TRUNC);
        break;
    case OutputSetup::Closed:
        break;
    }
    pipeOrAbort(ends);
    fromErr = ends[0];
    err = ends[1];

    // The flag belongs to the open file description, so setting it here carries through fork and
    // dup2 to the program's own descriptor.
    if (setup.inputNonBlocking && in >= 0) fcntl(in, F_SETFL, fcntl(in, F_GETFL) | O_NONBLOCK);
    if (setup.outputNonBlocking && out >= 0) fcntl(out, F_SETFL, fcntl(out, F_GETFL) | O_NONBLOCK);
    pid = fork();
    if (pid < 0) std::abort();
    if (pid == 0) childExec(file.c_str(), argv.argv(), envp.argv(), in, out, err, setup);
    // The parent's copies have to go: a writing end kept here would hold back end of file on the
    // output pipes, and a reading end would hide that the program stopped reading.
    closeIfOpen(in);
    closeIfOpen(out);
    closeIfOpen(err);
}

Child::~Child() {
    closeIfOpen(toChild);
    closeIfOpen(fromOut);
    closeIfOpen(fromErr);
    if (pid > 0 && !ended) stopChild(pid);
}

bool Child::send(std::string_view bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size() && toChild >= 0) {
        const ssize_t n = write(toChild, bytes.data() + sent, bytes.size() - sent);
        if (n > 0)
            sent += static_cast<std::size_t>(n);
        else if (n < 0 && errno != EINTR)
            return false;
    }
    return sent == bytes.size();
}

void Child::closeInput() {
    closeIfOpen(toChild);
}

bool Child::unreadInput(int* count) const {
    // A pipe tells from either end how much it holds.
    return toChild >= 0 && ioctl(toChild, FIONREAD, count) == 0;
}

// The check on pid is essential, as kill with -1, the value finish leaves, would signal every
// process the user may signal.
bool Child::sendSignal(int signal) const {
    return pid > 0 && kill(pid, signal) == 0;
}

// Since nothing is drained here, a program that writes more than a pipe holds blocks until the
// deadline. Reaching the deadline leaves the child running; success stores the status and sets
// ended, so that neither finish nor the destructor waits for the pid again.
bool Child::waitForEnd(long long deadline) {
    int status = 0;
    pid_t done = 0;
    while ((done = waitpid(pid, &status, WNOHANG)) == 0 && nowMilliseconds() < deadline)
        poll(nullptr, 0, 5);
    if (done != pid) return false;
    ended = true;
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return true;
}

void Child::readOutput(std::size_t count) {
    const long long deadline = nowMilliseconds() + WaitLimitMilliseconds;
    while (fromOut >= 0 && result.out.size() < count) {
        const long long left = deadline - nowMilliseconds();
        if (left <= 0) return;
        pollfd p{fromOut, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        char buffer[4096];
        // Takes no more than is missing: with count 10 and 7 bytes held, at most 3 are read and
        // the rest stays in the pipe.
        const std::size_t want = std::min(sizeof buffer, count - result.out.size());
        const ssize_t n = read(fromOut, buffer, want);
        if (n > 0)
            result.out.append(buffer, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR)
            return;
    }
}

void Child::closeOutput() {
    closeIfOpen(fromOut);
}

RunResult Child::finish(std::string_view input) {
    if (setup.input != InputSetup::Pipe) closeIfOpen(toChild);
    // With a blocking write, a large input could deadlock: the program stuck on a full output
    // pipe, this side stuck on a full input pipe.
    if (toChild >= 0) fcntl(toChild, F_SETFL, O_NONBLOCK);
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
            break;
        }
        if (poll(fds, static_cast<nfds_t>(count), static_cast<int>(left)) < 0) {
            if (errno == EINTR) continue;
            std::abort();
        }
        for (int k = 0; k < count; ++k) {
            // Hang-ups and errors also show in revents; the read or write below then reports them
            // as end of file or a failure.
            if (fds[k].revents == 0) continue;
            if (fds[k].fd == toChild) {
                const ssize_t n = write(toChild, input.data() + sent, input.size() - sent);
                if (n > 0) sent += static_cast<std::size_t>(n);
                // A program that stops reading early is no failure of the run: the unsent input is
                // dropped and its output is still collected.
                if ((n < 0 && errno != EAGAIN && errno != EINTR) || sent == input.size())
                    closeIfOpen(toChild);
            } else {
                char buffer[4096];
                const ssize_t n = read(fds[k].fd, buffer, sizeof buffer);
                if (n > 0) {
                    (fds[k].fd == fromOut ? result.out : result.err)
                        .append(buffer, static_cast<std::size_t>(n));
                } else if (n == 0 || errno != EINTR) {
                    closeIfOpen(fds[k].fd == fromOut ? fromOut : fromErr);
                }
            }
        }
    }
    closeIfOpen(toChild);
    closeIfOpen(fromOut);
    closeIfOpen(fromErr);

    // Both streams have ended, so the program has as good as ended too; the
    // wait is bounded all the same (a child of its own may hold them).
    if (!ended) result.exitStatus = waitForExit(pid, result.hung ? 0 : deadline, &result.signal);
    // No status and no signal means waitForExit had to stop the child, even though its streams may
    // have ended normally.
    if (result.exitStatus < 0 && result.signal == 0) result.hung = true;
    if (result.hung) result.signal = 0;
    // The child has been collected, so the destructor must not kill that number.
    pid = -1;
    // Read after the program has ended, so that everything it wrote is in the file.
    if (setup.output == OutputSetup::File) result.out = readFile(setup.outputPath);
    return result;
}

RunResult runProgram(std::string_view input, const RunSetup& setup) {
    Child child(setup);
    return child.finish(input);
}

} // namespace gauss::testing
