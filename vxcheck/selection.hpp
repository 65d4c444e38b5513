// Which of a suite's cases a run takes.
#ifndef VXCHECK_SELECTION_HPP
#define VXCHECK_SELECTION_HPP

#include <optional>
#include <ostream>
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
    std::optional<std::regex> filter;          // searched in the name
    std::optional<std::set<std::string>> only; // names that failed last time
    Shard shard;
};

std::vector<Case> select_cases(std::vector<Case> cases, const Selection& selection);

// What the user asked for, in the words of the command line.
struct SelectionWords {
    std::string suite;
    std::optional<std::string> filter; // --filter
    std::optional<std::string> failed; // the results file of --failed
};

// The selected cases of a suite's.  A selection of nothing is the user's
// mistake and throws SetupError, whose line says why, except a shard that
// gets none of the selected cases: a matrix of more shards than cases
// still has every part.  Names of --failed that the suite has no case for
// are said in one line on `err`.
std::vector<Case> choose_cases(std::vector<Case> cases, const Selection& selection,
                               const SelectionWords& words, std::ostream& err);

} // namespace vxcheck

#endif
