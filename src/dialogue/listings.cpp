// The listings. Every entry is a write statement of its own with its check,
// so on a console each entry reaches the device as soon as it is written.
#include "dialogue/listings.h"

#include "arith/extended.h"
#include "dialogue/io_check.h"
#include "textio/console_writer.h"
#include "textio/real_text.h"

namespace gauss {

namespace {

// Each statement of the listings, with its check.
GAUSS_ONE_COPY void matrixEntry(ConsoleWriter& w, double value) {
    writeReal(w, extendDouble(value));
    writeChar(w, u' ');
    endStatement(w);
    ioCheck();
}

GAUSS_ONE_COPY void rowEnd(ConsoleWriter& w) {
    writeText(w, u"");
    endLine(w);
    ioCheck();
}

GAUSS_ONE_COPY void vectorEntry(ConsoleWriter& w, double value) {
    writeReal(w, extendDouble(value));
    endLine(w);
    ioCheck();
}

} // namespace

void listMatrix(const LinearSystem& system) {
    ConsoleWriter& w = consoleWriter;
    for (std::int32_t i = 1; i <= system.n; ++i) {
        for (std::int32_t j = 1; j <= system.n; ++j)
            matrixEntry(w, system.A(i, j));
        rowEnd(w);
    }
}

void listVector(const LinearSystem& system, const Vector& v) {
    ConsoleWriter& w = consoleWriter;
    for (std::int32_t i = 1; i <= system.n; ++i)
        vectorEntry(w, v(i));
}

} // namespace gauss
