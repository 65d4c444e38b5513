// Which of a suite's cases a run takes.
#ifndef VXCHECK_SELECTION_HPP
#define VXCHECK_SELECTION_HPP

#include <optional>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "discovery.hpp"

namespace vxcheck {

struct Shard {
    unsigned index = 1; // from 1
    unsigned count = 1;
};

// "K/N" with 1 <= K <= N.  Throws SetupError otherwise.
Shard parse_shard(std::string_view text);

// The split depends on the case's name alone, so every machine of a
// matrix agrees on it whatever else is in the suite.
bool in_shard(std::string_view name, const Shard& shard);

struct Selection {
    std::optional<std::regex> filter;              // searched in the name
    std::optional<std::set<std::string>> only;     // names that failed last time
    Shard shard;
};

std::vector<Case> select_cases(std::vector<Case> cases, const Selection& selection);

} // namespace vxcheck

#endif
