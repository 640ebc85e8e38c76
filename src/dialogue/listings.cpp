// The listings. Every entry is a write statement of its own with its check,
// so on a console each entry reaches the device as soon as it is written.
#include "dialogue/listings.h"

#include "arith/extended.h"
#include "dialogue/io_check.h"
#include "textio/console_writer.h"
#include "textio/real_text.h"

namespace gauss {

void listMatrix(const LinearSystem& system) {
    ConsoleWriter& w = consoleWriter;
    for (std::int32_t i = 1; i <= system.n; ++i) {
        for (std::int32_t j = 1; j <= system.n; ++j) {
            writeReal(w, extendDouble(system.A(i, j)));
            writeChar(w, u' ');
            endStatement(w);
            ioCheck();
        }
        writeText(w, u"");
        endLine(w);
        ioCheck();
    }
}

void listVector(const LinearSystem& system, const Vector& v) {
    ConsoleWriter& w = consoleWriter;
    for (std::int32_t i = 1; i <= system.n; ++i) {
        writeReal(w, extendDouble(v(i)));
        endLine(w);
        ioCheck();
    }
}

} // namespace gauss
