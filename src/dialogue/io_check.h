// The check that stands after every console statement of the dialogue.
#pragma once

#include <cstdint>

namespace gauss {

// Returns at once when pendingIoError is 0; otherwise clears it and raises
// EInOutError with the message for the code, positioned at the caller.
void ioCheck();

// The message of EInOutError for an I/O code, NUL-terminated into out.
void ioErrorMessage(std::int32_t code, char* out, int capacity);

} // namespace gauss
