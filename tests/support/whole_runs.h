// The dialogue's fixed texts, for the harnesses that build expected output;
// the whole runs themselves are files (case_files.h).
#pragma once

#include <string>

namespace gauss::testing {

inline const std::string CrLf = "\r\n";
inline const std::string OrderPrompt = "Entre com a ordem da matriz A: \r\n";
inline const std::string IndeterminateText = "Sistema compativel e indeterminado. ";
inline const std::string InconsistentText = "Sistema incompativel.";

// The order prompt and every prompt of a system of order n, in order.
inline std::string prompts(int n) {
    std::string s = OrderPrompt;
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j)
            s.append("Entre com A")
                .append(std::to_string(i))
                .append(std::to_string(j))
                .append(": \r\n");
    for (int i = 1; i <= n; ++i)
        s.append("Entre com B").append(std::to_string(i)).append(": \r\n");
    return s;
}

} // namespace gauss::testing
