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

#include "vxlib_version.h"

#ifdef __cplusplus
extern "C" {
/* Laid out by hand: each name stands in parentheses, as the scripts that
 * read this header expect, so that a macro of the same name cannot rewrite it. */
/* clang-format off */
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

/* ---- Checked input: one whole word per item, the outcome reported ----- */

enum vxlib_read_status {
    VXLIB_READ_OK = 0,           /* the value was read and stored */
    VXLIB_READ_END = 1,          /* input ended before the item */
    VXLIB_READ_MISMATCH = 2,     /* the word read is not one */
    VXLIB_READ_TOO_MANY = 3,     /* an array count above the capacity */
    VXLIB_READ_ERROR = 4,        /* standard input could not be read; errno says why */
    VXLIB_READ_OUT_OF_RANGE = 5  /* an integer outside the int range */
};

/* vxlib_try_getint and vxlib_try_getfloat skip white space and read one
 * word, up to the next white space, which stays unread.  The whole word
 * must be a number in the text forms of getint or getfloat (strtol with
 * base 10, strtof).  A refused word is consumed, and vxlib_read_word hands
 * it back.  A word of more than 255 bytes is refused once its 256th byte is
 * seen, which stays unread with the rest; the next checked read skips at
 * most 256 bytes of the rest and refuses the word again while it goes on,
 * so that no word holds a read and the next word is read afresh.
 * vxlib_try_getch reads one byte as getch does.  Each returns its status;
 * *value is written only on VXLIB_READ_OK. */
enum vxlib_read_status (vxlib_try_getint)(int *value);
enum vxlib_read_status (vxlib_try_getch)(int *value);
enum vxlib_read_status (vxlib_try_getfloat)(float *value);

/* A count, then that many items, stopping at the first item that cannot
 * be read.  *count gets the count read (0 if it could not be read) and
 * *stored the number of elements stored.  A count above capacity (a
 * negative capacity is none) gives VXLIB_READ_TOO_MANY before any element
 * is read or stored.  On failure, *stored < *count means element *stored
 * failed; otherwise the count did. */
enum vxlib_read_status (vxlib_try_getarray)(int *array, int capacity, int *count, int *stored);
enum vxlib_read_status (vxlib_try_getfarray)(float *array, int capacity, int *count,
                                             int *stored);

/* After a failed read: stores at most size - 1 bytes of a word and a NUL
 * in buffer, and returns how many bytes it stored (a word may hold NUL
 * bytes).  The word is the one that the last checked read refused, if it
 * was not handed back yet; else the next run of non-white-space bytes of
 * the input, whose bytes beyond the room stay unread.  0 means input has
 * ended there.  A size of 0 or less stores nothing. */
int (vxlib_read_word)(char *buffer, int size);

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
 * are counted but not recorded.  The intervals are reported on standard
 * error at normal exit. */
void (_vexa_starttime)(int line);
void (_vexa_stoptime)(int line);

#ifdef __cplusplus
}
#endif

#endif
