// Joins the results of the shards of one run into the results of the whole.
#ifndef VXCHECK_MERGE_HPP
#define VXCHECK_MERGE_HPP

#include <vector>

#include "results.hpp"

namespace vxcheck {

// The run's facts from the first part, the cases of all sorted by name,
// the wall time the longest part's.  Throws SetupError when the parts ran
// on different targets or share a case.
RunResults merge_results(const std::vector<RunResults>& parts);

} // namespace vxcheck

#endif
