// One write to standard output refused, at every write of a whole order-5
// run, with standard output a regular file and a character device. On a
// character device every statement is one write, so the refused write's
// report stands at that statement's check; these reports give the position
// of each statement's check. On a file the text goes out in blocks of 128
// bytes, and a refused block belongs to the statement during which the
// buffer filled, often a later one than the statement whose text the block
// began with: its report must stand at that statement's check, and the last
// block's (handed on when the output is closed) at none of them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "support/report_text.h"
#include "support/run_program.h"
#include "support/scratch.h"

namespace gauss {
namespace {

using testing::parseReport;
using testing::reportSummary;
using testing::Scratch;

// Order 5, a regular system; every number a short integer.
const std::string OrderFive = "5\n"
                              "2\n1\n0\n3\n-1\n"
                              "4\n-2\n1\n0\n5\n"
                              "1\n3\n-4\n2\n0\n"
                              "0\n1\n1\n-3\n2\n"
                              "3\n0\n2\n1\n-6\n"
                              "7\n-1\n4\n2\n9\n"
                              "0\n";

// A run of the interposed program, standard input from a file, standard
// output into the file `output` (a path: /dev/null is a character device).
testing::RunResult run(const Scratch& dir, const std::string& output,
                       std::vector<std::string> environment) {
    testing::RunSetup setup;
    setup.program = GAUSS_WRITE_REFUSAL_PATH;
    setup.useEmulator = false;
    setup.input = testing::InputSetup::File;
    setup.inputPath = dir.file("in");
    setup.output = testing::OutputSetup::File;
    setup.outputPath = output;
    setup.environment = std::move(environment);
    return testing::runProgram("", setup);
}

TEST(WriteRefusal, EachWriteOfAnOrderFiveRunOnAFileReportsAtItsStatementsCheck) {
    Scratch dir;
    {
        const int in = open((dir.file("in")).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(in, 0);
        ASSERT_EQ(write(in, OrderFive.data(), OrderFive.size()),
                  static_cast<ssize_t>(OrderFive.size()));
        close(in);
    }
    const std::string file = dir.file("out");

    // The whole run on a file, and the statements' sizes from the run on a
    // character device, where each statement is one write.
    const testing::RunResult whole = run(dir, file, {});
    ASSERT_EQ(whole.exitStatus, 0) << whole.err;
    const testing::RunResult sizes = run(dir, "/dev/null", {"GAUSS_WRITE_SIZES=1"});
    ASSERT_EQ(sizes.exitStatus, 0);
    std::vector<std::size_t> statementEnd; // the offset after each statement
    std::size_t at = 0;
    for (std::size_t p = 0; p < sizes.err.size();) {
        const std::size_t e = sizes.err.find('\n', p);
        ASSERT_NE(e, std::string::npos);
        at += std::stoul(sizes.err.substr(p, e - p));
        statementEnd.push_back(at);
        p = e + 1;
    }
    ASSERT_EQ(at, whole.out.size()) << "the statements' writes are not the run's text";
    ASSERT_GT(statementEnd.size(), 60u); // 31 prompts and the listings

    // Each statement's write refused on the character device: where its
    // check stands.
    std::vector<std::string> checkOf;
    for (std::size_t k = 1; k <= statementEnd.size(); ++k) {
        SCOPED_TRACE("statement " + std::to_string(k));
        const testing::RunResult r =
            run(dir, "/dev/null", {"GAUSS_REFUSE_WRITE=" + std::to_string(k)});
        EXPECT_EQ(r.exitStatus, 1);
        EXPECT_EQ(reportSummary(r.err), "EInOutError: I/O error 28.");
        checkOf.push_back(parseReport(r.err).offset);
    }
    // A prompt's check is not its read's (where a token that is not a
    // number reports): the order's, A11's and B1's reads, the first, second
    // and 27th token, after the prompts that are statements 1, 2 and 27.
    // Nor are the prompts' checks the listings'.
    for (const std::size_t token : {std::size_t{0}, std::size_t{1}, std::size_t{26}}) {
        std::string input = OrderFive;
        std::size_t start = 0;
        for (std::size_t t = 0; t < token; ++t)
            start = input.find('\n', start) + 1;
        input.replace(start, input.find('\n', start) - start, "x");
        const int in = open((dir.file("in")).c_str(), O_WRONLY | O_TRUNC);
        ASSERT_EQ(write(in, input.data(), input.size()), static_cast<ssize_t>(input.size()));
        close(in);
        const testing::RunResult bad = run(dir, file, {});
        EXPECT_EQ(reportSummary(bad.err), "EInOutError: Invalid numeric input.");
        EXPECT_NE(parseReport(bad.err).offset, checkOf[token]) << "token " << token + 1;
    }
    {
        const int in = open((dir.file("in")).c_str(), O_WRONLY | O_TRUNC);
        ASSERT_EQ(write(in, OrderFive.data(), OrderFive.size()),
                  static_cast<ssize_t>(OrderFive.size()));
        close(in);
    }
    EXPECT_NE(checkOf[1], checkOf.back());

    // Each block refused on the file.
    const std::size_t blocks = (whole.out.size() + 127) / 128;
    ASSERT_GT(blocks, 15u);
    ASSERT_NE(whole.out.size() % 128, 0u);
    for (std::size_t n = 1; n <= blocks; ++n) {
        SCOPED_TRACE("block " + std::to_string(n));
        const testing::RunResult r =
            run(dir, file, {"GAUSS_REFUSE_WRITE=" + std::to_string(n), "GAUSS_REFUSE_CODE=5"});
        EXPECT_EQ(r.exitStatus, 1);
        EXPECT_EQ(reportSummary(r.err), "EInOutError: I/O error 5.");
        const std::string offset = parseReport(r.err).offset;
        const std::size_t lost = 128 * (n - 1);
        ASSERT_EQ(r.out.substr(0, lost), whole.out.substr(0, lost));
        const std::string after = r.out.substr(std::min(lost, r.out.size()));
        if (n == blocks) {
            // The last bytes, handed on at the close: its own check.
            EXPECT_EQ(after, "");
            for (const std::string& check : checkOf)
                EXPECT_NE(offset, check);
            continue;
        }
        // The statement that filled the block: the one holding its last byte.
        std::size_t s = 0;
        while (statementEnd[s] < 128 * n)
            ++s;
        SCOPED_TRACE("filled in statement " + std::to_string(s + 1));
        EXPECT_EQ(offset, checkOf[s]);
        // Held when the report began: the statement's items after the one
        // that was being written, which are the end of its text.
        const std::string rest = whole.out.substr(128 * n, statementEnd[s] - 128 * n);
        EXPECT_LE(after.size(), rest.size());
        EXPECT_EQ(rest.substr(rest.size() - std::min(after.size(), rest.size())), after);
    }
}

} // namespace
} // namespace gauss
