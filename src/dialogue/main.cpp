#include "arith/fault.h"
#include "dialogue/fatal_report.h"
#include "dialogue/run.h"
#include "platform/platform.h"

int main() {
    gauss::platform::startUp();
    gauss::setFaultHandler(gauss::fatalReport);
    int status = gauss::runDialogue();
    gauss::platform::exitProcess(status);
}
