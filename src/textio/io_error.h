// The pending I/O error: the code of the last failed console read or write,
// 0 when none, and where that code came from. Console operations only ever
// store into it; the dialogue's check after every statement reads and clears
// it.
#pragma once

#include <cstdint>

namespace gauss {

// The streams' own codes (below) mean the same on every system; a code that
// a refused read or write brought back is the operating system's number, in
// the platform layer's numbering (platform::errorNumbering). Both kinds share
// one range of numbers, so the origin travels with the code.
enum class IoCodeOrigin : std::uint8_t { Program, System };

extern thread_local constinit std::int32_t pendingIoError;
extern thread_local constinit IoCodeOrigin pendingIoErrorOrigin;

// Records a failure, replacing any code still pending.
inline void setPendingIoError(std::int32_t code, IoCodeOrigin origin) {
    pendingIoError = code;
    pendingIoErrorOrigin = origin;
}

struct IoCode {
    std::int32_t code; // 0: none
    IoCodeOrigin origin;
};

// The pending code and its origin, leaving none pending.
inline IoCode takePendingIoError() {
    const IoCode taken{pendingIoError, pendingIoErrorOrigin};
    setPendingIoError(0, IoCodeOrigin::Program);
    return taken;
}

// Codes the console streams store themselves (others are the system's own).
inline constexpr std::int32_t IoInputNotOpen = 104;
inline constexpr std::int32_t IoOutputNotOpen = 105;
inline constexpr std::int32_t IoInvalidNumericInput = 106;

} // namespace gauss
