/* vxlib's timer state and hooks, for the library itself and for the tools
 * that inspect or drive it (the test driver, the benchmarks, the fuzzers).
 * Not installed: a program uses the interface of vxlib.h alone.
 *
 * The library is built with a 64-bit time_t on every target; a unit that
 * includes this header must be built so too, which the vxlib_internal
 * build target arranges. */
#ifndef VXLIB_INTERNAL_H
#define VXLIB_INTERNAL_H

#include <sys/time.h>

#include "vxlib.h"

#ifdef __cplusplus
extern "C" {
#endif

/* before_main runs before main: it gives each closed standard descriptor a
 * stand-in that fails as a closed one does (the root folder opened as a
 * path alone, which needs no device file), clears the timers, and arranges
 * for after_main to run at normal exit.  after_main writes the report to
 * standard error.  If standard output then cannot be written, it says so
 * on standard error, writes out every other stream, and ends the process
 * with the status main returned, or 1 if that was 0. */
void(before_main)(void);
void(after_main)(void);

/* Makes the timers as they are after start-up: every table and stamp
 * cleared, _vexa_idx 1, no stop counted as unrecorded.  For tools that
 * time several runs in one process. */
void(vxlib_reset_timers)(void);

/* Slot 0 holds the total, slots 1 to _vexa_idx - 1 the intervals in the
 * order they were stopped; vxlib_unrecorded_stops counts the stops that
 * found no free slot. */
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
