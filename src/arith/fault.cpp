#include "arith/fault.h"

#include <cstdlib>

#include "arith/extended.h"

namespace gauss {

namespace {
FaultHandler installedHandler = nullptr;
}

void setFaultMessage(Fault& fault, const char* text) {
    int i = 0;
    // Stops at 95 characters, leaving room for the terminator; null text gives an empty message.
    for (; text != nullptr && text[i] != '\0' && i < FaultMessageCapacity - 1; ++i)
        fault.message[i] = text[i];
    fault.message[i] = '\0';
}

void setFaultHandler(FaultHandler handler) {
    installedHandler = handler;
}

void raiseFault(const Fault& fault) {
    if (installedHandler != nullptr) installedHandler(fault);
    std::abort();
}

namespace {
// The arithmetic fault's record. Static rather than in the frame: it is
// raised from the run's deepest frame (the elimination's), where the report
// that follows must find no less stack than a normal run leaves; a run
// raises at most one fault.
Fault arithmeticFault;
} // namespace

GAUSS_NOINLINE void raiseArithmeticFault(unsigned flags) {
    Fault& fault = arithmeticFault;
    fault = Fault{};
    fault.position = GAUSS_CALLER_ADDRESS();
    if (flags & FlagInvalid) {
        fault.faultClass = &EInvalidOp;
        setFaultMessage(fault, InvalidOpMessage);
    } else if (flags & FlagZeroDivide) {
        fault.faultClass = &EZeroDivide;
        setFaultMessage(fault, ZeroDivideMessage);
    } else {
        fault.faultClass = &EOverflow;
        setFaultMessage(fault, OverflowMessage);
    }
    raiseFault(fault);
}

} // namespace gauss
