// Builds a case's program for the target, once: the executable is kept
// under a key of every input that goes into it, each field tagged by name,
// with a manifest beside it of the files the build read (headers, included
// assembly) and their content, checked on every lookup.  A refusal by a
// compiler that ran is kept likewise, with its message.
#ifndef VXCHECK_BUILD_CACHE_HPP
#define VXCHECK_BUILD_CACHE_HPP

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cache_folder.hpp"
#include "discovery.hpp"
#include "target/toolchain.hpp"

namespace vxcheck {

class BuildSteps;
struct StepResult;

struct BuildOutcome {
    bool ok = false;
    std::filesystem::path executable;
    std::string message; // the compiler's, or what kept the build from an answer
    bool from_cache = false;
    bool refused = false; // a compiler that ran exited with a status: the source's answer
};

struct BuildSettings {
    // The user's command split into words, with {src}, {out} and {target};
    // {out} is an assembly file that the target's C driver then links.
    // Empty when there is none.
    std::vector<std::string> compile_command;
    // The files that make up the user's compiler.  Without them the command
    // runs on every build and its assembly is what the key holds; with them
    // their content joins the key and nothing runs on a hit.
    std::vector<std::filesystem::path> compiler_files;
    std::chrono::milliseconds timeout = std::chrono::seconds(60); // for the whole build
};

class BuildCache {
public:
    // An empty `dir` keeps nothing: the builds go into a private folder
    // removed with the cache.  Throws SetupError when the folder cannot be
    // made, or the library's archive or a compiler file cannot be read.
    BuildCache(const Toolchain& toolchain, std::filesystem::path dir, BuildSettings settings);

    // Safe to call from several threads at once.  Throws std::runtime_error
    // when a build cannot be kept (a failed write of the cache).
    BuildOutcome build(const Case& c) const;

    // The key of a build made from the case's own source (every kind but a
    // compile command's source without compiler files, whose key is that
    // of the assembly it writes).
    std::string key(const Case& c) const;

private:
    std::string key_of(const Case& c, const std::string& extension, const std::string& text,
                       bool with_compiler) const;
    BuildOutcome build_compiled(const Case& c) const;
    BuildOutcome build_from_source(const Case& c) const;
    std::optional<BuildOutcome> lookup(const std::string& key) const;
    BuildOutcome keep(const std::string& key, const BuildSteps& steps, const StepResult& result,
                      const std::filesystem::path& work,
                      const std::filesystem::path& executable) const;

    const Toolchain& toolchain_;
    BuildSettings settings_;
    CacheFolder folder_;
    std::string archive_digest_;
    std::vector<std::string> compiler_digests_; // each file's path and digest
};

} // namespace vxcheck

#endif
