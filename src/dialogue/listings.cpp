#include "dialogue/listings.h"

namespace gauss {

void listMatrix(const LinearSystem&) {}
void listVector(const LinearSystem&, const Vector&) {}

} // namespace gauss
