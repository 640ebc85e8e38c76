#include "dialogue/io_check.h"

#include "arith/fault.h"
#include "textio/io_error.h"

#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#endif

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
    char digits[12];
    int start = sizeof digits;
    digits[--start] = '\0';
    std::uint32_t magnitude =
        code < 0 ? 0u - static_cast<std::uint32_t>(code) : static_cast<std::uint32_t>(code);
    do {
        digits[--start] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (code < 0) digits[--start] = '-';
    copyText(digits + start, out, capacity, at);
    out[at] = '\0';
}

// Kept out of line so that its return address is the place of the check in
// the caller, just after the statement that failed.
#if defined(__GNUC__)
__attribute__((noinline))
#elif defined(_MSC_VER)
__declspec(noinline)
#endif
void ioCheck() {
    const std::int32_t code = pendingIoError;
    if (code == 0) [[likely]]
        return;
    pendingIoError = 0;
    Fault fault{};
    fault.faultClass = &EInOutError;
#if defined(_MSC_VER) && !defined(__clang__)
    fault.position = reinterpret_cast<std::uintptr_t>(_ReturnAddress());
#else
    fault.position = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
#endif
    fault.ioCode = code;
    ioErrorMessage(code, fault.message, FaultMessageCapacity);
    raiseFault(fault);
}

} // namespace gauss
