#include "dialogue/run.h"

namespace gauss {

int runDialogue() { return 0; }

} // namespace gauss
