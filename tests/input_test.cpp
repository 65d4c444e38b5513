#include <gtest/gtest.h>

#include "driver.hpp"

namespace {

using vxtest::Output;
using vxtest::run_driver;

struct ReadCase {
    const char* operations;
    std::string input;
    std::string expected; // what the driver prints of the values read
};

void expect_reads(const std::vector<ReadCase>& cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.operations) + " on \"" + c.input + "\"");
        const auto result = run_driver(c.operations, c.input);
        EXPECT_EQ(result.out, c.expected);
        EXPECT_EQ(result.err, vxtest::kEmptyReport);
        EXPECT_EQ(result.status, 0);
    }
}

TEST(GetInt, ReadsDecimalAndLeavesTheRestUnread)
{
    expect_reads({
        {"getint getch", "  42\n", "42\n10\n"},
        {"getint", "-7", "-7\n"},
        {"getint", "+7", "7\n"},
        {"getint", "010", "10\n"},
        {"getint rest", "0x1A", "0\nrest[x1A]\n"},
        {"getint getint", "1\n\t 2", "1\n2\n"},
    });
}

TEST(GetInt, SaturatesOutsideTheIntRange)
{
    expect_reads({
        {"getint", "2147483647", "2147483647\n"},
        {"getint", "-2147483648", "-2147483648\n"},
        {"getint", "2147483648", "2147483647\n"},
        {"getint", "99999999999", "2147483647\n"},
        {"getint", "-99999999999", "-2147483648\n"},
        {"getint", "999999999999999999999999999", "2147483647\n"},
        {"getint", "-999999999999999999999999999", "-2147483648\n"},
    });
}

TEST(GetInt, GivesZeroWhenNothingIsStored)
{
    expect_reads({
        {"getint rest", "abc", "0\nrest[abc]\n"},
        {"getint", "", "0\n"},
        {"getint", "   \n", "0\n"},
    });
}

TEST(GetCh, ReadsOneByteWithoutSkippingWhiteSpace)
{
    expect_reads({
        {"getch getch", "A\n", "65\n10\n"},
        {"getch", " ", "32\n"},
        {"getch", "\xE9", "233\n"},
        {"getch", "\xFF", "255\n"},
        {"getch", std::string(1, '\0'), "0\n"},
        {"getint getch", "12\nx", "12\n10\n"},
        {"getch", "", "0\n"},
    });
}

TEST(GetFloat, ReadsEveryFloatingForm)
{
    expect_reads({
        {"getfloat", "0x1.8p1", "40400000\n"},
        {"getfloat", "3", "40400000\n"},
        {"getfloat", ".5", "3f000000\n"},
        {"getfloat", "  -2.75e0", "c0300000\n"},
        {"getfloat", "0X1P-149", "00000001\n"},
        {"getfloat", "-0", "80000000\n"},
        {"getfloat", "-inf", "ff800000\n"},
        {"getfloat", "INFINITY", "7f800000\n"},
        {"getfloat", "NaN", "nan\n"},
        {"getfloat", "-nan", "-nan\n"},
        {"getfloat", "1e39", "7f800000\n"},
        // Rounded once to single precision: through double, 1 + 2^-24 +
        // 10^-36 would first become the tie 1 + 2^-24 and then round to 1.0.
        {"getfloat", "1.000000059604644775390625000000000001", "3f800001\n"},
        {"getfloat", "0.1", "3dcccccd\n"},
    });
}

// A float read is the C library's conversion of the text.  glibc 2.36
// rounds some hexadecimal texts of subnormals one unit low: this one lies
// just above the midpoint between 00008880 and 00008881.  A C library that
// rounds it correctly fails here, so that the README's note is mended too.
TEST(GetFloat, TakesTheCLibrarysRoundingOfHexadecimalSubnormals)
{
    expect_reads({{"getfloat", "0x1.110101p-134", "00008880\n"}});
}

TEST(GetFloat, GivesZeroWhenNothingIsStored)
{
    expect_reads({
        {"getfloat rest", "x1", "00000000\nrest[x1]\n"},
        {"getfloat", "", "00000000\n"},
    });
}

