/*
 * Checks how an expected exit status is read, from a file of its own or from the last line of the
 * expected output, and what load_expectation keeps of an output beyond its limit. The first tests
 * give plain strings to the parsers; the later ones write a case into a temporary folder with
 * case_expecting and load it back. Problems are compared word for word, so a reworded message must
 * be changed here too.
 */
#include <gtest/gtest.h>

#include "expected.hpp"
#include "test_support.hpp"

using namespace vxcheck;

namespace {

// The case "c" in `dir`, whose expected output file holds `text`.
Case case_expecting(const std::filesystem::path& dir, const std::string& text)
{
    // c.status stays unset; a test that wants a status file adds it. Nothing is written at
    // c.program.
    Case c;
    c.name = std::string("c"); // gcc 12 -O3 warns of a false overlap for a literal assigned here
    c.program = dir / "c";
    c.expected = dir / "c.out";
    test::write_file(*c.expected, text);
    return c;
}

TEST(StatusLine, SplitFromTheExpectedOutput)
{
    struct Row {
        std::string text;
        std::optional<std::string> output;
        int status;
    };
    // The output keeps the newline before the status line: "5\n3" gives "5\n" and 3. A status
    // alone gives an empty output, which differs from nullopt. -1 passes here, as the range is a
    // matter for load_expectation.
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
        // Stops the test on a mismatch, so that *row.output below is there whenever split is.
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
    // An empty output stays empty and does not become a blank line.
    EXPECT_EQ(with_final_newline(""), "");
}

TEST(StatusFile, NumberWithBlanksAround)
{
    EXPECT_EQ(parse_status("3\n"), 3);
    EXPECT_EQ(parse_status("  42 \r\n"), 42);
    EXPECT_EQ(parse_status("\t3\n"), 3);
    EXPECT_EQ(parse_status("0"), 0);
    EXPECT_EQ(parse_status(""), std::nullopt);
    EXPECT_EQ(parse_status("three\n"), std::nullopt);
    // The whole text has to be one number; a leading one is not enough.
    EXPECT_EQ(parse_status("3 4\n"), std::nullopt);
}

// A status no process can have would make the case fail whatever its
// program does.
TEST(LoadExpectation, AStatusOutsideZeroTo255IsRefusedWithTheReason)
{
    // An empty `status` means that no status file is written, an empty `problem` that the case
    // must load.
    struct Row {
        bool status_in_output;
        std::string out, status;
        std::string problem;
    };
    const Row table[] = {
        {false, "x\n", "255\n", ""},
        {false, "x\n", "256\n", "c.status: expected an exit status from 0 to 255, found 256"},
        {false, "x\n", "-1\n", "c.status: expected an exit status from 0 to 255, found -1"},
        {false, "x\n", "three\n", "c.status: expected a number, found \"three\n\""},
        {true, "x\n0\n", "", ""},
        {true, "x\n256\n", "",
         "c.out: expected an exit status from 0 to 255 as its last line, found 256"},
        {true, "x\n", "", "c.out: expected the exit status as its last line"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.out + row.status);
        test::TempDir dir;
        auto c = case_expecting(dir.path(), row.out);
        if (!row.status.empty()) {
            c.status = dir.path() / "c.status";
            test::write_file(*c.status, row.status);
        }
        // The limit of 1048576 bytes is far above these texts, so only the status decides.
        const auto loaded = load_expectation(c, row.status_in_output, 1 << 20);
        EXPECT_EQ(loaded.problem, row.problem);
        // A problem and an expectation exclude each other.
        EXPECT_EQ(loaded.expectation.has_value(), row.problem.empty());
    }
}

// An expected output of many reads' worth, within the limit, is kept whole.
TEST(LoadExpectation, AnOutputOfManyPiecesWithinTheLimitIsKeptWhole)
{
    std::string output;
    // Numbered lines make a lost, repeated or swapped piece show in the comparison.
    for (int line = 0; output.size() < 300000; ++line)
        output += std::to_string(line) + "\n";
    test::TempDir dir;
    const auto c = case_expecting(dir.path(), output + "7\n");
    const auto loaded = load_expectation(c, true, 1 << 20);
    ASSERT_TRUE(loaded.expectation) << loaded.problem;
    // No `unread` means that nothing was left out.
    EXPECT_FALSE(loaded.expectation->unread.has_value());
    EXPECT_EQ(loaded.expectation->output, output);
    EXPECT_EQ(loaded.expectation->status, 7);
}

// An expected output longer than the limit is kept only in part, and its
// first difference from any output within the limit reads as the whole's.
TEST(LoadExpectation, ALongExpectedOutputIsKeptInPartAndDescribedAsAWhole)
{
    const std::size_t limit = 16;
    // Long enough that no row's output fits the bound of 8209 bytes checked below.
    const std::string long_line(10000, 'z');
    struct Row {
        bool status_in_output;
        std::string file;
        std::string whole_output; // as the whole file gives it
        int status;
        std::string actual;
    };
    // Each actual output is at most 16 bytes, the limit itself. Sixteen z's are a pure prefix of
    // the expected line, so there the difference is where the actual output ends.
    const Row table[] = {
        {false, "ab\n" + long_line, "ab\n" + long_line, 0, "ab\nq"}, // a last line without newline
        {false, "ab\n" + long_line + "\n", "ab\n" + long_line + "\n", 0, "ab\nzzzq"},
        {false, long_line + "\nmore\n", long_line + "\nmore\n", 0, std::string(16, 'z')},
        {false, "ab\n" + long_line, "ab\n" + long_line, 0, ""},
        {true, "x\n" + long_line + "\n3\n", "x\n" + long_line + "\n", 3, "x\nz"},
        {true, "x\n" + long_line + "\n 255\t", "x\n" + long_line + "\n", 255, "x\n"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.file.substr(0, 8) + " ... " + row.actual);
        test::TempDir dir;
        const auto c = case_expecting(dir.path(), row.file);
        const auto loaded = load_expectation(c, row.status_in_output, limit);
        ASSERT_TRUE(loaded.expectation) << loaded.problem;
        const auto& expected = *loaded.expectation;
        ASSERT_TRUE(expected.unread.has_value());
        EXPECT_LT(expected.output.size(), 2 * 4096 + limit + 1);
        // What is kept and what is only counted add up to the output without its status line:
        // 10003 bytes for "x\n", the z's and a newline.
        EXPECT_EQ(expected.output.size() + expected.unread->bytes, row.whole_output.size());
        EXPECT_EQ(expected.status, row.status);
        EXPECT_FALSE(matches(expected, row.actual));
        // The kept part with `unread` must read like the whole text without it.
        EXPECT_EQ(describe_difference(expected.output, row.actual, expected.unread),
                  describe_difference(row.whole_output, row.actual));
    }
}

TEST(LoadExpectation, ALastLineLongerThanAnyStatusLineIsNoStatus)
{
    test::TempDir dir;
    // The last line is 5000 blanks and a 3. With a limit of 16 it is refused as a status; with the
    // large limit the blanks are skipped and 3 is found.
    const auto c =
        case_expecting(dir.path(), std::string(10000, 'x') + "\n" + std::string(5000, ' ') + "3\n");
    EXPECT_EQ(load_expectation(c, true, 16).problem,
              "c.out: expected the exit status as its last line");
    EXPECT_EQ(load_expectation(c, true, 1 << 20).expectation->status, 3);
}

} // namespace
