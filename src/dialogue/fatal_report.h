// The end of a run on a fault: held standard output handed on, the
// three-line report on standard error, exit status 1.
#pragma once

#include "arith/fault.h"

namespace gauss {

[[noreturn]] void fatalReport(const Fault& fault);

// Composes the report's text (without the trailing empty line) into out and
// returns its length; exposed for tests.
int composeReport(const Fault& fault, const char* programName, unsigned offset, char* out,
                  int capacity);

} // namespace gauss
