// The standard-output text stream. Bytes gather in a 128-byte buffer and are
// handed to the system when the buffer is exactly full, at each statement end
// when standard output is a character device, at writeOutBuffer and at close.
// Every line ends in CR LF. Failures go only into pendingIoError.
#pragma once

#include <cstdint>

#include "platform/platform.h"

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
void writeChar(ConsoleWriter& w, char16_t ch);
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
void takeBuilt(ConsoleWriter& w, std::int32_t length);
void endLine(ConsoleWriter& w);
void endStatement(ConsoleWriter& w);
void writeOutBuffer(ConsoleWriter& w);
void close(ConsoleWriter& w);

} // namespace gauss
