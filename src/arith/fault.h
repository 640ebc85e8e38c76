// The program's fault objects. A fault names its class, carries its message
// and the code position where it arose, and ends the run: raiseFault hands it
// to the one installed handler (the fatal report in the program, something
// that records it in tests) and never returns.
//
// The classes are data, not C++ types: each knows its name and its base, so
// the report can print the name and tests can ask "is this an EMathError?".
#pragma once

#include <cstdint>

// A fault is placed at the return address of the function that raises it:
// the place in its caller just after the call. Such a function must not be
// inlined, or the address would belong to the caller's own caller.
#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#define GAUSS_CALLER_ADDRESS() reinterpret_cast<std::uintptr_t>(_ReturnAddress())
#define GAUSS_NOINLINE __declspec(noinline)
#elif defined(__wasm__)
// WebAssembly code has no addresses a program can see: every position is 0.
#define GAUSS_CALLER_ADDRESS()                                                                     \
    std::uintptr_t {                                                                               \
        0                                                                                          \
    }
#define GAUSS_NOINLINE __attribute__((noinline))
#else
#define GAUSS_CALLER_ADDRESS() reinterpret_cast<std::uintptr_t>(__builtin_return_address(0))
#define GAUSS_NOINLINE __attribute__((noinline))
#endif

namespace gauss {

// Whether a fault's position is a real code address on this target.
#if defined(__wasm__)
inline constexpr bool CodePositionsKnown = false;
#else
inline constexpr bool CodePositionsKnown = true;
#endif

struct FaultClass {
    const char* name;
    const FaultClass* base; // nullptr for Exception
};

inline constexpr FaultClass Exception{"Exception", nullptr};
inline constexpr FaultClass EInOutError{"EInOutError", &Exception};
inline constexpr FaultClass ERangeError{"ERangeError", &Exception};
inline constexpr FaultClass EExternal{"EExternal", &Exception};
inline constexpr FaultClass EMathError{"EMathError", &EExternal};
inline constexpr FaultClass EInvalidOp{"EInvalidOp", &EMathError};
inline constexpr FaultClass EZeroDivide{"EZeroDivide", &EMathError};
inline constexpr FaultClass EOverflow{"EOverflow", &EMathError};

constexpr bool inheritsFrom(const FaultClass* c, const FaultClass& ancestor) {
    for (; c != nullptr; c = c->base)
        if (c == &ancestor) return true;
    return false;
}

inline constexpr int FaultMessageCapacity = 96;

struct Fault {
    const FaultClass* faultClass;
    char message[FaultMessageCapacity]; // NUL-terminated ASCII
    std::uintptr_t position;            // code address where the fault arose
    std::int32_t ioCode;                // the I/O code of an EInOutError, else 0
};

// Copies text (truncated to fit) into fault.message.
void setFaultMessage(Fault& fault, const char* text);

// The handler must not return; if it does, the process aborts.
using FaultHandler = void (*)(const Fault& fault);
void setFaultHandler(FaultHandler handler);

[[noreturn]] void raiseFault(const Fault& fault);

// Builds the fault for the first of invalid operation, division by zero and
// overflow found in flags, positioned at the caller's return address.
[[noreturn]] void raiseArithmeticFault(unsigned flags);

// The messages of the arithmetic faults.
inline constexpr const char* InvalidOpMessage = "Invalid floating point operation";
inline constexpr const char* ZeroDivideMessage = "Floating point division by zero";
inline constexpr const char* OverflowMessage = "Floating point overflow";

} // namespace gauss
