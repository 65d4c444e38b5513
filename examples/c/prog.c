/*
 * Reads up to ten integers and writes them back, timing the write.
 */
#include <vxlib.h>

int main(void) {
    int values[10];
    int count, stored;
    if (vxlib_try_getarray(values, 10, &count, &stored) != VXLIB_READ_OK) return 1;
    _vexa_starttime(__LINE__);
    putarray(count, values);
    _vexa_stoptime(__LINE__);
    return 0;
}
