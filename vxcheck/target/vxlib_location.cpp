/*
 * Finds the vxlib that a target's programs are compiled and linked against, and fills a
 * VxlibLocation with its flags, archive and version. There are two ways in: locate_installed_vxlib
 * asks pkg-config, restricted to the target's folders, while locate_vxlib_in looks at a given
 * directory and passes it to from_build_tree or from_prefix. A library that is not found there
 * ends in a SetupError that says what was expected. No state is kept between calls.
 */
#include "vxlib_location.hpp"

#include <sstream>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "command_template.hpp"
#include "file_text.hpp"
#include "process_runner.hpp"
#include "setup_error.hpp"

namespace fs = std::filesystem;

namespace vxcheck {

namespace {

std::string trimmed(std::string text)
{
    // pkg-config ends its answer with a newline, so "1.0.0\n" becomes "1.0.0". A text of nothing
    // but spaces and newlines becomes empty.
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

// The value of NAME:TYPE=value in a CMakeCache.txt.
std::string cache_value(const std::string& cache, const std::string& name)
{
    std::istringstream lines(cache);
    // The colon in the comparison keeps a longer name with the same beginning from matching. The
    // value starts after the first '=', so it may hold further '=' signs. A name that is absent
    // gives an empty string.
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(name + ":")) {
            const auto eq = line.find('=');
            if (eq != std::string::npos)
                return line.substr(eq + 1);
        }
    return "";
}

fs::path archive_in_library_dirs(const std::vector<std::string>& link_flags)
{
    // The first match wins, which is the order a linker tries -L folders in: with -L/a -L/b and an
    // archive in both, /a/libvxlib.a is returned.
    for (const auto& flag : link_flags)
        if (flag.starts_with("-L") && fs::exists(fs::path(flag.substr(2)) / "libvxlib.a"))
            return fs::path(flag.substr(2)) / "libvxlib.a";
    return {};
}

VxlibLocation from_build_tree(const fs::path& dir)
{
    // The include path below needs the source folder as well as the build folder, and CMake's
    // cache is what ties the two together.
    const auto source = cache_value(read_file(dir / "CMakeCache.txt"), "vxlib_SOURCE_DIR");
    VxlibLocation location;
    location.archive = dir / "runtime" / "libvxlib.a";
    if (source.empty() || !fs::exists(location.archive))
        throw SetupError(fmt::format("{} is a build tree without a built vxlib (expected {})",
                                     dir.string(), location.archive.string()));
    location.compile_flags = {"-I" + (fs::path(source) / "runtime").string(),
                              "-I" + (dir / "runtime" / "include").string()};
    location.link_flags = {"-L" + (dir / "runtime").string(), "-lvxlib"};
    location.version = version_from_header(dir / "runtime" / "include" / "vxlib_version.h");
    return location;
}

VxlibLocation from_prefix(const fs::path& dir, const Target& target)
{
    VxlibLocation location;
    // The Multi-Arch folder comes first and the break keeps it: with an archive in both folders,
    // lib/<multiarch> wins. An archive path still empty after the loop means that neither has one.
    for (const auto& lib : {dir / "lib" / target.multiarch, dir / "lib"})
        if (fs::exists(lib / "libvxlib.a")) {
            location.archive = lib / "libvxlib.a";
            location.link_flags = {"-L" + lib.string(), "-lvxlib"};
            break;
        }
    if (location.archive.empty() || !fs::exists(dir / "include" / "vxlib.h"))
        throw SetupError(fmt::format(
            "--vxlib {}: expected a build tree of vxlib or a prefix with include/vxlib.h and "
            "lib/{}/libvxlib.a",
            dir.string(), target.multiarch));
    location.compile_flags = {"-I" + (dir / "include").string()};
    location.version = version_from_header(dir / "include" / "vxlib_version.h");
    return location;
}

// The folders of an installed library for the target, in the order its
// compiler searches them: for another architecture first the cross
// package's (Debian's layout for cross compilers, /usr/<GNU type>), then
// the Multi-Arch package's /usr/lib/<multiarch>.
std::vector<fs::path> installed_library_folders(const Target& target)
{
    std::vector<fs::path> folders;
    // packages_of tests the same condition, which keeps folders and packages in step; change both
    // together.
    if (target.arch != host_arch())
        folders.push_back(fs::path("/usr") / target.gnu_type / "lib");
    folders.push_back(fs::path("/usr/lib") / target.multiarch);
    return folders;
}

// The packages that hold those folders, in the same order.
std::vector<std::string> packages_of(const Target& target)
{
    std::vector<std::string> packages;
    if (target.arch != host_arch())
        packages.push_back(fmt::format("libvxlib-dev-{}-cross", target.arch));
    packages.push_back("libvxlib-dev:" + target.arch);
    return packages;
}

} // namespace

std::string version_from_header(const fs::path& header)
{
    // The error_code overload returns false instead of throwing, so a header that cannot be
    // examined counts as having no version.
    if (std::error_code absent; !fs::exists(header, absent))
        return "";
    const auto text = read_file(header);
    const std::string key = "#define VXLIB_VERSION_STRING \"";
    const auto at = text.find(key);
    if (at == std::string::npos)
        return "";
    // The key ends with the opening quote, so start is the first character of the version and the
    // next quote ends it.
    const auto start = at + key.size();
    return text.substr(start, text.find('"', start) - start);
}

VxlibLocation locate_installed_vxlib(const Target& target)
{
    const auto folders = installed_library_folders(target);
    std::vector<std::string> pkg_config_dirs;
    for (const auto& folder : folders)
        pkg_config_dirs.push_back((folder / "pkgconfig").string());
    auto environment = reduced_environment();
    // Only the target's own folders: a PKG_CONFIG_PATH of the user's would
    // find the host's library for any target.
    environment.push_back(
        fmt::format("PKG_CONFIG_LIBDIR={}:/usr/share/pkgconfig", fmt::join(pkg_config_dirs, ":")));
    const auto version = command_output({"pkg-config", "--modversion", "vxlib"}, environment);
    const auto cflags = command_output({"pkg-config", "--cflags", "vxlib"}, environment);
    const auto libs = command_output({"pkg-config", "--libs", "vxlib"}, environment);
    // One failed query is enough to reject the library, since flags without a version or the
    // reverse would be half a location.
    if (!version || !cflags || !libs)
        throw SetupError(
            fmt::format("no vxlib for {} found by pkg-config in {}: install {} (and pkg-config), "
                        "or give --vxlib DIR",
                        target.arch, fmt::join(pkg_config_dirs, " or "),
                        fmt::join(packages_of(target), " or ")));
    VxlibLocation location;
    location.version = trimmed(*version);
    location.compile_flags = split_words(*cflags);
    location.link_flags = split_words(*libs);
    // The folders are a fallback, tried in search order until the archive is set. If none has it,
    // the path stays empty and no error is raised.
    location.archive = archive_in_library_dirs(location.link_flags);
    // pkg-config leaves out a -L of a folder the linker searches anyway.
    for (const auto& folder : folders)
        if (location.archive.empty() && fs::exists(folder / "libvxlib.a"))
            location.archive = folder / "libvxlib.a";
    return location;
}

VxlibLocation locate_vxlib_in(const fs::path& dir, const Target& target)
{
    try {
        // A CMakeCache.txt decides the matter: a directory that has one is not tried as a prefix
        // afterwards.
        if (fs::exists(dir / "CMakeCache.txt"))
            return from_build_tree(dir);
        return from_prefix(dir, target);
    }
    catch (const fs::filesystem_error& e) {
        throw SetupError(fmt::format("--vxlib {}: cannot read {}: {}", dir.string(),
                                     e.path1().string(), e.code().message()));
    }
}

} // namespace vxcheck
