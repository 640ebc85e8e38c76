// The input stream over the fake platform: byte classes, fetches, the end of
// input, token limits and the line discard.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "arith/extended.h"
#include "support/fake_platform.h"
#include "textio/console_reader.h"
#include "textio/io_error.h"

namespace gauss {
namespace {

using platform::StdStream;

struct ConsoleReaderTest : ::testing::Test {
    ConsoleReader r{};
    void SetUp() override {
        fake::reset();
        pendingIoError = 0;
    }
    void feed(const std::string& bytes, std::int32_t fetchLimit = 1 << 30) {
        r = ConsoleReader{};
        fake::reset();
        fake::console().input = bytes;
        fake::console().fetchLimit = fetchLimit;
        pendingIoError = 0;
    }
    static fake::Console& sys() { return fake::console(); }
};

double realValue(Extended x) {
    ArithFlags flags = 0;
    return storeDouble(x, flags);
}

TEST_F(ConsoleReaderTest, EveryBlankByteSeparatesTokensAndLineEndsAreBlanks) {
    for (int b = 0; b <= 32; ++b) {
        if (b == 26) continue;
        SCOPED_TRACE(b);
        feed(std::string("12") + static_cast<char>(b) + "34" + static_cast<char>(b));
        EXPECT_EQ(readInteger(r), 12);
        EXPECT_EQ(readInteger(r), 34);
        EXPECT_EQ(readInteger(r), 0);
        EXPECT_EQ(pendingIoError, 0);
    }
    // Empty lines never complete a read.
    feed("\r\n\n\n \t\r\n  7\n");
    EXPECT_EQ(readInteger(r), 7);
}

TEST_F(ConsoleReaderTest, EveryOtherByteIsPartOfTheToken) {
    // A byte that cannot stand in a number, right after a digit, fails the
    // whole token: it was taken into it, not treated as a separator.
    for (int b = 33; b <= 255; ++b) {
        if (b >= '0' && b <= '9') continue;
        SCOPED_TRACE(b);
        feed(std::string("1") + static_cast<char>(b) + "0");
        readInteger(r);
        EXPECT_EQ(pendingIoError, IoInvalidNumericInput);
        EXPECT_EQ(pendingIoErrorOrigin, IoCodeOrigin::Program);
        pendingIoError = 0;
        EXPECT_EQ(readInteger(r), 0) << "the token took all three bytes";
        EXPECT_EQ(pendingIoError, 0);
    }
}

TEST_F(ConsoleReaderTest, MarkTwentySixEndsInputForGoodWithoutBeingTaken) {
    feed("12\x1a"
         "34\n56\n");
    EXPECT_EQ(readInteger(r), 12);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(readInteger(r), 0);
        discardLine(r);
        EXPECT_TRUE(isZero(readReal(r)));
    }
    EXPECT_EQ(pendingIoError, 0);
    EXPECT_EQ(sys().reads, 1) << "nothing after the mark is fetched";
    EXPECT_EQ(r.position, 2) << "the mark stays where it is";
}

TEST_F(ConsoleReaderTest, FetchesAreOf128BytesAndOnlyWhenTheBlockIsUsedUp) {
    std::string input;
    for (int k = 0; k < 100; ++k)
        input += std::to_string(k) + "\n";
    feed(input);
    for (int k = 0; k < 100; ++k) {
        ASSERT_EQ(readInteger(r), k);
        discardLine(r);
    }
    EXPECT_EQ(readInteger(r), 0);
    // 290 bytes: three full-or-partial fetches, then one of no bytes.
    ASSERT_EQ(sys().reads, 4);
    for (const fake::Call& call : sys().calls)
        EXPECT_EQ(call.capacity, ReaderBlockSize);
    EXPECT_EQ(sys().calls[0].bytes.size(), 128u);
    EXPECT_EQ(sys().calls[2].bytes.size(), 290u - 256u);
    EXPECT_EQ(sys().calls[3].bytes.size(), 0u);
    EXPECT_EQ(readInteger(r), 0);
    EXPECT_EQ(sys().reads, 4) << "the end of input is permanent";
}

TEST_F(ConsoleReaderTest, TokenSplitBetweenFetchesIsOneToken) {
    for (std::int32_t limit : {1, 2, 3}) {
        SCOPED_TRACE(limit);
        feed("  -2147483648\r\n2147483647", limit);
        EXPECT_EQ(readInteger(r), INT32_MIN);
        discardLine(r);
        EXPECT_EQ(readInteger(r), INT32_MAX);
        EXPECT_EQ(pendingIoError, 0);
    }
}

TEST_F(ConsoleReaderTest, TokensAndLineEndsAtEveryPlaceAroundTheBlockEnd) {
    for (int at = 100; at <= ReaderBlockSize; ++at) {
        SCOPED_TRACE(at);
        const std::string blanks(static_cast<std::size_t>(at), ' ');
        // The token starts at byte `at`; its line end and the next line
        // follow, on either side of the end of the first block.
        feed(blanks + "-12.5e1\r\n3\n");
        EXPECT_EQ(realValue(readReal(r)), -125.0);
        discardLine(r);
        EXPECT_EQ(realValue(readReal(r)), 3.0);
        feed(blanks + "$7fffFFFF \n-2147483648\n");
        EXPECT_EQ(readInteger(r), INT32_MAX);
        discardLine(r);
        EXPECT_EQ(readInteger(r), INT32_MIN);
        EXPECT_EQ(pendingIoError, 0);
    }
}

TEST_F(ConsoleReaderTest, TokenCutAtItsLimitFetchesNoFurther) {
    // 32 zeros and a 9 from byte `at` on: the cut token ends at byte at + 32,
    // and the block is fetched again only when the token itself needs it.
    for (int at = 90; at < ReaderBlockSize; ++at) {
        SCOPED_TRACE(at);
        feed(std::string(static_cast<std::size_t>(at), ' ') + std::string(32, '0') + "9\n5\n");
        EXPECT_EQ(readInteger(r), 0);
        EXPECT_EQ(sys().reads, at + IntegerTokenLimit > ReaderBlockSize ? 2 : 1);
        discardLine(r);
        EXPECT_EQ(readInteger(r), 5);
        EXPECT_EQ(pendingIoError, 0);
    }
}

TEST_F(ConsoleReaderTest, TokensAreCutAtTheirLimitAndTheRestStaysForTheDiscard) {
    // 32 zeros then 1: only the zeros are converted.
    feed(std::string(32, '0') + "1\n5\n");
    EXPECT_EQ(readInteger(r), 0);
    EXPECT_EQ(pendingIoError, 0);
    discardLine(r);
    EXPECT_EQ(readInteger(r), 5);
    // 31 zeros and a 7 fill the limit exactly: all 32 bytes are converted.
    feed(std::string(31, '0') + "7\n");
    EXPECT_EQ(readInteger(r), 7);
    // Without the discard the rest of the run is the next token.
    feed(std::string(32, '0') + "17\n");
    EXPECT_EQ(readInteger(r), 0);
    EXPECT_EQ(readInteger(r), 17);
    // 1 and 64 zeros: the 1 and 63 zeros are converted, 1e63.
    feed("1" + std::string(64, '0') + " 3\n4\n");
    EXPECT_EQ(realValue(readReal(r)), 1e63);
    EXPECT_EQ(pendingIoError, 0);
    discardLine(r);
    EXPECT_EQ(realValue(readReal(r)), 4.0);
}

// The exact value of a digit string of at most 19 significant digits, as
// an extended number built here: the integer normalized into the significand.
Extended exactInteger(const std::string& digits) {
    std::uint64_t d = 0;
    for (char c : digits)
        d = d * 10 + static_cast<std::uint64_t>(c - '0');
    if (d == 0) return ExtendedZero;
    int shift = 0;
    while ((d << shift) >> 63 == 0)
        ++shift;
    return makeExtended(false, ExtendedBias + 63 - shift, d << shift);
}

// Tokens of every length up to beyond the limit, the first byte at every
// offset of a fetch, the fetches of every size around the eight bytes the
// reader scans at a time: each token is an integer behind leading zeros, so
// its value (of its first 64 bytes where it is cut) is exact; the rest of
// each line, blanks and other bytes, goes with the discard.
TEST_F(ConsoleReaderTest, TokensOfEveryLengthAtEveryOffsetOfEveryFetch) {
    for (std::int32_t fetch : {1, 7, 8, 9, 15, 16, 17, 127, 128}) {
        std::string input;
        std::vector<std::string> expected;
        std::uint64_t seed = 7;
        for (int length = 1; length <= 70; ++length) {
            for (int offset = 0; offset < 24; ++offset) {
                seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
                // Blanks in front: spaces, tabs, a CR, NUL; then the token.
                const char blanks[] = {' ', '\t', '\r', '\0', '\x1F', ' '};
                for (int k = 0; k < offset; ++k)
                    input += blanks[(seed >> (k % 40)) % 6];
                std::string token(static_cast<std::size_t>(length), '0');
                const std::string tail = std::to_string(seed % 1'000'000'007ULL);
                token.replace(token.size() - std::min(token.size(), tail.size()),
                              std::min(token.size(), tail.size()),
                              tail.substr(tail.size() - std::min(token.size(), tail.size())));
                input += token;
                expected.push_back(token.substr(0, RealTokenLimit));
                // The rest of the line: nothing, or a blank and blanks or other bytes.
                if (seed % 3 != 0) input += ' ';
                input += std::string(seed % 3 == 0 ? 0 : (seed >> 20) % 20, (seed & 1) ? 'x' : ' ');
                input += (seed >> 8) % 2 ? "\r\n" : "\n";
            }
        }
        feed(input, fetch);
        for (std::size_t k = 0; k < expected.size(); ++k) {
            const Extended got = readReal(r);
            discardLine(r);
            ASSERT_TRUE(identical(got, exactInteger(expected[k])))
                << "fetches of " << fetch << ", token " << k << " \"" << expected[k] << "\"";
            ASSERT_EQ(pendingIoError, 0) << "fetches of " << fetch << ", token " << k;
        }
        EXPECT_TRUE(identical(readReal(r), ExtendedZero));
    }
}

// A line's rest of every length, its LF (or the mark) at every place of the
// eight bytes the discard passes over at a time and of the fetch: the next
// token is the one after the LF; the mark stays and ends the input.
TEST_F(ConsoleReaderTest, DiscardFindsTheLineEndAtEveryPlace) {
    for (std::int32_t fetch : {3, 8, 13, 128}) {
        for (int rest = 0; rest <= 300; ++rest) {
            for (bool mark : {false, true}) {
                SCOPED_TRACE("fetches of " + std::to_string(fetch) + ", rest " +
                             std::to_string(rest) + (mark ? ", mark" : ""));
                std::string line = "1 ";
                for (int k = 0; k < rest; ++k)
                    line += static_cast<char>(k % 5 == 0 ? '\r' : k % 7 == 0 ? 9 : 'a' + k % 26);
                feed(line + (mark ? "\x1A" : "\n") + "2\n3\n", fetch);
                EXPECT_TRUE(identical(readReal(r), exactInteger("1")));
                discardLine(r);
                EXPECT_TRUE(identical(readReal(r), mark ? ExtendedZero : exactInteger("2")));
                discardLine(r);
                EXPECT_TRUE(identical(readReal(r), mark ? ExtendedZero : exactInteger("3")));
                EXPECT_EQ(pendingIoError, 0);
            }
        }
    }
}

TEST_F(ConsoleReaderTest, DiscardLineEndsOnlyAtLfOrCrLf) {
    struct Case {
        const char* input;
        int second; // the integer after readInteger, discardLine
    } cases[] = {
        {"3\n5", 5},     {"3\r\n5", 5},      {"3 junk 9\n5", 5}, {"3\r4\n5", 5},
        {"3\r\r\n5", 5}, {"3\r\r4\r\n5", 5}, {"3\r5", 0},        {"3\r", 0},
        {"3\n\r5", 5},   {"3\x1a\n5", 0},    {"3", 0},           {"3\r\x1a\n5", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.input)));
        feed(c.input);
        EXPECT_EQ(readInteger(r), 3);
        discardLine(r);
        EXPECT_EQ(readInteger(r), c.second);
        EXPECT_EQ(pendingIoError, 0);
    }
}

