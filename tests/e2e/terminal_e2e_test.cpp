// A run on a pseudo-terminal: standard output is a character device there,
// so every prompt must reach the terminal before the program waits for its
// answer. Each answer is typed only once its prompt has been read from the
// terminal; a prompt held back would leave both sides waiting.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "support/run_program.h"

namespace gauss {
namespace {

// Far beyond what a prompt needs; only keeps a held-back prompt from
// hanging the suite.
constexpr int WaitLimitMilliseconds = 30000;

long long nowMilliseconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

struct Terminal {
    int master = -1;
    pid_t pid = -1;
    std::string seen; // everything read from the terminal so far

    std::size_t looked = 0; // where the next expected text may begin

    // Reads until text has appeared after what was found before; false on a
    // timeout or at the end of the program's output.
    // An empty text waits for the end of the output instead.
    bool waitFor(const std::string& text) {
        const long long deadline = nowMilliseconds() + WaitLimitMilliseconds;
        for (;;) {
            const std::size_t found = text.empty() ? std::string::npos : seen.find(text, looked);
            if (found != std::string::npos) {
                looked = found + text.size();
                return true;
            }
            const long long left = deadline - nowMilliseconds();
            if (left <= 0) return false;
            pollfd p{master, POLLIN, 0};
            const int ready = poll(&p, 1, static_cast<int>(left));
            if (ready < 0 && errno == EINTR) continue;
            if (ready < 0) return false;
            if (ready == 0) continue; // the deadline decides
            char buffer[512];
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n > 0)
                seen.append(buffer, static_cast<std::size_t>(n));
            else if (n == 0 || errno != EINTR)
                return text.empty(); // EIO: the program has closed the terminal
        }
    }
    void type(const std::string& answer) {
        ASSERT_EQ(write(master, answer.data(), answer.size()), static_cast<ssize_t>(answer.size()));
    }
    // Everything up to the program's end, then its exit status; -1 when it
    // had to be stopped.
    int finish() {
        waitFor("");
        // The terminal closes as the program exits, a moment before its exit
        // status can be collected.
        int status = 0;
        const long long deadline = nowMilliseconds() + WaitLimitMilliseconds;
        pid_t done = 0;
        while ((done = waitpid(pid, &status, WNOHANG)) == 0 && nowMilliseconds() < deadline)
            poll(nullptr, 0, 10);
        if (done == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            status = -1;
        }
        pid = -1;
        return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    ~Terminal() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (master >= 0) ::close(master);
    }
};

TEST(TerminalRun, EveryPromptIsOnTheTerminalBeforeItsAnswerIsRead) {
    std::vector<std::string> words = testing::commandLine();
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    Terminal t;
    t.pid = forkpty(&t.master, nullptr, nullptr, nullptr);
    ASSERT_GE(t.pid, 0);
    if (t.pid == 0) {
        // Raw mode: the bytes pass unchanged (no LF to CR LF, no echo) and
        // each typed line reaches the program at once.
        termios mode{};
        tcgetattr(0, &mode);
        cfmakeraw(&mode);
        tcsetattr(0, TCSANOW, &mode);
        signal(SIGPIPE, SIG_DFL);
        execvp(argv[0], argv.data());
        _exit(127);
    }

    const std::vector<std::pair<std::string, std::string>> dialogue = {
        {"Entre com a ordem da matriz A: \r\n", "2\n"},
        {"Entre com A11: \r\n", "1\n"},
        {"Entre com A12: \r\n", "2\n"},
        {"Entre com A21: \r\n", "3\n"},
        {"Entre com A22: \r\n", "4\n"},
        {"Entre com B1: \r\n", "5\n"},
        {"Entre com B2: \r\n", "6\n"},
        {"\r\nX:\r\n", ""},
    };
    for (const auto& [prompt, answer] : dialogue) {
        ASSERT_TRUE(t.waitFor(prompt)) << "never shown: " << ::testing::PrintToString(prompt)
                                       << " after " << ::testing::PrintToString(t.seen);
        if (!answer.empty()) t.type(answer);
    }
    t.type("0\n"); // the closing pause
    EXPECT_EQ(t.finish(), 0);
    EXPECT_EQ(t.seen.rfind("Entre com a ordem da matriz A: \r\nEntre com A11: \r\n", 0), 0u);
}

} // namespace
} // namespace gauss
