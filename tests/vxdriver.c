/* A C program linked with vxlib that runs the operations named on its
 * command line, in order, so that tests can watch the library from outside:
 * its standard output, its standard error and its exit status.  It is
 * linked by the C compiler driver alone, which proves that the library needs
 * no C++ runtime.
 *
 * It supplies its own gettimeofday, which the library's timers then reach:
 * the clock stands still until a "clock" operation sets it. */
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

#include "vxlib_internal.h"

#define ARRAY_ROOM 8

static struct timeval fake_now;
static int main_status;
static int clock_fails;

int gettimeofday(struct timeval* restrict tv, void* restrict tz)
{
    (void)tz;
    if (clock_fails)
        return -1;
    *tv = fake_now;
    return 0;
}

/* A program's own constructor that runs before the library's start-up hook
 * (this unit is linked before the library) and stops a timer there. */
__attribute__((constructor)) static void stop_before_start_up(void)
{
    if (getenv("VXDRIVER_STOP_BEFORE_START_UP") != NULL)
        _vexa_stoptime(1);
}

static void write_at_exit(void)
{
    fputs("atexit function\n", stderr);
}

static int signal_status;

/* A program's fault that the library must not turn into a hang. */
static void exit_from_handler(int signal_number)
{
    (void)signal_number;
    exit(signal_status);
}

/* Writes to standard output until a timer's signal, after a millisecond of
 * processor time, calls exit from its handler, most likely in the middle
 * of a write. */
static void write_until_signal_exits(int status)
{
    struct itimerval after = {{0, 0}, {0, 1000}};
    signal_status = status;
    if (signal(SIGPROF, exit_from_handler) == SIG_ERR || setitimer(ITIMER_PROF, &after, NULL) != 0)
        exit(98);
    for (;;)
        putint(1234567);
}

static float float_from_bits(uint32_t bits)
{
    float value;
    memcpy(&value, &bits, sizeof value);
    return value;
}

static uint32_t bits_of(float value)
{
    uint32_t bits;
    memcpy(&bits, &value, sizeof bits);
    return bits;
}

/* Decimal, as getint reads: 010 is ten. */
/* A float as its bits, but a NaN as nan or -nan: processors encode a quiet
 * NaN differently (the older MIPS encoding reads NaN as 7fbfffff), while
 * its sign is what the library's text shows. */
static void show_float(const char* before, float value)
{
    uint32_t bits = bits_of(value);
    if (value != value)
        printf("%s%snan", before, bits >> 31 ? "-" : "");
    else
        printf("%s%08x", before, (unsigned)bits);
}

static long number(const char* text)
{
    return strtol(text, NULL, 10);
}

static void show_ints(const int* array)
{
    for (int i = 0; i < ARRAY_ROOM; ++i)
        printf(" %d", array[i]);
    printf("\n");
}

static void show_floats(const float* array)
{
    for (int i = 0; i < ARRAY_ROOM; ++i)
        show_float(" ", array[i]);
    printf("\n");
}

static void fill(int* ints, float* floats)
{
    for (int i = 0; i < ARRAY_ROOM; ++i) {
        ints[i] = 100 + i;
        floats[i] = -1.0f;
    }
}

/* Prints whatever standard input still holds, in brackets. */
static void show_rest(void)
{
    int c;
    printf("rest[");
    while ((c = getchar()) != EOF)
        putchar(c);
    printf("]\n");
}

/* Prints where the timer state holds the value, or that it holds it
 * nowhere: every slot of every table, and every variable. */
