// Arbitrary 64-bit patterns as doubles through formatReal, each text compared
// with the same steps carried out on the x87.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/x87_oracle.h"
#include "textio/real_text.h"

#if !GAUSS_HAVE_X87
#error "the fuzz targets compare against the x87 80-bit long double"
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace gauss;
    x87::setControlWord();
    // Every 8 bytes are one double; a short tail is padded with zeros.
    for (std::size_t at = 0; at < size || at == 0; at += 8) {
        std::uint8_t bytes[8] = {};
        std::memcpy(bytes, data + at, size - at < 8 ? size - at : 8);
        double value;
        std::memcpy(&value, bytes, 8);
        char text[RealFieldWidth + 1] = {};
        const std::int32_t length = formatReal(extendDouble(value), text);
        volatile long double widened = value;
        const std::string want = oracle::formatReal(widened);
        if (length != RealFieldWidth || want != std::string(text, RealFieldWidth)) {
            std::uint64_t bits;
            std::memcpy(&bits, &value, 8);
            std::fprintf(stderr, "formatReal mismatch for %016llX: got \"%.*s\" (%d), x87 \"%s\"\n",
                         static_cast<unsigned long long>(bits),
                         static_cast<int>(length < 0    ? 0
                                          : length > 23 ? 23
                                                        : length),
                         text, length, want.c_str());
            std::abort();
        }
        if (size == 0) break;
    }
    return 0;
}
