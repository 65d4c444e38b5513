// What builds and runs a target's programs: its C driver, its emulator
// (none where the host runs the target), and its vxlib.
#ifndef VXCHECK_TOOLCHAIN_HPP
#define VXCHECK_TOOLCHAIN_HPP

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "results.hpp"
#include "targets.hpp"
#include "vxlib_location.hpp"

namespace vxcheck {

struct Toolchain {
    Target target;
    std::string compiler;              // the C driver's path
    std::vector<std::string> emulator; // qemu -L /usr/<gnu type>, the target's loader, or empty
    VxlibLocation vxlib;
    Versions versions;
    std::string compiler_identity; // all its --version says, for the build cache
};

// Throws SetupError, naming the Debian package, when the compiler, the
// emulator or the library is missing.  Without `vxlib_dir` the installed
// library is used.  With `cache_dir` the compiler's version is asked once
// for each compiler file and kept there.
Toolchain find_toolchain(const Target& target,
                         const std::optional<std::filesystem::path>& vxlib_dir,
                         const std::optional<std::filesystem::path>& cache_dir = std::nullopt);

// The program's path through PATH, or none.
std::optional<std::filesystem::path> find_in_path(const std::string& name);

} // namespace vxcheck

#endif
