#include "build_cache.hpp"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fmt/format.h>

#include "build_inputs.hpp"
#include "build_steps.hpp"
#include "file_text.hpp"
#include "hash.hpp"
#include "setup_error.hpp"

namespace fs = std::filesystem;

namespace vxcheck {

namespace {

// Published, so that a run reading the cache at the same time sees a
// whole file or none.
void check_kept(const std::error_code& error, const fs::path& path)
{
    if (error)
        throw std::runtime_error(
            fmt::format("cannot write the build cache: {}: {}", path.string(), error.message()));
}

class BuildFolder {
public:
    explicit BuildFolder(fs::path path) : path_(std::move(path)) {}
    BuildFolder(const BuildFolder&) = delete;
    BuildFolder& operator=(const BuildFolder&) = delete;
    ~BuildFolder()
    {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Each input's content now, or none when one cannot be read.  A name that
// is no file was never read: the assembler lists the names of .file
// directives too.
std::optional<std::vector<RecordedInput>> record(const std::vector<fs::path>& paths)
{
    std::vector<RecordedInput> inputs;
    for (const auto& path : paths) {
        std::error_code error;
        if (!fs::exists(path, error) && !error)
            continue;
        auto digest = file_digest(path);
        if (!digest)
            return std::nullopt;
        inputs.push_back({path, std::move(*digest)});
    }
    return inputs;
}

// The result of a key made from these inputs.
std::string result_name(const std::string& key, const std::string& manifest)
{
    return key + "-" + ContentHash().add(manifest).hex();
}

bool is_preprocessed(const Case& c)
{
    return c.kind == ProgramKind::c_source ||
           (c.kind == ProgramKind::assembly && c.program.extension() == ".S");
}

} // namespace

BuildCache::BuildCache(const Toolchain& toolchain, fs::path dir, BuildSettings settings)
    : toolchain_(toolchain), settings_(std::move(settings)), folder_(std::move(dir))
{
    auto archive = file_digest(toolchain.vxlib.archive);
    if (!archive)
        throw SetupError(fmt::format("cannot read the library {}: {}",
                                     toolchain.vxlib.archive.string(), std::strerror(errno)));
    archive_digest_ = std::move(*archive);
    for (const auto& file : settings_.compiler_files) {
        auto digest = file_digest(file);
        if (!digest)
            throw SetupError(fmt::format("--compiler-files: cannot read {}: {}", file.string(),
                                         std::strerror(errno)));
        compiler_digests_.push_back(fs::absolute(file).string());
        compiler_digests_.push_back(std::move(*digest));
    }
}

std::string BuildCache::key_of(const Case& c, const std::string& extension, const std::string& text,
                               bool with_compiler) const
{
    ContentHash hash;
    hash.field("format", "vxcheck build 2")
        .field("target", toolchain_.target.arch)
        .field("target-flags", toolchain_.target.flags)
        .field("c-driver", toolchain_.compiler_identity)
        .field("vxlib-compile-flags", toolchain_.vxlib.compile_flags)
        .field("vxlib-link-flags", toolchain_.vxlib.link_flags)
        .field("vxlib-archive", archive_digest_)
        // Its folder is where included files are found, its name may be in the program.
        .field("source-path", fs::absolute(c.program).string())
        .field("source-extension", extension)
        .field("source", text);
    if (with_compiler)
        hash.field("compile-command", settings_.compile_command)
            .field("compiler-files", compiler_digests_);
    return hash.hex();
}

std::string BuildCache::key(const Case& c) const
{
    return key_of(c, c.program.extension().string(), read_file(c.program),
                  c.kind == ProgramKind::custom);
}

BuildOutcome BuildCache::build(const Case& c) const
{
    if (c.kind == ProgramKind::executable)
        return {true, c.program, "", false};
    if (c.kind == ProgramKind::custom && settings_.compiler_files.empty())
        return build_compiled(c);
    return build_from_source(c);
}

std::optional<BuildOutcome> BuildCache::lookup(const std::string& key) const
{
    const auto manifest = read_file_or_none(folder_.path() / (key + ".inputs"));
    if (!manifest)
        return std::nullopt;
    const auto inputs = parse_manifest(*manifest);
    if (!inputs || !inputs_unchanged(*inputs))
        return std::nullopt;
    const auto result = folder_.path() / result_name(key, *manifest);
    if (fs::exists(result))
        return BuildOutcome{true, result, "", true};
    if (auto message = read_file_or_none(result.string() + ".failed"))
        return BuildOutcome{false, {}, std::move(*message), true, true};
    return std::nullopt;
}

// A build that ran to an answer is kept when every input it read is known;
// a successful one is moved into the cache in any case, for the run to use.
// A failed write (a full disk) is never published, so that it leaves no
// file that a later run takes for a build's answer.
BuildOutcome BuildCache::keep(const std::string& key, const BuildSteps& steps,
                              const StepResult& result, const fs::path& work,
                              const fs::path& executable) const
{
    if (result.end == StepEnd::failed_to_run)
        return {false, {}, result.message, false};
    const bool ok = result.end == StepEnd::succeeded;
    const auto inputs = steps.inputs_known() ? record(steps.inputs()) : std::nullopt;
    if (!ok && !inputs)
        return {false, {}, result.message, false, true};
    const auto manifest = manifest_text(inputs.value_or(std::vector<RecordedInput>{}));
    const auto result_path = folder_.path() / result_name(key, manifest);
    if (ok) {
        check_kept(move_into_place(executable, result_path), result_path);
    }
    else {
        const auto failed = result_path.string() + ".failed";
        check_kept(publish_file(failed, result.message, work), failed);
    }
    // Last, so that a run that reads the manifest finds its result.
    if (inputs) {
        const auto manifest_path = folder_.path() / (key + ".inputs");
        check_kept(publish_file(manifest_path, manifest, work), manifest_path);
    }
    return {ok, ok ? result_path : fs::path(), result.message, false, !ok};
}

// The user's compiler runs on every build, since nothing else can know what
// it reads; the assembling and linking are keyed on the assembly it wrote.
BuildOutcome BuildCache::build_compiled(const Case& c) const
{
    const BuildFolder work(folder_.make_build_folder());
    BuildSteps steps(toolchain_, c, work.path(), settings_.timeout);
    const auto assembly = work.path() / (c.program.stem().string() + ".s");
    const auto compiled = steps.compile_command(settings_.compile_command, assembly);
    if (compiled.end != StepEnd::succeeded)
        return {false, {}, compiled.message, false, compiled.end == StepEnd::refused};
    const auto k = key_of(c, ".s", read_file(assembly), false);
    if (auto hit = lookup(k))
        return *hit;
    const auto executable = work.path() / "program";
    return keep(k, steps, steps.assemble_and_link(assembly, executable), work.path(), executable);
}

BuildOutcome BuildCache::build_from_source(const Case& c) const
{
    const auto k = key(c);
    if (auto hit = lookup(k))
        return *hit;
    const BuildFolder work(folder_.make_build_folder());
    BuildSteps steps(toolchain_, c, work.path(), settings_.timeout);
    auto assembly = fs::absolute(c.program);
    const auto executable = work.path() / "program";
    if (c.kind == ProgramKind::custom || is_preprocessed(c)) {
        assembly = work.path() / (c.program.stem().string() + ".s");
        const auto made = c.kind == ProgramKind::custom
                              ? steps.compile_command(settings_.compile_command, assembly)
                              : steps.front(assembly);
        if (made.end != StepEnd::succeeded)
            return keep(k, steps, made, work.path(), executable);
    }
    return keep(k, steps, steps.assemble_and_link(assembly, executable), work.path(), executable);
}

} // namespace vxcheck
