#include "textio/console_reader.h"

#include "textio/io_error.h"
#include "textio/number_input.h"

namespace gauss {

// Zero-initialized: not open, empty block, no constructor at start-up.
ConsoleReader consoleReader;

namespace {

constexpr std::uint8_t EndOfInputMark = 26;

constexpr bool isBlank(std::uint8_t b) {
    return b <= 32 && b != EndOfInputMark;
}

// The next byte of input into b, or false at end of input. The mark 26 is
// never taken, so once it is next every later request stops at it too.
bool nextByte(ConsoleReader& r, std::uint8_t& b) {
    if (!r.open) {
        const platform::Handle handle = platform::standardHandle(platform::StdStream::Input);
        if (handle == platform::InvalidHandle) {
            setPendingIoError(IoInputNotOpen, IoCodeOrigin::Program);
            return false;
        }
        r.handle = handle;
        r.open = true;
    }
    for (;;) {
        if (r.position < r.count) {
            if (r.block[r.position] == EndOfInputMark) return false;
            b = r.block[r.position++];
            return true;
        }
        const platform::ReadResult got = platform::readBytes(r.handle, r.block, ReaderBlockSize);
        r.position = 0;
        if (got.error != 0) {
            // This request ends here; the next one fetches again.
            r.count = 0;
            setPendingIoError(got.error, IoCodeOrigin::System);
            return false;
        }
        if (got.count <= 0) {
            // Nothing more will come: the mark makes the end permanent
            // without another fetch.
            r.block[0] = EndOfInputMark;
            r.count = 1;
            return false;
        }
        r.count = got.count <= ReaderBlockSize ? got.count : ReaderBlockSize;
    }
}

// Steps back over the byte the last nextByte took; it is still in the block,
// since a fetch happens only once every byte of the block has been taken.
void unreadByte(ConsoleReader& r) {
    --r.position;
}

// Drops blanks; true at end of input, false with a token byte next.
bool skipBlanks(ConsoleReader& r) {
    std::uint8_t b;
    for (;;) {
        if (!nextByte(r, b)) return true;
        if (!isBlank(b)) {
            unreadByte(r);
            return false;
        }
    }
}

// Collects up to limit token bytes; a longer run is cut and its rest stays
// in the stream, as does the blank that ends a token.
std::int32_t collectToken(ConsoleReader& r, std::uint8_t* token, std::int32_t limit) {
    std::int32_t length = 0;
    std::uint8_t b;
    while (length < limit && nextByte(r, b)) {
        if (isBlank(b)) {
            unreadByte(r);
            break;
        }
        token[length++] = b;
    }
    return length;
}

} // namespace

std::int32_t readInteger(ConsoleReader& r) {
    if (skipBlanks(r)) return 0;
    std::uint8_t token[IntegerTokenLimit];
    const std::int32_t length = collectToken(r, token, IntegerTokenLimit);
    std::int32_t value = 0;
    if (!parseInteger(token, length, value))
        setPendingIoError(IoInvalidNumericInput, IoCodeOrigin::Program);
    return value;
}

Extended readReal(ConsoleReader& r) {
    if (skipBlanks(r)) return ExtendedZero;
    std::uint8_t token[RealTokenLimit];
    const std::int32_t length = collectToken(r, token, RealTokenLimit);
    Extended value = ExtendedZero;
    // The faulting form: an exponent that leaves the extended range ends the
    // run here, inside the read.
    if (!parseReal(token, length, value))
        setPendingIoError(IoInvalidNumericInput, IoCodeOrigin::Program);
    return value;
}

void discardLine(ConsoleReader& r) {
    std::uint8_t b;
    for (;;) {
        if (!nextByte(r, b) || b == 10) return;
        if (b == 13) {
            // Only CR LF ends the line here; a lone CR is part of it.
            if (!nextByte(r, b) || b == 10) return;
            unreadByte(r);
        }
    }
}

} // namespace gauss
