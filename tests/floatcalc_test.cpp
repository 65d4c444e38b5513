/*
 * Runs floatcalc as a child process, feeds it standard input and compares its standard output,
 * standard error and exit status with exact text. The input is a count, that many array elements
 * and then nine radii. A complete run writes 18 lines: eight checks at index 0 to 7, one line for
 * each radius at 8 to 16, and the array at 17. The tests index the lines by this layout, so a line
 * added to the output shifts them all.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "process.hpp"

namespace {

using vxtest::lines_of;
using vxtest::Output;
using vxtest::run_process;

// These lines are written before the count is read, so they appear even when the input is empty or
// refused.
const std::string kChecks = "ok\nok\nok\nok\nok\nok\nok\nok\n";
// Goes to standard error, after the error message when the input is refused.
const std::string kReport = "TOTAL: 0H-0M-0S-0us\n";

// A radius line holds the float area and then the integer area of the truncated radius: 5.5 gives
// pi * 30.25, about 95.03, and pi * 25 cut to 78. The last line adds the radii to the elements by
// position: 0.5 + 1 is 1.5 and 0.25 + 5.5 is 5.75. It is built from kChecks, which must therefore
// be defined above it.
const std::string kSampleOutput = kChecks + "0x1.921fb6p+1 3\n"
                                            "0x1.7c21fcp+6 78\n"
                                            "0x1.3a28c6p+4 12\n"
                                            "0x1.921fb6p-1 0\n"
                                            "0x1.921fb6p+3 12\n"
                                            "0x1.3a28c6p+8 314\n"
                                            "0x0p+0 0\n"
                                            "0x1.c463acp+4 28\n"
                                            "0x1.921fb6p+5 50\n"
                                            "2: 0x1.8p+0 0x1.7p+2\n";

// Passes no arguments; the input reaches the program through standard input alone.
vxtest::ProcessResult floatcalc(const std::string& input, Output output = Output::separate)
{
    return run_process(FLOATCALC_PATH, {}, input, output);
}

TEST(Floatcalc, WritesTheSampleOutput)
{
    const auto result = floatcalc("2 0.5 0.25 1 5.5 -2.5 0.5 2 10 0 3 4\n");
    EXPECT_EQ(result.out, kSampleOutput);
    EXPECT_EQ(result.err, kReport);
    EXPECT_EQ(result.status, 0);
}

TEST(Floatcalc, TheShippedSampleGivesTheSameOutput)
{
    std::ifstream file(FLOATCALC_SAMPLE, std::ios::binary);
    const std::string sample{std::istreambuf_iterator<char>(file),
                             std::istreambuf_iterator<char>()};
    // An unreadable file also gives an empty string, so this stops the test here rather than at a
    // confusing output mismatch.
    ASSERT_FALSE(sample.empty());
    EXPECT_EQ(floatcalc(sample).out, kSampleOutput);
}

TEST(Floatcalc, ReportStandsBeforeTheOutputInOneFile)
{
    const auto result =
        floatcalc("2 0.5 0.25\n1\n5.5\n-2.5\n0.5\n2\n10\n0\n3\n4\n", Output::merged);
    // With merged output both streams are read from err, in the order they were written. The
    // numbers are those of the sample, with newlines in place of spaces.
    EXPECT_EQ(result.err, kReport + kSampleOutput);
}

// Each radius is read first of the nine; the other eight are 0.
TEST(Floatcalc, RadiusLines)
{
    // 46341 shows the two areas parting: the float one is right, while the int square wraps and
    // leaves 14336. The integer saturates between 26145 and 26146, where pi * r * r passes 2^31.
    // For 1.1e19 the square, 1.21e38, is still finite, but times pi it exceeds the largest float,
    // about 3.4e38, and becomes inf.
    const struct {
        const char* radius;
        const char* line;
    } cases[] = {
        {"5.5", "0x1.7c21fcp+6 78"}, // the integer is of the truncated radius
        {"0x1.6p+2", "0x1.7c21fcp+6 78"},
        {"-2.5", "0x1.3a28c6p+4 12"},
        {"0.999", "0x1.9151eep+1 0"},
        {"-0.999", "0x1.9151eep+1 0"},
        {"46341", "0x1.921feep+32 14336"},
        {"26145", "0x1.ffff32p+30 2147470336"},
        {"26146", "0x1.00049cp+31 2147483647"},
        {"1e10", "0x1.107d5ep+68 2147483647"},
        {"-1e10", "0x1.107d5ep+68 2147483647"},
        {"1.1e19", "inf 2147483647"},
        {"INF", "inf 2147483647"},
        {"-Infinity", "inf 2147483647"},
        {"nan", "nan 0"},
        {"-nan", "-nan 0"}, // the area keeps the radius's sign
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.radius);
        const auto result = floatcalc(std::string("0 ") + c.radius + " 0 0 0 0 0 0 0 0");
        const auto lines = lines_of(result.out);
        // Stops before the lines are indexed; the error text shows why a run ended early.
        ASSERT_EQ(lines.size(), 18u) << result.err;
        EXPECT_EQ(lines[8], c.line);
        // The radius after the tested one is 0 and must give plain zeros, so nothing carries over
        // from an inf or NaN.
        EXPECT_EQ(lines[9], "0x0p+0 0");
        EXPECT_EQ(lines[17], "0:");
        EXPECT_EQ(result.status, 0);
    }
}

TEST(Floatcalc, ArrayLine)
{
    // A count of 0 or less reads no elements, so the nine numbers after it are all radii. Opposite
    // numbers add up to +0, while -0 + -0 stays -0. In the long row 1e39 is read as inf, and 2^127
    // + 2^127 overflows to inf.
    const struct {
        const char* input;
        const char* line;
    } cases[] = {
        // Elements 0 to 8 get the radius of the same position; 9 never does.
        {"10 1 2 3 4 5 6 7 8 9 10  1 1 1 1 1 1 1 1 1",
         "10: 0x1p+1 0x1.8p+1 0x1p+2 0x1.4p+2 0x1.8p+2 0x1.cp+2 0x1p+3 0x1.2p+3 0x1.4p+3 0x1.4p+3"},
        {"0 1 1 1 1 1 1 1 1 1", "0:"},
        {"-3 1 1 1 1 1 1 1 1 1", "-3:"},
        {"1 2 nan 0 0 0 0 0 0 0 0", "1: nan"},
        {"3 1 -1 0x1p-149 -1 1 -0x1p-149 0 0 0 0 0 0", "3: 0x0p+0 0x0p+0 0x0p+0"},
        // Infinities of opposite signs give -nan; a NaN operand keeps its
        // sign, the element's when both are NaN.
        {"10 inf -inf nan -nan inf 1 -inf 0x1p127 -0 7.5 -inf inf 1 -2 inf -1e39 1e39 0x1p127 -0",
         "10: -nan -nan nan -nan inf -inf -nan inf -0x0p+0 0x1.ep+2"},
        {"4 nan -nan -nan nan -nan nan inf -inf 0 0 0 0 0", "4: nan -nan -nan nan"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const auto result = floatcalc(c.input);
        const auto lines = lines_of(result.out);
        ASSERT_EQ(lines.size(), 18u);
        EXPECT_EQ(lines[17], c.line);
        EXPECT_EQ(result.status, 0);
    }
}

TEST(Floatcalc, RefusesInputItCannotRead)
{
    // A radius line is written before the next radius is read, so lines_written is 8 plus the
    // radii accepted. In "2 1 2 1 2 3" the count takes the first 2, the array 1 and 2, and the
    // radii 1, 2 and 3, which leaves 11 lines. A fault in the count or the array leaves 8.
    const struct {
        const char* name;
        // A std::string rather than a char pointer, because one input holds NUL bytes.
        std::string input;
        int lines_written; // what stays written on standard output
        std::string error;
    } cases[] = {
        {"count above ten", "11 1 2 3 4 5 6 7 8 9 10 11 1 1 1 1 1 1 1 1 1", 8,
         "floatcalc: array count 11 is too large: at most 10 floats fit"},
        {"count above the int range", "99999999999", 8,
         "floatcalc: array count: expected an integer from -2147483648 to 2147483647, found "
         "\"99999999999\""},
        {"count below the int range", "-99999999999999999999", 8,
         "floatcalc: array count: expected an integer from -2147483648 to 2147483647, found "
         "\"-99999999999999999999\""},
        {"count with a fraction", "2.5 1 2", 8,
         "floatcalc: array count: expected an integer, found \"2.5\""},
        {"count in hexadecimal", "0x10 1 2", 8,
         "floatcalc: array count: expected an integer, found \"0x10\""},
        {"count a broken-off word", "inx 2 1 1", 8,
         "floatcalc: array count: expected an integer, found \"inx\""},
        {"no input", "", 8, "floatcalc: array count: expected an integer, found end of input"},
        {"count not a number", "two 1 2", 8,
         "floatcalc: array count: expected an integer, found \"two\""},
        {"array ends early", "2 1", 8,
         "floatcalc: array element 2 of 2: expected a number, found end of input"},
        {"element not a number", "3 1 , 2", 8,
         "floatcalc: array element 2 of 3: expected a number, found \",\""},
        {"radii end early", "2 1 2 1 2 3\n", 11,
         "floatcalc: radius 4 of 9: expected a number, found end of input"},
        {"radius not a number", "0 1 abc 3", 9,
         "floatcalc: radius 2 of 9: expected a number, found \"abc\""},
        {"control bytes are shown escaped", "0 \x01\x1b[2J\"", 8,
         "floatcalc: radius 1 of 9: expected a number, found \"\\x01\\x1B[2J\\x22\""},
        {"the written array form", "2: 1 2", 8,
         "floatcalc: array count: expected an integer, found \"2:\""},
        // A word that only begins as a number is quoted whole.
        {"a lone sign at the end", "0 -", 8,
         "floatcalc: radius 1 of 9: expected a number, found \"-\""},
        {"a lone sign between numbers", "0 1 2 3 - 5", 11,
         "floatcalc: radius 4 of 9: expected a number, found \"-\""},
        {"a hexadecimal prefix at the end", "0 0x", 8,
         "floatcalc: radius 1 of 9: expected a number, found \"0x\""},
        {"a hexadecimal prefix and no digit", "0 0xq 1", 8,
         "floatcalc: radius 1 of 9: expected a number, found \"0xq\""},
        {"a broken-off infinity", "0 inx 2", 8,
         "floatcalc: radius 1 of 9: expected a number, found \"inx\""},
        {"a sign before letters", "0 -abc 1", 8,
         "floatcalc: radius 1 of 9: expected a number, found \"-abc\""},
        {"an exponent with no digit", "0 1e+x 2", 8,
         "floatcalc: radius 1 of 9: expected a number, found \"1e+x\""},
        {"NUL bytes", std::string("0 a\0b\0 1", 9), 8,
         "floatcalc: radius 1 of 9: expected a number, found \"a\\x00b\\x00\""},
        // A backslash is escaped too, so that a quoted \x41 is not read as A.
        {"a backslash escaped", "0 \\x41", 8,
         "floatcalc: radius 1 of 9: expected a number, found \"\\x5Cx41\""},
        {"printable ASCII as itself, DEL escaped", "0 ~\x7f", 8,
         "floatcalc: radius 1 of 9: expected a number, found \"~\\x7F\""},
        {"the text found stops at 32 bytes", "0 y" + std::string(40, 'z'), 8,
         "floatcalc: radius 1 of 9: expected a number, found \"y" + std::string(31, 'z') + "\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = floatcalc(c.input);
        const auto lines = lines_of(result.out);
        EXPECT_EQ(static_cast<int>(lines.size()), c.lines_written);
        EXPECT_EQ(result.out.substr(0, kChecks.size()), kChecks);
        // The whole of standard error is compared, so a refusal gives exactly one message and the
        // report still follows it.
        EXPECT_EQ(result.err, c.error + "\n" + kReport);
        EXPECT_EQ(result.status, 1);
    }
}

// A read error is named with its reason, not taken for the end of input.
TEST(Floatcalc, NamesAReadErrorWithItsReason)
{
    // A folder can be opened but not read, so the first read fails.
    const auto from_folder = vxtest::run_process_reading(FLOATCALC_PATH, {}, "/");
    EXPECT_EQ(from_folder.err,
              "floatcalc: array count: expected an integer, found a read error: Is a directory\n" +
                  kReport);
    EXPECT_EQ(from_folder.status, 1);
    // std::nullopt leaves the program without a standard input, unlike an empty string, which is
    // reported as end of input.
    const auto closed = run_process(FLOATCALC_PATH, {}, std::nullopt);
    EXPECT_EQ(
        closed.err,
        "floatcalc: array count: expected an integer, found a read error: Bad file descriptor\n" +
            kReport);
    EXPECT_EQ(closed.status, 1);
}

// The refusal is known after 256 bytes of a word, however long it goes on.
TEST(Floatcalc, RefusesAnEndlessWord)
{
    // /dev/zero never ends, and a NUL byte is not white space, so the input is one word without
    // end.
    const auto result =
        vxtest::run_process_reading(FLOATCALC_PATH, {}, "/dev/zero", Output::separate, 20);
    std::string zeros;
    // The message quotes at most 32 bytes of the word, and each NUL is shown as the four
    // characters \x00.
    for (int i = 0; i < 32; ++i)
        zeros += "\\x00";
    EXPECT_EQ(result.err,
              "floatcalc: array count: expected an integer, found \"" + zeros + "\"\n" + kReport);
    EXPECT_EQ(result.status, 1);
}

TEST(Floatcalc, FailsWhenItsOutputCannotBeWritten)
{
    // The input is valid, so the failed write alone accounts for the status of 1.
    const auto result = floatcalc("0 1 1 1 1 1 1 1 1 1", Output::full);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("cannot write standard output"), std::string::npos);
}

} // namespace
