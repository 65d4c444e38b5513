/*
 * Walks the folders of a suite and gathers files that share a path up to the extension into one
 * case. add_file assigns each file by its extension, and the first file of a case creates its map
 * entry, so the order of the walk does not matter for that. discover_cases then drops entries
 * without a program, and case_for_target narrows a case to the program for one target.
 */
#include "discovery.hpp"

#include <algorithm>
#include <map>

#include <unistd.h>

namespace fs = std::filesystem;

namespace vxcheck {

namespace {

// Higher is preferred when a stem has several programs.
int rank(ProgramKind kind)
{
    switch (kind) {
    case ProgramKind::executable:
        return 0;
    case ProgramKind::c_source:
        return 1;
    case ProgramKind::assembly:
        return 2;
    case ProgramKind::custom:
        return 3;
    }
    return 0;
}

std::optional<ProgramKind> program_kind(const fs::path& file, const std::string& custom_extension)
{
    const auto ext = file.extension().string();
    // Tested first, so a custom extension such as c takes those files from the built-in kinds. It
    // is given without its dot.
    if (!custom_extension.empty() && ext == "." + custom_extension)
        return ProgramKind::custom;
    if (ext == ".s" || ext == ".S")
        return ProgramKind::assembly;
    if (ext == ".c")
        return ProgramKind::c_source;
    // A file without an extension counts only if this process may execute it, so a plain README is
    // passed over.
    if (ext.empty() && ::access(file.c_str(), X_OK) == 0)
        return ProgramKind::executable;
    return std::nullopt;
}

std::string case_name(const fs::path& suite, const fs::path& stem)
{
    return fs::relative(stem, suite).generic_string();
}

void keep_preferred(ProgramKind& kind, fs::path& program, ProgramKind found, const fs::path& file)
{
    // An empty path means that no program was found yet, and kind then says nothing. A file of
    // equal rank does not replace the earlier one.
    if (program.empty() || rank(found) > rank(kind)) {
        program = file;
        kind = found;
    }
}

void add_file(std::map<std::string, Case>& cases, const fs::path& suite, const fs::path& file,
              const std::string& custom_extension, const std::set<std::string>& arches)
{
    const auto ext = file.extension().string();
    fs::path stem = file;
    stem.replace_extension();
    if (ext == ".in" || ext == ".out" || ext == ".status" || ext == ".build-error") {
        auto& c = cases[case_name(suite, stem)];
        (ext == ".in"       ? c.input
         : ext == ".out"    ? c.expected
         : ext == ".status" ? c.status
                            : c.build_error) = file;
        return;
    }
    const auto kind = program_kind(file, custom_extension);
    if (!kind)
        return;
    // With "arm" among the targets, foo.arm.s is the program of case foo for arm. If v2 is no
    // target, foo.v2.s belongs to a case named foo.v2.
    const auto arch = stem.extension().string();
    if (*kind != ProgramKind::executable && arch.size() > 1 && arches.contains(arch.substr(1))) {
        stem.replace_extension();
        auto& program = cases[case_name(suite, stem)].target_programs[arch.substr(1)];
        keep_preferred(program.kind, program.path, *kind, file);
        return;
    }
    auto& c = cases[case_name(suite, stem)];
    keep_preferred(c.kind, c.program, *kind, file);
}

// The target whose name a folder of the case's path bears.
std::optional<std::string> folder_target(const std::string& name,
                                         const std::set<std::string>& arches)
{
    // Only folders count, not the case's own name, and the outermost match wins.
    const auto folders = fs::path(name).parent_path();
    for (const auto& folder : folders)
        if (arches.contains(folder.string()))
            return folder.string();
    return std::nullopt;
}

} // namespace

std::optional<Case> case_for_target(const Case& c, const std::string& arch)
{
    Case chosen = c;
    chosen.target_programs.clear();
    // A program for this very target replaces the general one whatever their ranks. With neither,
    // the target has no such case.
    if (const auto own = c.target_programs.find(arch); own != c.target_programs.end()) {
        chosen.kind = own->second.kind;
        chosen.program = own->second.path;
    }
    if (chosen.program.empty())
        return std::nullopt;
    return chosen;
}

std::vector<Case> discover_cases(const fs::path& suite, const std::string& custom_extension,
                                 const std::set<std::string>& arches)
{
    std::map<std::string, Case> cases;
    for (auto it = fs::recursive_directory_iterator(suite);
         it != fs::recursive_directory_iterator(); ++it) {
        const auto& entry = *it;
        if (entry.path().filename().string().starts_with(".")) {
            // Has to happen before the iterator advances, which is when it would enter the folder.
            // Hidden folders are thus skipped with all they hold.
            if (entry.is_directory())
                it.disable_recursion_pending();
            continue;
        }
        if (entry.is_regular_file())
            add_file(cases, suite, entry.path(), custom_extension, arches);
    }
    std::vector<Case> result;
    // The map is ordered by name, so the result is sorted however the file system lists its
    // entries.
    for (auto& [name, c] : cases) {
        if (c.program.empty() && c.target_programs.empty())
            continue; // expected output or input without a program
        c.name = name;
        c.only_target = folder_target(name, arches);
        result.push_back(std::move(c));
    }
    return result;
}

} // namespace vxcheck
