#include "textio/console_reader.h"

#include <cstring>

#include "textio/byte_words.h"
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

// Makes an untaken byte available at r.position, opening the stream and
// fetching a block first when needed; that byte may be the mark 26. False
// when the stream cannot be opened or the fetch fails: the request ends there.
// A fetch happens only once every byte of the block has been taken.
bool available(ConsoleReader& r) {
    if (!r.open) {
        const platform::Handle handle = platform::standardHandle(platform::StdStream::Input);
        if (handle == platform::InvalidHandle) {
            setPendingIoError(IoInputNotOpen, IoCodeOrigin::Program);
            return false;
        }
        r.handle = handle;
        r.open = true;
    }
    if (r.position < r.count) return true;
    const platform::ReadResult got = platform::readBytes(r.handle, r.block, ReaderBlockSize);
    r.position = 0;
    if (got.error != 0) {
        // This request ends here; the next one fetches again.
        r.count = 0;
        setPendingIoError(got.error, IoCodeOrigin::System);
        return false;
    }
    if (got.count <= 0) {
        // Nothing more will come: the mark makes the end permanent without
        // another fetch, since it is never taken.
        r.block[0] = EndOfInputMark;
        r.count = 1;
        return true;
    }
    r.count = got.count <= ReaderBlockSize ? got.count : ReaderBlockSize;
    return true;
}

// Drops blanks; true at end of input, false with a token byte next.
bool skipBlanks(ConsoleReader& r) {
    for (;;) {
        if (!available(r)) return true;
        for (; r.position < r.count; ++r.position) {
            const std::uint8_t b = r.block[r.position];
            if (b == EndOfInputMark) return true;
            if (!isBlank(b)) return false;
        }
    }
}

// Copies the bytes of block[at..stop) into out up to the first one up to 32
// (a blank or the mark), and returns where that one is, or stop: eight bytes
// at a time while eight remain, then one at a time. No byte at or past stop
// is read; out has room for stop - at bytes, and the bytes put there past
// the token's end are no part of it.
std::int32_t copyToken(const std::uint8_t* block, std::int32_t at, std::int32_t stop,
                       std::uint8_t* out) {
    for (; stop - at >= 8; at += 8, out += 8) {
        const std::uint64_t w = loadEight(block + at);
        std::memcpy(out, block + at, 8);
        const std::uint64_t ends = bytesBelow(w, 33);
        if (ends != 0) return at + firstFlagged(ends);
    }
    for (; at < stop && block[at] > 32; ++at)
        *out++ = block[at];
    return at;
}

// Collects up to limit token bytes; a longer run is cut and its rest stays
// in the stream, as do the blank or the mark that end a token. No fetch is
// made for a token that has reached its limit.
std::int32_t collectToken(ConsoleReader& r, std::uint8_t* token, std::int32_t limit) {
    std::int32_t length = 0;
    while (length < limit && available(r)) {
        const std::int32_t at = r.position;
        const std::int32_t stop = r.count - at < limit - length ? r.count : at + (limit - length);
        const std::int32_t end = copyToken(r.block, at, stop, token + length);
        length += end - at;
        r.position = end;
        if (end < stop) break;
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
    // The line ends at LF, so at CR LF too; a lone CR is part of the line.
    // The mark, at the end of input, stays where it is.
    while (available(r)) {
        std::int32_t at = r.position;
        const std::int32_t count = r.count;
        // Past the first byte (most often the line's end itself), eight bytes
        // at a time up to the eight that hold the first LF or mark.
        if (r.block[at] != 10 && r.block[at] != EndOfInputMark) {
            for (++at; count - at >= 8; at += 8) {
                const std::uint64_t w = loadEight(r.block + at);
                if ((bytesEqual(w, 10) | bytesEqual(w, EndOfInputMark)) != 0) break;
            }
        }
        for (; at < count; ++at) {
            const std::uint8_t b = r.block[at];
            if (b == EndOfInputMark) {
                r.position = at;
                return;
            }
            if (b == 10) {
                r.position = at + 1;
                return;
            }
        }
        r.position = at;
    }
}

} // namespace gauss
