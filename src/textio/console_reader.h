// The standard-input text stream: 128-byte fetches, tokens separated by
// blanks (bytes 0..25 and 27..32), byte 26 as a permanent end-of-input mark.
// Every read hands back a value; trouble goes only into pendingIoError.
#pragma once

#include <cstdint>

#include "arith/extended.h"
#include "platform/platform.h"

namespace gauss {

inline constexpr int ReaderBlockSize = 128;
inline constexpr int IntegerTokenLimit = 32;
inline constexpr int RealTokenLimit = 64;

struct ConsoleReader {
    bool open;
    platform::Handle handle;
    std::int32_t position; // next byte to take from block
    std::int32_t count;    // bytes the last fetch put into block
    std::uint8_t block[ReaderBlockSize];
};

// The one reader, bound to standard input; opened at the first byte wanted.
extern ConsoleReader consoleReader;

std::int32_t readInteger(ConsoleReader& r);
// A typed exponent that leaves the extended range faults with overflow here.
Extended readReal(ConsoleReader& r);
void discardLine(ConsoleReader& r);

} // namespace gauss
