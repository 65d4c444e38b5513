/* vxlib: text input and output over the standard streams, and wall-clock
 * interval timers reported on standard error at exit.
 *
 * A plain C interface, usable from C99 and C++.  Nothing here allocates:
 * arrays belong to the caller, and the timer tables are static storage.
 * No function flushes standard output or changes its buffering.
 *
 * Every name is declared in parentheses, so that a function-like macro of
 * the same name defined before this header (a terminal library's getch,
 * say) cannot expand it. */
#ifndef VXLIB_H
#define VXLIB_H

#include <sys/time.h>

#include "vxlib_version.h"

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define VXLIB_PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define VXLIB_PRINTF_FORMAT(fmt, args)
#endif

/* ---- Input: one scanf call per item on standard input ---------------- */

/* A decimal integer, leading white space skipped.  Text outside the int
 * range gives the nearest limit; no integer at the read position gives 0. */
int (getint)(void);

/* One byte, white space included, as 0 to 255; 0 at the end of input. */
int (getch)(void);

/* A float in decimal or hexadecimal notation, or inf or nan, rounded once
 * to single precision; no float at the read position gives 0.0. */
float (getfloat)(void);

/* A count, then that many integers (or floats) into array[0..count-1].
 * Returns the count as read (0 when none could be read).  An element whose
 * read fails keeps its value.  Nothing bounds the count: the array must
 * have room for it, or use the checked readers below. */
int (getarray)(int *array);
int (getfarray)(float *array);

/* ---- Checked input: the same text forms, with the outcome reported ---- */

enum vxlib_read_status {
    VXLIB_READ_OK = 0,       /* the value was read and stored */
    VXLIB_READ_END = 1,      /* input ended (or failed) before the item */
    VXLIB_READ_MISMATCH = 2, /* the text at the read position is not one */
    VXLIB_READ_TOO_MANY = 3  /* an array count above the capacity */
};

/* Each reads one item as getint, getch or getfloat do and returns its
 * status; *value is written only on VXLIB_READ_OK. */
enum vxlib_read_status (vxlib_try_getint)(int *value);
enum vxlib_read_status (vxlib_try_getch)(int *value);
enum vxlib_read_status (vxlib_try_getfloat)(float *value);

/* A count, then that many items, stopping at the first item that cannot
 * be read.  *count gets the count read (0 if it could not be read) and
 * *stored the number of elements stored.  A count above capacity gives
 * VXLIB_READ_TOO_MANY before any element is read or stored.  On failure,
 * *stored < *count means element *stored failed; otherwise the count did. */
enum vxlib_read_status (vxlib_try_getarray)(int *array, int capacity, int *count, int *stored);
enum vxlib_read_status (vxlib_try_getfarray)(float *array, int capacity, int *count,
                                             int *stored);

/* After a failed read: consumes the next run of non-white-space bytes (at
 * most size - 1 of them) into buffer, NUL-terminated, so that a program can
 * say what it found.  An empty word means input has ended. */
void (vxlib_read_word)(char *buffer, int size);

/* ---- Output: one C library call per item on standard output ---------- */

void (putint)(int value);                         /* decimal, no newline */
void (putch)(int code);                           /* the low eight bits */
void (putfloat)(float value);                     /* "%a"; a NaN is nan or -nan by its sign */
void (putarray)(int count, const int *array);     /* "3: 1 -2 30\n" */
void (putfarray)(int count, const float *array);  /* "2: 0x1p+0 0x1p-1\n" */
void (putf)(const char *format, ...) VXLIB_PRINTF_FORMAT(1, 2);

/* ---- Interval timers --------------------------------------------------- */

#define VXLIB_TIMER_SLOTS 1024

/* Start and stop one interval; line labels the call site.  Each stop
 * records one interval, up to VXLIB_TIMER_SLOTS - 1 in a run; further stops
 * are counted but not recorded. */
void (_vexa_starttime)(int line);
void (_vexa_stoptime)(int line);

/* ---- Run by the C library, never by a program ------------------------- */

/* before_main runs before main and clears the time tables.  after_main runs
 * at normal exit and writes the report to standard error.  If standard
 * output then cannot be written, it says so on standard error, writes out
 * every other stream, and ends the process with the status main returned,
 * or 1 if that was 0. */
void (before_main)(void);
void (after_main)(void);

/* Timer state, for tests and tools that inspect the tables.  Slot 0 holds
 * the total, slots 1 to _vexa_idx - 1 the intervals in the order they were
 * stopped; vxlib_unrecorded_stops counts the stops that found no free slot. */
extern int _vexa_l1[VXLIB_TIMER_SLOTS];
extern int _vexa_l2[VXLIB_TIMER_SLOTS];
extern int _vexa_h[VXLIB_TIMER_SLOTS];
extern int _vexa_m[VXLIB_TIMER_SLOTS];
extern int _vexa_s[VXLIB_TIMER_SLOTS];
extern int _vexa_us[VXLIB_TIMER_SLOTS];
extern int _vexa_idx;
extern int vxlib_unrecorded_stops;
extern struct timeval _vexa_start;
extern struct timeval _vexa_end;

#ifdef __cplusplus
}
#endif

#endif
