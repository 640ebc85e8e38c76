// Arbitrary bytes as standard input to readInteger, readReal and discardLine
// through the fake platform, each value and each stored code compared with
// the byte rules and the token steps carried out on the x87.
//
// Input: byte 0 chooses the fetch size (1 to 128), byte 1 the pattern of
// integer and real reads; the rest is standard input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/fake_platform.h"
#include "support/fault_capture.h"
#include "support/x87_oracle.h"
#include "textio/console_reader.h"
#include "textio/io_error.h"

#if !GAUSS_HAVE_X87
#error "the fuzz targets compare against the x87 80-bit long double"
#endif

namespace {

using namespace gauss;

[[noreturn]] void mismatch(const char* what, std::size_t step) {
    std::fprintf(stderr, "reader mismatch at read %zu: %s\n", step, what);
    std::abort();
}

bool sameBits(Extended ours, long double theirs) {
    const Extended t = x87::fromLong(theirs);
    return ours.significand == t.significand && ours.signExponent == t.signExponent;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    x87::setControlWord();
    fake::reset();
    fake::Console& sys = fake::console();
    sys.fetchLimit = data[0] % 128 + 1;
    const unsigned pattern = data[1];
    sys.input.assign(reinterpret_cast<const char*>(data + 2), size - 2);
    consoleReader = ConsoleReader{};
    pendingIoError = 0;
    oracle::Reader model{data + 2, size - 2};

    // Every read consumes at least one byte or reaches the end, so the input
    // length bounds the number of reads.
    for (std::size_t step = 0; step <= size; ++step) {
        const bool integer = (pattern >> (step % 8)) & 1;
        std::uint8_t token[64];
        std::size_t length = 0;
        const bool hasToken =
            model.token(token, integer ? IntegerTokenLimit : RealTokenLimit, length);
        if (integer) {
            const std::int32_t got = readInteger(consoleReader);
            std::int32_t want = 0;
            const bool ok = !hasToken || oracle::parseInteger(token, length, want);
            if (pendingIoError != (ok ? 0 : IoInvalidNumericInput))
                mismatch("readInteger code", step);
            if (ok && got != want) mismatch("readInteger value", step);
        } else {
            oracle::RealToken want;
            if (hasToken) want = oracle::parseReal(token, length);
            Extended got{};
            const auto raised = testing::captureFault([&] { got = readReal(consoleReader); });
            const bool faulted = raised.has_value();
            if (faulted && raised->faultClass != &EOverflow)
                mismatch("readReal raised a fault other than overflow", step);
            const bool wantFault = hasToken && want.converted && want.flags != 0;
            if (faulted != wantFault)
                mismatch(faulted ? "readReal faulted, x87 did not"
                                 : "x87 overflowed, readReal did not",
                         step);
            if (faulted) return 0; // the run ends here
            const bool ok = !hasToken || want.converted;
            if (pendingIoError != (ok ? 0 : IoInvalidNumericInput)) mismatch("readReal code", step);
            if (!sameBits(got, want.value)) mismatch("readReal value", step);
        }
        pendingIoError = 0;
        model.discardLine();
        discardLine(consoleReader);
        if (pendingIoError != 0) mismatch("discardLine stored a code", step);
        if (model.ended) {
            // The reader must be at the end too: one more read finds nothing.
            if (readInteger(consoleReader) != 0 || pendingIoError != 0)
                mismatch("reader not at the end with the input", step);
            return 0;
        }
    }
    mismatch("input not used up", size);
}
