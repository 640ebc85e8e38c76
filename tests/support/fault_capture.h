// Lets a test see in-process which fault an operation raised: the fault
// handler throws the fault as a C++ exception, which the test catches.
#pragma once

#include <optional>
#include <string>

#include "arith/fault.h"

namespace gauss::testing {

struct RaisedFault {
    Fault fault;
};

inline void throwingFaultHandler(const Fault& fault) {
    throw RaisedFault{fault};
}

// Installs the throwing handler for the life of the object.
struct FaultCapture {
    FaultCapture() { setFaultHandler(throwingFaultHandler); }
    ~FaultCapture() { setFaultHandler(nullptr); }
    FaultCapture(const FaultCapture&) = delete;
    FaultCapture& operator=(const FaultCapture&) = delete;
};

// Runs f; returns the class name of the fault it raised, or nullopt.
template <class F> std::optional<std::string> faultRaisedBy(F&& f) {
    FaultCapture capture;
    try {
        f();
    } catch (const RaisedFault& raised) {
        return std::string(raised.fault.faultClass->name);
    }
    return std::nullopt;
}

} // namespace gauss::testing
