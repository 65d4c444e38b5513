// The float program's constants and helpers.  Every float operation is a
// single-precision one, rounded before the next uses it.
#pragma once

#include <bit>
#include <cfloat>
#include <cstdint>
#include <limits>

// Each float operation must round to single precision before the next one.
static_assert(FLT_EVAL_METHOD == 0, "float arithmetic must not use excess precision");

inline constexpr float PI_SINGLE = 3.14159274f;
inline constexpr float TOLERANCE = 1e-6f;
inline constexpr float REF_RADIUS = 5.5f;
inline constexpr float REF_AREA = (PI_SINGLE * REF_RADIUS) * REF_RADIUS;
inline constexpr float REF_CIRCUMFERENCE = 2.0f * PI_SINGLE * REF_RADIUS;
inline constexpr float REF_CIRCUMFERENCE_2 = 34.5575218f;
inline constexpr float SMALL_FRACTION = 0.078125f;
inline constexpr float LARGE_NEGATIVE = -33000.0f;
inline constexpr float WHOLE_VALUE_A = 233.0f;
inline constexpr float WHOLE_VALUE_B = 4095.0f;
inline constexpr int LOOP_LIMIT = 1000000000;

// The values the program's output depends on, bit for bit; a compiler that
// evaluated any of them in another precision would stop here.
static_assert(std::bit_cast<std::uint32_t>(PI_SINGLE) == 0x40490FDB);
static_assert(std::bit_cast<std::uint32_t>(TOLERANCE) == 0x358637BD);
static_assert(std::bit_cast<std::uint32_t>(REF_RADIUS) == 0x40B00000);
static_assert(std::bit_cast<std::uint32_t>(REF_AREA) == 0x42BE10FE);
static_assert(std::bit_cast<std::uint32_t>(REF_CIRCUMFERENCE) == 0x420A3AE7);
static_assert(std::bit_cast<std::uint32_t>(REF_CIRCUMFERENCE_2) == 0x420A3AE7);
static_assert(std::bit_cast<std::uint32_t>(SMALL_FRACTION) == 0x3DA00000);
static_assert(std::bit_cast<std::uint32_t>(LARGE_NEGATIVE) == 0xC700E800);
static_assert(std::bit_cast<std::uint32_t>(WHOLE_VALUE_A) == 0x43690000);
static_assert(std::bit_cast<std::uint32_t>(WHOLE_VALUE_B) == 0x457FF000);
static_assert(LOOP_LIMIT == 0x3B9ACA00);

// The magnitude of x; -0.0 and NaN come back as they are.
float float_abs(float x);

// The mean of two routes to the area of a circle of the given radius: by
// multiplying in floating point, and by squaring in int arithmetic, which
// wraps from 46341 on.
float circle_area(int radius);

// 1 when a and b differ by less than TOLERANCE (or the difference is NaN).
int float_eq(float a, float b);

// Single-precision addition and multiplication whose NaN results are the
// same on every processor, as x86-64 computes them in source order: a NaN
// operand gives that NaN (quiet, sign kept), the left one when both are;
// an invalid operation on other operands (infinities of opposite signs
// added, zero times infinity) gives the NaN with the sign bit set.  Other
// processors give a positive NaN there, or drop an operand's sign.
float float_add(float left, float right);
float float_mul(float left, float right);

// Truncation toward zero that saturates at the int limits; NaN gives 0.
int truncate_to_int(float x);

// Verdict lines on standard output, written a character at a time.  The
// parentheses keep a function-like assert macro from expanding.
void ok();
void error();
void(assert)(int flag);
void assert_not(int flag);
