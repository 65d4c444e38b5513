// Comparing two runs of a suite: time ratios of the cases that passed in
// both, verdicts that changed, cases that came or went.
#ifndef VXCHECK_COMPARE_HPP
#define VXCHECK_COMPARE_HPP

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "results.hpp"

namespace vxcheck {

struct TimedCase {
    std::string name;
    double old_s = 0;
    double new_s = 0;
    bool from_timer = false; // both runs have a timer TOTAL long enough to use instead of wall time
    bool noise = false; // run with --repeat, each run's times from the least to the median overlap
    double ratio() const { return new_s / old_s; }
    // Apart from the ratio itself, which may lie beyond the range of a
    // double, every step works on logarithms, which never do.
    double log_ratio() const;
};

struct VerdictChange {
    std::string name;
    std::string old_verdict;
    std::string new_verdict;
};

struct CompareOptions {
    bool timer_only = false; // only the cases with a timer TOTAL in both runs
};

struct Comparison {
    std::vector<TimedCase> timed; // passed in both runs, sorted by ratio, then name
    std::vector<VerdictChange> changed;
    std::vector<std::string> only_old;
    std::vector<std::string> only_new;
    std::size_t in_both = 0;
    std::size_t untimed = 0;       // passed in both, but a time of zero in one
    std::size_t beyond_range = 0;  // passed in both, a ratio beyond the range of a double
    std::size_t without_timer = 0; // left out by timer_only
};

Comparison compare_runs(const RunResults& old_run, const RunResults& new_run,
                        const CompareOptions& options = {});

// The geometric mean of the cases' ratios; none without a timed case.
std::optional<double> geometric_mean(const std::vector<TimedCase>& timed);

// Three decimals, or the form 1.23e-04 below 0.01 and from a million.
std::string format_ratio(double ratio);

void write_comparison(const Comparison& comparison, std::size_t top, std::ostream& out);

struct CompareRequest {
    std::string old_path;
    std::string new_path;
    std::string svg_path;  // empty: no picture
    std::string html_path; // empty: no page of the two runs
    std::size_t top = 10;
    CompareOptions options;
};

// Reads both results files, writes the report to out and the picture when
// asked.  Throws SetupError naming the file that cannot be read or written.
void compare_files(const CompareRequest& request, std::ostream& out);

} // namespace vxcheck

#endif
