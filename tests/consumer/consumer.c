#include <vxlib.h>

int main(void) {
    int values[4];
    int count = getarray(values);
    _vexa_starttime(__LINE__);
    putarray(count, values);
    putf("%s %d\n", "sum", values[0] + values[1]);
    _vexa_stoptime(__LINE__);
    return 0;
}
