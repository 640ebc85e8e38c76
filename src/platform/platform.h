// The few operating-system services the program uses, behind an OS-neutral
// interface. One implementation is linked into a program: POSIX (file
// descriptors 0, 1, 2), Windows, or WASI (descriptors 0, 1, 2 through the
// WebAssembly system interface); tests may link one of their own.
//
// Error codes are the operating system's own numbers; 0 means success.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gauss::platform {

enum class StdStream { Input, Output, Error };

using Handle = std::intptr_t;
inline constexpr Handle InvalidHandle = -1;

// Puts in force what the program needs before its first statement: a write
// to a closed pipe or beyond the file-size limit must fail with an error
// code, not end the process. startedAs is the name the program was started
// under (argv[0]; null or empty when the starter gave none), which
// programFileName falls back to.
void startUp(const char* startedAs);

// The handle of a standard stream, or InvalidHandle when there is none.
Handle standardHandle(StdStream stream);

enum class HandleKind { CharacterDevice, Other, Unknown };
// What the handle refers to; Unknown when the system cannot tell.
HandleKind handleKind(Handle handle);
// Gives back a handle whose kind the system could not tell, which the
// output stream then does not use (Windows closes it; POSIX has nothing to
// give back, the descriptor belonging to the process).
void releaseHandle(Handle handle);

// Whose numbering the error codes of this layer follow. Messages written for
// one system's numbers must not be put to another's: the same number means
// a different fault on Windows and under POSIX (and WASI's errno values are
// not Linux's).
enum class ErrorNumbering { Windows, Errno };
ErrorNumbering errorNumbering();

struct ReadResult {
    std::int32_t count; // bytes delivered; 0 at end of input
    std::int32_t error; // 0, or the system's code for a failed read
};
// One read of at most capacity bytes. A read interrupted by a signal is
// retried; a read from a pipe whose writer has gone is end of input.
ReadResult readBytes(Handle handle, std::uint8_t* buffer, std::int32_t capacity);

// Writes all count bytes, going on after a partial write and after an
// interruption by a signal. Returns 0, or the system's code of the refusal.
std::int32_t writeBytes(Handle handle, const std::uint8_t* bytes, std::int32_t count);

// Converts 16-bit characters to the system's 8-bit text code page (as text
// for standard output) or to the console's code page.
// Returns the number of bytes written to out, at most capacity.
enum class CodePage { Text, Console };
std::int32_t convertText(CodePage page, const char16_t* text, std::int32_t length,
                         std::uint8_t* out, std::int32_t capacity);

// convertText for a layer whose 8-bit text is ASCII in both code pages:
// anything beyond ASCII becomes '?'.
inline std::int32_t convertToAscii(const char16_t* text, std::int32_t length, std::uint8_t* out,
                                   std::int32_t capacity) {
    std::int32_t n = 0;
    for (; n < length && n < capacity; ++n)
        out[n] = text[n] < 0x80 ? static_cast<std::uint8_t>(text[n]) : '?';
    return n;
}

// The running program's file name without its directory, in the console's
// code page (as the report shows it; where that page is ASCII, each byte
// beyond ASCII is '?'), NUL-terminated and cut to capacity - 1 bytes. Returns its length. When the
// system cannot give the program's path, the last part of the name it was started under stands in;
// 0 when that is empty too.
std::size_t programFileName(char* out, std::size_t capacity);

// The address at which the program's loaded image starts, so that a code
// position can be given as an offset into the image.
std::uintptr_t imageBase();

[[noreturn]] void exitProcess(int status);

} // namespace gauss::platform
