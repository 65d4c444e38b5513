// Runs one program to its end, whatever it does: in a session of its own
// (no controlling terminal), with a deadline and a cap on its output, and
// with its standard output and error read through pipes until the program
// itself ends.  A request may ask for the sandbox's walls around it.
#ifndef VXCHECK_PROCESS_RUNNER_HPP
#define VXCHECK_PROCESS_RUNNER_HPP

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "sandbox.hpp"

namespace vxcheck {

struct ProcessRequest {
    std::vector<std::string> argv;        // argv[0] is looked up in PATH
    std::string stdin_path;               // empty: /dev/null
    std::string working_dir;              // empty: vxcheck's own
    std::vector<std::string> environment; // NAME=value, all the program gets
    std::chrono::milliseconds timeout{10000};
    std::size_t output_limit = 16u << 20; // bytes kept of each stream
    // The walls of the run's sandbox (see configure_sandbox), with the
    // scratch folder as TMPDIR; none by default.
    Confinement confinement{};
};

struct ProcessOutcome {
    std::string spawn_error;        // non-empty when the program did not start
    std::optional<int> exit_status; // when it exited
    std::optional<int> signal;      // when a signal ended it
    bool timed_out = false;
    bool output_too_large = false;
    std::string limit_reached; // the sandbox's bound it reached (CPU time: timed_out)
    std::string out;
    std::string err;
    double wall_s = 0;
    double cpu_s = 0; // user and system time, its waited-for children too
};

// When the program ends, times out or writes too much, its whole process
// group is killed, so that a child that still holds the pipes cannot keep
// the run waiting, and so is every process it left (once vxcheck is a
// subreaper).  Never throws for anything the program does.
ProcessOutcome run_process(const ProcessRequest& request);

// The standard output of a short command that must succeed, or none.
std::optional<std::string> command_output(const std::vector<std::string>& argv,
                                          const std::vector<std::string>& environment);

// Kills the process group of every program running now, and of every
// program started from then on, and every process vxcheck adopted, so that
// an interrupted run leaves none behind.  Safe to call from any thread.
void kill_running_groups();

// The words as exec takes them: pointers into `words`, then a null pointer.
std::vector<char*> c_strings(const std::vector<std::string>& words);

// The environment a case gets: a PATH and the C locale.
std::vector<std::string> reduced_environment();

// vxcheck's own environment, whole: what a user's compile command sees, as
// it would from a shell.
std::vector<std::string> full_environment();

// vxcheck adopts the orphans of the programs it runs, so that a process
// that left its group and session still ends with its case.
void become_subreaper();

// Core dumps of the programs vxcheck starts (and of vxcheck) are turned off.
void disable_core_dumps();

} // namespace vxcheck

#endif
