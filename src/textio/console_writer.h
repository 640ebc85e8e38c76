// The standard-output text stream. Bytes gather in a 128-byte buffer and are
// handed to the system when the buffer is exactly full, at each statement end
// when standard output is a character device, at writeOutBuffer and at close.
// Every line ends in CR LF. Failures go only into pendingIoError.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/platform.h"
#include "textio/decimal_text.h"

namespace gauss {

inline constexpr int WriterBufferSize = 128;

struct ConsoleWriter {
    bool open;
    bool handOnAtStatementEnd; // standard output is a character device
    platform::Handle handle;
    std::int32_t fill; // bytes waiting in buffer, 0..127 between calls
    std::uint8_t buffer[WriterBufferSize];
};

// The one writer, bound to standard output; closed until first used.
extern ConsoleWriter consoleWriter;

void writeText(ConsoleWriter& w, const char16_t* text); // null or empty appends nothing
void writeInteger(ConsoleWriter& w, std::int32_t value);
// writeChar, endStatement and takeBuilt: each is called once an entry of a
// listing, so their common cases are here, inline, and the rest out of line.
void writeCharByConversion(ConsoleWriter& w, char16_t ch);
void writeOutBuffer(ConsoleWriter& w);
inline void writeChar(ConsoleWriter& w, char16_t ch) {
    if (w.open && ch < 0x80) {
        // ASCII, NUL included, is its own byte; the buffer has room for one
        // byte between calls, and is handed on when that fills it.
        w.buffer[w.fill++] = static_cast<std::uint8_t>(ch);
        if (w.fill == WriterBufferSize) writeOutBuffer(w);
        return;
    }
    writeCharByConversion(w, ch);
}
// Appends bytes that are already ASCII text (the real text form).
void writeAscii(ConsoleWriter& w, const char* text, std::int32_t length);
// An item of exactly length ASCII bytes may be built in place: roomFor gives
// the buffer's free part when the stream is open and has room for all of it,
// and takeBuilt then appends the bytes put there. Otherwise roomFor gives null
// and the item goes through writeAscii.
inline char* roomFor(ConsoleWriter& w, std::int32_t length) {
    return w.open && WriterBufferSize - w.fill >= length
               ? reinterpret_cast<char*>(w.buffer + w.fill)
               : nullptr;
}
inline void takeBuilt(ConsoleWriter& w, std::int32_t length) {
    w.fill += length;
    if (w.fill == WriterBufferSize) writeOutBuffer(w);
}
void endLine(ConsoleWriter& w);
// writeLine's items one by one.
void writeLineByItems(ConsoleWriter& w, const char* head, std::int32_t headLength,
                      const std::int32_t* values, std::int32_t count, const char* tail,
                      std::int32_t tailLength);
inline void endStatement(ConsoleWriter& w) {
    if (w.open && w.handOnAtStatementEnd) writeOutBuffer(w);
}
void close(ConsoleWriter& w);

// A line of ready-made ASCII text and decimal integers: head, each of the
// count values, tail and the line end, the items writeAscii(head),
// writeInteger for each value, writeAscii(tail) and endLine. A line that fits
// in the buffer's free part is built there in one piece: no hand-over can fall
// inside it, so the bytes and the points where they are handed over are those
// of the items one by one, the way any other line takes.
template <std::size_t HeadSize, std::size_t TailSize>
void writeLine(ConsoleWriter& w, const char (&head)[HeadSize], const std::int32_t* values,
               std::int32_t count, const char (&tail)[TailSize]) {
    constexpr std::int32_t headLength = HeadSize - 1, tailLength = TailSize - 1;
    // The longest such line: each integer at most its text's capacity less
    // the NUL, and CR LF. Each NUL that decimalText puts after its digits
    // lands inside that room, on a byte the next item overwrites.
    const std::int32_t longest = headLength + count * (DecimalTextCapacity - 1) + tailLength + 2;
    if (char* at = roomFor(w, longest)) {
        char* const start = at;
        std::memcpy(at, head, headLength);
        at += headLength;
        for (std::int32_t k = 0; k < count; ++k)
            at += decimalText(values[k], at);
        std::memcpy(at, tail, tailLength);
        at += tailLength;
        at[0] = 13;
        at[1] = 10;
        takeBuilt(w, static_cast<std::int32_t>(at + 2 - start));
        endStatement(w);
        return;
    }
    writeLineByItems(w, head, headLength, values, count, tail, tailLength);
}

} // namespace gauss
