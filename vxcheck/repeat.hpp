// --repeat: a case that passed is run again, and its times are kept as the
// least and the median over all its runs, for comparisons steadier than one
// run gives.
#ifndef VXCHECK_REPEAT_HPP
#define VXCHECK_REPEAT_HPP

#include <functional>
#include <vector>

#include "results.hpp"

namespace vxcheck {

// The least and the median of the values (the mean of the middle two of an
// even count); `values` is not empty.
TimeSpread spread_of(std::vector<double> values);

// `first` passed; `run_again` runs and judges the program once more.  Runs
// it until it has run `runs` times in all: the result is the first's with
// the times of all, or the first run that did not pass, its message naming
// the run.
CaseResult repeat_passed(CaseResult first, unsigned runs,
                         const std::function<CaseResult()>& run_again);

} // namespace vxcheck

#endif
