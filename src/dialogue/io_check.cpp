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

// Windows's numbers for the errors that have a text of their own.
constexpr std::int32_t WindowsFileNotFound = 2;
constexpr std::int32_t WindowsPathNotFound = 3;
constexpr std::int32_t WindowsTooManyOpenFiles = 4;
constexpr std::int32_t WindowsAccessDenied = 5;

// A row for each code that a path of the program can store. The system's
// rows: any error code that ReadFile or WriteFile gives back on Windows
// (windows.cpp passes it on as it is; a handle without the access asked for
// gives 5). The program's row: the reader's refusal of a number token
// (console_reader.cpp). The streams' other codes, 104 and 105, are shown as
// numbers, and no path stores the program codes that meant a read past the
// end of the input or a full disk: the reader ends its input without an
// error, and a full disk is the system's code.
constexpr CodeMessage codeMessages[] = {
    {Owner::WindowsSystem, WindowsFileNotFound, "File not found"},
    {Owner::WindowsSystem, WindowsPathNotFound,
     "Invalid file name - %s"}, // written as it stands, %s included
    {Owner::WindowsSystem, WindowsTooManyOpenFiles, "Too many open files"},
    {Owner::WindowsSystem, WindowsAccessDenied, "File access denied"},
    {Owner::Program, IoInvalidNumericInput, "Invalid numeric input"},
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

void setIoFault(Fault& fault, IoCode code, std::uintptr_t position) {
    fault = Fault{};
    fault.faultClass = &EInOutError;
    fault.position = position;
    fault.ioCode = code.code;
    ioErrorMessage(code, fault.message, FaultMessageCapacity);
}

Fault ioFault(IoCode code, std::uintptr_t position) {
    Fault fault;
    setIoFault(fault, code, position);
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
