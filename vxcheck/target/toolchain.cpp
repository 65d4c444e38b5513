#include "toolchain.hpp"

#include <cstdlib>
#include <sstream>

#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include "elf_machine.hpp"
#include "file_text.hpp"
#include "hash.hpp"
#include "process_runner.hpp"
#include "setup_error.hpp"

namespace fs = std::filesystem;

namespace vxcheck {

namespace {

std::string first_line(const std::string& text)
{
    return text.substr(0, text.find('\n'));
}

// The target's own driver, or for the host's architecture plain gcc.
fs::path find_compiler(const Target& target)
{
    if (auto cc = find_in_path(target.gnu_type + "-gcc"))
        return *cc;
    if (target.arch == host_arch())
        if (auto cc = find_in_path("gcc"))
            return *cc;
    throw SetupError(fmt::format("no C compiler for {}: {}-gcc is not installed (install gcc-{})",
                                 target.arch, target.gnu_type, target.gnu_type));
}

// Debian's cross packages put a target's own C library, and its dynamic
// loader, under /usr/<GNU type>.
fs::path cross_root(const Target& target)
{
    return "/usr/" + target.gnu_type;
}

// A target that the host's kernel runs is started by its own dynamic loader
// with its own libraries, so that its C library need not be installed as
// the host's; without them the host's loader for it is used.
std::vector<std::string> find_target_loader(const Target& target)
{
    const auto lib = cross_root(target) / "lib";
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(lib, error))
        if (entry.path().filename().string().starts_with("ld-linux"))
            return {entry.path().string(), "--library-path", lib.string()};
    return {};
}

std::vector<std::string> find_emulator(const Target& target)
{
    if (target.arch == host_arch())
        return {};
    if (runs_natively(target, host_arch()))
        return find_target_loader(target);
    const auto qemu = find_in_path(target.qemu);
    if (!qemu)
        throw SetupError(fmt::format("no emulator for {}: {} is not installed (install qemu-user)",
                                     target.arch, target.qemu));
    return {qemu->string(), "-L", cross_root(target).string()};
}

// A library of another architecture would fail every case's link; it is
// refused once instead.
void check_archive_machine(const fs::path& archive, const Target& target)
{
    const auto found = archive_machine(read_file(archive));
    const auto expected = machine_of_cpu(target.gnu_cpu);
    if (found && expected && *found != *expected)
        throw SetupError(fmt::format("{} is built for {}, not for {}", archive.string(),
                                     machine_name(*found), target.arch));
}

std::string version_text(const std::string& program)
{
    return command_output({program, "--version"}, reduced_environment()).value_or("");
}

// Asking the driver for its version starts it, and a run with nothing
// changed starts no compiler: the answer is kept in the build cache, keyed
// by the identity of the file that the driver's path leads to.
std::string compiler_version_text(const std::string& compiler, const fs::path& cache_dir)
{
    std::error_code error;
    const auto file = fs::canonical(compiler, error);
    struct stat status {};
    if (error || ::stat(file.c_str(), &status) != 0)
        return version_text(compiler);
    const auto key = ContentHash()
                         .add(file.string())
                         .add(std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino))
                         .add(std::to_string(status.st_size))
                         .add(std::to_string(status.st_mtim.tv_sec) + "." +
                              std::to_string(status.st_mtim.tv_nsec))
                         .hex();
    const auto entry = cache_dir / "compilers" / key;
    if (fs::exists(entry))
        return read_file(entry);
    const auto text = version_text(compiler);
    fs::create_directories(entry.parent_path(), error);
    // Published, so that a run reading it at the same time never sees a
    // part.  A driver that gave no answer is asked again next time; a write
    // that failed is not kept, and needs no word: the answer is in hand.
    if (!error && !text.empty())
        publish_file(entry, text, entry.parent_path());
    return text;
}

} // namespace

std::optional<fs::path> find_in_path(const std::string& name)
{
    if (name.find('/') != std::string::npos)
        return ::access(name.c_str(), X_OK) == 0 ? std::optional<fs::path>(name) : std::nullopt;
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const auto candidate = fs::path(dir.empty() ? "." : dir) / name;
        if (::access(candidate.c_str(), X_OK) == 0 && !fs::is_directory(candidate))
            return candidate;
    }
    return std::nullopt;
}

Toolchain find_toolchain(const Target& target, const std::optional<fs::path>& vxlib_dir,
                         const std::optional<fs::path>& cache_dir)
{
    Toolchain toolchain;
    toolchain.target = target;
    // Absolute, since the builds run in each case's own folder.
    toolchain.compiler = fs::absolute(find_compiler(target)).string();
    toolchain.emulator = find_emulator(target);
    toolchain.vxlib = vxlib_dir ? locate_vxlib_in(fs::absolute(*vxlib_dir), target)
                                : locate_installed_vxlib(target);
    check_archive_machine(toolchain.vxlib.archive, target);
    const auto compiler_version = cache_dir ? compiler_version_text(toolchain.compiler, *cache_dir)
                                            : version_text(toolchain.compiler);
    toolchain.compiler_identity = toolchain.compiler + "\n" + compiler_version;
    toolchain.versions.compiler = first_line(compiler_version);
    if (!toolchain.emulator.empty())
        toolchain.versions.emulator = first_line(version_text(toolchain.emulator.front()));
    toolchain.versions.vxlib = toolchain.vxlib.version;
    return toolchain;
}

} // namespace vxcheck
