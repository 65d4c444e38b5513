// A C++ program whose unit includes <iostream>, so that the C++ library's
// stream set-up and its flush at exit run around the library's hooks.  It
// writes through the library and through std::cout, which shares standard
// output's buffer.
#include <iostream>

#include "vxlib.h"

int main()
{
    putint(7);
    std::cout << " and 8\n";
    return 0;
}
