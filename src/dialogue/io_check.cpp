/*
 * Turns a pending console I/O error into a raised fault. ioCheck takes the pending code, ioFault
 * wraps it with a position, and ioErrorMessage writes the text into the fault's own buffer, from a
 * small table or else from the number. The fatal report calls ioFault directly, because it must
 * not raise again.
 */
#include "dialogue/io_check.h"

#include "arith/fault.h"
#include "platform/platform.h"
#include "textio/decimal_text.h"
#include "textio/io_error.h"

namespace gauss {

namespace {

// Whose code a text was written for.
enum class Owner { Program, WindowsSystem };

struct CodeMessage {
    Owner owner;
    std::int32_t code;
    const char* message;
};

constexpr CodeMessage codeMessages[] = {
    {Owner::WindowsSystem, 2, "File not found"},
    {Owner::WindowsSystem, 3, "Invalid file name - %s"}, // written as it stands, %s included
    {Owner::WindowsSystem, 4, "Too many open files"},
    {Owner::WindowsSystem, 5, "File access denied"},
    {Owner::Program, 100, "Read beyond end of file"},
    {Owner::Program, 101, "Disk full"},
    {Owner::Program, 106, "Invalid numeric input"},
};

// System code 5 gives "File access denied" under Windows numbering but "I/O error 5" under Errno
// numbering.
bool writtenFor(Owner owner, IoCodeOrigin origin) {
    if (origin == IoCodeOrigin::Program) return owner == Owner::Program;
    return owner == Owner::WindowsSystem &&
           platform::errorNumbering() == platform::ErrorNumbering::Windows;
}

// Appends from at and stops at capacity - 1, cutting longer text, so the caller has room for the
// NUL it must add itself.
void copyText(const char* text, char* out, int capacity, int& at) {
    for (; *text != '\0' && at < capacity - 1; ++text)
        out[at++] = *text;
}

} // namespace

void ioErrorMessage(IoCode code, char* out, int capacity) {
    // Without room even for the NUL, out stays untouched.
    if (capacity <= 0) return;
    int at = 0;
    for (const CodeMessage& entry : codeMessages) {
        if (entry.code == code.code && writtenFor(entry.owner, code.origin)) {
            copyText(entry.message, out, capacity, at);
            out[at] = '\0';
            return;
        }
    }
    copyText("I/O error ", out, capacity, at);
    char digits[DecimalTextCapacity];
    decimalText(code.code, digits);
    copyText(digits, out, capacity, at);
    out[at] = '\0';
}

Fault ioFault(IoCode code, std::uintptr_t position) {
    Fault fault{};
    fault.faultClass = &EInOutError;
    fault.position = position;
    fault.ioCode = code.code;
    ioErrorMessage(code, fault.message, FaultMessageCapacity);
    return fault;
}

// Kept out of line so that its return address is the place of the check in
// the caller, just after the statement that failed.
GAUSS_NOINLINE void ioCheck() {
    if (pendingIoError == 0) [[likely]]
        return;
    // The code is cleared before the raise, so the fatal report's own look at pendingIoError finds
    // only a newer failure.
    raiseFault(ioFault(takePendingIoError(), GAUSS_CALLER_ADDRESS()));
}

} // namespace gauss