TEST(GetArray, ReadsTheCountThenEachElement)
{
    expect_reads({
        {"getarray", "3 10 20 30\n", "3: 10 20 30 103 104 105 106 107\n"},
        {"getarray", "3\n10\n20\n30\n", "3: 10 20 30 103 104 105 106 107\n"},
        {"getarray", "0", "0: 100 101 102 103 104 105 106 107\n"},
        {"getarray rest", "-2 5", "-2: 100 101 102 103 104 105 106 107\nrest[ 5]\n"},
        {"getarray", "2 99999999999 -1", "2: 2147483647 -1 102 103 104 105 106 107\n"},
    });
}

TEST(GetArray, KeepsElementsWhoseReadFails)
{
    expect_reads({
        {"getarray", "3 1 2", "3: 1 2 102 103 104 105 106 107\n"},
        {"getarray rest", "3: 1 2 3\n", "3: 100 101 102 103 104 105 106 107\nrest[: 1 2 3\n]\n"},
        {"getarray", "x 1 2", "0: 100 101 102 103 104 105 106 107\n"},
        {"getarray", "", "0: 100 101 102 103 104 105 106 107\n"},
    });
}

TEST(GetFArray, ReadsFloatsInAnyForm)
{
    expect_reads({
        {"getfarray", "2 0x1p+0 2.5",
         "2: 3f800000 40200000 bf800000 bf800000 bf800000 bf800000 bf800000 bf800000\n"},
        {"getfarray", "2 inf\n  nan 7",
         "2: 7f800000 nan bf800000 bf800000 bf800000 bf800000 bf800000 bf800000\n"},
        {"getfarray", "3 1",
         "3: 3f800000 bf800000 bf800000 bf800000 bf800000 bf800000 bf800000 bf800000\n"},
    });
}

TEST(TryReaders, ReportWhyNothingWasStored)
{
    // Status 0 read, 1 end of input, 2 a word that is not one, 5 out of
    // range; the value starts at -1 and is written only when read.
    expect_reads({
        {"try_getint", "12", "0 12\n"},
        {"try_getint", "", "1 -1\n"},
        {"try_getint", " \n ", "1 -1\n"},
        {"try_getint rest", "x", "2 -1\nrest[]\n"},
        {"try_getint rest", "-7\n", "0 -7\nrest[\n]\n"},
        {"try_getch", "\xE9", "0 233\n"},
        {"try_getch", "", "1 -1\n"},
        {"try_getfloat", "0x1p-1", "0 3f000000\n"},
        {"try_getfloat", "", "1 bf800000\n"},
        {"try_getfloat", "zz", "2 bf800000\n"},
        // White space is what scanf skips: tab, CR, VT and FF too.
        {"try_getint try_getint try_getint try_getint try_getint", "1\t2\r\n3\v4\f5",
         "0 1\n0 2\n0 3\n0 4\n0 5\n"},
    });
}

