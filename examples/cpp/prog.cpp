// Reads a count of at most ten floats, writes them back with their sum,
// and times the sum.
#include <vxlib.h>

#include <array>

int main() {
    std::array<float, 10> values{};
    int count = 0;
    int stored = 0;
    if (vxlib_try_getfarray(values.data(), static_cast<int>(values.size()), &count, &stored) !=
        VXLIB_READ_OK)
        return 1;
    _vexa_starttime(1);
    float sum = 0.0f;
    for (int i = 0; i < count; ++i) sum += values[static_cast<std::size_t>(i)];
    _vexa_stoptime(2);
    putfarray(count, values.data());
    putfloat(sum);
    putch('\n');
    return 0;
}
