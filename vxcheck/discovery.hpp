// The cases of a suite: every stem in its tree that has a program.
#ifndef VXCHECK_DISCOVERY_HPP
#define VXCHECK_DISCOVERY_HPP

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vxcheck {

enum class ProgramKind {
    executable, // NAME, run as it is
    assembly,   // NAME.s or NAME.S
    c_source,   // NAME.c
    custom,     // NAME.<ext>, built by the user's compile command
};

struct Case {
    std::string name; // the stem relative to the suite, '/'-separated
    ProgramKind kind = ProgramKind::executable;
    std::filesystem::path program;
    std::optional<std::filesystem::path> input;    // NAME.in
    std::optional<std::filesystem::path> expected; // NAME.out
    std::optional<std::filesystem::path> status;   // NAME.status
    std::optional<std::filesystem::path> build_error; // NAME.build-error: the build must be refused
};

// Every case under the suite, sorted by name.  A source is preferred to an
// executable of the same stem, which may have been built for another
// machine.  Hidden folders (the build cache among them) are not entered.
// `custom_extension` (without the dot) names the sources of a compile
// command; empty when there is none.  Throws std::filesystem::filesystem_error.
std::vector<Case> discover_cases(const std::filesystem::path& suite,
                                 const std::string& custom_extension);

} // namespace vxcheck

#endif
