// The numbers of a whole order-50 run, as bench/whole_run.py feeds and the
// program lists them: the 2550 tokens typed (uniform in -100..100, six
// decimals, "%.6f"), and the 5150 values the listings show (the system as
// read, the reduced system and the solution), computed by the program's own
// reading and solver.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "arith/extended.h"
#include "solver/linear_system.h"
#include "textio/number_input.h"

namespace bench {

inline const std::vector<std::string>& order50Tokens() {
    static const std::vector<std::string> tokens = [] {
        std::vector<std::string> out;
        std::uint64_t state = 50;
        for (int k = 0; k < gauss::MaxOrder * gauss::MaxOrder + gauss::MaxOrder; ++k) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            const double u = static_cast<double>(state >> 11) / 9007199254740992.0; // [0, 1)
            char text[32];
            std::snprintf(text, sizeof text, "%.6f", u * 200.0 - 100.0);
            out.emplace_back(text);
        }
        return out;
    }();
    return tokens;
}

inline const std::vector<double>& order50Listed() {
    static const std::vector<double> values = [] {
        static gauss::LinearSystem s{};
        s.n = gauss::MaxOrder;
        const std::vector<std::string>& t = order50Tokens();
        std::size_t k = 0;
        auto read = [&t, &k] {
            const std::string& token = t[k++];
            gauss::Extended v{};
            gauss::parseReal(reinterpret_cast<const std::uint8_t*>(token.data()),
                             static_cast<std::int32_t>(token.size()), v);
            return gauss::storeDouble(v);
        };
        for (int i = 1; i <= s.n; ++i)
            for (int j = 1; j <= s.n; ++j)
                s.A(i, j) = read();
        for (int i = 1; i <= s.n; ++i)
            s.B(i) = read();
        std::vector<double> out;
        auto list = [&out] {
            for (int i = 1; i <= s.n; ++i)
                for (int j = 1; j <= s.n; ++j)
                    out.push_back(s.A(i, j));
            for (int i = 1; i <= s.n; ++i)
                out.push_back(s.B(i));
        };
        list();
        gauss::forwardEliminate(s);
        list();
        gauss::backSubstitute(s);
        for (int i = 1; i <= s.n; ++i)
            out.push_back(s.X(i));
        return out;
    }();
    return values;
}

} // namespace bench
