// The check that stands after every console statement of the dialogue.
#pragma once

#include <cstdint>

#include "arith/fault.h"
#include "textio/io_error.h"

namespace gauss {

// Returns at once when pendingIoError is 0; otherwise clears it and raises
// EInOutError with the message for the code, positioned at the caller.
void ioCheck();

} // namespace gauss

// The check after one statement, written at the statement itself: the call's
// return address is the statement's position in the report, so every
// statement needs a call of its own. The empty assembly statement after it
// carries the source line, which makes no two checks end alike: otherwise
// the optimiser merges the checks that end two branches (the same call
// followed by a jump to the same place) into one call, and one position.
// A WebAssembly program has no positions (every one is 0).
#if defined(__GNUC__) && !defined(__wasm__)
#define GAUSS_IO_CHECK()                                                                           \
    do {                                                                                           \
        ::gauss::ioCheck();                                                                        \
        asm volatile("" : : "n"(__LINE__) : "memory");                                             \
    } while (false)
#else
#define GAUSS_IO_CHECK() ::gauss::ioCheck()
#endif

namespace gauss {

// The message of EInOutError for an I/O code, NUL-terminated into out. A
// text of the table is given only to the codes it was written for: the
// program's own, and the system's where the platform numbers its codes as
// Windows does; any other code is "I/O error N".
void ioErrorMessage(IoCode code, char* out, int capacity);

// The EInOutError fault for an I/O code, placed at position: returned, or
// written over fault (for a caller that keeps its record elsewhere than in
// its frame).
Fault ioFault(IoCode code, std::uintptr_t position);
void setIoFault(Fault& fault, IoCode code, std::uintptr_t position);

} // namespace gauss

// A function kept as one copy: never inlined, cloned for a call site or
// folded with another of the same code.
#if defined(__GNUC__) && !defined(__clang__)
#define GAUSS_ONE_COPY __attribute__((noinline, noclone, no_icf))
#else
#define GAUSS_ONE_COPY GAUSS_NOINLINE
#endif
