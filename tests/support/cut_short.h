// Ending a computation from deep inside it, as a fault or the end of the
// process does, and carrying on in the test after it. With C++ exceptions
// this is a throw. WebAssembly here has none: there the host that runs the
// test program (cmake/wasi-run.mjs) unwinds the frames in between, and the
// shadow stack pointer, which unwinding does not restore, is put back.
// Either way the destructors of the frames cut short do not all run, so a
// body must not leave anything behind that needs them.
#pragma once

#include <cstdint>
#include <type_traits>

#if defined(__cpp_exceptions)
#define GAUSS_CUT_SHORT_BY_THROW 1
#elif defined(__wasm__)
#define GAUSS_CUT_SHORT_BY_THROW 0
#else
#error "no way to cut a computation short on this target"
#endif

namespace gauss::testing {

using CutShortBody = void (*)(void* context);

#if GAUSS_CUT_SHORT_BY_THROW

struct CutShort {};

[[noreturn]] inline void cutShort() {
    throw CutShort{};
}

inline bool runCutShort(CutShortBody body, void* context) {
    try {
        body(context);
    } catch (const CutShort&) {
        return true;
    }
    return false;
}

#else

extern "C" {
// The host calls body(context) through the exported function table (an
// exported function would not do: in a command module each call of one
// ends in the program's exit steps) and returns 1 when gaussHostThrow ended
// it, 0 when it returned.
__attribute__((import_module("gauss_test"), import_name("protected_call"))) int
gaussHostProtectedCall(CutShortBody body, void* context);
__attribute__((import_module("gauss_test"), import_name("throw"), noreturn)) void gaussHostThrow();
}

inline std::uintptr_t shadowStackPointer() {
    std::uintptr_t sp;
    __asm__ volatile(".globaltype __stack_pointer, i32\n\t"
                     "global.get __stack_pointer\n\t"
                     "local.set %0"
                     : "=r"(sp));
    return sp;
}

inline void setShadowStackPointer(std::uintptr_t sp) {
    __asm__ volatile(".globaltype __stack_pointer, i32\n\t"
                     "local.get %0\n\t"
                     "global.set __stack_pointer" ::"r"(sp));
}

[[noreturn]] inline void cutShort() {
    gaussHostThrow();
}

// Not inlined: the stack pointer read here must be the one this frame keeps.
__attribute__((noinline)) inline bool runCutShort(CutShortBody body, void* context) {
    const std::uintptr_t sp = shadowStackPointer();
    if (gaussHostProtectedCall(body, context) == 0) return false;
    setShadowStackPointer(sp);
    return true;
}

#endif

// runCutShort for any callable: true when cutShort ended it.
template <class F> bool runCutShort(F&& f) {
    using Body = std::remove_reference_t<F>;
    return runCutShort([](void* c) { (*static_cast<Body*>(c))(); },
                       const_cast<void*>(static_cast<const void*>(&f)));
}

} // namespace gauss::testing
