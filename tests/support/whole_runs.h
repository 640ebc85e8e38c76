// The dialogue's fixed texts and the whole runs that several harnesses run:
// in-process over the fake platform and as a child process through the real
// streams, so that both hold the same cases.
#pragma once

#include <string>
#include <vector>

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

// A run that ends in the fatal report.
struct ReportRun {
    const char* name;
    std::string input;
    // All of standard output; empty where the whole dialogue of order 2 ran
    // and the report came from the closing pause.
    std::string output;
    std::string faultClass;
    std::string message; // without its period
};

inline const std::vector<ReportRun>& reportRuns() {
    const std::string coefficientsOf2 = "1\n2\n3\n4\n5\n6\n";
    const std::string a11 = "Entre com A11: \r\n", a12 = "Entre com A12: \r\n";
    static const std::vector<ReportRun> runs = {
        {"bad token at the order", "abc\n1\n", OrderPrompt, "EInOutError", "Invalid numeric input"},
        {"real at the order", "2.0\n", OrderPrompt, "EInOutError", "Invalid numeric input"},
        {"bad token at a coefficient", "2\n1\n2,5\n3\n", OrderPrompt + a11 + a12, "EInOutError",
         "Invalid numeric input"},
        {"bad token ending the input at a coefficient", "1\n1x\n", OrderPrompt + a11, "EInOutError",
         "Invalid numeric input"},
        {"bad token at the right-hand side", "1\n1\nNAN\n",
         OrderPrompt + a11 + "Entre com B1: \r\n", "EInOutError", "Invalid numeric input"},
        {"bad token at the closing pause", "2\n" + coefficientsOf2 + "fim\n", "", "EInOutError",
         "Invalid numeric input"},
        {"1E400 at a coefficient", "2\n1E400\n2\n3\n4\n5\n6\n0\n", OrderPrompt + a11, "EOverflow",
         "Floating point overflow"},
        {"1.2e4932 inside the read", "2\n1\n1.2e4932\n", OrderPrompt + a11 + a12, "EOverflow",
         "Floating point overflow"},
        {"1E400 at the closing pause", "2\n" + coefficientsOf2 + "1E400\n", "", "EOverflow",
         "Floating point overflow"},
        {"order 0", "0\n", OrderPrompt, "ERangeError", "Ordem 0 fora do intervalo de 1 a 50"},
        {"no input at all", "", OrderPrompt, "ERangeError", "Ordem 0 fora do intervalo de 1 a 50"},
        {"order -3", "-3\n", OrderPrompt, "ERangeError", "Ordem -3 fora do intervalo de 1 a 50"},
        {"order 51", "51\n1\n", OrderPrompt, "ERangeError", "Ordem 51 fora do intervalo de 1 a 50"},
        {"order -2147483648", "-2147483648\n", OrderPrompt, "ERangeError",
         "Ordem -2147483648 fora do intervalo de 1 a 50"},
    };
    return runs;
}

} // namespace gauss::testing
