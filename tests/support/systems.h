// A system as the tests write it down: rows of A and the entries of B, in
// the order a user types them.
#pragma once

#include <vector>

#include "solver/linear_system.h"

namespace gauss::testing {

using Rows = std::vector<std::vector<double>>;
using Values = std::vector<double>;

// Puts the system into s as the run driver would: all else zero.
inline void fillSystem(LinearSystem& s, const Rows& a, const Values& b) {
    s = LinearSystem{};
    s.n = static_cast<int>(a.size());
    for (int i = 1; i <= s.n; ++i) {
        for (int j = 1; j <= s.n; ++j)
            s.A(i, j) = a[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)];
        s.B(i) = b[static_cast<std::size_t>(i - 1)];
    }
}

} // namespace gauss::testing
