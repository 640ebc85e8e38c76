#include "solver/linear_system.h"

namespace gauss {

// Zero-initialized static storage: no constructor runs at start-up.
LinearSystem linearSystem;

} // namespace gauss
