/*
 * Echoes at most four integers; a larger count or failed read returns 2.
 */
#include <vxlib.h>

int main(void) {
    int values[4];
    int count = 0, stored = 0;
    if (vxlib_try_getarray(values, 4, &count, &stored) != VXLIB_READ_OK) return 2;
    putarray(count, values);
    return 0;
}
