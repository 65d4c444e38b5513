// Points per case for a weighted score: lines of PATTERN POINTS, the
// pattern a glob on the case's name.
#ifndef VXCHECK_REPORT_WEIGHTS_HPP
#define VXCHECK_REPORT_WEIGHTS_HPP

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vxcheck {

struct WeightRule {
    std::string pattern;
    double points = 1;
};

struct Weights {
    std::vector<WeightRule> rules; // in the file's order

    // The points of the last rule whose pattern matches, so that a general
    // line can come first and its exceptions after it; 1 when none does.
    double points(std::string_view case_name) const;
};

// Blank lines and lines starting with '#' are skipped.  Throws SetupError
// naming the line and what was found there.
Weights parse_weights(std::string_view text, const std::string& origin);
Weights read_weights_file(const std::filesystem::path& path);

} // namespace vxcheck

#endif
