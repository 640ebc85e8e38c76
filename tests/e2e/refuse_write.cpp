// Linked into a copy of the program: the system call write on standard
// output is interposed, so that a test can refuse exactly one of the
// program's writes there, with any error code, and let every other write
// through (a full disk or a file-size limit refuses every later one too).
//   GAUSS_REFUSE_WRITE=N   refuse the N-th write to descriptor 1 (from 1)
//   GAUSS_REFUSE_CODE=E    with errno E (28, no space, when not given)
//   GAUSS_WRITE_SIZES=1    after each write to descriptor 1, its size in
//                          decimal and a line end on descriptor 2
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/syscall.h>
#include <unistd.h>

namespace {

long refuseAt = 0;
int refuseCode = ENOSPC;
bool logSizes = false;
long writes = 0;

__attribute__((constructor)) void readSettings() {
    if (const char* at = std::getenv("GAUSS_REFUSE_WRITE")) refuseAt = std::atol(at);
    if (const char* code = std::getenv("GAUSS_REFUSE_CODE")) refuseCode = std::atoi(code);
    logSizes = std::getenv("GAUSS_WRITE_SIZES") != nullptr;
}

} // namespace

extern "C" ssize_t write(int fd, const void* bytes, std::size_t count) {
    if (fd == 1 && ++writes == refuseAt) {
        errno = refuseCode;
        return -1;
    }
    const ssize_t n = syscall(SYS_write, fd, bytes, count);
    if (fd == 1 && logSizes) {
        char line[32];
        const int length = std::snprintf(line, sizeof line, "%zu\n", count);
        syscall(SYS_write, 2, line, static_cast<std::size_t>(length));
    }
    return n;
}
