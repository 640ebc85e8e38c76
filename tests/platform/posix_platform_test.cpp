// The POSIX platform layer on real descriptors: writes that the system
// interrupts or takes only in part are carried on to the end, reads that a
// signal interrupts are retried, and a pipe without reader or the file-size
// limit is an error code, not the end of the process.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/platform.h"

namespace gauss {
namespace {

void onSignal(int) {}

// SIGUSR1 with a handler that does not restart system calls, so that a
// blocked read or write comes back interrupted.
struct InterruptingSignal {
    struct sigaction previous {};
    InterruptingSignal() {
        struct sigaction action {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;
        sigaction(SIGUSR1, &action, &previous);
    }
    ~InterruptingSignal() { sigaction(SIGUSR1, &previous, nullptr); }
};

TEST(PosixPlatform, InterruptedAndPartialWritesAreCarriedOnToTheEnd) {
    InterruptingSignal signalSetUp;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // Far more than the pipe holds: the write blocks, is interrupted by the
    // signals and taken in parts as the reader drains the pipe.
    std::vector<std::uint8_t> bytes(1 << 20);
    for (std::size_t k = 0; k < bytes.size(); ++k)
        bytes[k] = static_cast<std::uint8_t>(k * 7 + k / 251);
    const pthread_t writer = pthread_self();
    std::string received;
    std::thread reader([&] {
        char buffer[1000];
        for (int round = 0;; ++round) {
            if (round < 200) pthread_kill(writer, SIGUSR1);
            const ssize_t n = read(fds[0], buffer, sizeof buffer);
            if (n <= 0) break;
            received.append(buffer, static_cast<std::size_t>(n));
        }
    });
    const std::int32_t error =
        platform::writeBytes(fds[1], bytes.data(), static_cast<std::int32_t>(bytes.size()));
    close(fds[1]);
    reader.join();
    close(fds[0]);
    EXPECT_EQ(error, 0);
    ASSERT_EQ(received.size(), bytes.size());
    EXPECT_TRUE(received == std::string(bytes.begin(), bytes.end()));
}

TEST(PosixPlatform, InterruptedReadIsRetried) {
    InterruptingSignal signalSetUp;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pthread_t blockedReader = pthread_self();
    std::thread writer([&] {
        for (int k = 0; k < 50; ++k) {
            pthread_kill(blockedReader, SIGUSR1);
            usleep(200);
        }
        (void)!write(fds[1], "42\n", 3);
        close(fds[1]);
    });
    std::uint8_t block[128];
    const platform::ReadResult got = platform::readBytes(fds[0], block, sizeof block);
    writer.join();
    EXPECT_EQ(got.error, 0);
    ASSERT_EQ(got.count, 3);
    EXPECT_EQ(std::string(block, block + 3), "42\n");
    const platform::ReadResult end = platform::readBytes(fds[0], block, sizeof block);
    EXPECT_EQ(end.count, 0) << "a pipe whose writer has gone is end of input";
    EXPECT_EQ(end.error, 0);
    close(fds[0]);
}

// A write to a pipe without reader, and one beyond the file-size limit, is
// an error code after startUp. Each runs where the signal would end the
// process: a child, with the default disposition, that only has startUp to
// protect it. Beyond the limit, the bytes that fit are kept.
TEST(PosixPlatform, WritesThatWouldRaiseASignalAreErrorCodesAfterStartUp) {
    char path[] = "/tmp/gauss-fsize-XXXXXX";
    const int file = mkstemp(path);
    ASSERT_GE(file, 0);
    unlink(path);
    struct Case {
        const char* name;
        int signal;
        int expected;
    } cases[] = {{"pipe without reader", SIGPIPE, EPIPE}, {"file-size limit", SIGXFSZ, EFBIG}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            signal(c.signal, SIG_DFL);
            platform::startUp(nullptr);
            const std::uint8_t bytes[4] = {'a', 'b', 'c', 'd'};
            int fd = file;
            if (c.signal == SIGPIPE) {
                int fds[2];
                if (pipe(fds) != 0) _exit(2);
                close(fds[0]);
                fd = fds[1];
            } else {
                const rlimit limit{3, 3};
                if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
            }
            _exit(platform::writeBytes(fd, bytes, 4) == c.expected ? 0 : 3);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    char kept[8];
    EXPECT_EQ(pread(file, kept, sizeof kept, 0), 3) << "the bytes within the limit are written";
    EXPECT_EQ(std::string(kept, 3), "abc");
    close(file);
}

TEST(PosixPlatform, StandardHandlesAndTheirKinds) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    EXPECT_EQ(platform::handleKind(fds[0]), platform::HandleKind::Other);
    const int null = open("/dev/null", O_WRONLY);
    ASSERT_GE(null, 0);
    EXPECT_EQ(platform::handleKind(null), platform::HandleKind::CharacterDevice);
    close(null);
    close(fds[0]);
    close(fds[1]);
    EXPECT_EQ(platform::handleKind(fds[0]), platform::HandleKind::Unknown);
    char name[8];
    EXPECT_GT(platform::programFileName(name, sizeof name), 0u);
    EXPECT_EQ(std::string(name).find('/'), std::string::npos);
    EXPECT_LT(std::string(name).size(), sizeof name);
}

} // namespace
} // namespace gauss
