// The results as JUnit XML, for CI dashboards.
#ifndef VXCHECK_JUNIT_HPP
#define VXCHECK_JUNIT_HPP

#include <string>

#include "results.hpp"

namespace vxcheck {

// One testsuite named after the run's label and the target
// (vxcheck.LABEL.riscv64, or vxcheck.riscv64 without a label); a case that
// failed has a <failure> whose type is its verdict and whose text is its
// message, a case that was not run a <skipped>.  Names are spelled as in
// the JSON results; an interrupted run has the property "interrupted", the
// signal's name.
std::string results_to_junit(const RunResults& results);

} // namespace vxcheck

#endif
