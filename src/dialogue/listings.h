// The two listing forms: the leading n x n block of A, one row per line with
// a blank after every entry; a vector, one entry per line.
#pragma once

#include "solver/linear_system.h"

namespace gauss {

void listMatrix(const LinearSystem& system);
void listVector(const LinearSystem& system, const Vector& v);

} // namespace gauss