// A checked reader converts the whole word or refuses it, and hands back
// the word as it was; the white space after a word stays unread.
TEST(TryReaders, ReadWholeWordsAndHandBackARefusedOne)
{
    expect_reads({
        // The int range, exactly.
        {"try_getint", "2147483647", "0 2147483647\n"},
        {"try_getint", "-2147483648", "0 -2147483648\n"},
        {"try_getint read_word 32", "2147483648", "5 -1\nword[2147483648] 10\n"},
        {"try_getint read_word 32", "-99999999999999999999",
         "5 -1\nword[-99999999999999999999] 21\n"},
        // Beyond int, within a 64-bit long.
        {"try_getint read_word 32", "3000000000", "5 -1\nword[3000000000] 10\n"},
        {"try_getint read_word 32", "-3000000000", "5 -1\nword[-3000000000] 11\n"},
        // A word out of range leaves nothing behind for the next one.
        {"try_getint try_getint", "99999999999999999999 7", "5 -1\n0 7\n"},
        // Words that only begin as an integer.
        {"try_getint read_word 32 rest", "2.5 7", "2 -1\nword[2.5] 3\nrest[ 7]\n"},
        {"try_getint read_word 32", "0x10", "2 -1\nword[0x10] 4\n"},
        {"try_getint read_word 32", "-abc", "2 -1\nword[-abc] 4\n"},
        {"try_getint read_word 32", "-", "2 -1\nword[-] 1\n"},
        {"try_getint read_word 32", "inx", "2 -1\nword[inx] 3\n"},
        {"try_getint read_word 32",
         std::string("1\0"
                     "2",
                     3),
         "2 -1\nword[1] 3\n"},
        // Words that only begin as a float.
        {"try_getfloat read_word 32", "1e+x", "2 bf800000\nword[1e+x] 4\n"},
        {"try_getfloat read_word 32", "1e+", "2 bf800000\nword[1e+] 3\n"},
        {"try_getfloat read_word 32", "0xq", "2 bf800000\nword[0xq] 3\n"},
        {"try_getfloat read_word 32", "0x", "2 bf800000\nword[0x] 2\n"},
        {"try_getfloat read_word 32", "infin", "2 bf800000\nword[infin] 5\n"},
        {"try_getfloat", "infinity", "0 7f800000\n"},
        {"try_getfloat", "1e39", "0 7f800000\n"},
        {"try_getfloat", "-0x1p-149", "0 80000001\n"},
        // Rounded once, as strtof: through strtod it would give 3f800000.
        {"try_getfloat", "1.0000000596046447753906250001", "0 3f800001\n"},
        // The word is handed back once; the next one comes from the input.
        {"try_getint read_word 32 read_word 32", "x y", "2 -1\nword[x] 1\nword[y] 1\n"},
        // The word handed back is the one the last checked read refused.
        {"try_getint try_getint try_getint read_word 32", "x 5 y", "2 -1\n0 5\n2 -1\nword[y] 1\n"},
        {"try_getint try_getint read_word 32", "x 5 y", "2 -1\n0 5\nword[y] 1\n"},
        // A byte read in between ends the hand-back.
        {"try_getint try_getch read_word 32", "x y", "2 -1\n0 32\nword[y] 1\n"},
        // A word longer than the reader's room is refused once its 256th
        // byte is seen; the rest stays unread.
        {"try_getint read_word 8 rest", std::string(300, '1') + " 5",
         "2 -1\nword[1111111] 7\nrest[" + std::string(45, '1') + " 5]\n"},
        // The next checked read skips the rest, so that the next word is
        // read afresh; it refuses the word again while 256 bytes more do
        // not end it.
        {"try_getint try_getint", std::string(300, 'a') + " 5", "2 -1\n0 5\n"},
        {"try_getint read_word 8 try_getfloat", std::string(300, 'a') + " 5",
         "2 -1\nword[aaaaaaa] 7\n0 40a00000\n"},
        {"try_getint try_getint read_word 8 try_getint",
         std::string(1, 'b').append(700, 'a') + " 5", "2 -1\n2 -1\nword[baaaaaa] 7\n0 5\n"},
        {"try_getint try_getint try_getint", std::string(767, 'a') + " 5", "2 -1\n2 -1\n0 5\n"},
        {"try_getint try_getint try_getint try_getint", std::string(768, 'a') + " 5",
         "2 -1\n2 -1\n2 -1\n0 5\n"},
        // Any other read takes the input from where it stands.
        {"try_getint try_getch try_getint", std::string(300, '1') + " 5", "2 -1\n0 49\n5 -1\n"},
        {"try_getint getint try_getint", std::string(300, '1') + " 5", "2 -1\n2147483647\n0 5\n"},
        {"try_getint", std::string(255, '0') + "1", "2 -1\n"},
        {"try_getint", std::string(254, '0') + "1", "0 1\n"},
    });
}

