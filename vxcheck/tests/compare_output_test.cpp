/*
 * Covers the text that explains a wrong output: first_difference finds the place, visible_line and
 * visible_excerpt spell a line's bytes in printable form, describe_difference joins the two, and
 * unified_diff shows whole lines in the same spelling. The functions that take both outputs take
 * the expected one first.
 */
#include <gtest/gtest.h>

#include "compare_output.hpp"

using namespace std::string_literals;
using namespace vxcheck;

namespace {

struct DifferenceCase {
    std::string expected;
    std::string actual;
    std::size_t offset, line, column;
};

TEST(FirstDifference, PlaceOfTheFirstDifferingByte)
{
    const DifferenceCase table[] = {
        // inside a line
        {"abc\n", "abd\n", 2, 1, 3},
        {"one\ntwo\nthree\n", "one\ntwo\nthree  \n", 13, 3, 6},
        // a missing or an extra final newline
        {"abc\n", "abc", 3, 1, 4},
        {"abc", "abc\n", 3, 1, 4},
        // one output longer by lines
        {"a\n", "a\nb\n", 2, 2, 1},
        {"a\nb\n", "a\n", 2, 2, 1},
        // bytes a line cannot show
        {"line\n", "line\r\n", 4, 1, 5},
        {"a\0b\n"s, "a\0c\n"s, 2, 1, 3},
        // empty outputs
        {"", "x", 0, 1, 1},
        {"x\n", "", 0, 1, 1},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.expected + " / " + row.actual);
        const auto d = first_difference(row.expected, row.actual);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->offset, row.offset);
        EXPECT_EQ(d->line, row.line);
        EXPECT_EQ(d->column, row.column);
    }
    // Equal outputs give no place at all, two empty ones included.
    EXPECT_FALSE(first_difference("same\n", "same\n"));
    EXPECT_FALSE(first_difference("", ""));
}

TEST(VisibleLine, InvisibleBytesSpelledOut)
{
    // A space is spelled out only at the end of a line, where it would be missed. The final
    // newline is not shown, but its absence is noted.
    const std::pair<std::string, std::string> table[] = {
        {"plain\n", "\"plain\""},
        {"no newline", "\"no newline\" (no newline at end)"},
        {"tab\there\n", "\"tab\\there\""},
        {"crlf\r\n", "\"crlf\\r\""},
        {"trailing  \n", "\"trailing\\x20\\x20\""},
        {"inner space\n", "\"inner space\""},
        {"nul\0byte\n"s, "\"nul\\x00byte\""},
        {"\x1b[0m\n", "\"\\x1b[0m\""},
        {"\xc3\xa9\n", "\"\\xc3\\xa9\""},
        {"quote \" and \\\n", "\"quote \\\" and \\\\\""},
        {"\n", "\"\""},
        {"   \n", "\"\\x20\\x20\\x20\""},
    };
    for (const auto& [line, shown] : table) {
        SCOPED_TRACE(shown);
        EXPECT_EQ(visible_line(line), shown);
    }
}

TEST(VisibleExcerpt, LongLineCutAroundTheColumn)
{
    std::string line(5000, 'x');
    line[3999] = 'y';
    // Column 4000 is index 3999, the 'y': of the 20 bytes shown, 9 stand before it and 10 after.
    const auto shown = visible_excerpt(line + "\n", 4000, 20);
    EXPECT_EQ(shown, "...\"xxxxxxxxxyxxxxxxxxxx\"...");
    // Near either end of the line the window is moved, not narrowed: 4 bytes are still shown, with
    // dots only on the side that was cut.
    EXPECT_EQ(visible_excerpt(line, 1, 4), "\"xxxx\"... (no newline at end)");
    EXPECT_EQ(visible_excerpt(line, 5000, 4), "...\"xxxx\" (no newline at end)");
    EXPECT_EQ(visible_excerpt("short\n", 3, 20), "\"short\"");
}

TEST(DescribeDifference, BothLinesNumbered)
{
    EXPECT_EQ(describe_difference("one\ntwo\nthree\n", "one\ntwo\nthree  \n"),
              "first difference at line 3, column 6 (byte offset 13):\n"
              "  expected line 3: \"three\"\n"
              "  actual   line 3: \"three\\x20\\x20\"");
    EXPECT_EQ(describe_difference("a\nb\n", "a\n"),
              "first difference at line 2, column 1 (byte offset 2):\n"
              "  expected line 2: \"b\"\n"
              "  actual   line 2: (end of output)");
    EXPECT_EQ(describe_difference("same", "same"), "");
}

TEST(UnifiedDiff, WholeDifferenceWithVisibleLines)
{
    const auto diff = unified_diff("a\nb\nc\n", "a\nB\r\nc\n");
    EXPECT_EQ(diff, "--- expected\n+++ actual\n"
                    "@@ -1,3 +1,3 @@\n"
                    " \"a\"\n"
                    "-\"b\"\n"
                    "+\"B\\r\"\n"
                    " \"c\"\n");
    // The last lines differ only in their newline, yet count as different, so "b" is both removed
    // and added.
    EXPECT_EQ(unified_diff("a\nb", "a\nb\n"), "--- expected\n+++ actual\n"
                                              "@@ -1,2 +1,2 @@\n"
                                              " \"a\"\n"
                                              "-\"b\" (no newline at end)\n"
                                              "+\"b\"\n");
}

TEST(UnifiedDiff, LongOutputsGetANote)
{
    // The limit holds for each output by itself: 3 lines exceed 2, while two outputs of 2 lines
    // still get their diff below.
    EXPECT_EQ(unified_diff("a\nb\nc\n", "x\ny\nz\n", 2), "(no diff: more than 2 lines)\n");
    EXPECT_NE(unified_diff("a\nb\n", "x\ny\n", 2).find("@@"), std::string::npos);
}

} // namespace
