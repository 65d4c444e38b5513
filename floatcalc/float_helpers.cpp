#include "float_helpers.hpp"

#include <climits>

#include "vxlib.h"

float float_abs(float x) {
    if (x >= 0.0f) return x;
    return 0.0f - x;
}

float circle_area(int radius) {
    const float rf = static_cast<float>(radius);
    const float first = (PI_SINGLE * rf) * rf;
    // The square is formed in unsigned arithmetic so that it wraps instead
    // of overflowing; the conversion back to int is modular.
    const auto magnitude = static_cast<std::uint32_t>(radius);
    const auto square = static_cast<std::int32_t>(magnitude * magnitude);
    const float second = static_cast<float>(square) * PI_SINGLE;
    return (first + second) / 2.0f;
}

int float_eq(float a, float b) {
    const float difference = float_abs(a - b);
    return difference >= TOLERANCE ? 0 : 1;
}

int truncate_to_int(float x) {
    if (x != x) return 0;
    if (x >= 2147483648.0f) return INT_MAX;
    if (x < -2147483648.0f) return INT_MIN;
    return static_cast<int>(x);
}

void ok() {
    putch('o');
    putch('k');
    putch('\n');
}

void error() {
    putch('e');
    putch('r');
    putch('r');
    putch('o');
    putch('r');
    putch('\n');
}

void (assert)(int flag) {
    if (flag != 0) ok();
    else error();
}

void assert_not(int flag) {
    if (flag != 0) error();
    else ok();
}
