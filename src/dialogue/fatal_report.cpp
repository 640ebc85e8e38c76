#include "dialogue/fatal_report.h"

#include "platform/platform.h"

namespace gauss {

void fatalReport(const Fault&) { platform::exitProcess(1); }

} // namespace gauss
