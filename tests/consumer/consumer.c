/*
 * Echoes an integer array, timed; its count must be 2 to 4.
 */
#include <vxlib.h>

int main(void) {
    int values[4];
    int count = getarray(values);
    _vexa_starttime(6);
    putarray(count, values);
    putf("%s %d\n", "sum", values[0] + values[1]);
    _vexa_stoptime(9);
    return 0;
}
