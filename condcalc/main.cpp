#include "vxlib.h"

int main()
{
    int value = 5;
    const int selector = 10;
    if (value == 6 || selector == 11) {
        // Either outer condition leaves value as it is.
    }
    else if (selector == 10 && value == 1) {
        value = 25;
    }
    else if (selector == 10 && value == -5) {
        value = value + 15;
    }
    else {
        value = -value;
    }
    putint(value);
    return 0;
}
