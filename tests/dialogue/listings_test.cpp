// The matrix and vector listings over the fake platform: their lines, which
// statement hands which bytes on to a console, and the end of a listing at a
// failed write.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "arith/extended.h"
#include "dialogue/listings.h"
#include "solver/linear_system.h"
#include "support/fake_platform.h"
#include "support/fault_capture.h"
#include "support/systems.h"
#include "textio/console_writer.h"
#include "textio/io_error.h"
#include "textio/real_text.h"

namespace gauss {
namespace {

using platform::HandleKind;
using platform::StdStream;

std::string real(double x) {
    char t[RealFieldWidth];
    formatReal(extendDouble(x), t);
    return std::string(t, RealFieldWidth);
}

struct ListingsTest : ::testing::Test {
    static LinearSystem& sys() {
        static LinearSystem s;
        return s;
    }
    void SetUp() override {
        fake::reset();
        sys() = LinearSystem{};
        consoleWriter = ConsoleWriter{};
        pendingIoError = 0;
    }
    void TearDown() override { consoleWriter = ConsoleWriter{}; }
    // Every byte the listings wrote, once the writer has handed on the rest.
    static std::string output() {
        close(consoleWriter);
        return fake::console().output;
    }
    static void fill(const testing::Rows& a, const testing::Values& b) {
        testing::fillSystem(sys(), a, b);
    }
};

TEST_F(ListingsTest, OrderOneIsOneEntryAndItsBlankThenOneVectorLine) {
    fill({{-0.0}}, {std::numeric_limits<double>::infinity()});
    listMatrix(sys());
    listVector(sys(), sys().B);
    EXPECT_EQ(output(), "-0.00000000000000E+0000 \r\n"
                        "                   +Inf\r\n");
}

TEST_F(ListingsTest, EveryEntryOfARowIsFollowedByABlank) {
    const double inf = std::numeric_limits<double>::infinity();
    fill({{1, -2.5, 0.1}, {-0.0, 1.0 / 3.0, -inf}, {15, 1e-310, 1.7976931348623157e308}},
         {4240884520211585.0, -615.8281195349565, 0});
    listMatrix(sys());
    listVector(sys(), sys().B);
    const std::string out = output();
    std::string expected;
    for (int i = 1; i <= 3; ++i) {
        for (int j = 1; j <= 3; ++j)
            expected += real(sys().A(i, j)) + " ";
        expected += "\r\n";
    }
    for (int i = 1; i <= 3; ++i)
        expected += real(sys().B(i)) + "\r\n";
    EXPECT_EQ(out, expected);
    // Each matrix line is 72 characters before CR LF and ends in a blank.
    for (int i = 0; i < 3; ++i) {
        const std::string line = out.substr(static_cast<std::size_t>(74 * i), 74);
        EXPECT_EQ(line.substr(72), "\r\n");
        EXPECT_EQ(line[71], ' ');
    }
    EXPECT_EQ(out.substr(74, 24), "-0.00000000000000E+0000 ");
    EXPECT_EQ(out.substr(74 + 48, 24), "                   -Inf ");
}

// The listing after elimination shows the residue below the diagonal as it
// was left, not a forced zero.
TEST_F(ListingsTest, ReducedSystemShowsItsResidues) {
    fill({{13, 1}, {7, 1}}, {14, 8});
    // What elimination leaves for this system: no exchange, row 2 reduced.
    forwardEliminate(sys());
    listMatrix(sys());
    writeText(consoleWriter, u"");
    endLine(consoleWriter);
    listVector(sys(), sys().B);
    EXPECT_EQ(output(), " 1.30000000000000E+0001  1.00000000000000E+0000 \r\n"
                        "-4.33680868994202E-0019  4.61538461538462E-0001 \r\n"
                        "\r\n"
                        " 1.40000000000000E+0001\r\n"
                        " 4.61538461538462E-0001\r\n");
}

TEST_F(ListingsTest, NoOrderNoListing) {
    for (int n : {0, -1}) {
        sys().n = n;
        listMatrix(sys());
        listVector(sys(), sys().X);
    }
    EXPECT_EQ(output(), "");
}

// On a console every statement is handed on at its end: each matrix entry
// with its blank, each row's line end, each vector line.
TEST_F(ListingsTest, OnAConsoleEachStatementReachesTheDeviceAtItsEnd) {
    fake::console().outputKind = HandleKind::CharacterDevice;
    fill({{1, 2}, {3, 4}}, {5, 6});
    listMatrix(sys());
    listVector(sys(), sys().B);
    const std::vector<std::string> expected = {real(1) + " ",    real(2) + " ",   "\r\n",
                                               real(3) + " ",    real(4) + " ",   "\r\n",
                                               real(5) + "\r\n", real(6) + "\r\n"};
    EXPECT_EQ(fake::console().writesTo(StdStream::Output), expected);
}

// A refused write is reported by the check after its statement: the listing
// ends there, and what was handed on before stays written.
TEST_F(ListingsTest, AFailedWriteEndsTheListingAtItsStatement) {
    struct Case {
        bool matrix;
        int refusedWrite;
        std::size_t writtenBefore; // statements handed on before the refused one
    } cases[] = {{true, 1, 0}, {true, 2, 1}, {true, 3, 2}, {true, 5, 4}, {false, 2, 1}};
    for (const Case& c : cases) {
        SetUp();
        fake::console().outputKind = HandleKind::CharacterDevice;
        fake::console().refuseWrite = c.refusedWrite;
        fill({{1, 2}, {3, 4}}, {5, 6});
        auto fault = testing::faultRaisedBy(
            [&] { c.matrix ? listMatrix(sys()) : listVector(sys(), sys().B); });
        ASSERT_TRUE(fault.has_value()) << "refused write " << c.refusedWrite;
        EXPECT_EQ(*fault, "EInOutError");
        EXPECT_EQ(pendingIoError, 0) << "the check clears the code it reports";
        const auto writes = fake::console().writesTo(StdStream::Output);
        EXPECT_EQ(writes.size(), c.writtenBefore + 1) << "nothing is tried after the refused write";
        for (std::size_t k = 0; k < c.writtenBefore; ++k)
            EXPECT_EQ(fake::console().calls[k].error, 0);
    }
}

} // namespace
} // namespace gauss
