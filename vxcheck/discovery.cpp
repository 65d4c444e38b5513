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
    case ProgramKind::executable: return 0;
    case ProgramKind::c_source: return 1;
    case ProgramKind::assembly: return 2;
    case ProgramKind::custom: return 3;
    }
    return 0;
}

std::optional<ProgramKind> program_kind(const fs::path& file, const std::string& custom_extension)
{
    const auto ext = file.extension().string();
    if (!custom_extension.empty() && ext == "." + custom_extension)
        return ProgramKind::custom;
    if (ext == ".s" || ext == ".S")
        return ProgramKind::assembly;
    if (ext == ".c")
        return ProgramKind::c_source;
    if (ext.empty() && ::access(file.c_str(), X_OK) == 0)
        return ProgramKind::executable;
    return std::nullopt;
}

std::string case_name(const fs::path& suite, const fs::path& stem)
{
    return fs::relative(stem, suite).generic_string();
}

void add_file(std::map<std::string, Case>& cases, const fs::path& suite, const fs::path& file,
              const std::string& custom_extension)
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
    auto& c = cases[case_name(suite, stem)];
    if (c.program.empty() || rank(*kind) > rank(c.kind)) {
        c.program = file;
        c.kind = *kind;
    }
}

} // namespace

std::vector<Case> discover_cases(const fs::path& suite, const std::string& custom_extension)
{
    std::map<std::string, Case> cases;
    for (auto it = fs::recursive_directory_iterator(suite); it != fs::recursive_directory_iterator();
         ++it) {
        const auto& entry = *it;
        if (entry.path().filename().string().starts_with(".")) {
            if (entry.is_directory())
                it.disable_recursion_pending();
            continue;
        }
        if (entry.is_regular_file())
            add_file(cases, suite, entry.path(), custom_extension);
    }
    std::vector<Case> result;
    for (auto& [name, c] : cases) {
        if (c.program.empty())
            continue; // expected output or input without a program
        c.name = name;
        result.push_back(std::move(c));
    }
    return result;
}

} // namespace vxcheck
