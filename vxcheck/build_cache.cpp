#include "build_cache.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include <fmt/format.h>

#include "command_template.hpp"
#include "file_text.hpp"
#include "hash.hpp"
#include "process_runner.hpp"
#include "setup_error.hpp"

namespace fs = std::filesystem;

namespace vxcheck {

namespace {

constexpr std::size_t message_limit = 1u << 20;

void write_file(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::string join(const std::vector<std::string>& words)
{
    std::string text;
    for (const auto& w : words)
        text += w + '\0';
    return text;
}

// Runs one step of a build; an empty string means it succeeded.
std::optional<std::string> run_step(const std::vector<std::string>& argv)
{
    ProcessRequest request;
    request.argv = argv;
    request.environment = full_environment();
    request.timeout = std::chrono::minutes(5);
    request.output_limit = message_limit;
    const auto outcome = run_process(request);
    if (outcome.exit_status == 0)
        return std::nullopt;
    std::string message = outcome.spawn_error + outcome.err + outcome.out;
    if (outcome.timed_out)
        message += "the compiler did not end within 5 minutes";
    if (outcome.signal)
        message += "the compiler was killed by " + signal_name(*outcome.signal);
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    if (message.empty())
        message = fmt::format("{} ended with status {}", argv[0], outcome.exit_status.value_or(-1));
    return message;
}

class TemporaryDir {
public:
    explicit TemporaryDir(const fs::path& parent)
    {
        std::string pattern = (parent / "build-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw SetupError(fmt::format("cannot make a folder in {}: {}", parent.string(),
                                         std::strerror(errno)));
        path_ = pattern;
    }
    TemporaryDir(const TemporaryDir&) = delete;
    TemporaryDir& operator=(const TemporaryDir&) = delete;
    ~TemporaryDir()
    {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

} // namespace

BuildCache::BuildCache(const Toolchain& toolchain, fs::path dir, std::vector<std::string> compile_command)
    : toolchain_(toolchain), dir_(std::move(dir)), compile_command_(std::move(compile_command)),
      archive_hash_(ContentHash().add(read_file(toolchain.vxlib.archive)).hex())
{
    std::error_code error;
    fs::create_directories(dir_, error);
    if (error)
        throw SetupError(fmt::format("cannot make the build cache {}: {}", dir_.string(), error.message()));
}

std::string BuildCache::key(const Case& c) const
{
    ContentHash hash;
    hash.add("vxcheck build 1").add(toolchain_.target.arch).add(toolchain_.compiler_identity);
    hash.add(join(toolchain_.target.flags)).add(join(toolchain_.vxlib.compile_flags));
    hash.add(join(toolchain_.vxlib.link_flags)).add(archive_hash_);
    hash.add(c.program.extension().string()).add(read_file(c.program));
    if (c.kind == ProgramKind::custom)
        hash.add(join(compile_command_));
    return hash.hex();
}

BuildOutcome BuildCache::build(const Case& c) const
{
    if (c.kind == ProgramKind::executable)
        return {true, c.program, "", false};
    const auto k = key(c);
    const auto executable = dir_ / k;
    const auto failure = dir_ / (k + ".failed");
    if (fs::exists(executable))
        return {true, executable, "", true};
    if (fs::exists(failure))
        return {false, {}, read_file(failure), true};
    TemporaryDir work(dir_);
    auto outcome = compile(c, work.path(), work.path() / "program");
    // A rename is atomic, so a run that reads the cache at the same time
    // sees a whole file or none.
    if (outcome.ok)
        fs::rename(work.path() / "program", executable);
    else {
        write_file(work.path() / "failed", outcome.message);
        fs::rename(work.path() / "failed", failure);
    }
    outcome.executable = outcome.ok ? executable : fs::path();
    return outcome;
}

BuildOutcome BuildCache::compile(const Case& c, const fs::path& work, const fs::path& executable) const
{
    fs::path source = fs::absolute(c.program);
    if (c.kind == ProgramKind::custom) {
        const auto generated = work / (c.program.stem().string() + ".s");
        const auto argv = substitute(compile_command_, {{"src", source.string()},
                                                        {"out", generated.string()},
                                                        {"target", toolchain_.target.arch}});
        if (auto message = run_step(argv))
            return {false, {}, *message, false};
        source = generated;
    }
    std::vector<std::string> argv{toolchain_.compiler};
    argv.insert(argv.end(), toolchain_.target.flags.begin(), toolchain_.target.flags.end());
    argv.insert(argv.end(), toolchain_.vxlib.compile_flags.begin(), toolchain_.vxlib.compile_flags.end());
    argv.insert(argv.end(), {source.string(), "-o", executable.string()});
    // After the program's objects, so that the linker takes what they need.
    argv.insert(argv.end(), toolchain_.vxlib.link_flags.begin(), toolchain_.vxlib.link_flags.end());
    if (auto message = run_step(argv))
        return {false, {}, *message, false};
    return {true, executable, "", false};
}

} // namespace vxcheck
