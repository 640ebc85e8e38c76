// The platform layer on Windows: the standard handles of the process, read
// and written with ReadFile and WriteFile directly, so no C runtime text
// translation ever touches the bytes.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/platform.h"

// The DOS header of the running image, placed by the linker at its start.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace gauss::platform {

namespace {

HANDLE toNative(Handle handle) {
    return reinterpret_cast<HANDLE>(handle);
}

// Converts one run of 16-bit characters to the 8-bit code page, cut to
// capacity bytes. A too small buffer makes the system convert nothing, so
// when the whole text does not fit it is converted one character (or one
// surrogate pair) at a time and stops before the first one that would not
// fit whole.
std::int32_t toCodePage(UINT codePage, const wchar_t* wide, std::int32_t length, std::uint8_t* out,
                        std::int32_t capacity) {
    if (wide == nullptr || length <= 0 || capacity <= 0) return 0;
    char* bytes = reinterpret_cast<char*>(out);
    int n = WideCharToMultiByte(codePage, 0, wide, length, bytes, capacity, nullptr, nullptr);
    if (n > 0) return n;
    std::int32_t done = 0;
    for (std::int32_t i = 0; i < length;) {
        int units = 1;
        if (wide[i] >= 0xD800 && wide[i] < 0xDC00 && i + 1 < length && wide[i + 1] >= 0xDC00 &&
            wide[i + 1] < 0xE000)
            units = 2;
        char one[16];
        int k =
            WideCharToMultiByte(codePage, 0, wide + i, units, one, sizeof one, nullptr, nullptr);
        if (k <= 0 || k > capacity - done) break;
        for (int j = 0; j < k; ++j)
            out[done + j] = static_cast<std::uint8_t>(one[j]);
        done += k;
        i += units;
    }
    return done;
}

// Ctrl+C and Ctrl+Break end the run as the system's own handler ends a
// console program, with STATUS_CONTROL_C_EXIT and nothing more written (what
// is held for the output is dropped). Said here rather than left to the
// system, as one host's default handler ends the process with status 0,
// which reads as a run that succeeded. A process started with Ctrl+C
// ignored never gets the event, as before.
BOOL WINAPI endOnInterrupt(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    ExitProcess(STATUS_CONTROL_C_EXIT);
}

} // namespace

void startUp(const char*) {
    // A write to a pipe whose reader has gone simply fails with
    // ERROR_NO_DATA, and the handles are used raw, without any text-mode
    // translation by the runtime. The name the program was started under is
    // not needed: GetModuleFileNameW, given room for the longest path the
    // system has, names the running image wherever it lies (and should it
    // ever give nothing, the report names the program itself).
    SetConsoleCtrlHandler(endOnInterrupt, TRUE);
}

ErrorNumbering errorNumbering() {
    return ErrorNumbering::Windows;
}

Handle standardHandle(StdStream stream) {
    DWORD which = stream == StdStream::Input    ? STD_INPUT_HANDLE
                  : stream == StdStream::Output ? STD_OUTPUT_HANDLE
                                                : STD_ERROR_HANDLE;
    HANDLE h = GetStdHandle(which);
    // A process started without the stream has a null handle instead.
    if (h == INVALID_HANDLE_VALUE || h == nullptr) return InvalidHandle;
    return reinterpret_cast<Handle>(h);
}

HandleKind handleKind(Handle handle) {
    DWORD type = GetFileType(toNative(handle));
    if (type == FILE_TYPE_CHAR) return HandleKind::CharacterDevice;
    // FILE_TYPE_UNKNOWN is also the answer for a valid handle of no known
    // kind; only with an error code has the system failed to tell.
    if (type == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR) return HandleKind::Unknown;
    return HandleKind::Other;
}

void releaseHandle(Handle handle) {
    CloseHandle(toNative(handle));
}

ReadResult readBytes(Handle handle, std::uint8_t* buffer, std::int32_t capacity) {
    DWORD got = 0;
    if (ReadFile(toNative(handle), buffer, static_cast<DWORD>(capacity), &got, nullptr))
        return ReadResult{static_cast<std::int32_t>(got), 0};
    DWORD error = GetLastError();
    // The writer of the pipe has closed its end: that is the end of input.
    if (error == ERROR_BROKEN_PIPE) return ReadResult{0, 0};
    return ReadResult{0, static_cast<std::int32_t>(error)};
}

std::int32_t writeBytes(Handle handle, const std::uint8_t* bytes, std::int32_t count) {
    while (count > 0) {
        DWORD written = 0;
        if (!WriteFile(toNative(handle), bytes, static_cast<DWORD>(count), &written, nullptr))
            return static_cast<std::int32_t>(GetLastError());
        // A call that succeeds without taking a byte would repeat forever,
        // and stopping there would drop the rest silently: it counts as a
        // refusal of the device.
        if (written == 0) return ERROR_WRITE_FAULT;
        bytes += written;
        count -= static_cast<std::int32_t>(written);
    }
    return 0;
}

std::int32_t convertText(CodePage page, const char16_t* text, std::int32_t length,
                         std::uint8_t* out, std::int32_t capacity) {
    UINT codePage = page == CodePage::Text ? GetACP() : GetOEMCP();
    // wchar_t is the 16-bit UTF-16 unit on Windows, the same as char16_t.
    static_assert(sizeof(wchar_t) == sizeof(char16_t));
    return toCodePage(codePage, reinterpret_cast<const wchar_t*>(text), length, out, capacity);
}

std::size_t programFileName(char* out, std::size_t capacity) {
    if (capacity == 0) return 0;
    // Long paths reach 32767 characters; a cut path would give a wrong name.
    static wchar_t path[32768];
    DWORD n = GetModuleFileNameW(nullptr, path, sizeof path / sizeof path[0]);
    if (n >= sizeof path / sizeof path[0]) n = 0;
    DWORD start = 0;
    for (DWORD i = 0; i < n; ++i)
        if (path[i] == L'\\') start = i + 1;
    // The name only appears in the report, which goes out in the console's
    // code page: it is converted to that page here, and only here.
    std::size_t room = capacity - 1 < 0x7FFFFFFF ? capacity - 1 : 0x7FFFFFFF;
    std::int32_t len =
        toCodePage(GetOEMCP(), path + start, static_cast<std::int32_t>(n - start),
                   reinterpret_cast<std::uint8_t*>(out), static_cast<std::int32_t>(room));
    out[len] = '\0';
    return static_cast<std::size_t>(len);
}

std::uintptr_t imageBase() {
    return reinterpret_cast<std::uintptr_t>(&__ImageBase);
}

void exitProcess(int status) {
    ExitProcess(static_cast<UINT>(status));
}

} // namespace gauss::platform
