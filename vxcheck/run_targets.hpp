// The targets of one run: --target riscv64,arm64,armhf or --target all,
// each with its vxlib from --vxlib DIR (one target) or ARCH=DIR.
#ifndef VXCHECK_RUN_TARGETS_HPP
#define VXCHECK_RUN_TARGETS_HPP

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "target/toolchain.hpp"

namespace vxcheck {

// The targets a --target word names, in its order, each once; "all" is
// every known target.  Throws SetupError naming the word that is no target.
std::vector<Target> parse_target_list(const std::string& text);

// The vxlib of each target from the --vxlib words.  Throws SetupError for a
// plain DIR beside several targets, or an ARCH=DIR of a target not run.
std::vector<std::optional<std::filesystem::path>> vxlib_dirs(const std::vector<Target>& targets,
                                                             const std::vector<std::string>& words);

using FindToolchain =
    std::function<Toolchain(const Target&, const std::optional<std::filesystem::path>&)>;

// The toolchain of each target.  With `installed_only` (--target all), a
// target whose tools are missing is left out and named in `left_out`; it
// is an error only when none is left.  Otherwise a missing tool is a
// SetupError.
std::vector<Toolchain>
find_toolchains(const std::vector<Target>& targets,
                const std::vector<std::optional<std::filesystem::path>>& dirs, bool installed_only,
                const FindToolchain& find, std::vector<std::string>& left_out);

} // namespace vxcheck

#endif
