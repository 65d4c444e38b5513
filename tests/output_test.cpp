/*
 * Runs lists of driver operations and compares what the library's output functions write, byte for
 * byte, with the text expected. Each test passes a table to expect_writes, which calls run_driver
 * once per row. Every row must also leave just the empty timer report on standard error and exit
 * with status 0, so stray output or a crash fails the row even when its text is right.
 */
#include <gtest/gtest.h>

#include "driver.hpp"

namespace {

using vxtest::run_driver;

struct WriteCase {
    const char* operations;
    // A std::string rather than a C string, because the row for putch 0 expects one zero byte,
    // which would end a C string and compare as empty.
    std::string expected;
};

void expect_writes(const std::vector<WriteCase>& cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operations);
        const auto result = run_driver(c.operations);
        EXPECT_EQ(result.out, c.expected);
        EXPECT_EQ(result.err, vxtest::kEmptyReport);
        EXPECT_EQ(result.status, 0);
    }
}

TEST(PutInt, WritesPlainDecimal)
{
    // The last row shows that nothing separates two calls: 12 and then 34 come out as 1234.
    expect_writes({
        {"putint 0", "0"},
        {"putint -2147483648", "-2147483648"},
        {"putint 2147483647", "2147483647"},
        {"putint 12 putint 34", "1234"},
    });
}

TEST(PutCh, WritesTheLowEightBits)
{
    // 321 is 256 + 65, so its low eight bits give A, and -1 has all eight set.
    expect_writes({
        {"putch 10", "\n"},
        {"putch 65", "A"},
        {"putch 321", "A"},
        {"putch -1", "\xFF"},
        {"putch 0", std::string(1, '\0')},
    });
}

TEST(PutFloat, WritesHexadecimalNotation)
{
    // Arguments are the bits of the single-precision value.
    expect_writes({
        {"putfloat 3f800000", "0x1p+0"},
        {"putfloat 40000000", "0x1p+1"},
        {"putfloat 3f000000", "0x1p-1"},
        {"putfloat c0300000", "-0x1.6p+1"},
        {"putfloat 41200000", "0x1.4p+3"},
        {"putfloat 3dcccccd", "0x1.99999ap-4"},
        {"putfloat 7f7fffff", "0x1.fffffep+127"},
        {"putfloat 00800000", "0x1p-126"},
        // Subnormals are normal once widened to double.
        {"putfloat 00000001", "0x1p-149"},
        {"putfloat 007fffff", "0x1.fffffcp-127"},
        {"putfloat 00000000", "0x0p+0"},
        {"putfloat 80000000", "-0x0p+0"},
        {"putfloat 7f800000", "inf"},
        {"putfloat ff800000", "-inf"},
        {"putfloat 7fc00000", "nan"},
        {"putfloat ffc00000", "-nan"},
        {"putfloat 7f800001", "nan"},
    });
}

TEST(PutArray, WritesCountColonAndSpacedElements)
{
    // The count is written as given, even when it is zero or negative, and the newline still
    // follows.
    expect_writes({
        {"putarray 3 1 -2 30", "3: 1 -2 30\n"},
        {"putarray 1 7", "1: 7\n"},
        // With no element to write the array is not read: it is null here.
        {"putarray 0", "0:\n"},
        {"putarray -5", "-5:\n"},
    });
}

TEST(PutFArray, WritesCountColonAndHexadecimalElements)
{
    expect_writes({
        {"putfarray 2 3f800000 3f000000", "2: 0x1p+0 0x1p-1\n"},
        {"putfarray 3 80000000 7f800000 7fc00000", "3: -0x0p+0 inf nan\n"},
        {"putfarray 0", "0:\n"},
        {"putfarray -1", "-1:\n"},
    });
}

TEST(PutF, PassesTheFormatOn)
{
    expect_writes({
        {"putf-count 7", "7:"},
        {"putf-plain", "plain"},
        {"putint 1 putf-count 2 putch 10", "12:\n"},
    });
}

} // namespace
