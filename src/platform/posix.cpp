// The platform layer on POSIX systems: file descriptors 0, 1 and 2.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <signal.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform.h"

#if defined(__linux__)
// The ELF header of the running image, placed by the linker at its start.
extern "C" const char __ehdr_start;
#endif

namespace gauss::platform {

namespace {
// The name the program was started under, for programFileName's fallback.
const char* startName = nullptr;
} // namespace

void startUp(const char* startedAs) {
    startName = startedAs;
    // A write to a pipe whose reader has gone must come back as EPIPE, and a
    // write beyond the file-size limit as EFBIG, so that the run ends with
    // its report instead of being killed by SIGPIPE or SIGXFSZ (which would
    // also lose the output still held).
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
    sigaction(SIGXFSZ, &ignore, nullptr);
}

ErrorNumbering errorNumbering() {
    return ErrorNumbering::Errno;
}

Handle standardHandle(StdStream stream) {
    int fd = stream == StdStream::Input ? 0 : stream == StdStream::Output ? 1 : 2;
    if (fcntl(fd, F_GETFD) == -1) return InvalidHandle;
    return fd;
}

HandleKind handleKind(Handle handle) {
    struct stat st;
    if (fstat(static_cast<int>(handle), &st) != 0) return HandleKind::Unknown;
    return S_ISCHR(st.st_mode) ? HandleKind::CharacterDevice : HandleKind::Other;
}

void releaseHandle(Handle) {
    // The standard descriptors belong to the process; nothing to give back.
}

ReadResult readBytes(Handle handle, std::uint8_t* buffer, std::int32_t capacity) {
    for (;;) {
        ssize_t n = ::read(static_cast<int>(handle), buffer, static_cast<std::size_t>(capacity));
        if (n >= 0) return ReadResult{static_cast<std::int32_t>(n), 0};
        if (errno == EINTR) continue;
        return ReadResult{0, errno};
    }
}

std::int32_t writeBytes(Handle handle, const std::uint8_t* bytes, std::int32_t count) {
    while (count > 0) {
        ssize_t n = ::write(static_cast<int>(handle), bytes, static_cast<std::size_t>(count));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // A write that takes nothing although bytes were offered would make
        // this loop spin for ever; it counts as a refusal.
        if (n == 0) return EIO;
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
    // The path the system gives for the running image. Without /proc, or for
    // a path longer than the system's lookup takes, there is none; a result
    // that fills the whole buffer may be cut, and a cut path ends in a wrong
    // name. Either way the name the program was started under stands in.
    // The buffer is static: the fatal report calls this at whatever depth the
    // fault arose, and a page of stack there may be the page the run does
    // not have.
    static char path[4097];
    const char* full = startName != nullptr ? startName : "";
#if defined(__linux__)
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n > 0 && static_cast<std::size_t>(n) < sizeof path - 1) {
        path[n] = '\0';
        full = path;
    }
#endif
    const char* name = std::strrchr(full, '/');
    name = name != nullptr ? name + 1 : full;
    // The console's code page is ASCII here: a byte beyond it is shown as
    // '?', as the console conversion shows a character it lacks.
    std::size_t len = 0;
    for (; name[len] != '\0' && len + 1 < capacity; ++len)
        out[len] = static_cast<unsigned char>(name[len]) < 0x80 ? name[len] : '?';
    out[len] = '\0';
    return len;
}

std::uintptr_t imageBase() {
#if defined(__linux__)
    return reinterpret_cast<std::uintptr_t>(&__ehdr_start);
#else
    return 0;
#endif
}

void exitProcess(int status) {
    std::_Exit(status);
}

} // namespace gauss::platform
