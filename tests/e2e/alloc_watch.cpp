// Linked into a copy of the program: every allocation function of the C
// library is interposed, and once the executable's own initialisation has
// begun (after the shared libraries' start-up, before main) any call writes
// a marker line to standard error. The program itself must never allocate.
#include <cstddef>
#include <cstdlib>

#include <unistd.h>

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}

namespace {

bool armed = false;

void noteAllocation() {
    if (!armed) return;
    static const char marker[] = "\nALLOCATION DURING RUN\n";
    (void)!write(2, marker, sizeof marker - 1);
}

__attribute__((constructor)) void arm() {
    armed = true;
    // Proves the watch itself: asked to, it allocates once on purpose.
    if (std::getenv("GAUSS_ALLOC_WATCH_SELFTEST") != nullptr) std::free(std::malloc(16));
}

} // namespace

extern "C" {
void* malloc(std::size_t size) {
    noteAllocation();
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
    noteAllocation();
    return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) {
    noteAllocation();
    return __libc_realloc(p, size);
}
void* memalign(std::size_t alignment, std::size_t size) {
    noteAllocation();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
    noteAllocation();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    noteAllocation();
    void* p = __libc_memalign(alignment, size);
    if (p == nullptr) return 12;
    *out = p;
    return 0;
}
void* valloc(std::size_t size) {
    noteAllocation();
    return __libc_memalign(static_cast<std::size_t>(sysconf(_SC_PAGESIZE)), size);
}
void free(void* p) {
    __libc_free(p);
}
}
