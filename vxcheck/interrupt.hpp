// An interrupted run (SIGINT, SIGTERM, SIGHUP) kills the cases it is
// running before it ends, since they are in process groups of their own
// that the terminal's signals do not reach.
#ifndef VXCHECK_INTERRUPT_HPP
#define VXCHECK_INTERRUPT_HPP

namespace vxcheck {

// Called before any other thread starts: the signals are then blocked in
// every thread and taken by a thread of their own, which kills the running
// groups and ends vxcheck with status 128 + the signal's number.
void stop_cases_on_interrupt();

// Ends vxcheck as that thread would when a signal was taken: the run whose
// cases it killed has then finished early, and its results are not written.
void end_if_interrupted();

} // namespace vxcheck

#endif
