// A run on a pseudo-terminal: standard output is a character device there,
// so every prompt must reach the terminal before the program waits for its
// answer. Each answer is typed only once its prompt has been read from the
// terminal; a prompt held back would leave both sides waiting.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/terminal_session.h"

namespace gauss {
namespace {

TEST(TerminalRun, EveryPromptIsOnTheTerminalBeforeItsAnswerIsRead) {
    testing::TerminalSession t;
    ASSERT_TRUE(t.start(testing::TerminalMode::Raw));
    const std::vector<std::pair<std::string, std::string>> dialogue = {
        {"Entre com a ordem da matriz A: \r\n", "2\n"},
        {"Entre com A11: \r\n", "1\n"},
        {"Entre com A12: \r\n", "2\n"},
        {"Entre com A21: \r\n", "3\n"},
        {"Entre com A22: \r\n", "4\n"},
        {"Entre com B1: \r\n", "5\n"},
        {"Entre com B2: \r\n", "6\n"},
        {"\r\nX:\r\n", ""},
    };
    for (const auto& [prompt, answer] : dialogue) {
        ASSERT_TRUE(t.waitFor(prompt)) << "never shown: " << ::testing::PrintToString(prompt)
                                       << " after " << ::testing::PrintToString(t.seen);
        if (!answer.empty()) {
            ASSERT_TRUE(t.type(answer));
        }
    }
    ASSERT_TRUE(t.type("0\n")); // the closing pause
    EXPECT_EQ(t.finish(), 0);
    EXPECT_EQ(t.seen.rfind("Entre com a ordem da matriz A: \r\nEntre com A11: \r\n", 0), 0u);
}

} // namespace
} // namespace gauss
