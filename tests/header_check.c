/* Compiled as C99, C++11 and C++20 with every warning an error: the header
 * fits any program, also one that defines function-like macros with the
 * library's names before including it, as terminal libraries do. */
#define getch() terminal_getch()
#define putch(c) terminal_putch(c)
#define getint() 0

#include <vxlib.h>
#include <vxlib.h>

/* The header declares no system types: a program may define this name. */
struct timeval {
    int not_the_system_one;
};

#if VXLIB_VERSION_MAJOR != EXPECTED_VERSION_MAJOR ||                                               \
    VXLIB_VERSION_MINOR != EXPECTED_VERSION_MINOR || VXLIB_VERSION_PATCH != EXPECTED_VERSION_PATCH
#error "the version macros do not match the project's version"
#endif

int header_check_reads(void);

int header_check_reads(void)
{
    int value = 0;
    enum vxlib_read_status status = (vxlib_try_getint)(&value);
    (putch)((getch)());
    return status == VXLIB_READ_OK ? value : (getint)();
}
