/*
 * Echoes up to four floats, then one integer and a newline.
 */
#include <vxlib.h>

int main() {
    float values[4];
    const int count = getfarray(values);
    putfarray(count, values);
    putint(getint());
    putch('\n');
    return 0;
}
