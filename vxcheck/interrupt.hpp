// An interrupted run (SIGINT, SIGTERM, SIGHUP) kills the cases it is
// running and starts no other, since they are in process groups of their
// own that the terminal's signals do not reach; the results of the cases
// that finished are still written.
#ifndef VXCHECK_INTERRUPT_HPP
#define VXCHECK_INTERRUPT_HPP

namespace vxcheck {

// Called before any other thread starts: the signals are then blocked in
// every thread and taken by a thread of their own.  The first kills the
// running groups and is remembered; a second ends vxcheck at once with
// status 128 + its number.
void stop_cases_on_interrupt();

// The signal that interrupted the run, or 0.
int interrupting_signal();

} // namespace vxcheck

#endif
