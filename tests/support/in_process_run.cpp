/*
 * Runs the dialogue from start to exit inside the calling process and gathers what it left on the
 * fake console. The program's state is global and a run is cut short rather than ended, so it is
 * reset before each run; the fake console is not, and its records add up unless the caller resets
 * it.
 */
#include "support/in_process_run.h"

#include "arith/fault.h"
#include "dialogue/fatal_report.h"
#include "dialogue/run.h"
#include "platform/platform.h"
#include "solver/linear_system.h"
#include "support/cut_short.h"
#include "support/fake_platform.h"
#include "textio/console_reader.h"
#include "textio/console_writer.h"
#include "textio/io_error.h"

namespace gauss::testing {

void resetRunState() {
    linearSystem = LinearSystem{};
    consoleWriter = ConsoleWriter{};
    consoleReader = ConsoleReader{};
    setPendingIoError(0, IoCodeOrigin::Program);
}

int runProgramInProcess() {
    resetRunState();
    platform::startUp("gauss");
    setFaultHandler(fatalReport);
    // exitProcess cuts the run short, after the report or at the normal end.
    const bool exited = runCutShort([] { platform::exitProcess(runDialogue()); });
    // Reached after a fatal report too, because runCutShort returns here, so the handler does not
    // outlive the run.
    setFaultHandler(nullptr);
    return exited ? fake::console().exitStatus : -1;
}

RunOutcome runAndCollect() {
    RunOutcome o;
    o.status = runProgramInProcess();
    const fake::Console& sys = fake::console();
    o.output = sys.output;
    o.error = sys.error;
    o.writes = sys.writesTo(platform::StdStream::Output);
    o.reads = sys.reads;
    return o;
}

} // namespace gauss::testing
