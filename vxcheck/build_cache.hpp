// Builds a case's program for the target, once: the executable is kept
// under a hash of everything that goes into it, and a failed build's
// message likewise, so that a run with nothing changed starts no compiler.
#ifndef VXCHECK_BUILD_CACHE_HPP
#define VXCHECK_BUILD_CACHE_HPP

#include <filesystem>
#include <string>
#include <vector>

#include "discovery.hpp"
#include "toolchain.hpp"

namespace vxcheck {

struct BuildOutcome {
    bool ok = false;
    std::filesystem::path executable;
    std::string message; // the compiler's, when the build failed
    bool from_cache = false;
};

class BuildCache {
public:
    // `compile_command` is the user's command split into words, with
    // {src}, {out} and {target}; {out} is an assembly file that the
    // target's C driver then links.  Empty when there is none.
    BuildCache(const Toolchain& toolchain, std::filesystem::path dir,
               std::vector<std::string> compile_command);

    // Safe to call from several threads at once.
    BuildOutcome build(const Case& c) const;

    // The key of a case's build; it changes with anything that goes in.
    std::string key(const Case& c) const;

private:
    BuildOutcome compile(const Case& c, const std::filesystem::path& work,
                         const std::filesystem::path& executable) const;

    const Toolchain& toolchain_;
    std::filesystem::path dir_;
    std::vector<std::string> compile_command_;
    std::string archive_hash_;
};

} // namespace vxcheck

#endif
