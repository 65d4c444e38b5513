#include "merge.hpp"

#include <algorithm>
#include <set>

#include <fmt/format.h>

#include "setup_error.hpp"

namespace vxcheck {

RunResults merge_results(const std::vector<RunResults>& parts)
{
    if (parts.empty())
        throw SetupError("merge: expected at least one results file");
    RunResults merged = parts.front();
    merged.cases.clear();
    merged.options.shard = "1/1";
    std::set<std::string> names;
    for (const auto& part : parts) {
        if (part.target != merged.target)
            throw SetupError(fmt::format("merge: expected results for {}, found results for {}",
                                         merged.target, part.target));
        merged.wall_s = std::max(merged.wall_s, part.wall_s);
        for (const auto& c : part.cases) {
            if (!names.insert(c.name).second)
                throw SetupError(fmt::format("merge: the case {} is in more than one file", c.name));
            merged.cases.push_back(c);
        }
    }
    sort_by_name(merged.cases);
    return merged;
}

} // namespace vxcheck
