/* A benchmark case: a small program of the kind a suite holds.  It reads an
 * array, times a little arithmetic on it and writes the results.  The
 * benchmark script puts "#define SEED n" in front, so each case differs. */
#include <vxlib.h>

int main(void)
{
    int values[16];
    int count, stored;
    if (vxlib_try_getarray(values, 16, &count, &stored) != VXLIB_READ_OK)
        return 1;
    _vexa_starttime(__LINE__);
    int sum = 0;
    for (int i = 0; i < count; ++i) {
        values[i] = values[i] * SEED % 1000;
        sum += values[i];
    }
    _vexa_stoptime(__LINE__);
    putarray(count, values);
    putint(sum);
    putch('\n');
    return 0;
}
