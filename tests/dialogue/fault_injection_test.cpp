// Faults injected through the fake platform at every place a whole run can
// meet them: each write of a run refused (wholly or after part of its bytes
// got through), each fetch refused, standard streams that cannot be opened.
// Every such run must end with the report of that failure and status 1, and
// standard output must hold exactly the bytes handed on before the failure:
// none lost, none doubled, nothing written after it but what was held.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_platform.h"
#include "support/in_process_run.h"
#include "support/report_text.h"
#include "support/whole_runs.h"

namespace gauss {
namespace {

using platform::HandleKind;

using testing::OrderPrompt;

// Whole runs with only digits in their answers, so that a fetch refused in
// the middle of a token still leaves a number.
struct Input {
    const char* name;
    std::string bytes;
};
const Input Inputs[] = {
    {"order 2", "2\n13\n1\n7\n1\n14\n8\n0\n"},
    {"order 3", "3\n2\n1\n1\n4\n-6\n0\n-2\n7\n2\n5\n-2\n9\n0\n"},
    {"order 2, zero pivot", "2\n1\n2\n2\n4\n3\n6\n0\n"},
};

using Outcome = testing::RunOutcome;

Outcome run(const std::string& input, HandleKind kind, std::int32_t fetchLimit,
            void (*inject)(fake::Console&, int), int at) {
    fake::reset();
    fake::Console& sys = fake::console();
    sys.input = input;
    sys.outputKind = kind;
    sys.fetchLimit = fetchLimit;
    if (inject != nullptr) inject(sys, at);
    return testing::runAndCollect();
}

std::string messageOf(const std::string& err) {
    const testing::ReportParts parts = testing::parseReport(err);
    return parts.wellFormed ? parts.faultClass + ": " + parts.message : "not a report: " + err;
}

TEST(FaultInjection, EveryWriteOfARunRefused) {
    struct Refusal {
        const char* name;
        std::int32_t keeps; // bytes of the refused write that got through
        std::int32_t code;
        std::string message;
    } refusals[] = {
        {"refused whole", 0, 28, "EInOutError: I/O error 28."},
        {"refused after 5 bytes", 5, 5, "EInOutError: I/O error 5."},
        {"refused after all but one byte", 127, 101, "EInOutError: I/O error 101."},
    };
    static Refusal current;
    for (const Input& in : Inputs)
        for (HandleKind kind : {HandleKind::CharacterDevice, HandleKind::Other})
            for (const Refusal& refusal : refusals) {
                const bool terminal = kind == HandleKind::CharacterDevice;
                SCOPED_TRACE(std::string(in.name) + (terminal ? ", terminal, " : ", pipe, ") +
                             refusal.name);
                const Outcome whole = run(in.bytes, kind, 1 << 30, nullptr, 0);
                ASSERT_EQ(whole.status, 0);
                ASSERT_GT(whole.writes.size(), terminal ? 20u : 2u);
                current = refusal;
                std::string before; // what the writes before the refused one handed on
                for (std::size_t k = 1; k <= whole.writes.size(); ++k) {
                    SCOPED_TRACE("write " + std::to_string(k));
                    const Outcome r = run(
                        in.bytes, kind, 1 << 30,
                        [](fake::Console& c, int at) {
                            c.refuseWrite = at;
                            c.refuseWriteCode = current.code;
                            c.refusedWriteKeeps = current.keeps;
                        },
                        static_cast<int>(k));
                    const std::string& refused = whole.writes[k - 1];
                    const std::string kept =
                        refused.substr(0, std::min<std::size_t>(refused.size(), refusal.keeps));
                    ASSERT_EQ(r.output.substr(0, before.size() + kept.size()), before + kept);
                    const std::string after = r.output.substr(before.size() + kept.size());
                    if (!terminal && k == whole.writes.size()) {
                        // The last bytes handed on at the end of the run: the
                        // failure is reported like any other, and nothing follows.
                        EXPECT_EQ(r.status, 1);
                        EXPECT_EQ(messageOf(r.error), refusal.message);
                        EXPECT_EQ(after, "");
                    } else {
                        EXPECT_EQ(r.status, 1);
                        EXPECT_EQ(messageOf(r.error), refusal.message);
                        if (terminal) {
                            // Each statement is one write: after the refused
                            // one nothing is held and nothing more is written.
                            EXPECT_EQ(after, "");
                        } else {
                            // What was held when the report began: the items
                            // of the statement after the lost block, in order,
                            // taken from the run's own text after that block.
                            const std::size_t end = before.size() + refused.size();
                            EXPECT_LT(after.size(), 128u);
                            EXPECT_NE(whole.output.find(after, end), std::string::npos)
                                << ::testing::PrintToString(after);
                        }
                    }
                    before += refused;
                }
            }
}

TEST(FaultInjection, EveryFetchOfARunRefused) {
    for (const Input& in : Inputs)
        for (HandleKind kind : {HandleKind::CharacterDevice, HandleKind::Other})
            for (bool later : {false, true}) {
                const bool terminal = kind == HandleKind::CharacterDevice;
                SCOPED_TRACE(std::string(in.name) + (terminal ? ", terminal" : ", pipe") +
                             (later ? ", and every fetch after it" : ""));
                // Three bytes a fetch: many fetches, tokens split between them.
                const Outcome whole = run(in.bytes, kind, 3, nullptr, 0);
                ASSERT_EQ(whole.status, 0);
                static bool refuseLater;
                refuseLater = later;
                for (int k = 1; k <= whole.reads; ++k) {
                    SCOPED_TRACE("fetch " + std::to_string(k));
                    const Outcome r = run(
                        in.bytes, kind, 3,
                        [](fake::Console& c, int at) {
                            c.refuseRead = at;
                            c.refuseReadCode = 5;
                            c.refuseLaterReads = refuseLater;
                        },
                        k);
                    EXPECT_EQ(r.status, 1);
                    EXPECT_EQ(messageOf(r.error), "EInOutError: I/O error 5.");
                    // Everything written is the run's own text up to the
                    // failed statement: the prompts before it, held or not.
                    ASSERT_LE(r.output.size(), whole.output.size());
                    EXPECT_EQ(whole.output.substr(0, r.output.size()), r.output);
                    EXPECT_GE(r.output.size(), OrderPrompt.size());
                }
            }
}

TEST(FaultInjection, StandardStreamsThatCannotBeOpened) {
    struct Case {
        const char* name;
        void (*setUp)(fake::Console&);
        std::string output;
        std::string message;
    } cases[] = {
        {"no standard output", [](fake::Console& c) { c.outputMissing = true; }, "",
         "EInOutError: I/O error 105."},
        {"standard output of a kind the system cannot tell",
         [](fake::Console& c) { c.outputKind = HandleKind::Unknown; }, "",
         "EInOutError: I/O error 105."},
        {"no standard input", [](fake::Console& c) { c.inputMissing = true; }, OrderPrompt,
         "EInOutError: I/O error 104."},
        {"no standard input, on a terminal",
         [](fake::Console& c) {
             c.inputMissing = true;
             c.outputKind = HandleKind::CharacterDevice;
         },
         OrderPrompt, "EInOutError: I/O error 104."},
        {"no standard input, no standard output",
         [](fake::Console& c) {
             c.inputMissing = true;
             c.outputMissing = true;
         },
         "", "EInOutError: I/O error 105."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake::reset();
        fake::Console& sys = fake::console();
        sys.input = Inputs[0].bytes;
        c.setUp(sys);
        EXPECT_EQ(testing::runProgramInProcess(), 1);
        EXPECT_EQ(sys.output, c.output);
        EXPECT_EQ(messageOf(sys.error), c.message);
        // The order was never read: no fetch when the input cannot be opened.
        if (sys.inputMissing) {
            EXPECT_EQ(sys.reads, 0);
        }
    }
}

} // namespace
} // namespace gauss