// Input that cannot be read is not the end of input: errno says why.
TEST(TryReaders, TellAReadErrorFromTheEndOfInput)
{
    const struct {
        const char* reader;
        const char* printed;
    } cases[] = {
        {"try_getint", "4 -1\n"}, {"try_getfloat", "4 bf800000\n"}, {"try_getch", "4 -1\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reader);
        EXPECT_EQ(vxtest::run_process_reading(VXDRIVER_PATH, {c.reader}, "/").out, c.printed);
        EXPECT_EQ(vxtest::run_process(VXDRIVER_PATH, {c.reader}, std::nullopt).out, c.printed);
    }
}

// An endless word holds no read: each checked read refuses it within a
// bounded count of bytes.
TEST(TryReaders, RefuseAnEndlessWordWithinBoundedInput)
{
    const auto result = vxtest::run_process_reading(
        VXDRIVER_PATH, {"try_getint", "try_getfloat", "read_word", "8", "try_getint"}, "/dev/zero",
        Output::separate, 20);
    EXPECT_EQ(result.out, "2 -1\n2 bf800000\nword[] 7\n2 -1\n");
    EXPECT_EQ(result.status, 0);
}

TEST(TryArrayReaders, StopAtTheFirstItemThatCannotBeRead)
{
    // Printed: status, count, stored, then the eight elements.
    expect_reads({
        {"try_getarray 8", "3 1 2 3", "0 3 3: 1 2 3 103 104 105 106 107\n"},
        {"try_getarray 8", "-3", "0 -3 0: 100 101 102 103 104 105 106 107\n"},
        {"try_getarray 8", "", "1 0 0: 100 101 102 103 104 105 106 107\n"},
        {"try_getarray 8", "q", "2 0 0: 100 101 102 103 104 105 106 107\n"},
        {"try_getarray 8", "3 1 2", "1 3 2: 1 2 102 103 104 105 106 107\n"},
        {"try_getarray 8 read_word 8", "3 1 x 3",
         "2 3 1: 1 101 102 103 104 105 106 107\nword[x] 1\n"},
        {"try_getfarray 8", "2 1 0x1.4p+3",
         "0 2 2: 3f800000 41200000 bf800000 bf800000 bf800000 bf800000 bf800000 bf800000\n"},
    });
}

TEST(TryArrayReaders, RefuseACountAboveTheCapacityBeforeReadingAnElement)
{
    expect_reads({
        {"try_getarray 2 rest", "3 1 2 3",
         "3 3 0: 100 101 102 103 104 105 106 107\nrest[ 1 2 3]\n"},
        {"try_getarray 2", "2 1 2", "0 2 2: 1 2 102 103 104 105 106 107\n"},
        {"try_getfarray 0", "1 5",
         "3 1 0: bf800000 bf800000 bf800000 bf800000 bf800000 bf800000 bf800000 bf800000\n"},
        // A negative capacity is no room at all: a count of 0 or less fits.
        {"try_getarray -1", "0", "0 0 0: 100 101 102 103 104 105 106 107\n"},
        {"try_getarray -1", "-2", "0 -2 0: 100 101 102 103 104 105 106 107\n"},
        {"try_getarray -1 rest", "1 5", "3 1 0: 100 101 102 103 104 105 106 107\nrest[ 5]\n"},
    });
}

TEST(ReadWord, TakesTheNextWordWithinTheBuffer)
{
    expect_reads({
        {"read_word 8", "  hello world", "word[hello] 5\n"},
        {"read_word 4 rest", "abcdefg", "word[abc] 3\nrest[defg]\n"},
        {"read_word 8", " \n", "word[] 0\n"},
        // Room for the NUL alone: not even white space is consumed.
        {"read_word 1 rest", "  ab", "word[] 0\nrest[  ab]\n"},
        // No room, not even for the NUL: the buffer is left as it was.
        {"read_word 0 rest", "ab", "word[" + std::string(32, 'X') + "] 0\nrest[ab]\n"},
        {"read_word 8", std::string("a\0b c", 5), "word[a] 3\n"},
    });
}

// Every text putfloat writes for a non-NaN value reads back as the same
// bits, signed zeros and subnormals included.
TEST(GetFloat, ReadsBackWhatPutFloatWrites)
{
    const std::vector<std::string> bits = {
        "00000000", "80000000", "00000001", "80000001", "007fffff", "00800000",
        "3f800000", "3f800001", "3dcccccd", "c0300000", "7f7fffff", "ff7fffff",
        "7f800000", "ff800000", "40490fdb", "4fc90dbf",
    };
    std::string writes, reads, expected;
    for (const auto& b : bits) {
        writes += " putfloat " + b + " putch 10";
        reads += " getfloat";
        expected += b + "\n";
    }
    const auto written = run_driver(writes);
    ASSERT_EQ(written.status, 0);
    const auto read = run_driver(reads, written.out);
    EXPECT_EQ(read.out, expected) << "text read:\n" << written.out;
}

} // namespace
