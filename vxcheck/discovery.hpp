// The cases of a suite: every stem in its tree that has a program.
#ifndef VXCHECK_DISCOVERY_HPP
#define VXCHECK_DISCOVERY_HPP

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vxcheck {

enum class ProgramKind {
    executable, // NAME, run as it is
    assembly,   // NAME.s or NAME.S
    c_source,   // NAME.c
    custom,     // NAME.<ext>, built by the user's compile command
};

struct Program {
    ProgramKind kind = ProgramKind::executable;
    std::filesystem::path path;
};

struct Case {
    std::string name; // the stem relative to the suite, '/'-separated
    ProgramKind kind = ProgramKind::executable;
    std::filesystem::path program; // the target-neutral program; empty when there is none
    std::optional<std::filesystem::path> input;       // NAME.in
    std::optional<std::filesystem::path> expected;    // NAME.out
    std::optional<std::filesystem::path> status;      // NAME.status
    std::optional<std::filesystem::path> build_error; // NAME.build-error: the build must be refused
    std::map<std::string, Program> target_programs;   // NAME.<arch>.s, .S, .c or custom, by arch
    std::optional<std::string> only_target; // the case is in a folder named after this target
};

// The case as a target runs it: with the target's own program, else the
// target-neutral one; none when it has neither.
std::optional<Case> case_for_target(const Case& c, const std::string& arch);

// Every case under the suite, sorted by name.  A source is preferred to an
// executable of the same stem, which may have been built for another
// machine.  Hidden folders (the build cache among them) are not entered.
// `custom_extension` (without the dot) names the sources of a compile
// command; empty when there is none.  `arches` are the names of targets:
// NAME.<arch>.s is NAME's program for that target, and a folder named
// after one holds cases of that target alone.  Throws
// std::filesystem::filesystem_error.
std::vector<Case> discover_cases(const std::filesystem::path& suite,
                                 const std::string& custom_extension,
                                 const std::set<std::string>& arches = {});

} // namespace vxcheck

#endif
