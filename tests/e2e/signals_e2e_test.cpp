// Signals that reach a run from outside. A signal the caller ignores stays
// ignored for the whole run, whatever starts the program (an emulator, a
// runtime that resets dispositions at its start): the run goes on to its
// end as if nothing had come. An interrupt (Ctrl+C, or the quit key) ends
// the run as the system ends a program there, never as a run that
// succeeded, and nothing held for the output is written after it.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include <poll.h>
#include <signal.h>

#include "support/run_program.h"
#include "support/terminal_session.h"
#include "support/whole_runs.h"

namespace gauss {
namespace {

// On a terminal, so that the prompt shows the program waiting in its read
// when the signal comes: the signal is sent while it waits for A11, then the
// rest of the answers are typed. Each signal ignored on its own.
TEST(IgnoredSignalsOnATerminal, AnIgnoredSignalLeavesTheRunToItsEnd) {
    const struct {
        int signal;
        const char* name;
    } signals[] = {
        {SIGHUP, "SIGHUP"},   {SIGINT, "SIGINT"},   {SIGQUIT, "SIGQUIT"},
        {SIGTERM, "SIGTERM"}, {SIGUSR2, "SIGUSR2"}, {SIGALRM, "SIGALRM"},
    };
    const std::string ending = "\r\nX:\r\n 2.00000000000000E+0000\r\n";
    for (const auto& s : signals) {
        SCOPED_TRACE(s.name);
        testing::TerminalSession t;
        t.ignoredSignals = {s.signal};
        ASSERT_TRUE(t.start(testing::TerminalMode::Raw));
        ASSERT_TRUE(t.waitFor(testing::OrderPrompt)) << t.seen;
        ASSERT_TRUE(t.type("1\n"));
        ASSERT_TRUE(t.waitFor("Entre com A11: \r\n")) << t.seen;
        ASSERT_EQ(kill(t.pid, s.signal), 0);
        // A signal that ends the run ends it before the next answer arrives.
        poll(nullptr, 0, 50);
        ASSERT_TRUE(t.type("2\n4\n0\n"));
        int signal = 0;
        EXPECT_EQ(t.finish(&signal), 0) << "signal " << signal;
        EXPECT_EQ(signal, 0);
        ASSERT_GE(t.seen.size(), ending.size());
        EXPECT_EQ(t.seen.substr(t.seen.size() - ending.size()), ending) << t.seen;
    }
}

// Windows ends a console program on Ctrl+C or Ctrl+Break with
// STATUS_CONTROL_C_EXIT (0xC000013A), of which a POSIX host running it sees
// the low byte; elsewhere the signal's default action ends the process.
constexpr int ControlCExitLowByte = 0xC000013A & 0xFF;

// The answers for the order and A11 reach the program through a pipe; once
// it has taken them all it waits for A12, and the signal comes. Standard
// output is a pipe, so the prompts are still held, and stay unwritten.
TEST(Interrupt, EndsTheRunAsTheSystemEndsAProgramWithNothingMoreWritten) {
    const struct {
        int signal;
        const char* name;
    } signals[] = {{SIGINT, "SIGINT"}, {SIGQUIT, "SIGQUIT"}};
    for (const auto& s : signals) {
        SCOPED_TRACE(s.name);
        // Wine ends the thread that a SIGQUIT reaches, and the process with
        // status 0, which a Windows program cannot change (doc/targets.md).
        if (s.signal == SIGQUIT && testing::windowsProgram()) continue;
        testing::RunSetup setup;
        setup.input = testing::InputSetup::Held;
        testing::Child child(setup);
        ASSERT_TRUE(child.send("2\n7\n"));
        const long long deadline = testing::nowMilliseconds() + testing::WaitLimitMilliseconds;
        int unread = 1;
        while (child.unreadInput(&unread) && unread > 0 && testing::nowMilliseconds() < deadline)
            poll(nullptr, 0, 10);
        ASSERT_EQ(unread, 0) << "the program never read its answers";
        // The answers taken, the program goes on to the next read.
        poll(nullptr, 0, 200);
        ASSERT_TRUE(child.sendSignal(s.signal));
        // The input stays open until the program has ended (its output
        // ends with it): an end of input just after the signal would race
        // with it, and the run could end as a whole one.
        child.readOutput(std::string::npos);
        const testing::RunResult r = child.finish();
        ASSERT_FALSE(r.hung);
        if (testing::windowsProgram()) {
            EXPECT_EQ(r.exitStatus, ControlCExitLowByte);
            EXPECT_EQ(r.signal, 0);
        } else {
            EXPECT_EQ(r.signal, s.signal) << "status " << r.exitStatus;
        }
        EXPECT_EQ(r.out, "");
        // qemu says on its own line that a signal that dumps core ended
        // the program it runs; that line is the emulator's.
        std::string err = r.err;
        if (err.rfind("qemu: uncaught target signal", 0) == 0) err.erase(0, err.find('\n') + 1);
        EXPECT_EQ(err, "");
    }
}

} // namespace
} // namespace gauss