static void find_in_timer_state(int value)
{
    static const struct {
        const char* name;
        const int* table;
    } tables[] = {{"_vexa_l1", _vexa_l1}, {"_vexa_l2", _vexa_l2}, {"_vexa_h", _vexa_h},
                  {"_vexa_m", _vexa_m},   {"_vexa_s", _vexa_s},   {"_vexa_us", _vexa_us}};
    int found = 0;
    for (size_t t = 0; t < sizeof tables / sizeof tables[0]; ++t)
        for (int slot = 0; slot < VXLIB_TIMER_SLOTS; ++slot)
            if (tables[t].table[slot] == value) {
                printf("%d in %s[%d]\n", value, tables[t].name, slot);
                found = 1;
            }
    const long long scalars[] = {
        _vexa_idx,           vxlib_unrecorded_stops,      (long long)_vexa_start.tv_sec,
        _vexa_start.tv_usec, (long long)_vexa_end.tv_sec, _vexa_end.tv_usec};
    for (size_t k = 0; k < sizeof scalars / sizeof scalars[0]; ++k)
        if (scalars[k] == value) {
            printf("%d in timer variable %zu\n", value, k);
            found = 1;
        }
    if (!found)
        printf("%d not in the timer state\n", value);
}

/* Runs the operation at argv[i]; returns how many arguments it used. */
static int run(char** argv, int i)
{
    const char* op = argv[i];
    int ints[ARRAY_ROOM];
    float floats[ARRAY_ROOM];
    fill(ints, floats);
    if (!strcmp(op, "getint")) {
        printf("%d\n", getint());
        return 1;
    }
    if (!strcmp(op, "getch")) {
        printf("%d\n", getch());
        return 1;
    }
    if (!strcmp(op, "getfloat")) {
        show_float("", getfloat());
        printf("\n");
        return 1;
    }
    if (!strcmp(op, "getarray")) {
        printf("%d:", getarray(ints));
        show_ints(ints);
        return 1;
    }
    if (!strcmp(op, "getfarray")) {
        printf("%d:", getfarray(floats));
        show_floats(floats);
        return 1;
    }
    if (!strcmp(op, "try_getint")) {
        int value = -1;
        enum vxlib_read_status status = vxlib_try_getint(&value);
        printf("%d %d\n", (int)status, value);
        return 1;
    }
    if (!strcmp(op, "try_getch")) {
        int value = -1;
        enum vxlib_read_status status = vxlib_try_getch(&value);
        printf("%d %d\n", (int)status, value);
        return 1;
    }
    if (!strcmp(op, "try_getfloat")) {
        float value = -1.0f;
        enum vxlib_read_status status = vxlib_try_getfloat(&value);
        printf("%d", (int)status);
        show_float(" ", value);
        printf("\n");
        return 1;
    }
    if (!strcmp(op, "try_getarray") || !strcmp(op, "try_getfarray")) {
        int count = -1, stored = -1;
        enum vxlib_read_status status;
        int is_float = !strcmp(op, "try_getfarray");
        int capacity = (int)number(argv[i + 1]);
        status = is_float ? vxlib_try_getfarray(floats, capacity, &count, &stored)
                          : vxlib_try_getarray(ints, capacity, &count, &stored);
        printf("%d %d %d:", (int)status, count, stored);
        if (is_float)
            show_floats(floats);
        else
            show_ints(ints);
        return 2;
    }
    if (!strcmp(op, "read_word")) {
        char word[33];
        memset(word, 'X', sizeof word - 1);
        word[sizeof word - 1] = '\0';
        int length = vxlib_read_word(word, (int)number(argv[i + 1]));
        printf("word[%s] %d\n", word, length);
        return 2;
    }
    if (!strcmp(op, "rest")) {
        show_rest();
        return 1;
    }
    if (!strcmp(op, "putint")) {
        putint((int)number(argv[i + 1]));
        return 2;
    }
    if (!strcmp(op, "putch")) {
        putch((int)number(argv[i + 1]));
        return 2;
    }
    if (!strcmp(op, "putfloat")) {
        putfloat(float_from_bits((uint32_t)strtoul(argv[i + 1], NULL, 16)));
        return 2;
    }
    if (!strcmp(op, "putarray") || !strcmp(op, "putfarray")) {
        int count = (int)number(argv[i + 1]);
        int given = count > 0 ? count : 0;
        for (int k = 0; k < given; ++k) {
            ints[k] = (int)number(argv[i + 2 + k]);
            floats[k] = float_from_bits((uint32_t)strtoul(argv[i + 2 + k], NULL, 16));
        }
        if (op[3] == 'f')
            putfarray(count, given ? floats : NULL);
        else
            putarray(count, given ? ints : NULL);
        return 2 + given;
    }
    if (!strcmp(op, "putf-count")) {
        putf("%d:", (int)number(argv[i + 1]));
        return 2;
    }
    if (!strcmp(op, "putf-plain")) {
        putf("plain");
        return 1;
    }
    if (!strcmp(op, "clock")) {
        fake_now.tv_sec = (time_t)strtoll(argv[i + 1], NULL, 10);
        /* The field is as wide as the library's clock: 64 bits on most
         * targets, even where suseconds_t has 32, but 32 on sparc64. */
        fake_now.tv_usec = (__typeof__(fake_now.tv_usec))strtoll(argv[i + 2], NULL, 10);
        return 3;
    }
    if (!strcmp(op, "clock-fails")) {
        clock_fails = 1;
        return 1;
    }
    if (!strcmp(op, "start")) {
        _vexa_starttime((int)number(argv[i + 1]));
        return 2;
    }
    if (!strcmp(op, "stop")) {
        _vexa_stoptime((int)number(argv[i + 1]));
        return 2;
    }
    if (!strcmp(op, "reset")) {
        vxlib_reset_timers();
        return 1;
    }
    if (!strcmp(op, "find")) {
        find_in_timer_state((int)number(argv[i + 1]));
        return 2;
    }
    if (!strcmp(op, "stops")) {
        for (long k = number(argv[i + 1]); k > 0; --k)
            _vexa_stoptime(0);
        return 2;
    }
    if (!strcmp(op, "log")) {
        /* A line left in another stream's buffer at exit. */
        FILE* log = fopen(argv[i + 1], "w");
        if (log == NULL)
            exit(98);
        fprintf(log, "%s\n", argv[i + 2]);
        return 3;
    }
    if (!strcmp(op, "brokenpipe")) {
        /* A line left in the buffer of a stream on a pipe that nobody
         * reads, with SIGPIPE ignored, so that its write fails at exit. */
        int ends[2];
        if (signal(SIGPIPE, SIG_IGN) == SIG_ERR || pipe(ends) != 0)
            exit(98);
        close(ends[0]);
        FILE* log = fdopen(ends[1], "w");
        if (log == NULL)
            exit(98);
        fprintf(log, "%s\n", argv[i + 1]);
        return 2;
    }
    if (!strcmp(op, "data")) {
        /* A data file that the program opens and keeps open. */
        if (fopen(argv[i + 1], "r") == NULL)
            exit(98);
        return 2;
    }
    if (!strcmp(op, "logerr")) {
        /* A line left in the buffer of another stream on standard error's file. */
        FILE* log = fdopen(dup(2), "w");
        if (log == NULL)
            exit(98);
        fprintf(log, "%s\n", argv[i + 1]);
        return 2;
    }
    if (!strcmp(op, "fsize")) {
        struct rlimit limit;
        if (getrlimit(RLIMIT_FSIZE, &limit) != 0)
            exit(98);
        limit.rlim_cur = (rlim_t)number(argv[i + 1]);
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            exit(98);
        return 2;
    }
    if (!strcmp(op, "atexit")) {
        atexit(write_at_exit);
        return 1;
    }
    if (!strcmp(op, "exit-on-signal"))
        write_until_signal_exits((int)number(argv[i + 1]));
    if (!strcmp(op, "unrecorded")) {
        vxlib_unrecorded_stops = (int)number(argv[i + 1]);
        return 2;
    }
    if (!strcmp(op, "return")) {
        main_status = (int)number(argv[i + 1]);
        return 2;
    }
    if (!strcmp(op, "exit"))
        exit((int)number(argv[i + 1]));
    if (!strcmp(op, "_exit"))
        _exit((int)number(argv[i + 1]));
    if (!strcmp(op, "quick_exit"))
        quick_exit((int)number(argv[i + 1]));
    fprintf(stderr, "vxdriver: unknown operation %s\n", op);
    exit(99);
}

int main(int argc, char** argv)
{
    for (int i = 1; i < argc;)
        i += run(argv, i);
    return main_status;
}
