#include "dialogue/run.h"

#include "arith/extended.h"
#include "arith/fault.h"
#include "dialogue/io_check.h"
#include "dialogue/listings.h"
#include "solver/linear_system.h"
#include "textio/console_reader.h"
#include "textio/console_writer.h"
#include "textio/decimal_text.h"

namespace gauss {

namespace {

// One line of text, or an empty one. The check is not here but after each
// call: a helper that several statements share has one check site for all
// of them wherever it is not inlined (-O0, -Os), and the report could not
// tell those statements apart.
void emptyLine(ConsoleWriter& w) {
    writeText(w, u"");
    endLine(w);
}

void line(ConsoleWriter& w, const char16_t* text) {
    writeText(w, text);
    endLine(w);
}

// An order the store cannot hold ends the run: above MaxOrder it does not
// fit, and below 1 there is no system to solve (end of input yields 0).
[[noreturn]] GAUSS_NOINLINE void refuseOrder(std::int32_t n) {
    Fault fault{};
    fault.faultClass = &ERangeError;
    fault.position = GAUSS_CALLER_ADDRESS();
    // "Ordem N fora do intervalo de 1 a M", N and M = MaxOrder in decimal.
    char order[DecimalTextCapacity], largest[DecimalTextCapacity];
    decimalText(n, order);
    decimalText(MaxOrder, largest);
    char text[FaultMessageCapacity];
    int at = 0;
    const char* const parts[] = {"Ordem ", order, " fora do intervalo de 1 a ", largest};
    // The longest message is 45 characters; the bound keeps the copy inside
    // the buffer whatever the parts hold.
    for (const char* part : parts)
        for (; *part != '\0' && at < FaultMessageCapacity - 1; ++part)
            text[at++] = *part;
    text[at] = '\0';
    setFaultMessage(fault, text);
    raiseFault(fault);
}

} // namespace

int runDialogue() {
    LinearSystem& s = linearSystem;
    ConsoleWriter& w = consoleWriter;
    ConsoleReader& r = consoleReader;

    line(w, u"Entre com a ordem da matriz A: ");
    GAUSS_IO_CHECK();
    s.n = readInteger(r);
    discardLine(r);
    GAUSS_IO_CHECK();
    if (s.n < 1 || s.n > MaxOrder) refuseOrder(s.n);
    const std::int32_t n = s.n;

    for (std::int32_t i = 1; i <= n; ++i) {
        for (std::int32_t j = 1; j <= n; ++j) {
            const std::int32_t indices[2] = {i, j};
            writeLine(w, "Entre com A", indices, 2, ": ");
            GAUSS_IO_CHECK();
            // The store rounds to double and faults on a value beyond the
            // double range, before the rest of the line is discarded.
            s.A(i, j) = storeDouble(readReal(r));
            discardLine(r);
            GAUSS_IO_CHECK();
        }
    }
    for (std::int32_t i = 1; i <= n; ++i) {
        writeLine(w, "Entre com B", &i, 1, ": ");
        GAUSS_IO_CHECK();
        s.B(i) = storeDouble(readReal(r));
        discardLine(r);
        GAUSS_IO_CHECK();
    }

    listMatrix(s);
    emptyLine(w);
    GAUSS_IO_CHECK();
    listVector(s, s.B);
    emptyLine(w);
    GAUSS_IO_CHECK();
    emptyLine(w);
    GAUSS_IO_CHECK();

    forwardEliminate(s);

    listMatrix(s);
    emptyLine(w);
    GAUSS_IO_CHECK();
    listVector(s, s.B);

    backSubstitute(s);

    if (s.zeroPivotCount == 0) {
        emptyLine(w);
        GAUSS_IO_CHECK();
        line(w, u"X:");
        GAUSS_IO_CHECK();
        listVector(s, s.X);
    } else if (s.verdict == Indeterminate) {
        line(w, u"Sistema compativel e indeterminado. ");
        GAUSS_IO_CHECK();
    } else {
        line(w, u"Sistema incompativel.");
        GAUSS_IO_CHECK();
    }

    // The closing pause: its value goes into a double of its own, stored
    // like every other read so that an out-of-range number faults the same.
    [[maybe_unused]] const double pause = storeDouble(readReal(r));
    discardLine(r);
    GAUSS_IO_CHECK();

    // The last bytes held for a file or a pipe are handed on here. A failure
    // of that write would lose them silently behind a successful exit, so it
    // is checked like every other statement and ends the run with its report.
    close(w);
    GAUSS_IO_CHECK();
    return 0;
}

} // namespace gauss
