// The listings. Every entry is a write statement of its own with its check,
// so on a console each entry reaches the device as soon as it is written.
#include "dialogue/listings.h"

#include "arith/extended.h"
#include "dialogue/io_check.h"
#include "textio/console_writer.h"
#include "textio/real_text.h"

namespace gauss {

namespace {

// The optimiser may peel a listing's loop or copy the tail of an entry into
// each branch of the code before it, and every copy of a call of ioCheck is a
// position of its own. Each statement's check is therefore a function of one
// copy: whatever became of the loop, its position is the one place in it.
GAUSS_ONE_COPY void matrixEntryCheck() {
    GAUSS_IO_CHECK();
}
GAUSS_ONE_COPY void rowEndCheck() {
    GAUSS_IO_CHECK();
}
GAUSS_ONE_COPY void vectorEntryCheck() {
    GAUSS_IO_CHECK();
}

} // namespace

void listMatrix(const LinearSystem& system) {
    ConsoleWriter& w = consoleWriter;
    for (std::int32_t i = 1; i <= system.n; ++i) {
        for (std::int32_t j = 1; j <= system.n; ++j) {
            writeReal(w, extendDouble(system.A(i, j)));
            writeChar(w, u' ');
            endStatement(w);
            matrixEntryCheck();
        }
        writeText(w, u"");
        endLine(w);
        rowEndCheck();
    }
}

void listVector(const LinearSystem& system, const Vector& v) {
    ConsoleWriter& w = consoleWriter;
    for (std::int32_t i = 1; i <= system.n; ++i) {
        writeReal(w, extendDouble(v(i)));
        endLine(w);
        vectorEntryCheck();
    }
}

} // namespace gauss
