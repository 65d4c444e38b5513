// Joins the results of the shards of one run into the results of the whole.
#ifndef VXCHECK_MERGE_HPP
#define VXCHECK_MERGE_HPP

#include <string>
#include <vector>

#include "results.hpp"

namespace vxcheck {

struct MergePart {
    std::string origin; // the file it was read from, for the messages
    RunResults results;
};

// The run's facts from the first part, the cases of all sorted by name,
// the wall time the longest part's; interrupted when a part was.  The
// parts must be one run: the same target, label and options (the jobs
// aside, which change no verdict), and shards k/n that share n and are
// each there once; no case may be in two.  Otherwise throws SetupError,
// whose one line says what differs.  The parts' cases are moved, not
// copied, so that a large run is held once.
RunResults merge_results(std::vector<MergePart> parts);

} // namespace vxcheck

#endif
