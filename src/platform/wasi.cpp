// The platform layer under WASI: descriptors 0, 1 and 2 through the system
// interface's own calls, whose error codes are WASI's errno numbers.
//
// A WebAssembly module cannot see its own code addresses: the code is not in
// linear memory and there is no return-address intrinsic. The report's code
// position is therefore 0 here (the caller-address macro yields 0 and so
// does imageBase), and the module is named by its file name, gauss.wasm,
// whatever name the host started it under.
#include <cstdlib>

#include <wasi/api.h>

#include "platform/platform.h"

namespace gauss::platform {

namespace {

// The module's file name, which the host cannot be asked for.
constexpr char ModuleName[] = "gauss.wasm";

bool describe(Handle handle, __wasi_fdstat_t& stat) {
    return __wasi_fd_fdstat_get(static_cast<__wasi_fd_t>(handle), &stat) == __WASI_ERRNO_SUCCESS;
}

} // namespace

void startUp(const char*) {
    // No signals exist here: a write to a closed pipe comes back as an error.
    // The module's name is fixed, so the name it was started under is not
    // needed.
}

ErrorNumbering errorNumbering() {
    return ErrorNumbering::Errno;
}

Handle standardHandle(StdStream stream) {
    const Handle fd = stream == StdStream::Input ? 0 : stream == StdStream::Output ? 1 : 2;
    __wasi_fdstat_t stat;
    return describe(fd, stat) ? fd : InvalidHandle;
}

HandleKind handleKind(Handle handle) {
    __wasi_fdstat_t stat;
    if (!describe(handle, stat)) return HandleKind::Unknown;
    return stat.fs_filetype == __WASI_FILETYPE_CHARACTER_DEVICE ? HandleKind::CharacterDevice
                                                                : HandleKind::Other;
}

void releaseHandle(Handle) {
    // The standard descriptors belong to the process; nothing to give back.
}

ReadResult readBytes(Handle handle, std::uint8_t* buffer, std::int32_t capacity) {
    for (;;) {
        const __wasi_iovec_t part{buffer, static_cast<__wasi_size_t>(capacity)};
        __wasi_size_t n = 0;
        const __wasi_errno_t e = __wasi_fd_read(static_cast<__wasi_fd_t>(handle), &part, 1, &n);
        if (e == __WASI_ERRNO_SUCCESS) return ReadResult{static_cast<std::int32_t>(n), 0};
        if (e == __WASI_ERRNO_INTR) continue;
        // A pipe whose writer has gone is the end of the input.
        if (e == __WASI_ERRNO_PIPE) return ReadResult{0, 0};
        return ReadResult{0, e};
    }
}

std::int32_t writeBytes(Handle handle, const std::uint8_t* bytes, std::int32_t count) {
    while (count > 0) {
        const __wasi_ciovec_t part{bytes, static_cast<__wasi_size_t>(count)};
        __wasi_size_t n = 0;
        const __wasi_errno_t e = __wasi_fd_write(static_cast<__wasi_fd_t>(handle), &part, 1, &n);
        if (e == __WASI_ERRNO_INTR) continue;
        if (e != __WASI_ERRNO_SUCCESS) return e;
        // A write that takes nothing although bytes were offered would make
        // this loop spin for ever; it counts as a refusal.
        if (n == 0) return __WASI_ERRNO_IO;
        bytes += n;
        count -= static_cast<std::int32_t>(n);
    }
    return 0;
}

std::int32_t convertText(CodePage, const char16_t* text, std::int32_t length, std::uint8_t* out,
                         std::int32_t capacity) {
    return convertToAscii(text, length, out, capacity);
}

std::size_t programFileName(char* out, std::size_t capacity) {
    if (capacity == 0) return 0;
    std::size_t len = 0;
    for (; ModuleName[len] != '\0' && len + 1 < capacity; ++len)
        out[len] = ModuleName[len];
    out[len] = '\0';
    return len;
}

std::uintptr_t imageBase() {
    return 0;
}

void exitProcess(int status) {
    std::_Exit(status);
}

} // namespace gauss::platform
