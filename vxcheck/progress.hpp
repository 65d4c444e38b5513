// What a run tells its user while it goes and when it ends.
#ifndef VXCHECK_PROGRESS_HPP
#define VXCHECK_PROGRESS_HPP

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "results.hpp"

namespace vxcheck {

enum class Verbosity { quiet, normal, verbose };

struct Tally {
    std::size_t done = 0;
    std::size_t total = 0;
    std::size_t passed = 0;
    std::size_t failed = 0;
    double elapsed_s = 0;
};

// "[12/40] 10 passed, 2 failed, 3.1 s, about 7.2 s left"
std::string progress_line(const Tally& tally);

// "PASS: name (0.012 s)" or "FAIL: name: wrong-output (0.012 s)"
std::string case_line(const CaseResult& result);

// The case's line and, for a failure, its message indented under it.
std::string case_report(const CaseResult& result);

// The counts by verdict, and the slowest cases by wall time.
std::string summary(const std::vector<CaseResult>& cases, double wall_s, std::size_t slowest);

// On a terminal one line rewritten in place, with failures printed above
// it; elsewhere one line per finished case.  The caller gives the elapsed
// time, so that the clock is the caller's.
class Progress {
public:
    Progress(std::ostream& out, bool terminal, Verbosity verbosity, std::size_t total);
    void finished(const CaseResult& result, double elapsed_s);
    void tick(double elapsed_s); // the line again with the time gone on
    void end(); // clears the progress line

private:
    std::ostream& out_;
    bool terminal_;
    Verbosity verbosity_;
    Tally tally_;
};

} // namespace vxcheck

#endif
