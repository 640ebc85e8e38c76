// Lets a test see in-process which fault an operation raised: the fault
// handler records the fault and cuts the operation short (cut_short.h).
#pragma once

#include <optional>
#include <string>

#include "arith/fault.h"
#include "support/cut_short.h"

namespace gauss::testing {

inline Fault& lastCapturedFault() {
    static Fault fault{};
    return fault;
}

inline void capturingFaultHandler(const Fault& fault) {
    lastCapturedFault() = fault;
    cutShort();
}

// Installs the capturing handler for the life of the object.
struct FaultCapture {
    FaultCapture() { setFaultHandler(capturingFaultHandler); }
    ~FaultCapture() { setFaultHandler(nullptr); }
    FaultCapture(const FaultCapture&) = delete;
    FaultCapture& operator=(const FaultCapture&) = delete;
};

// Runs f under the capturing handler; the fault it raised, or nullopt.
template <class F> std::optional<Fault> captureFault(F&& f) {
    FaultCapture capture;
    if (runCutShort(f)) return lastCapturedFault();
    return std::nullopt;
}

// Runs f; returns the class name of the fault it raised, or nullopt.
template <class F> std::optional<std::string> faultRaisedBy(F&& f) {
    const std::optional<Fault> raised = captureFault(f);
    if (!raised) return std::nullopt;
    return std::string(raised->faultClass->name);
}

} // namespace gauss::testing