TEST_F(ConsoleReaderTest, EndOfInputGivesZeroAndStoresNothing) {
    for (const char* input : {"", "   \n\n",
                              "\x1a"
                              "5"}) {
        feed(input);
        EXPECT_EQ(readInteger(r), 0);
        discardLine(r);
        const Extended x = readReal(r);
        EXPECT_TRUE(isZero(x) && !signBit(x));
        discardLine(r);
        EXPECT_EQ(pendingIoError, 0);
    }
    feed("7"); // a last line without its line end
    EXPECT_EQ(readInteger(r), 7);
}

TEST_F(ConsoleReaderTest, BadTokensStore106) {
    for (const char* token : {"3,5", "1e3", "-.5", "+-1", "abc", "\x80"}) {
        SCOPED_TRACE(token);
        feed(std::string(token) + "\n");
        readInteger(r);
        EXPECT_EQ(pendingIoError, IoInvalidNumericInput);
        EXPECT_EQ(pendingIoErrorOrigin, IoCodeOrigin::Program);
    }
    for (const char* token : {"3,5", "+", "1e", "INF", "0x10", "1.2.3"}) {
        SCOPED_TRACE(token);
        feed(std::string(token) + "\n");
        readReal(r);
        EXPECT_EQ(pendingIoError, IoInvalidNumericInput);
        EXPECT_EQ(pendingIoErrorOrigin, IoCodeOrigin::Program);
    }
}

