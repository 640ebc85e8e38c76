#include "dialogue/io_check.h"

#include "arith/fault.h"
#include "textio/io_error.h"

namespace gauss {

namespace {

struct CodeMessage {
    std::int32_t code;
    const char* message;
};

constexpr CodeMessage codeMessages[] = {
    {2, "File not found"},      {3, "Invalid file name - %s"}, // written as it stands, %s included
    {4, "Too many open files"}, {5, "File access denied"},      {100, "Read beyond end of file"},
    {101, "Disk full"},         {106, "Invalid numeric input"},
};

void copyText(const char* text, char* out, int capacity, int& at) {
    for (; *text != '\0' && at < capacity - 1; ++text)
        out[at++] = *text;
}

} // namespace

void ioErrorMessage(std::int32_t code, char* out, int capacity) {
    if (capacity <= 0) return;
    int at = 0;
    for (const CodeMessage& entry : codeMessages) {
        if (entry.code == code) {
            copyText(entry.message, out, capacity, at);
            out[at] = '\0';
            return;
        }
    }
    copyText("I/O error ", out, capacity, at);
    char digits[DecimalTextCapacity];
    decimalText(code, digits);
    copyText(digits, out, capacity, at);
    out[at] = '\0';
}

int decimalText(std::int32_t value, char* out) {
    // The magnitude in unsigned arithmetic: -2147483648 needs no special case.
    std::uint32_t magnitude =
        value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    char reversed[DecimalTextCapacity];
    int count = 0;
    do {
        reversed[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    int length = 0;
    if (value < 0) out[length++] = '-';
    while (count > 0)
        out[length++] = reversed[--count];
    out[length] = '\0';
    return length;
}

Fault ioFault(std::int32_t code, std::uintptr_t position) {
    Fault fault{};
    fault.faultClass = &EInOutError;
    fault.position = position;
    fault.ioCode = code;
    ioErrorMessage(code, fault.message, FaultMessageCapacity);
    return fault;
}

// Kept out of line so that its return address is the place of the check in
// the caller, just after the statement that failed.
GAUSS_NOINLINE void ioCheck() {
    const std::int32_t code = pendingIoError;
    if (code == 0) [[likely]]
        return;
    pendingIoError = 0;
    raiseFault(ioFault(code, GAUSS_CALLER_ADDRESS()));
}

} // namespace gauss
