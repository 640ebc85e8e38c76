// Every statement of the dialogue has a check site of its own: a failure
// met by two different statements is reported at two different positions,
// and the same statement met again (the next prompt of a loop) at the same
// one. The test program is built once for each optimisation level of the
// dialogue's code (the build names it in GAUSS_CHECK_SITES_LEVEL), as a
// helper kept out of line or a tail shared by two branches gives several
// statements one site.
//
// Each failure is injected over the fake platform: on a terminal every
// statement is one write, so refusing the n-th write fails the n-th
// statement; a bad token fails a read; the last write to a pipe is the
// closing hand-over. Which statement each failure belongs to is written out
// below by hand, from the dialogue's own order.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "arith/fault.h"
#include "support/fake_platform.h"
#include "support/in_process_run.h"
#include "support/report_text.h"

namespace gauss {
namespace {

using platform::HandleKind;

// A statement's failure as the report gives it.
struct Seen {
    std::string statement;
    std::string where; // how the failure was brought about, for messages
    std::string offset;
};

std::string offsetOf(const std::string& err) {
    const testing::ReportParts parts = testing::parseReport(err);
    return parts.wellFormed ? parts.offset : "not a report: " + err;
}

testing::RunOutcome run(const std::string& input, HandleKind kind, int refuseWrite) {
    fake::reset();
    fake::Console& sys = fake::console();
    sys.input = input;
    sys.outputKind = kind;
    sys.refuseWrite = refuseWrite;
    return testing::runAndCollect();
}

// The statements of an order-2 run on a terminal up to the reduced
// right-hand side, one per write.
const std::vector<std::string> UpToTheReducedVector = {
    "order prompt", "A prompt", "A prompt", "A prompt", "A prompt", "B prompt", "B prompt",
    // The system as read: two rows of two entries, each row ended.
    "matrix entry", "matrix entry", "row end", "matrix entry", "matrix entry", "row end",
    "blank after A", "vector entry", "vector entry", "blank after B", "second blank after B",
    // The system reduced.
    "matrix entry", "matrix entry", "row end", "matrix entry", "matrix entry", "row end",
    "blank after the reduced A", "vector entry", "vector entry"};

std::vector<std::string> followedBy(std::vector<std::string> statements,
                                    const std::vector<std::string>& more) {
    statements.insert(statements.end(), more.begin(), more.end());
    return statements;
}

TEST(CheckSites, EveryStatementHasAPositionOfItsOwn) {
    if (!CodePositionsKnown) GTEST_SKIP() << "no code positions on this target";
    SCOPED_TRACE(std::string("dialogue built with ") + GAUSS_CHECK_SITES_LEVEL);
    const struct WriteRun {
        const char* name;
        std::string input;
        std::vector<std::string> statements;
    } writeRuns[] = {
        {"a regular system", "2\n13\n1\n7\n1\n14\n8\n0\n",
         followedBy(UpToTheReducedVector,
                    {"blank before X", "X heading", "vector entry", "vector entry"})},
        {"a consistent singular system", "2\n1\n2\n2\n4\n3\n6\n0\n",
         followedBy(UpToTheReducedVector, {"indeterminate verdict"})},
        {"an inconsistent system", "2\n1\n2\n2\n4\n3\n7\n0\n",
         followedBy(UpToTheReducedVector, {"inconsistent verdict"})},
    };
    std::vector<Seen> seen;
    for (const WriteRun& r : writeRuns) {
        SCOPED_TRACE(r.name);
        const testing::RunOutcome whole = run(r.input, HandleKind::CharacterDevice, 0);
        ASSERT_EQ(whole.status, 0);
        ASSERT_EQ(whole.writes.size(), r.statements.size());
        for (std::size_t k = 1; k <= r.statements.size(); ++k) {
            const testing::RunOutcome failed =
                run(r.input, HandleKind::CharacterDevice, static_cast<int>(k));
            ASSERT_EQ(failed.status, 1);
            seen.push_back({r.statements[k - 1],
                            std::string(r.name) + ", write " + std::to_string(k),
                            offsetOf(failed.error)});
        }
    }
    const struct FailedRun {
        const char* statement;
        std::string input;
        HandleKind output;
        bool refuseLastWrite;
    } failedRuns[] = {
        {"order read", "x\n", HandleKind::CharacterDevice, false},
        {"order out of range", "0\n", HandleKind::CharacterDevice, false},
        {"A read", "2\nx\n", HandleKind::CharacterDevice, false},
        {"B read", "2\n1\n0\n0\n1\nx\n", HandleKind::CharacterDevice, false},
        {"closing pause read", "2\n1\n0\n0\n1\n1\n1\nx\n", HandleKind::CharacterDevice, false},
        // On a pipe the last write is the closing hand-over's.
        {"closing hand-over", "2\n1\n0\n0\n1\n1\n1\n0\n", HandleKind::Other, true},
    };
    for (const FailedRun& r : failedRuns) {
        SCOPED_TRACE(r.statement);
        const int refuse =
            r.refuseLastWrite ? static_cast<int>(run(r.input, r.output, 0).writes.size()) : 0;
        const testing::RunOutcome failed = run(r.input, r.output, refuse);
        ASSERT_EQ(failed.status, 1);
        seen.push_back({r.statement, r.statement, offsetOf(failed.error)});
    }

    // One position per statement, and no position for two statements.
    std::map<std::string, const Seen*> byStatement, byOffset;
    for (const Seen& s : seen) {
        ASSERT_EQ(s.offset.size(), 8u) << s.where << ": " << s.offset;
        const auto [first, fresh] = byStatement.emplace(s.statement, &s);
        EXPECT_EQ(first->second->offset, s.offset)
            << s.statement << " at two positions: " << first->second->where << " and " << s.where;
        const auto [other, unused] = byOffset.emplace(s.offset, &s);
        EXPECT_EQ(other->second->statement, s.statement)
            << other->second->statement << " (" << other->second->where << ") and " << s.statement
            << " (" << s.where << ") share the position " << s.offset;
    }
    EXPECT_EQ(byStatement.size(), byOffset.size());
}

} // namespace
} // namespace gauss
