// The pending I/O error: the code of the last failed console read or write,
// 0 when none. Console operations only ever store into it; the dialogue's
// check after every statement reads and clears it.
#pragma once

#include <cstdint>

namespace gauss {

extern thread_local constinit std::int32_t pendingIoError;

// Codes the console streams store themselves (others are the system's own).
inline constexpr std::int32_t IoInputNotOpen = 104;
inline constexpr std::int32_t IoOutputNotOpen = 105;
inline constexpr std::int32_t IoInvalidNumericInput = 106;

} // namespace gauss
