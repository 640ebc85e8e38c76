// The 23-character text form of a double for expected output: the x87
// reference's (x87_oracle.h), apart from the program's own writer. Its user
// is compiled as an oracle (see gauss_test's ORACLE). A build machine without
// the x87 has only the writer itself, whose own tests hold it to the
// reference where the x87 is.
#pragma once

#include <cstddef>
#include <string>

#include "arith/extended.h"
#include "support/x87_oracle.h"
#include "textio/real_text.h"

namespace gauss::testing {

inline std::string referenceText(double v) {
#if GAUSS_HAVE_X87
    return oracle::formatReal(v);
#else
    char out[RealFieldWidth];
    return std::string(out, static_cast<std::size_t>(formatReal(extendDouble(v), out)));
#endif
}

} // namespace gauss::testing
