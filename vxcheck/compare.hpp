#ifndef VXCHECK_COMPARE_HPP
#define VXCHECK_COMPARE_HPP

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace vxcheck {

// `vxcheck compare OLD.json NEW.json [--svg FILE] [--top N]`: args are the words after "compare".
// Writes the report to out, errors to err; returns the exit status (0 ok, 2 usage/read error).
int run_compare(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// What a comparison needs of one case of a results file.
struct CaseTimes {
    std::string name;
    std::string verdict;
    std::optional<double> report_us;  // the timer report's TOTAL
    double wall_s = 0;
};

struct RunTimes {
    std::string target;
    std::string started;
    std::vector<CaseTimes> cases;  // unique names
};

// Reads a results file; throws std::runtime_error with one line naming the
// file, what was expected and what was found.
RunTimes read_run_times(const std::string& path);
RunTimes parse_run_times(const std::string& text);

struct TimedCase {
    std::string name;
    double old_s = 0;
    double new_s = 0;
    bool from_timer = false;  // both runs have a timer TOTAL long enough to use instead of wall time
    double ratio() const { return new_s / old_s; }
};

struct VerdictChange {
    std::string name;
    std::string old_verdict;
    std::string new_verdict;
};

struct Comparison {
    std::vector<TimedCase> timed;  // passed in both runs, sorted by ratio, then name
    std::vector<VerdictChange> changed;
    std::vector<std::string> only_old;
    std::vector<std::string> only_new;
    std::size_t in_both = 0;
    std::size_t untimed = 0;  // passed in both, but a time of zero in one
};

Comparison compare_runs(const RunTimes& old_run, const RunTimes& new_run);

// The geometric mean of the cases' ratios; none without a timed case.
std::optional<double> geometric_mean(const std::vector<TimedCase>& timed);

void write_comparison(const Comparison& comparison, std::size_t top, std::ostream& out);

}  // namespace vxcheck

#endif
