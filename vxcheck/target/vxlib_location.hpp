// Where a target's vxlib is: its headers, its archive and its version.
#ifndef VXCHECK_VXLIB_LOCATION_HPP
#define VXCHECK_VXLIB_LOCATION_HPP

#include <filesystem>
#include <string>
#include <vector>

#include "targets.hpp"

namespace vxcheck {

struct VxlibLocation {
    std::vector<std::string> compile_flags; // -I...
    std::vector<std::string> link_flags;    // -L... -lvxlib, after the program's objects
    std::filesystem::path archive;
    std::string version;
};

// The installed library of the target's architecture, through pkg-config
// with only that architecture's folders searched: for another architecture
// first libvxlib-dev-<arch>-cross under /usr/<GNU type>, then the
// libvxlib-dev of that architecture.  Throws SetupError naming the packages
// when neither is installed.
VxlibLocation locate_installed_vxlib(const Target& target);

// A prefix (include/vxlib.h and lib/<multiarch>/libvxlib.a or lib/libvxlib.a)
// or a build tree of this project (CMakeCache.txt, runtime/libvxlib.a).
// Throws SetupError when it is neither.
VxlibLocation locate_vxlib_in(const std::filesystem::path& dir, const Target& target);

// "1.0.0" from a vxlib_version.h, or "" when it has none.
std::string version_from_header(const std::filesystem::path& header);

} // namespace vxcheck

#endif
