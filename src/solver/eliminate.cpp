#include "solver/linear_system.h"

namespace gauss {
}
void gauss::forwardEliminate(LinearSystem&) {}
