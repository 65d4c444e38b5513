/*
 * Turns the words of --target and --vxlib into the targets of a run and finds a toolchain for
 * each. The target list comes first, because the library folders are matched against it and stored
 * at the same index as their target. The search for toolchains then walks both lists together.
 */
#include "run_targets.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "setup_error.hpp"

namespace fs = std::filesystem;

namespace vxcheck {

std::vector<Target> parse_target_list(const std::string& text)
{
    if (text == "all")
        return known_targets();
    std::vector<Target> targets;
    std::string_view rest = text;
    for (;;) {
        const auto comma = rest.find(',');
        // Without a comma, npos makes this the whole rest. An empty word, as after a trailing
        // comma, is looked up like any other.
        const auto word = rest.substr(0, comma);
        const auto target = find_target(word);
        if (!target)
            throw SetupError(fmt::format("--target: expected all or a list of {}, found \"{}\"",
                                         target_names(), word));
        // A repeated target keeps its first place: "arm64,riscv64,arm64" gives arm64, riscv64.
        if (std::none_of(targets.begin(), targets.end(),
                         [&](const Target& t) { return t.arch == word; }))
            targets.push_back(*target);
        if (comma == std::string_view::npos)
            return targets;
        rest.remove_prefix(comma + 1);
    }
}

std::vector<std::optional<fs::path>> vxlib_dirs(const std::vector<Target>& targets,
                                                const std::vector<std::string>& words)
{
    std::vector<std::optional<fs::path>> dirs(targets.size());
    for (const auto& word : words) {
        // The first '=' splits, so a folder may itself contain one.
        const auto equals = word.find('=');
        const auto arch = equals == std::string::npos ? std::string() : word.substr(0, equals);
        const auto at = std::find_if(targets.begin(), targets.end(),
                                     [&](const Target& t) { return t.arch == arch; });
        if (at != targets.end()) {
            dirs[static_cast<std::size_t>(at - targets.begin())] = word.substr(equals + 1);
        }
        else if (targets.size() == 1 && !find_target(arch)) {
            // With one target the whole word is the folder, even one with '=' in it, unless a
            // known target's name stands before the '='.
            dirs[0] = word;
        }
        else {
            throw SetupError(fmt::format(
                "--vxlib: expected ARCH=DIR for one of the run's targets, found \"{}\"", word));
        }
    }
    return dirs;
}

std::vector<Toolchain> find_toolchains(const std::vector<Target>& targets,
                                       const std::vector<std::optional<fs::path>>& dirs,
                                       bool installed_only, const FindToolchain& find,
                                       std::vector<std::string>& left_out)
{
    // May end up shorter than targets, so its indexes need not match theirs.
    std::vector<Toolchain> toolchains;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        try {
            toolchains.push_back(find(targets[i], dirs[i]));
        }
        catch (const SetupError& e) {
            // Only a SetupError can leave a target out; other exceptions end the search.
            if (!installed_only)
                throw;
            left_out.push_back(targets[i].arch);
        }
    }
    if (toolchains.empty())
        throw SetupError(
            "--target all: no target has its compiler, emulator and library installed");
    return toolchains;
}

} // namespace vxcheck
