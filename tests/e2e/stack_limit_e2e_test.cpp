// A run that fails must still end in its report when the stack is as small
// as a normal run allows: the report is the one thing a failing run must
// not lose, and it runs at whatever depth the fault arose.
//
// The system starts a process's stack at a random place within two pages,
// which makes "the smallest stack a run needs" a probability. The child is
// therefore started with that placement turned off, and its room is set in
// two steps: the stack limit in whole pages, then an environment of its own
// whose size takes the rest of the room away in 16-byte steps. The room a
// normal order-50 run needs is found that way to within 16 bytes, and every
// kind of failing run must report in that room, 40 runs of 40.
//
// Under qemu the program's stack is the emulator's to size: its -s option
// takes the stack limit's place (qemu never gives less than a floor of its
// own, so the padding may have to take more than a page away), and the
// environment is laid out on that stack as the system would. The emulator
// places the stack the same way every time, so a few runs of each kind are
// enough there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/personality.h>
#include <sys/resource.h>
#include <unistd.h>

#include "support/report_text.h"
#include "support/run_program.h"
#include "support/whole_runs.h"

namespace gauss {
namespace {

using testing::reportSummary;

// Set in the child when the system refuses to start it without the random
// placement (a container's filter may refuse the call).
constexpr int PlacementRefused = 125;

constexpr int HungMilliseconds = 10000;

struct Room {
    rlim_t stackLimit;   // bytes, a whole number of pages
    std::size_t padding; // bytes of environment that take room away
};

// The emulator in front of the program: none, qemu (whose -s sizes the
// program's stack), or another one, whose stack the test cannot size.
enum class Emulation { None, Qemu, Other };
Emulation emulation() {
    const std::vector<std::string> words = testing::commandLine();
    if (words.size() == 1) return Emulation::None;
    const std::string base = words.front().substr(words.front().rfind('/') + 1);
    return base.rfind("qemu-", 0) == 0 ? Emulation::Qemu : Emulation::Other;
}

// The command for a run in the room: under qemu the stack size goes in
// front of the program, after the emulator's own options.
std::vector<std::string> commandFor(const Room& room) {
    std::vector<std::string> words = testing::commandLine();
    if (words.size() > 1) words.insert(words.end() - 1, {"-s", std::to_string(room.stackLimit)});
    return words;
}

// The padding as environment entries, none longer than the system takes
// for one (128 KiB on Linux).
std::vector<std::string> paddingEntries(std::size_t padding) {
    constexpr std::size_t Chunk = 65536;
    std::vector<std::string> entries;
    for (std::size_t at = 0; at < padding || entries.empty(); at += Chunk)
        entries.push_back("PAD" + std::to_string(entries.size()) + "=" +
                          std::string(std::min(Chunk, padding - std::min(padding, at)), 'x'));
    return entries;
}

struct TightRun {
    std::string out, err;
    int status = -1;
    int signal = 0;
};

std::string readBack(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t n = 0;
    if (lseek(fd, 0, SEEK_SET) != 0) return text;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

// One run of the program in the given room. Standard output and standard
// error go to files in memory; readerGone puts standard output on a pipe
// whose reader has left instead.
// outputLimit, when not 0, is a file-size limit on that file.
TightRun runInRoom(const std::string& input, const Room& room, bool readerGone = false,
                   rlim_t outputLimit = 0) {
    const bool emulated = emulation() == Emulation::Qemu;
    testing::Command command(commandFor(room));
    char* const* argv = command.argv();
    testing::Command environment(paddingEntries(room.padding));
    char* const* envp = environment.argv();

    int in[2], gone[2] = {-1, -1};
    if (pipe2(in, O_CLOEXEC) != 0) std::abort();
    // The longest input here is far below what a pipe holds.
    if (write(in[1], input.data(), input.size()) != static_cast<ssize_t>(input.size()))
        std::abort();
    close(in[1]);
    const int out = memfd_create("out", MFD_CLOEXEC), err = memfd_create("err", MFD_CLOEXEC);
    if (out < 0 || err < 0) std::abort();
    if (readerGone) {
        if (pipe2(gone, O_CLOEXEC) != 0) std::abort();
        close(gone[0]);
    }

    const pid_t pid = fork();
    if (pid < 0) std::abort();
    if (pid == 0) {
        // Only async-signal-safe calls until exec.
        signal(SIGPIPE, SIG_DFL);
        const int current = personality(0xffffffff);
        if (current == -1 || personality(current | ADDR_NO_RANDOMIZE) == -1 ||
            (personality(0xffffffff) & ADDR_NO_RANDOMIZE) == 0)
            _exit(PlacementRefused);
        const rlimit limit{room.stackLimit, room.stackLimit};
        if (!emulated && setrlimit(RLIMIT_STACK, &limit) != 0) _exit(124);
        const rlimit fileSize{outputLimit, outputLimit};
        if (outputLimit != 0 && setrlimit(RLIMIT_FSIZE, &fileSize) != 0) _exit(124);
        if (dup2(in[0], 0) < 0 || dup2(readerGone ? gone[1] : out, 1) < 0 || dup2(err, 2) < 0)
            _exit(126);
        execve(argv[0], argv, envp);
        _exit(127);
    }
    close(in[0]);
    if (readerGone) close(gone[1]);
    TightRun r;
    // A run takes milliseconds; one that has not ended by far is stopped
    // (and ends by SIGKILL), so that a hang does not take the test's many
    // runs each to the harness's long limit.
    r.status = testing::waitForExit(pid, testing::nowMilliseconds() + HungMilliseconds, &r.signal);
    r.out = readBack(out);
    r.err = readBack(err);
    close(out);
    close(err);
    return r;
}

// A system of order 50 with its values written as the user would type
// them, the right-hand side last, each on its own line; then the closing
// pause. Its entries are small integers with a dominant diagonal.
std::vector<std::string> orderFiftyValues() {
    std::vector<std::string> values;
    for (int i = 1; i <= 50; ++i)
        for (int j = 1; j <= 50; ++j)
            values.push_back(std::to_string(i == j ? 100 + i : (i * 7 + j * 13) % 19 - 9));
    for (int i = 1; i <= 50; ++i)
        values.push_back(std::to_string(i));
    return values;
}

std::string dialogue(const std::vector<std::string>& values, const std::string& pause = "0") {
    std::string text = "50\n";
    for (const std::string& v : values)
        text += v + "\n";
    return text + pause + "\n";
}

bool completes(const TightRun& r) {
    return r.signal == 0 && r.status == 0 && r.err.empty();
}

TEST(TightStack, EveryFailingRunReportsWhereANormalRunCompletes) {
    if (emulation() == Emulation::Other)
        GTEST_SKIP() << "an emulator's own stack is not the program's";
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's runtime has stack needs of its own";
#endif
    const std::vector<std::string> values = orderFiftyValues();
    const std::string normal = dialogue(values);
    const long page = sysconf(_SC_PAGESIZE);

    const TightRun roomy = runInRoom(normal, Room{rlim_t{8} << 20, 0});
    if (roomy.status == PlacementRefused)
        GTEST_SKIP() << "the system does not start a process at a fixed stack place here";
    ASSERT_TRUE(completes(roomy)) << "status " << roomy.status << ", signal " << roomy.signal;

    // The smallest whole number of pages, then the largest padding at which
    // the normal run completes (within the last page natively; under qemu,
    // whose floor may give more than the pages asked for, within that floor
    // too).
    Room room{0, 0};
    for (rlim_t pages = 1; pages <= 64 && room.stackLimit == 0; ++pages) {
        const TightRun r = runInRoom(normal, Room{pages * page, 0});
        ASSERT_NE(r.signal, SIGKILL) << "a run hung";
        if (completes(r)) room.stackLimit = pages * page;
    }
    ASSERT_NE(room.stackLimit, 0u) << "no normal run completed within 64 pages";
    std::size_t fits = 0, fails = static_cast<std::size_t>(page) + 16;
    if (emulation() == Emulation::Qemu) fails += static_cast<std::size_t>(64 * page);
    while (fails - fits > 16) {
        const std::size_t middle = (fits + fails) / 2 / 16 * 16;
        (completes(runInRoom(normal, Room{room.stackLimit, middle})) ? fits : fails) = middle;
    }
    room.padding = fits;
    const TightRun reference = runInRoom(normal, room);
    ASSERT_TRUE(completes(reference)) << reference.err;
    ASSERT_EQ(reference.out.substr(0, testing::prompts(50).size()), testing::prompts(50));

    // The room is tight: 16 bytes less and the normal run does not complete.
    const TightRun tighter = runInRoom(normal, Room{room.stackLimit, room.padding + 16});
    EXPECT_FALSE(completes(tighter)) << "the room found is not the smallest";

    std::vector<std::string> badToken = values, overflow = values, infinite = values;
    badToken.back() = "x";
    // Rows 1 and 2 of the overflow case: the update of A[2][50] is
    // 1E308 - (1 / 1) * -1E308, beyond the double range.
    overflow[0] = overflow[50] = "1";
    overflow[49] = "-1E308";
    overflow[99] = "1E308";
    // An infinite pivot: 0 times infinity at the first row reduced.
    infinite[0] = "1E5120";
    const std::string prompt = testing::OrderPrompt;
    struct Case {
        const char* name;
        std::string input;
        bool readerGone;
        std::string summary;
        std::string outputStart;
        // The last hand-over of the held output, in the report, refused one
        // byte short by a file-size limit: the report then gives that
        // failure, found at the depth of the fault.
        bool lastHandOverRefused = false;
    } cases[] = {
        {"a bad token at the last read", dialogue(badToken, ""), false,
         "EInOutError: Invalid numeric input.", testing::prompts(50)},
        {"a bad token at the order", "x\n", false, "EInOutError: Invalid numeric input.", prompt},
        {"an order out of range", "51\n", false,
         "ERangeError: Ordem 51 fora do intervalo de 1 a 50.", prompt},
        {"a typed number beyond the double range", "1\n1E400\n", false,
         "EOverflow: Floating point overflow.", prompt + "Entre com A11: \r\n"},
        {"an overflow in the elimination", dialogue(overflow), false,
         "EOverflow: Floating point overflow.", testing::prompts(50)},
        {"an invalid operation in the elimination", dialogue(infinite), false,
         "EInvalidOp: Invalid floating point operation.", testing::prompts(50)},
        {"standard output on a pipe whose reader has gone", normal, true,
         "EInOutError: I/O error 32.", ""},
        {"an overflow in the elimination, its held output refused", dialogue(overflow), false,
         "EInOutError: I/O error 27.", testing::prompts(50), true},
        {"an invalid operation in the elimination, its held output refused", dialogue(infinite),
         false, "EInOutError: I/O error 27.", testing::prompts(50), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same run with the 8 MiB stack that systems commonly give.
        const Room usualRoom{rlim_t{8} << 20, 0};
        rlim_t limit = 0;
        if (c.lastHandOverRefused)
            limit = runInRoom(c.input, usualRoom, c.readerGone).out.size() - 1;
        const TightRun usual = runInRoom(c.input, usualRoom, c.readerGone, limit);
        ASSERT_EQ(usual.status, 1);
        ASSERT_EQ(reportSummary(usual.err), c.summary);
        ASSERT_EQ(usual.out.substr(0, c.outputStart.size()), c.outputStart);
        int reported = 0;
        const int runs = emulation() == Emulation::Qemu ? 3 : 40;
        for (int run = 0; run < runs; ++run) {
            const TightRun r = runInRoom(c.input, room, c.readerGone, limit);
            if (r.signal == 0 && r.status == 1 && r.err == usual.err && r.out == usual.out)
                ++reported;
        }
        EXPECT_EQ(reported, runs);
    }
}

} // namespace
} // namespace gauss
