// The output stream over the fake platform: which bytes, and exactly when
// they are handed to the system.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "support/fake_platform.h"
#include "textio/console_writer.h"
#include "textio/io_error.h"
#include "textio/real_text.h"

namespace gauss {
namespace {

using platform::HandleKind;
using platform::StdStream;

// The fake console and the pending error code are global and outlive a test, so SetUp clears them;
// the writer is a member and comes fresh with each fixture object. Tests that loop over cases have
// to reset all three by hand.
struct ConsoleWriterTest : ::testing::Test {
    ConsoleWriter w{};
    void SetUp() override {
        fake::reset();
        pendingIoError = 0;
    }
    static fake::Console& sys() { return fake::console(); }
    // The hand-overs to standard output, one string per call, so that tests can check where the
    // blocks were cut; sys().output only shows the joined bytes.
    static std::vector<std::string> writes() { return sys().writesTo(StdStream::Output); }
};

std::u16string repeated(char16_t c, int count) {
    return std::u16string(static_cast<std::size_t>(count), c);
}

TEST_F(ConsoleWriterTest, ItemsBecomeTheirBytesWithCrLfLineEnds) {
    struct Case {
        int value;
        const char* text;
    } cases[] = {{0, "0"},
                 {12, "12"},
                 {-45, "-45"},
                 {INT_MAX, "2147483647"},
                 {INT_MIN, "-2147483648"},
                 {-1, "-1"},
                 {1000000, "1000000"},
                 {9, "9"},
                 {10, "10"},
                 {99, "99"},
                 {100, "100"},
                 {-101, "-101"},
                 {999999999, "999999999"},
                 {1000000000, "1000000000"},
                 {-1000000009, "-1000000009"}};
    std::string expected;
    for (const Case& c : cases) {
        writeInteger(w, c.value);
        expected += c.text;
    }
    writeText(w, u"Entre com A");
    writeInteger(w, 1);
    writeInteger(w, 2);
    writeText(w, u": ");
    // Null and empty texts add no bytes: in the expected string the ": " is followed directly by
    // the space of writeChar.
    writeText(w, nullptr);
    writeText(w, u"");
    writeChar(w, u' ');
    writeAscii(w, "1.5E+0000", 9);
    writeText(w, u"\u00e7\u4e2d"); // beyond ASCII: the code page's replacement
    endLine(w);
    writeText(w, u"");
    endLine(w);
    expected += "Entre com A12:  1.5E+0000??\r\n\r\n";
    // The integers take 78 bytes and the rest 31, 109 in all. A case added above must keep the
    // total under 128, or a block goes out early and this check and the count of one write after
    // close fail.
    EXPECT_TRUE(writes().empty()) << "nothing is handed on before the buffer fills";
    close(w);
    EXPECT_EQ(sys().output, expected);
    EXPECT_EQ(writes().size(), 1u);
    EXPECT_EQ(pendingIoError, 0);
}

TEST_F(ConsoleWriterTest, FileOrPipeGetsFullBlocksAndTheRestOnlyWhenAsked) {
    sys().outputKind = HandleKind::Other;
    const std::u16string text = repeated(u'a', 127);
    writeText(w, text.c_str());
    // On a file or pipe the end of a statement leaves the 127 bytes waiting. If it handed them on,
    // the first block below would lack the CR.
    endStatement(w);
    endLine(w); // 129 bytes now: one full block handed on, one byte waits
    ASSERT_EQ(writes().size(), 1u);
    EXPECT_EQ(writes()[0], std::string(127, 'a') + "\r");
    writeOutBuffer(w);
    writeOutBuffer(w); // an empty buffer is not handed on
    ASSERT_EQ(writes().size(), 2u);
    EXPECT_EQ(writes()[1], "\n");
    // One item spanning several blocks.
    writeText(w, repeated(u'b', 300).c_str());
    // The buffer was empty before this item, so 300 bytes split into 128 + 128 + 44, and the last
    // 44 wait for close.
    ASSERT_EQ(writes().size(), 4u);
    EXPECT_EQ(writes()[2].size(), 128u);
    EXPECT_EQ(writes()[3].size(), 128u);
    close(w);
    ASSERT_EQ(writes().size(), 5u);
    EXPECT_EQ(writes()[4], std::string(44, 'b'));
    EXPECT_EQ(pendingIoError, 0);
}

// Every kind of item after every fill from 100 bytes to a full buffer less
// one, so that each one ends before, exactly at and beyond the buffer's end.
struct BoundaryItem {
    const char* name;
    // A plain function pointer: the lambdas in the table capture nothing and reach the stream only
    // through their argument.
    void (*write)(ConsoleWriter&);
    std::string bytes;
};
// Both boundary tests run over this table. They expect at most one full block per item, so a new
// row may have at most 128 bytes: 127 of padding and 129 more would fill the buffer twice.
const BoundaryItem boundaryItems[] = {
    {"real", [](ConsoleWriter& w) { writeReal(w, extendDouble(-1.5)); }, "-1.50000000000000E+0000"},
    {"integer", [](ConsoleWriter& w) { writeInteger(w, INT_MIN); }, "-2147483648"},
    {"one-digit integer", [](ConsoleWriter& w) { writeInteger(w, 7); }, "7"},
    {"text", [](ConsoleWriter& w) { writeText(w, u"Entre com A"); }, "Entre com A"},
    {"text beyond ASCII", [](ConsoleWriter& w) { writeText(w, u"ab\u00e7cd"); }, "ab?cd"},
    {"ASCII", [](ConsoleWriter& w) { writeAscii(w, "0123456789", 10); }, "0123456789"},
    {"character", [](ConsoleWriter& w) { writeChar(w, u'x'); }, "x"},
    {"line end", [](ConsoleWriter& w) { endLine(w); }, "\r\n"},
};

TEST_F(ConsoleWriterTest, ItemsAtTheBufferEndGoOutInFullBlocks) {
    for (const BoundaryItem& item : boundaryItems) {
        for (int fill = 100; fill < WriterBufferSize; ++fill) {
            SCOPED_TRACE(std::string(item.name) + " after " + std::to_string(fill));
            fake::reset();
            sys().outputKind = HandleKind::Other;
            // A new writer for each fill, so that the padding starts at the beginning of an empty
            // buffer and fill is the exact position of the item's first byte.
            w = ConsoleWriter{};
            const std::string padding(static_cast<std::size_t>(fill), '.');
            writeAscii(w, padding.c_str(), fill);
            item.write(w);
            const std::string expected = padding + item.bytes;
            // Whatever has been handed on so far is exactly one full block.
            const bool filled = expected.size() >= WriterBufferSize;
            // Counted before close, which would add the remainder as another write. A buffer that
            // is exactly full has already gone out: the 23-byte real after 105 bytes makes 128 and
            // one write, after 104 bytes it makes 127 and none.
            ASSERT_EQ(writes().size(), filled ? 1u : 0u);
            if (filled) {
                EXPECT_EQ(writes()[0], expected.substr(0, WriterBufferSize));
            }
            close(w);
            EXPECT_EQ(sys().output, expected);
            EXPECT_EQ(pendingIoError, 0);
        }
    }
}

TEST_F(ConsoleWriterTest, RefusalAtTheBufferEndLosesTheRestOfThatItemOnly) {
    for (const BoundaryItem& item : boundaryItems) {
        for (int fill = 100; fill < WriterBufferSize; ++fill) {
            SCOPED_TRACE(std::string(item.name) + " after " + std::to_string(fill));
            fake::reset();
            sys().outputKind = HandleKind::Other;
            // Only the first hand-over is refused, whether it comes from a full buffer or from
            // close.
            sys().refuseWrite = 1;
            sys().refuseWriteCode = 28;
            pendingIoError = 0;
            w = ConsoleWriter{};
            const std::string padding(static_cast<std::size_t>(fill), '.');
            writeAscii(w, padding.c_str(), fill);
            item.write(w);
            const bool filled = padding.size() + item.bytes.size() >= WriterBufferSize;
            // The refused block is the padding and the item's first bytes; the
            // item's other bytes go with it, the next item is written.
            writeAscii(w, "Z", 1);
            close(w);
            ASSERT_FALSE(sys().calls.empty());
            EXPECT_EQ(sys().calls[0].error, 28);
            // If the item filled the buffer, the refused block is gone and "Z" goes out alone at
            // close. If not, padding, item and "Z" are still together in the first hand-over, and
            // nothing is written.
            EXPECT_EQ(sys().output, filled ? "Z" : "");
            // The code stays pending even where the later write of "Z" succeeds: success does not
            // clear it.
            EXPECT_EQ(pendingIoError, 28);
        }
    }
}

// A line of ready-made text and integers, after every fill of the buffer, on
// a file and on a character device, with and without a refused first write.
// The expected hand-overs come from a model of the items one by one: a block
// goes out when the 128th byte is put, at the statement's end on a device,
// and a refused block takes the rest of the item that filled it with it.
struct LineCase {
    const char* name;
    void (*write)(ConsoleWriter&);
    std::vector<std::string> items; // head, each integer, tail, line end
};
const LineCase lineCases[] = {
    {"element",
     [](ConsoleWriter& w) {
         const std::int32_t v[2] = {50, 7};
         writeLine(w, "Entre com A", v, 2, ": ");
     },
     {"Entre com A", "50", "7", ": ", "\r\n"}},
    {"widest integers",
     [](ConsoleWriter& w) {
         const std::int32_t v[2] = {INT_MIN, INT_MAX};
         writeLine(w, "Entre com A", v, 2, ": ");
     },
     {"Entre com A", "-2147483648", "2147483647", ": ", "\r\n"}},
    {"one integer",
     [](ConsoleWriter& w) {
         const std::int32_t v = -9;
         writeLine(w, "Entre com B", &v, 1, ": ");
     },
     {"Entre com B", "-9", ": ", "\r\n"}},
    {"text alone",
     [](ConsoleWriter& w) { writeLine(w, "X:", nullptr, 0, ""); },
     {"X:", "", "\r\n"}},
};

struct ModelResult {
    std::vector<std::string> writes; // as offered, refused ones included
    std::string output;              // what got through
};

ModelResult modelLine(int fill, const std::vector<std::string>& items, bool device,
                      bool refuseFirst) {
    ModelResult m;
    std::string buffer(static_cast<std::size_t>(fill), '.');
    auto handOver = [&] {
        if (buffer.empty()) return true;
        const bool refused = refuseFirst && m.writes.empty();
        m.writes.push_back(buffer);
        if (!refused) m.output += buffer;
        buffer.clear();
        return !refused;
    };
    for (const std::string& item : items) {
        for (char c : item) {
            buffer += c;
            if (buffer.size() == WriterBufferSize && !handOver()) break;
        }
    }
    if (device) handOver();
    buffer += 'Z'; // the next statement's item
    handOver();
    return m;
}

TEST_F(ConsoleWriterTest, LineOfReadyMadeTextKeepsTheItemsHandOversAtEveryFill) {
    for (const LineCase& line : lineCases) {
        for (bool device : {false, true}) {
            for (bool refuse : {false, true}) {
                for (int fill = 0; fill < WriterBufferSize; ++fill) {
                    SCOPED_TRACE(std::string(line.name) + (device ? ", device" : ", file") +
                                 (refuse ? ", refused" : "") + " after " + std::to_string(fill));
                    fake::reset();
                    sys().outputKind = HandleKind::Other;
                    sys().refuseWrite = refuse ? 1 : 0;
                    pendingIoError = 0;
                    w = ConsoleWriter{};
                    // The fill is put while the stream is a file, so that none of it
                    // goes out before the line; then the device's hand-on is switched on.
                    const std::string padding(static_cast<std::size_t>(fill), '.');
                    writeAscii(w, padding.c_str(), fill);
                    w.handOnAtStatementEnd = device;
                    line.write(w);
                    writeAscii(w, "Z", 1);
                    writeOutBuffer(w);
                    const ModelResult m = modelLine(fill, line.items, device, refuse);
                    std::vector<std::size_t> offered, modelled;
                    for (const fake::Call& c : sys().calls)
                        offered.push_back(static_cast<std::size_t>(c.capacity));
                    for (const std::string& b : m.writes)
                        modelled.push_back(b.size());
                    EXPECT_EQ(offered, modelled);
                    EXPECT_EQ(sys().output, m.output);
                    EXPECT_EQ(pendingIoError, refuse && sys().outputWrites > 0 ? 28 : 0);
                }
            }
        }
    }
}

TEST_F(ConsoleWriterTest, LineOfReadyMadeTextOpensTheStreamAsItsItemsWould) {
    sys().outputMissing = true;
    const std::int32_t v[2] = {1, 2};
    writeLine(w, "Entre com A", v, 2, ": ");
    EXPECT_EQ(pendingIoError, IoOutputNotOpen);
    EXPECT_FALSE(w.open);
    sys().outputMissing = false;
    pendingIoError = 0;
    writeLine(w, "Entre com A", v, 2, ": ");
    close(w);
    EXPECT_EQ(sys().output, "Entre com A12: \r\n");
    EXPECT_EQ(pendingIoError, 0);
}

TEST_F(ConsoleWriterTest, CharacterDeviceGetsEveryStatementAtItsEnd) {
    sys().outputKind = HandleKind::CharacterDevice;
    // Ending a statement does not open the stream; the first item does that.
    endStatement(w); // not open yet: nothing at all, no error
    EXPECT_FALSE(w.open);
    writeText(w, u"Entre com a ordem da matriz A: ");
    endLine(w);
    writeAscii(w, " 1.0", 4);
    writeChar(w, u' ');
    endStatement(w);
    // The buffer is already empty here, so the second call adds no write. The line end above did
    // hand its text on, while writeAscii and writeChar only filled the buffer.
    endStatement(w);
    EXPECT_EQ(writes(), (std::vector<std::string>{"Entre com a ordem da matriz A: \r\n", " 1.0 "}));
    close(w);
    EXPECT_EQ(writes().size(), 2u);
    EXPECT_EQ(pendingIoError, 0);
}

TEST_F(ConsoleWriterTest, RefusedHandOverLosesBufferAndRestOfItemButNotLaterItems) {
    sys().refuseWrite = 1;
    sys().refuseWriteCode = 28;
    writeText(w, repeated(u'a', 100).c_str());
    writeText(w, repeated(u'b', 60).c_str()); // fills at the 28th b; the other 32 are lost
    EXPECT_EQ(pendingIoError, 28);
    EXPECT_EQ(pendingIoErrorOrigin, IoCodeOrigin::System);
    writeInteger(w, 42);
    endLine(w);
    writeOutBuffer(w);
    // The refused block is not kept for another try: no a or b appears before the later items.
    EXPECT_EQ(sys().output, "42\r\n");
    // One refused call of a full block, then the later items.
    ASSERT_EQ(sys().calls.size(), 2u);
    EXPECT_EQ(sys().calls[0].capacity, 128);
    EXPECT_EQ(sys().calls[0].error, 28);
    EXPECT_EQ(sys().calls[1].bytes, "42\r\n");
}

TEST_F(ConsoleWriterTest, RefusalOnCharacterDeviceAndAtClose) {
    sys().outputKind = HandleKind::CharacterDevice;
    sys().refuseWrite = 2;
    sys().refuseWriteCode = 32;
    // The second hand-over is "two" with its line end, five bytes, of which three get through.
    sys().refusedWriteKeeps = 3; // what got through before the refusal stays written
    writeText(w, u"one");
    endLine(w);
    EXPECT_EQ(pendingIoError, 0);
    writeText(w, u"two");
    endLine(w);
    EXPECT_EQ(pendingIoError, 32);
    EXPECT_EQ(pendingIoErrorOrigin, IoCodeOrigin::System);
    // Cleared so that the check after close shows that this last hand-over stored no code of its
    // own.
    pendingIoError = 0;
    writeText(w, u"three");
    close(w);
    // The lost line end is not sent again, so "three" follows "two" directly.
    EXPECT_EQ(sys().output, "one\r\ntwothree");
    EXPECT_EQ(pendingIoError, 0);
    // A later code replaces an earlier one.
    sys().refuseLaterWrites = true;
    sys().refuseWriteCode = 5;
    // The writer still takes items after close; this one reaches the system and is refused there.
    writeText(w, u"x");
    writeOutBuffer(w);
    EXPECT_EQ(pendingIoError, 5);
    EXPECT_EQ(pendingIoErrorOrigin, IoCodeOrigin::System);
}

TEST_F(ConsoleWriterTest, StandardOutputThatCannotBeOpenedStores105AndIsTriedAgain) {
    for (bool missing : {true, false}) {
        SCOPED_TRACE(missing ? "no handle" : "kind unknown");
        // gtest calls SetUp once per test, so the second pass has to repeat it to drop the first
        // pass's settings and counts.
        SetUp();
        w = ConsoleWriter{};
        if (missing)
            sys().outputMissing = true;
        else
            sys().outputKind = HandleKind::Unknown;
        writeText(w, u"lost");
        EXPECT_EQ(pendingIoError, IoOutputNotOpen);
        EXPECT_EQ(pendingIoErrorOrigin, IoCodeOrigin::Program);
        pendingIoError = 0;
        // The second item tries to open the stream again and stores the code anew, which is why it
        // was cleared just before.
        endLine(w);
        EXPECT_EQ(pendingIoError, IoOutputNotOpen);
        EXPECT_EQ(pendingIoErrorOrigin, IoCodeOrigin::Program);
        EXPECT_FALSE(w.open);
        // Without a handle there is nothing to give back. A handle of unknown kind is released at
        // each of the two failed tries, so that retrying does not pile up handles.
        EXPECT_EQ(sys().releasedHandles, missing ? 0 : 2);
        // Once the stream can be opened, the next item opens it.
        sys().outputMissing = false;
        sys().outputKind = HandleKind::Other;
        pendingIoError = 0;
        writeText(w, u"kept");
        close(w);
        // The text and line end that met the closed stream were dropped, not buffered for the
        // later opening.
        EXPECT_EQ(sys().output, "kept");
        EXPECT_EQ(pendingIoError, 0);
    }
}

TEST_F(ConsoleWriterTest, WriteOutBufferAndCloseBeforeOpenDoNothing) {
    writeOutBuffer(w);
    close(w);
    // Neither call opens the stream or hands on an empty block.
    EXPECT_EQ(sys().calls.size(), 0u);
    EXPECT_EQ(pendingIoError, 0);
}

} // namespace
} // namespace gauss
