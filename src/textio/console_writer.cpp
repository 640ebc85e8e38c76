#include "textio/console_writer.h"

#include <cstddef>
#include <cstring>

#include "textio/decimal_text.h"
#include "textio/io_error.h"

namespace gauss {

// Zero-initialized: closed, empty buffer, no constructor at start-up.
ConsoleWriter consoleWriter;

namespace {

// Opens the stream on standard output if it is not open yet. A missing
// handle, or one whose kind the system cannot tell, leaves the stream closed
// with 105 pending; the next item tries again.
bool ensureOpen(ConsoleWriter& w) {
    if (w.open) return true;
    const platform::Handle handle = platform::standardHandle(platform::StdStream::Output);
    if (handle == platform::InvalidHandle) {
        setPendingIoError(IoOutputNotOpen, IoCodeOrigin::Program);
        return false;
    }
    const platform::HandleKind kind = platform::handleKind(handle);
    if (kind == platform::HandleKind::Unknown) {
        platform::releaseHandle(handle);
        setPendingIoError(IoOutputNotOpen, IoCodeOrigin::Program);
        return false;
    }
    w.handle = handle;
    w.handOnAtStatementEnd = kind == platform::HandleKind::CharacterDevice;
    w.open = true;
    return true;
}

// Passes the waiting bytes to the system in one call. The buffer is empty
// afterwards whatever the outcome; a refusal is recorded and reported false.
bool handOver(ConsoleWriter& w) {
    if (w.fill == 0) return true;
    const std::int32_t error = platform::writeBytes(w.handle, w.buffer, w.fill);
    w.fill = 0;
    if (error != 0) {
        setPendingIoError(error, IoCodeOrigin::System);
        return false;
    }
    return true;
}

// Appends one item's bytes, as much of them at a time as the buffer has room
// for. A full buffer is handed on at once; when that fails, the rest of the
// item is dropped with the buffer.
void appendBytes(ConsoleWriter& w, const std::uint8_t* bytes, std::int32_t length) {
    while (length > 0) {
        const std::int32_t room = WriterBufferSize - w.fill;
        const std::int32_t count = length < room ? length : room;
        std::memcpy(w.buffer + w.fill, bytes, static_cast<std::size_t>(count));
        w.fill += count;
        bytes += count;
        length -= count;
        if (w.fill == WriterBufferSize && !handOver(w)) return;
    }
}

// Bytes of one character in the text code page: ASCII is itself, anything
// else goes through the system's conversion (a surrogate pair as one unit).
std::int32_t convertCharacter(const char16_t* text, std::int32_t units, std::uint8_t* out,
                              std::int32_t capacity) {
    if (units == 1 && text[0] < 0x80) {
        out[0] = static_cast<std::uint8_t>(text[0]);
        return 1;
    }
    return platform::convertText(platform::CodePage::Text, text, units, out, capacity);
}

// A text item: converted character by character into the buffer, stopping
// where a failed hand-over loses the rest of it. A run of ASCII characters,
// each its own byte, goes straight into the buffer.
void appendText(ConsoleWriter& w, const char16_t* text) {
    for (std::int32_t i = 0;;) {
        // The ASCII run, up to the buffer's end at a time: a full buffer is
        // handed on before the next character.
        std::int32_t fill = w.fill;
        for (;;) {
            std::uint8_t* const out = w.buffer + fill;
            const char16_t* const run = text + i;
            const std::int32_t room = WriterBufferSize - fill;
            std::int32_t k = 0;
            for (; k < room && run[k] != 0 && run[k] < 0x80; ++k)
                out[k] = static_cast<std::uint8_t>(run[k]);
            fill += k;
            i += k;
            if (fill < WriterBufferSize) break;
            w.fill = fill;
            if (!handOver(w)) return;
            fill = 0;
        }
        w.fill = fill;
        if (text[i] == 0) return;
        std::int32_t units = 1;
        if (text[i] >= 0xD800 && text[i] < 0xDC00 && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
            units = 2;
        std::uint8_t bytes[16];
        const std::int32_t count = convertCharacter(text + i, units, bytes, sizeof bytes);
        i += units;
        for (std::int32_t k = 0; k < count; ++k) {
            w.buffer[w.fill++] = bytes[k];
            if (w.fill == WriterBufferSize && !handOver(w)) return;
        }
    }
}

} // namespace

void writeText(ConsoleWriter& w, const char16_t* text) {
    if (!ensureOpen(w) || text == nullptr) return;
    appendText(w, text);
}

void writeInteger(ConsoleWriter& w, std::int32_t value) {
    if (!ensureOpen(w)) return;
    if (WriterBufferSize - w.fill >= DecimalTextCapacity) {
        // Room for the longest text and its NUL, which lies past the item.
        w.fill += decimalText(value, reinterpret_cast<char*>(w.buffer + w.fill));
        if (w.fill == WriterBufferSize) handOver(w);
        return;
    }
    char digits[DecimalTextCapacity];
    const int length = decimalText(value, digits);
    appendBytes(w, reinterpret_cast<const std::uint8_t*>(digits), length);
}

void writeCharByConversion(ConsoleWriter& w, char16_t ch) {
    if (!ensureOpen(w)) return;
    if (ch < 0x80) {
        // Only now open: ASCII, NUL included, is its own byte.
        w.buffer[w.fill++] = static_cast<std::uint8_t>(ch);
        if (w.fill == WriterBufferSize) handOver(w);
        return;
    }
    const char16_t text[2] = {ch, 0};
    appendText(w, text);
}

void writeAscii(ConsoleWriter& w, const char* text, std::int32_t length) {
    if (!ensureOpen(w)) return;
    appendBytes(w, reinterpret_cast<const std::uint8_t*>(text), length);
}

void writeLineByItems(ConsoleWriter& w, const char* head, std::int32_t headLength,
                      const std::int32_t* values, std::int32_t count, const char* tail,
                      std::int32_t tailLength) {
    writeAscii(w, head, headLength);
    for (std::int32_t k = 0; k < count; ++k)
        writeInteger(w, values[k]);
    writeAscii(w, tail, tailLength);
    endLine(w);
}

void endLine(ConsoleWriter& w) {
    if (ensureOpen(w)) {
        // CR LF, the line end of every line the program writes.
        static constexpr std::uint8_t crlf[2] = {13, 10};
        if (w.fill < WriterBufferSize - 1) {
            w.buffer[w.fill++] = 13;
            w.buffer[w.fill++] = 10;
            if (w.fill == WriterBufferSize) handOver(w);
        } else {
            appendBytes(w, crlf, 2);
        }
    }
    endStatement(w);
}

void writeOutBuffer(ConsoleWriter& w) {
    if (w.open) handOver(w);
}

void close(ConsoleWriter& w) {
    // The handle stays open: it belongs to the process.
    if (w.open) handOver(w);
}

} // namespace gauss
