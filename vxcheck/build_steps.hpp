// The steps of one case's build, each a process started through the one
// process runner: the user's compile command, the C driver's compile or
// preprocessing, and its assembling and linking.  Each step that reads
// files names them in a dependency list, gathered as the build's inputs.
#ifndef VXCHECK_BUILD_STEPS_HPP
#define VXCHECK_BUILD_STEPS_HPP

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "discovery.hpp"
#include "sandbox.hpp"
#include "target/toolchain.hpp"

namespace vxcheck {

// How a step ended: it made its output, its compiler refused the input
// with an exit status (the source's fault, which may be kept), or it could
// not run to an answer (not started, killed, out of time: the run's fault,
// never kept).
enum class StepEnd { succeeded, refused, failed_to_run };

struct StepResult {
    StepEnd end = StepEnd::failed_to_run;
    std::string message; // the compiler's, or what stopped it
};

// A failed build's message: its trailing white space goes.
std::string trimmed_message(std::string message);

class BuildSteps {
public:
    // The steps share one deadline, `timeout` from now; `work` is the
    // build's own folder.
    BuildSteps(const Toolchain& toolchain, const Case& c, std::filesystem::path work,
               std::chrono::milliseconds timeout);

    // The user's command, in vxcheck's own folder, so that a relative path
    // in it means what it means to the user.
    StepResult compile_command(const std::vector<std::string>& command,
                               const std::filesystem::path& out);

    // A .c case compiled to assembly, a .S case preprocessed to it.
    StepResult front(const std::filesystem::path& out);

    // Assembly assembled and linked against the library.
    StepResult assemble_and_link(const std::filesystem::path& assembly,
                                 const std::filesystem::path& executable);

    // The files the steps read, outside the build's own folder, and whether
    // every step that ran named them.
    const std::vector<std::filesystem::path>& inputs() const { return inputs_; }
    bool inputs_known() const { return inputs_known_; }

private:
    StepResult run(const std::vector<std::string>& argv, const std::string& working_dir,
                   Confinement confinement = {}) const;
    std::vector<std::string> driver_words() const;
    void gather(const std::filesystem::path& dependency_file, const StepResult& result);

    const Toolchain& toolchain_;
    std::filesystem::path source_;
    std::filesystem::path folder_; // the case's own, where the C driver runs
    ProgramKind kind_;
    std::filesystem::path work_;
    std::chrono::steady_clock::time_point deadline_;
    std::chrono::milliseconds timeout_;
    std::vector<std::filesystem::path> inputs_;
    bool inputs_known_ = true;
};

} // namespace vxcheck

#endif
