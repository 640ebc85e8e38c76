// The check that stands after every console statement of the dialogue.
#pragma once

#include <cstdint>

#include "arith/fault.h"
#include "textio/io_error.h"

namespace gauss {

// Returns at once when pendingIoError is 0; otherwise clears it and raises
// EInOutError with the message for the code, positioned at the caller.
void ioCheck();

// The message of EInOutError for an I/O code, NUL-terminated into out. A
// text of the table is given only to the codes it was written for: the
// program's own, and the system's where the platform numbers its codes as
// Windows does; any other code is "I/O error N".
void ioErrorMessage(IoCode code, char* out, int capacity);

// The EInOutError fault for an I/O code, placed at position.
Fault ioFault(IoCode code, std::uintptr_t position);

} // namespace gauss
