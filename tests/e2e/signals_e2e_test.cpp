// Signals that reach a run from outside. A signal the caller ignores stays
// ignored for the whole run, whatever starts the program (an emulator, a
// runtime that resets dispositions at its start): the run goes on to its
// end as if nothing had come.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include <poll.h>
#include <signal.h>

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

} // namespace
} // namespace gauss
