/*
 * Runs the processes that turn one case into an executable and collects the names of the files
 * they read. Each step builds an argument list and hands it to run, which applies what is left of
 * the shared deadline and sorts the outcome into a StepEnd. The C driver's steps then pass their
 * dependency file to gather, which adds to inputs_ or clears inputs_known_. BuildCache reads both
 * after the last step, to decide whether the answer can be kept.
 */
#include "build_steps.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "build_inputs.hpp"
#include "command_template.hpp"
#include "file_text.hpp"
#include "process_runner.hpp"
#include "results.hpp"

namespace fs = std::filesystem;

namespace vxcheck {

namespace {

using Clock = std::chrono::steady_clock;

// 1,048,576 bytes, used both as the limit given to the process and as the number quoted when a
// program exceeds it.
constexpr std::size_t message_limit = 1u << 20;

bool is_white(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool is_inside(const fs::path& path, const fs::path& folder)
{
    // Compares whole path components, so /w/build-12/x is not inside /w/build-1, though the text
    // of one begins with the other. A folder is inside itself.
    const auto [end, _] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return end == folder.end();
}

// Why a step that did not exit gave no answer, after what it wrote.
std::string stopped_message(const std::string& program, const ProcessOutcome& outcome,
                            std::chrono::milliseconds timeout)
{
    // A program that was not started has written nothing, so this error stands alone.
    if (!outcome.spawn_error.empty())
        return outcome.spawn_error;
    std::string why;
    if (outcome.timed_out)
        why = fmt::format("{} did not end within the build's time limit of {} s (--build-timeout)",
                          program, std::chrono::duration<double>(timeout).count());
    else if (outcome.output_too_large)
        why = fmt::format("{} wrote more than {} bytes of messages", program, message_limit);
    else if (outcome.signal)
        why = fmt::format("{} was killed by {}", program, signal_name(*outcome.signal));
    const auto said = trimmed_message(outcome.err + outcome.out);
    return said.empty() ? why : said + "\n" + why;
}

} // namespace

std::string trimmed_message(std::string message)
{
    while (!message.empty() && is_white(message.back()))
        message.pop_back();
    return message;
}

// The clock starts here, not at the first step. The source is made absolute because the driver's
// steps run in another working folder, and folder_ is derived from source_, so source_ must stay
// declared first.
BuildSteps::BuildSteps(const Toolchain& toolchain, const Case& c, fs::path work,
                       std::chrono::milliseconds timeout)
    : toolchain_(toolchain), source_(fs::absolute(c.program)), folder_(source_.parent_path()),
      kind_(c.kind), work_(std::move(work)), deadline_(Clock::now() + timeout), timeout_(timeout)
{
}

// Having no exit status means the process was stopped or never started, which is failed_to_run.
// Status 0 is success, and any other status is a refusal.
StepResult BuildSteps::run(const std::vector<std::string>& argv, const std::string& working_dir,
                           Confinement confinement) const
{
    ProcessRequest request;
    request.argv = argv;
    request.confinement = std::move(confinement);
    request.environment = full_environment();
    request.working_dir = working_dir;
    // Rounded up and at least 1 ms: with 0.4 ms left the step gets 1 ms, and a step begun after
    // the deadline also gets 1 ms rather than zero or a negative limit.
    request.timeout =
        std::max(std::chrono::milliseconds(1),
                 std::chrono::ceil<std::chrono::milliseconds>(deadline_ - Clock::now()));
    request.output_limit = message_limit;
    // Set after the confinement is moved in and the timeout worked out, since it needs both.
    request.confinement.cpu_limit = request.timeout;
    const auto outcome = run_process(request);
    if (!outcome.exit_status)
        return {StepEnd::failed_to_run, stopped_message(argv[0], outcome, timeout_)};
    if (*outcome.exit_status == 0)
        return {StepEnd::succeeded, ""};
    // A refusal always carries some text: a silent compiler gets a line with its name and status.
    auto message = trimmed_message(outcome.err + outcome.out);
    if (message.empty())
        message = fmt::format("{} ended with status {}", argv[0], *outcome.exit_status);
    return {StepEnd::refused, message};
}

std::vector<std::string> BuildSteps::driver_words() const
{
    // The compiler comes first because run names the program by argv[0] in its messages.
    std::vector<std::string> argv{toolchain_.compiler};
    argv.insert(argv.end(), toolchain_.target.flags.begin(), toolchain_.target.flags.end());
    argv.insert(argv.end(), toolchain_.vxlib.compile_flags.begin(),
                toolchain_.vxlib.compile_flags.end());
    return argv;
}

// A step that ran to an answer names what it read; one that wrote no list
// (the assembler writes none when it refuses) leaves the inputs unknown.
void BuildSteps::gather(const fs::path& dependency_file, const StepResult& result)
{
    // BuildCache keeps nothing from such a step, so its inputs do not matter.
    if (result.end == StepEnd::failed_to_run)
        return;
    const auto rule = read_file_or_none(dependency_file);
    if (!rule) {
        // Never set back to true: one step without a list leaves the whole build's inputs unknown.
        inputs_known_ = false;
        return;
    }
    for (const auto& name : dependencies_of(*rule)) {
        // Relative names are the C driver's folder's: the case's own.
        const auto path = (folder_ / name).lexically_normal();
        // Files in the build's own folder, such as the assembly that front wrote, are removed with
        // it; recorded, they would make every later lookup fail. A file named by both steps is
        // listed once.
        if (!is_inside(path, work_) &&
            std::find(inputs_.begin(), inputs_.end(), path) == inputs_.end())
            inputs_.push_back(path);
    }
}

StepResult BuildSteps::compile_command(const std::vector<std::string>& command, const fs::path& out)
{
    const auto argv = substitute(
        command,
        {{"src", source_.string()}, {"out", out.string()}, {"target", toolchain_.target.arch}});
    // The user's compiler is as untrusted as the programs it makes.
    return run(argv, "", {Confinement::Kind::compiler, source_, out.parent_path(), {}, {}});
}

StepResult BuildSteps::front(const fs::path& out)
{
    const auto dependencies = work_ / "front.d";
    auto argv = driver_words();
    // -MT gives the rule a plain one-word target, so dependencies_of finds the colon after it
    // whatever the output path contains.
    argv.insert(argv.end(), {kind_ == ProgramKind::c_source ? "-S" : "-E", source_.string(), "-o",
                             out.string(), "-MD", "-MF", dependencies.string(), "-MT", "vxcheck"});
    const auto result = run(argv, folder_.string());
    gather(dependencies, result);
    return result;
}

StepResult BuildSteps::assemble_and_link(const fs::path& assembly, const fs::path& executable)
{
    // A name other than front's, as both lists are written to the same folder.
    const auto dependencies = work_ / "assembly.d";
    auto argv = driver_words();
    // One word each, whatever the folder's name holds (-Wa, would split it at commas).
    argv.insert(argv.end(), {assembly.string(), "-o", executable.string(), "-Xassembler", "--MD",
                             "-Xassembler", dependencies.string()});
    // After the program's objects, so that the linker takes what they need.
    argv.insert(argv.end(), toolchain_.vxlib.link_flags.begin(), toolchain_.vxlib.link_flags.end());
    // In the case's folder, where the assembler looks up .include and .incbin first.
    const auto result = run(argv, folder_.string());
    // Done for a refusal too, so that a refusal can be kept when the list was written.
    gather(dependencies, result);
    return result;
}

} // namespace vxcheck
