// What a run tells its user while it goes and when it ends.
#ifndef VXCHECK_PROGRESS_HPP
#define VXCHECK_PROGRESS_HPP

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "listener.hpp"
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

// A case that has started and not finished.
struct Running {
    std::string name;
    double since_s = 0; // the elapsed time of the run when it started
};

// "[12/40] 10 passed, 2 failed, 3.1 s, about 7.2 s left", then the cases
// running longest: "; running: slow 2.5 s, b 0.1 s and 3 more".
std::string progress_line(const Tally& tally, const std::vector<Running>& running = {});

// "PASS: name (0.012 s)" or "FAIL: name: wrong-output (0.012 s)", the name
// spelled as spelled_name() does, so that no name writes a line or an
// escape sequence of its own.
// With `with_target`, the name is followed by the target: "name [arm64]".
std::string case_line(const CaseResult& result, bool with_target = false);

// The case's line and, for a failure, its message indented under it.
std::string case_report(const CaseResult& result, bool with_target = false);

// "name", or "name [arm64]" with the target.
std::string case_label(const std::string& name, const std::string& target, bool with_target);

// The cases by the targets, a verdict in each cell and "-" where a case is
// not one of the target's; with `failing_only`, only the rows where some
// cell did not pass.
std::string target_table(const std::vector<CaseResult>& cases,
                         const std::vector<std::string>& targets, bool failing_only);

// The counts by verdict, those not run apart from the failures, and the
// slowest cases by wall time, each with its target when `with_target`.
std::string summary(const std::vector<CaseResult>& cases, double wall_s, std::size_t slowest,
                    bool with_target = false);

// On a terminal one line rewritten in place, with failures printed above
// it; elsewhere one line per finished case.  The caller gives the elapsed
// time, so that the clock is the caller's.
class Progress : public RunListener {
public:
    // With `with_targets`, each case is shown with its target.
    Progress(std::ostream& out, bool terminal, Verbosity verbosity, std::size_t total,
             bool with_targets = false);
    void begin(std::size_t total, bool several_targets) override;
    void started(const std::string& name, const std::string& target, double elapsed_s) override;
    void finished(const CaseResult& result, double elapsed_s) override;
    void tick(double elapsed_s) override; // the line again with the time gone on
    void end() override;                  // clears the progress line

private:
    std::ostream& out_;
    bool terminal_;
    Verbosity verbosity_;
    bool with_targets_;
    Tally tally_;
    std::vector<Running> running_; // in the order they started
};

} // namespace vxcheck

#endif
