#include "floatcalc.hpp"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "float_helpers.hpp"
#include "vxlib.h"

namespace {

constexpr int ARRAY_ROOM = 10;

// The loop's scale runs through the powers of ten below LOOP_LIMIT, one
// radius each.
constexpr int RADIUS_COUNT = 9;
static_assert([] {
    long long power = 1;
    for (int i = 0; i < RADIUS_COUNT; ++i)
        power *= 10;
    return power == LOOP_LIMIT;
}());

void run_checks()
{
    assert_not(float_eq(SMALL_FRACTION, LARGE_NEGATIVE));
    assert_not(float_eq(REF_AREA, REF_CIRCUMFERENCE));
    (assert)(float_eq(REF_CIRCUMFERENCE, REF_CIRCUMFERENCE_2));
    const float first_area = circle_area(5);
    const float second_area = circle_area(5);
    (assert)(float_eq(first_area, second_area));
    assert_not(float_eq(WHOLE_VALUE_A, WHOLE_VALUE_B));
    if (1.5f != 0.0f)
        ok();
    if (3.3f != 0.0f)
        ok();
    if (0.0f != 0.0f && 3 != 0)
        error();
    if (0 != 0 || 0.3f != 0.0f)
        ok();
}

// Quotes the word that a read refused, so that any byte shows safely.
void write_refused_word()
{
    char word[33];
    const int length = vxlib_read_word(word, sizeof word);
    std::fputc('"', stderr);
    for (int i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(word[i]);
        if (byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\')
            std::fputc(byte, stderr);
        else
            std::fprintf(stderr, "\\x%02X", byte);
    }
    std::fputc('"', stderr);
}

// What a failed read found: the end of input, a read error and its
// reason (error, the errno of the read), or the word refused.
void write_found(vxlib_read_status status, int error)
{
    if (status == VXLIB_READ_END)
        std::fputs("end of input", stderr);
    else if (status == VXLIB_READ_ERROR)
        std::fprintf(stderr, "a read error: %s", std::strerror(error));
    else
        write_refused_word();
}

// The name of one item of a series, such as "radius 4 of 9".
struct ItemName {
    char text[48];
};

ItemName numbered(const char* kind, int number, int of)
{
    ItemName name;
    std::snprintf(name.text, sizeof name.text, "%s %d of %d", kind, number, of);
    return name;
}

int refuse(const char* item, const char* expected, vxlib_read_status status)
{
    const int error = errno;
    std::fprintf(stderr, "floatcalc: %s: expected %s, found ", item, expected);
    write_found(status, error);
    std::fputc('\n', stderr);
    return 1;
}

// Fills values from the input's count and elements; returns 0, or the exit
// status after saying what could not be read.
int read_values(float* values, int* count)
{
    int stored = 0;
    const vxlib_read_status status = vxlib_try_getfarray(values, ARRAY_ROOM, count, &stored);
    if (status == VXLIB_READ_OK)
        return 0;
    if (status == VXLIB_READ_TOO_MANY) {
        std::fprintf(stderr, "floatcalc: array count %d is too large: at most %d floats fit\n",
                     *count, ARRAY_ROOM);
        return 1;
    }
    if (stored < *count)
        return refuse(numbered("array element", stored + 1, *count).text, "a number", status);
    static_assert(INT_MIN == -2147483647 - 1 && INT_MAX == 2147483647);
    if (status == VXLIB_READ_OUT_OF_RANGE)
        return refuse("array count", "an integer from -2147483648 to 2147483647", status);
    return refuse("array count", "an integer", status);
}

void write_radius_line(float direct_area, float truncated_area)
{
    putfloat(direct_area);
    putch(' ');
    putint(truncate_to_int(truncated_area));
    putch('\n');
}

} // namespace

int run_floatcalc()
{
    run_checks();
    int scale = 1;
    int index = 0;
    float values[ARRAY_ROOM] = {1.0f, 2.0f};
    int count = 0;
    if (const int status = read_values(values, &count); status != 0)
        return status;
    while (scale < LOOP_LIMIT) {
        float radius = 0.0f;
        if (const vxlib_read_status status = vxlib_try_getfloat(&radius); status != VXLIB_READ_OK)
            return refuse(numbered("radius", index + 1, RADIUS_COUNT).text, "a number", status);
        const float direct_area = float_mul(float_mul(PI_SINGLE, radius), radius);
        const float truncated_area = circle_area(truncate_to_int(radius));
        values[index] = float_add(values[index], radius);
        write_radius_line(direct_area, truncated_area);
        scale = truncate_to_int(static_cast<float>(scale) * 10.0f);
        index = index + 1;
    }
    putfarray(count, values);
    return 0;
}
