// A directory of its own for one test, under /tmp, removed with what is
// left in it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <unistd.h>

namespace gauss::testing {

struct Scratch {
    std::string path;
    Scratch() {
        char name[] = "/tmp/gauss-e2e-XXXXXX";
        if (mkdtemp(name) == nullptr) std::abort();
        path = name;
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    ~Scratch() {
        // rm takes trees deeper than any single path can name.
        const std::string command = "rm -rf '" + path + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
    std::string file(const char* name) const { return path + "/" + name; }
};

} // namespace gauss::testing
