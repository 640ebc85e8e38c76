#include "arith/fault.h"
#include "dialogue/fatal_report.h"
#include "dialogue/run.h"
#include "platform/platform.h"

int main(int argc, char* argv[]) {
    // The name the program was started under only stands in for the file
    // name in a fault report; the program takes no arguments.
    gauss::platform::startUp(argc > 0 ? argv[0] : nullptr);
    gauss::setFaultHandler(gauss::fatalReport);
    int status = gauss::runDialogue();
    gauss::platform::exitProcess(status);
}
