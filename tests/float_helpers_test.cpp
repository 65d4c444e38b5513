/*
 * Calls the float helpers directly on tables of inputs. Results are compared as bit patterns where
 * rounding or the sign of a zero matters, and through isnan and signbit where a NaN is due. The
 * last test captures what the verdict functions print.
 */
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>

#include "float_helpers.hpp"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
// The NaN tables count this one as positive and get the negative one by negating it.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Comparing bits tells -0.0 from 0.0, which == takes as equal, and allows no rounding difference.
std::uint32_t bits(float x)
{
    return std::bit_cast<std::uint32_t>(x);
}
float from_bits(std::uint32_t b)
{
    return std::bit_cast<float>(b);
}

TEST(FloatAbs, KeepsSignedZerosAndNaN)
{
    const struct {
        std::uint32_t in, out;
    } cases[] = {
        {0xC0200000, 0x40200000},                           // -2.5
        {0x40400000, 0x40400000},                           // 3.0
        {0x00000000, 0x00000000}, {0x80000000, 0x80000000}, // -0.0 passes the x >= 0 test unchanged
        {0xFF800000, 0x7F800000}, {0x80000001, 0x00000001}, // the smallest subnormal, not flushed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(bits(float_abs(from_bits(c.in))), c.out);
    }
    EXPECT_TRUE(std::isnan(float_abs(kNaN)));
}

// At 65536 the exact area is pi * 2^32, but the expected bits are pi * 2^31. The square of INT_MAX
// wraps to 1 and that of INT_MIN to 0, both lost beside a term near 2^62, so the two share one
// pattern.
TEST(CircleArea, MatchesTheTwoRoutesAcrossTheWrap)
{
    const struct {
        int radius;
        std::uint32_t area;
    } cases[] = {
        {0, 0x00000000},       {1, 0x40490FDB},       {2, 0x41490FDB}, {-2, 0x41490FDB},
        {5, 0x429D1463},       {46340, 0x4FC90DBF}, // the last exact int square
        {46341, 0x46600000},                        // the square wraps to -2147479015
        {65536, 0x4FC90FDB},                        // the square wraps to 0: half the area
        {INT_MAX, 0x5EC90FDB}, {INT_MIN, 0x5EC90FDB},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.radius);
        EXPECT_EQ(bits(circle_area(c.radius)), c.area);
    }
}

// 0x3F800008 is 8 * 2^-23, about 9.5e-7, above 1 and still equal; one step more, about 1.07e-6, is
// not. Inf - inf is NaN, and like the rows with a NaN operand it counts as equal.
TEST(FloatEq, IsStrictAtTheTolerance)
{
    const struct {
        float a, b;
        int equal;
    } cases[] = {
        {SMALL_FRACTION, LARGE_NEGATIVE, 0},
        {REF_AREA, REF_CIRCUMFERENCE, 0},
        {REF_CIRCUMFERENCE, REF_CIRCUMFERENCE_2, 1},
        {WHOLE_VALUE_A, WHOLE_VALUE_B, 0},
        {circle_area(5), circle_area(5), 1},
        {TOLERANCE, 0.0f, 0},
        {1.0f, from_bits(0x3F800008), 1},
        {1.0f, from_bits(0x3F800009), 0},
        {from_bits(0x3F800009), 1.0f, 0},
        {0.0f, -0.0f, 1},
        {kInf, kInf, 1},
        {kInf, -kInf, 0},
        {kNaN, 1.0f, 1},
        {1.0f, kNaN, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b);
        EXPECT_EQ(float_eq(c.a, c.b), c.equal);
    }
}

// The NaN results of x86-64 in source order, on every processor.
TEST(FloatAddAndMul, GiveTheSameNaNSignsEverywhere)
{
    constexpr float kNegNaN = -kNaN;
    // An invalid operation such as inf + -inf gives a negative NaN. A NaN operand passes on its
    // own sign, and of two NaNs the left one decides.
    const struct {
        const char* name;
        float (*operation)(float, float);
        float left, right;
        int result; // 1 positive NaN, -1 negative NaN, 0 not a NaN
    } cases[] = {
        {"inf + -inf", float_add, kInf, -kInf, -1},
        {"-inf + inf", float_add, -kInf, kInf, -1},
        {"0 * inf", float_mul, 0.0f, kInf, -1},
        {"-inf * -0", float_mul, -kInf, -0.0f, -1},
        {"nan + 1", float_add, kNaN, 1.0f, 1},
        {"-nan + 1", float_add, kNegNaN, 1.0f, -1},
        {"1 + -nan", float_add, 1.0f, kNegNaN, -1},
        {"-inf + nan", float_add, -kInf, kNaN, 1},
        {"nan + -nan", float_add, kNaN, kNegNaN, 1},
        {"-nan + nan", float_add, kNegNaN, kNaN, -1},
        {"pi * -nan", float_mul, PI_SINGLE, kNegNaN, -1},
        {"-nan * nan", float_mul, kNegNaN, kNaN, -1},
        {"nan * -nan", float_mul, kNaN, kNegNaN, 1},
        {"inf + inf", float_add, kInf, kInf, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const float result = c.operation(c.left, c.right);
        if (c.result == 0) {
            EXPECT_FALSE(std::isnan(result));
        }
        else {
            EXPECT_TRUE(std::isnan(result));
            // A NaN is neither above nor below 0, so its sign has to come from the sign bit.
            EXPECT_EQ(std::signbit(result), c.result < 0);
        }
    }
    EXPECT_EQ(bits(float_add(1.0f, 2.0f)), 0x40400000u);
    EXPECT_EQ(bits(float_mul(-0.0f, 5.0f)), 0x80000000u);
}

// Casting a float outside the int range is undefined in C++, so both ends are pinned. INT_MAX
// itself has no float: the neighbours are 2^31 - 128, which must pass unchanged, and 2^31, which
// must saturate.
TEST(TruncateToInt, TruncatesAndSaturates)
{
    const struct {
        float in;
        int out;
    } cases[] = {
        {2.9f, 2},
        {-2.9f, -2},
        {-0.999f, 0},
        {2147483520.0f, 2147483520}, // the largest float below 2^31
        {2147483648.0f, INT_MAX},
        {kInf, INT_MAX},
        {-2147483648.0f, INT_MIN},
        {-2147483904.0f, INT_MIN}, // the next float below -2^31
        {-kInf, INT_MIN},
        {kNaN, 0},
        {-kNaN, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(truncate_to_int(c.in), c.out);
    }
}

// The capture has to start before the call, and the flush moves buffered text out before the
// capture is read.
std::string written_by(const std::function<void()>& write)
{
    testing::internal::CaptureStdout();
    write();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

TEST(Verdicts, WriteOneLineEach)
{
    EXPECT_EQ(written_by(ok), "ok\n");
    EXPECT_EQ(written_by(error), "error\n");
    // The parentheses around the name keep a function-like assert macro from expanding, so the
    // function is called. Any nonzero value passes, -1 included.
    EXPECT_EQ(written_by([] { (assert)(-1); }), "ok\n");
    EXPECT_EQ(written_by([] { (assert)(0); }), "error\n");
    EXPECT_EQ(written_by([] { assert_not(2); }), "error\n");
    EXPECT_EQ(written_by([] { assert_not(0); }), "ok\n");
}

} // namespace
