// Cases whose source the compiler must refuse: NAME.build-error in place
// of NAME.out, empty (any refusal passes) or holding extended regular
// expressions, one a line, each of which some line of the build's
// messages must contain.
#ifndef VXCHECK_REJECTION_HPP
#define VXCHECK_REJECTION_HPP

#include <regex>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "results.hpp"

namespace vxcheck {

struct Rejection {
    std::vector<std::string> texts; // as written, for the messages
    std::vector<std::regex> patterns;
};

// The rejection that the file's text states, or the problem with it.
std::variant<Rejection, std::string> parse_rejection(std::string_view text,
                                                     std::string_view file_name);

// The verdict on a build that should have been refused: `refused` with the
// build's messages, else it built.
CaseResult judge_rejection(const std::string& name, const Rejection& rejection, bool refused,
                           const std::string& messages);

} // namespace vxcheck

#endif
