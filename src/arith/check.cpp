#include "arith/check.h"

#include <cstdio>
#include <cstdlib>

namespace gauss {

void assertionFailed(const char* condition, const char* file, int line) {
    // Standard error unbuffered, and nothing else of the run touched: the
    // run's own streams and report may be what went wrong.
    std::fprintf(stderr, "gauss: internal check failed: %s (%s:%d)\n", condition, file, line);
    std::abort();
}

} // namespace gauss
