#include <gtest/gtest.h>

#include "expected.hpp"

using namespace vxcheck;

namespace {

TEST(StatusLine, SplitFromTheExpectedOutput)
{
    struct Row {
        std::string text;
        std::optional<std::string> output;
        int status;
    };
    const Row table[] = {
        {"5\n3\n", "5\n", 3},
        {"5\n3", "5\n", 3},
        {"a\nb\n0\n", "a\nb\n", 0},
        {"7\n", "", 7},
        {"7", "", 7},
        {"line\n\n1\n", "line\n\n", 1},
        {"x\n-1\n", "x\n", -1},
        // no status as the last line
        {"text\n", std::nullopt, 0},
        {"", std::nullopt, 0},
        {"1 2\n", std::nullopt, 0},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.text);
        const auto split = split_status_line(row.text);
        ASSERT_EQ(split.has_value(), row.output.has_value());
        if (split) {
            EXPECT_EQ(split->output, *row.output);
            EXPECT_EQ(split->status, row.status);
        }
    }
}

TEST(StatusLine, OutputStoredWithAFinalNewline)
{
    EXPECT_EQ(with_final_newline("5"), "5\n");
    EXPECT_EQ(with_final_newline("5\n"), "5\n");
    EXPECT_EQ(with_final_newline(""), "");
}

TEST(StatusFile, NumberWithBlanksAround)
{
    EXPECT_EQ(parse_status("3\n"), 3);
    EXPECT_EQ(parse_status("  42 \r\n"), 42);
    EXPECT_EQ(parse_status("0"), 0);
    EXPECT_EQ(parse_status(""), std::nullopt);
    EXPECT_EQ(parse_status("three\n"), std::nullopt);
    EXPECT_EQ(parse_status("3 4\n"), std::nullopt);
}

} // namespace
