#include "textio/real_text.h"

namespace gauss {

std::int32_t formatReal(Extended, char* out) {
    for (int i = 0; i < RealFieldWidth; ++i)
        out[i] = ' ';
    return RealFieldWidth;
}

void writeReal(ConsoleWriter& w, Extended value) {
    char text[RealFieldWidth];
    writeAscii(w, text, formatReal(value, text));
}

} // namespace gauss
