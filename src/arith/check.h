// GAUSS_ASSERT: a precondition checked in every build, release included.
//
// It is for the conditions whose test is cheap next to the work it guards. A
// failed one is a fault of the program itself, which no input can bring
// about: the run ends at once through assertionFailed (a line on standard
// error, then abort), rather than go on into undefined behaviour. The macro
// does not depend on NDEBUG.
//
// Preconditions on a hot path, too costly to test in a release build, keep
// the standard assert: the debug, sanitizer and fuzz builds have it on.
#pragma once

namespace gauss {

[[noreturn]] void assertionFailed(const char* condition, const char* file, int line);

} // namespace gauss

// The file's own name, not the build machine's path to it.
#if defined(__FILE_NAME__)
#define GAUSS_ASSERT_FILE __FILE_NAME__
#else
#define GAUSS_ASSERT_FILE __FILE__
#endif

#define GAUSS_ASSERT(condition)                                                                    \
    do {                                                                                           \
        if (!(condition)) [[unlikely]]                                                             \
            ::gauss::assertionFailed(#condition, GAUSS_ASSERT_FILE, __LINE__);                     \
    } while (false)
