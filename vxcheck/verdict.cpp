/*
 * Turns the outcome of one run into a case result. judge first records the figures, whatever
 * happened, and then lets the first cause that applies, in a fixed order, set verdict and message.
 * Only a process that ended by itself has its output and status compared, and the verdict stays at
 * its initial passed when both match.
 */
#include "verdict.hpp"

#include <fmt/format.h>

#include "compare_output.hpp"
#include "timer_report.hpp"

namespace vxcheck {

namespace {

void record_process(CaseResult& result, const ProcessOutcome& outcome)
{
    result.status = outcome.exit_status;
    // judge builds its "killed by" message from this name, so it must be filled in before the
    // verdict is chosen.
    if (outcome.signal)
        result.signal = signal_name(*outcome.signal);
    result.report_us = total_microseconds(outcome.err);
    result.wall_s = outcome.wall_s;
    result.cpu_s = outcome.cpu_s;
    result.stdout_bytes = outcome.out.size();
    result.stderr_bytes = outcome.err.size();
}

std::string full_diff(const Expectation& expected, std::string_view actual,
                      std::size_t output_limit)
{
    // Only the first part of the expected output is held when unread is set, so a diff would show
    // the rest as a difference. The size named is both parts together: 100 bytes held and 50
    // unread give 150.
    if (expected.unread)
        return fmt::format(
            "(no diff: the expected output, {} bytes, is longer than the output limit of {})\n",
            expected.output.size() + expected.unread->bytes, output_limit);
    return unified_diff(expected.output, actual);
}

void judge_output(CaseResult& result, const Expectation& expected, const ProcessOutcome& outcome,
                  const JudgeOptions& options)
{
    // Only the actual output gets the newline; the expected text is compared as it stands.
    const std::string actual =
        options.status_in_output ? with_final_newline(outcome.out) : outcome.out;
    // The messages below dereference exit_status, so this function may be called only for an
    // outcome that has one.
    const bool status_matches = outcome.exit_status == expected.status;
    if (!matches(expected, actual)) {
        // A wrong output outranks a wrong status, which is then mentioned in the message alone.
        result.verdict = Verdict::wrong_output;
        result.message = describe_difference(expected.output, actual, expected.unread);
        if (!status_matches)
            result.message += fmt::format("\n  and exit status {}, expected {}",
                                          *outcome.exit_status, expected.status);
        if (options.full_diff)
            result.message += '\n' + full_diff(expected, actual, options.output_limit);
    }
    else if (!status_matches) {
        result.verdict = Verdict::wrong_status;
        result.message =
            fmt::format("exit status {}, expected {}", *outcome.exit_status, expected.status);
    }
}

} // namespace

CaseResult judge(const std::string& name, const Expectation& expected,
                 const ProcessOutcome& outcome, const JudgeOptions& options)
{
    CaseResult result;
    result.name = name;
    result.expected_status = expected.status;
    record_process(result, outcome);
    // The order matters: a process killed for too much output or for its time can carry a signal
    // as well, and must be reported by the cause and not as a crash.
    if (!outcome.spawn_error.empty()) {
        result.verdict = Verdict::crashed;
        result.message = outcome.spawn_error;
    }
    else if (outcome.output_too_large) {
        result.verdict = Verdict::output_too_large;
        result.message = fmt::format("more than {} bytes on standard output or error; "
                                     "its process group was killed",
                                     options.output_limit);
    }
    else if (outcome.timed_out) {
        result.verdict = Verdict::timed_out;
        // A limit that was named takes the place of the wall-clock wording.
        result.message =
            outcome.limit_reached.empty()
                ? fmt::format("no end within {} s; its process group was killed", options.timeout_s)
                : outcome.limit_reached + "; it was killed";
    }
    else if (outcome.signal) {
        result.verdict = Verdict::crashed;
        result.message = "killed by " + *result.signal;
    }
    else {
        judge_output(result, expected, outcome, options);
    }
    // Other failures get the limit as a likely explanation after their own message. A timeout is
    // left out because its message already holds that text, and a passed case stays without one.
    if (result.verdict != Verdict::passed && !outcome.limit_reached.empty() && !outcome.timed_out)
        result.message += "; " + outcome.limit_reached;
    return result;
}

} // namespace vxcheck