TEST_F(ConsoleReaderTest, StandardInputThatCannotBeOpenedStores104AndIsTriedAgain) {
    feed("8\n");
    sys().inputMissing = true;
    EXPECT_EQ(readInteger(r), 0);
    EXPECT_EQ(pendingIoError, IoInputNotOpen);
    EXPECT_EQ(pendingIoErrorOrigin, IoCodeOrigin::Program);
    pendingIoError = 0;
    discardLine(r);
    EXPECT_EQ(pendingIoError, IoInputNotOpen);
    EXPECT_EQ(pendingIoErrorOrigin, IoCodeOrigin::Program);
    sys().inputMissing = false;
    pendingIoError = 0;
    EXPECT_EQ(readInteger(r), 8);
    EXPECT_EQ(pendingIoError, 0);
}

TEST_F(ConsoleReaderTest, FailedFetchStoresItsCodeEndsThatRequestAndIsTriedAgain) {
    feed("12 34\n56\n", 3); // fetches "12 ", "34\n", "56\n"
    sys().refuseRead = 2;
    sys().refuseReadCode = 5;
    EXPECT_EQ(readInteger(r), 12);
    EXPECT_EQ(readInteger(r), 0) << "the failed fetch is end of input for its request";
    EXPECT_EQ(pendingIoError, 5);
    EXPECT_EQ(pendingIoErrorOrigin, IoCodeOrigin::System);
    pendingIoError = 0;
    EXPECT_EQ(readInteger(r), 34) << "nothing was lost: the next request fetches again";
    discardLine(r);
    EXPECT_EQ(readInteger(r), 56);
    EXPECT_EQ(pendingIoError, 0);
    // A failure in the middle of a token cuts it there.
    feed("123456\n", 2);
    sys().refuseRead = 2;
    EXPECT_EQ(readInteger(r), 12);
    EXPECT_EQ(pendingIoError, 5);
    EXPECT_EQ(pendingIoErrorOrigin, IoCodeOrigin::System);
}

} // namespace
} // namespace gauss
