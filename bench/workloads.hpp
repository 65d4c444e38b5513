// One item of each primitive's work, once through the library and once as
// the same C library call made directly, shared by the timing benchmarks
// and the instruction counts.
#pragma once

#include <sys/time.h>

#include <cstdio>
#include <string>

#include "vxlib_internal.h"

namespace workload {

inline constexpr int kArrayLength = 8;

// What an input workload reads: count items, repeated to make its file.
struct Input {
    const char* items;
    int count;
};

inline constexpr Input kInts = {"123456 -7890 42 2147483647 -1 0 99 100000 ", 8};
inline constexpr Input kChars = {"abcdefgh\n1234567 ", 17};
inline constexpr Input kFloats = {"0x1.921fb6p+1 -2.5e-3 42 1e10 0.1 -0x1p-149 3.3 7 ", 8};
inline constexpr Input kIntArray = {"8 1 -2 3 40 5 600 7 -80\n", 1};
inline constexpr Input kFloatArray = {"8 0.5 -2.5 0x1p-1 3.3 1e-5 7 0x1.8p+0 100\n", 1};

// How many times an input workload's items are repeated in its file.
inline constexpr int kInputRepeats = 4096;

inline std::string input_text(const Input& input, int repeats)
{
    std::string text;
    for (int i = 0; i < repeats; ++i)
        text += input.items;
    return text;
}

inline int ints[kArrayLength] = {1, -2, 3, 40, 5, 600, 7, -80};
inline float floats[kArrayLength] = {0.5f, -2.5f, 3.14159274f, 3.3f, 1e-5f, 7.0f, 1.5f, 100.0f};
inline volatile int sink_int;
inline volatile float sink_float;

inline void lib_getint()
{
    sink_int = getint();
}
inline void direct_getint()
{
    int v = 0;
    std::scanf("%d", &v);
    sink_int = v;
}
inline void lib_getch()
{
    sink_int = getch();
}
inline void direct_getch()
{
    char c = 0;
    std::scanf("%c", &c);
    sink_int = static_cast<unsigned char>(c);
}
inline void lib_getfloat()
{
    sink_float = getfloat();
}
inline void direct_getfloat()
{
    float f = 0.0f;
    std::scanf("%a", &f);
    sink_float = f;
}
inline void lib_getarray()
{
    sink_int = getarray(ints);
}
inline void direct_getarray()
{
    int n = 0;
    std::scanf("%d", &n);
    for (int i = 0; i < n; ++i)
        std::scanf("%d", &ints[i]);
    sink_int = n;
}
inline void lib_getfarray()
{
    sink_int = getfarray(floats);
}
inline void direct_getfarray()
{
    int n = 0;
    std::scanf("%d", &n);
    for (int i = 0; i < n; ++i)
        std::scanf("%a", &floats[i]);
    sink_int = n;
}

inline void lib_putint()
{
    putint(ints[5]);
}
inline void direct_putint()
{
    std::printf("%d", ints[5]);
}
inline void lib_putch()
{
    putch('k');
}
inline void direct_putch()
{
    std::putchar('k');
}
inline void lib_putfloat()
{
    putfloat(floats[2]);
}
inline void direct_putfloat()
{
    std::printf("%a", static_cast<double>(floats[2]));
}
inline void lib_putarray()
{
    putarray(kArrayLength, ints);
}
inline void direct_putarray()
{
    std::printf("%d:", kArrayLength);
    for (int i = 0; i < kArrayLength; ++i)
        std::printf(" %d", ints[i]);
    std::putchar('\n');
}
inline void lib_putfarray()
{
    putfarray(kArrayLength, floats);
}
inline void direct_putfarray()
{
    std::printf("%d:", kArrayLength);
    for (int i = 0; i < kArrayLength; ++i)
        std::printf(" %a", static_cast<double>(floats[i]));
    std::putchar('\n');
}

// A timer start and stop against the two clock reads they make.  The table
// is started again when full, so that every pair records an interval.
inline void lib_timer_pair()
{
    if (_vexa_idx == VXLIB_TIMER_SLOTS)
        _vexa_idx = 1;
    _vexa_starttime(1);
    _vexa_stoptime(2);
}
inline timeval stamps[2];
inline void direct_timer_pair()
{
    gettimeofday(&stamps[0], nullptr);
    gettimeofday(&stamps[1], nullptr);
}

struct Pair {
    const char* name;
    void (*lib)();
    void (*direct)();
    const Input* input; // nullptr for an output or timer workload
};

inline constexpr Pair kPairs[] = {
    {"getint", lib_getint, direct_getint, &kInts},
    {"getch", lib_getch, direct_getch, &kChars},
    {"getfloat", lib_getfloat, direct_getfloat, &kFloats},
    {"getarray", lib_getarray, direct_getarray, &kIntArray},
    {"getfarray", lib_getfarray, direct_getfarray, &kFloatArray},
    {"putint", lib_putint, direct_putint, nullptr},
    {"putch", lib_putch, direct_putch, nullptr},
    {"putfloat", lib_putfloat, direct_putfloat, nullptr},
    {"putarray", lib_putarray, direct_putarray, nullptr},
    {"putfarray", lib_putfarray, direct_putfarray, nullptr},
    {"timer", lib_timer_pair, direct_timer_pair, nullptr},
};

} // namespace workload
