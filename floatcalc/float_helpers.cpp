/*
 * Does the float program's arithmetic with fixed results for NaN and out-of-range values, and
 * writes its verdict lines. Addition and multiplication compute first, then pass operands and
 * result through one shared NaN rule. Comparison yields 1 or 0, the flag that the verdict
 * functions turn into a line.
 */
#include "float_helpers.hpp"

#include <climits>

#include "vxlib.h"

float float_abs(float x)
{
    if (x >= 0.0f)
        return x;
    // A NaN fails the comparison above and comes here, where the subtraction keeps it NaN.
    return 0.0f - x;
}

float circle_area(int radius)
{
    const float rf = static_cast<float>(radius);
    const float first = (PI_SINGLE * rf) * rf;
    // The square is formed in unsigned arithmetic so that it wraps instead
    // of overflowing; the conversion back to int is modular.
    const auto magnitude = static_cast<std::uint32_t>(radius);
    // For radius 46341 the product 2147488281 becomes -2147479015.
    const auto square = static_cast<std::int32_t>(magnitude * magnitude);
    const float second = static_cast<float>(square) * PI_SINGLE;
    return (first + second) / 2.0f;
}

int float_eq(float a, float b)
{
    const float difference = float_abs(a - b);
    return difference >= TOLERANCE ? 0 : 1;
}

namespace {

constexpr std::uint32_t SIGN_BIT = 0x80000000;
constexpr std::uint32_t QUIET_BIT = 0x00400000;
// The processor's own quiet NaN: bit 22 is set, but clear in the older
// MIPS encoding.
constexpr std::uint32_t QUIET_NAN =
    std::bit_cast<std::uint32_t>(std::numeric_limits<float>::quiet_NaN());

float quieted(float nan)
{
    const auto bits = std::bit_cast<std::uint32_t>(nan);
    if ((bits & QUIET_BIT) == (QUIET_NAN & QUIET_BIT))
        return nan;
    // A NaN whose quiet bit differs from the processor's keeps only its sign; its other payload
    // bits are replaced.
    return std::bit_cast<float>(QUIET_NAN | (bits & SIGN_BIT));
}

float with_nan_rule(float left, float right, float result)
{
    if (left != left)
        return quieted(left);
    if (right != right)
        return quieted(right);
    // Neither operand is NaN here, so the operation itself was invalid, such as infinity times
    // zero.
    if (result != result)
        return std::bit_cast<float>(QUIET_NAN | SIGN_BIT);
    return result;
}

} // namespace

float float_add(float left, float right)
{
    return with_nan_rule(left, right, left + right);
}

float float_mul(float left, float right)
{
    return with_nan_rule(left, right, left * right);
}

int truncate_to_int(float x)
{
    if (x != x)
        return 0;
    // INT_MAX has no exact float, so the upper bound is 2 to the power 31; INT_MIN is exact, so
    // below it the test is strict.
    if (x >= 2147483648.0f)
        return INT_MAX;
    if (x < -2147483648.0f)
        return INT_MIN;
    return static_cast<int>(x);
}

void ok()
{
    putch('o');
    putch('k');
    putch('\n');
}

void error()
{
    putch('e');
    putch('r');
    putch('r');
    putch('o');
    putch('r');
    putch('\n');
}

void(assert)(int flag)
{
    if (flag != 0)
        ok();
    else
        error();
}

void assert_not(int flag)
{
    if (flag != 0)
        error();
    else
        ok();
}
