// A run of a suite: its cases found, selected, built, run -j at a time,
// judged and reported as they finish.
#ifndef VXCHECK_SUITE_RUN_HPP
#define VXCHECK_SUITE_RUN_HPP

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "discovery.hpp"
#include "expected.hpp"
#include "listener.hpp"
#include "progress.hpp"
#include "results.hpp"
#include "sandbox.hpp"
#include "selection.hpp"
#include "target/toolchain.hpp"

namespace vxcheck {

struct SuiteOptions {
    std::optional<std::string> name; // the run's label
    std::filesystem::path suite;
    std::filesystem::path cache_dir; // empty: .vxcheck-cache/<target> in the suite
    std::vector<std::string> compile_command;
    std::vector<std::filesystem::path> compiler_files;
    std::string custom_extension;
    double build_timeout_s = 60;
    bool no_cache = false; // build afresh, keep nothing
    unsigned jobs = 1;
    double timeout_s = 10;
    std::size_t output_limit = 16u << 20;
    unsigned repeat = 1; // runs of each case that passed
    bool status_in_output = false;
    bool full_diff = false;
    Selection selection;
    std::optional<std::string> filter_text;
    std::optional<std::string> failed_text; // the results file of --failed
    std::string shard_text = "1/1";
    std::optional<std::size_t> max_failures;
    Verbosity verbosity = Verbosity::normal;
    bool terminal = false;
    SandboxMode sandbox = SandboxMode::automatic;
    std::uint64_t memory_bytes = std::uint64_t{1} << 30; // a case's bound
    unsigned processes = 64;                             // a case's bound
};

struct SuiteOutcome {
    RunResults results;      // every selected case, those not run too
    std::size_t not_run = 0; // cases left out after --max-failures was reached, or by an interrupt
};

// The run's targets as its results name them: ','-separated.
std::string joined_targets(const std::vector<Toolchain>& toolchains);

// The build cache of the run's target.
std::filesystem::path cache_folder(const SuiteOptions& options, std::string_view arch);

// Throws SetupError when the suite cannot be read, selects no case, or the
// cache cannot be made.  An interrupt ends the run early: the cases it
// killed or did not start are not run.  Warnings go to `err`.
// Each case runs on each of the toolchains' targets, in one progress
// display and one set of results.  The listeners `also` hear of every case
// beside the progress display and the results.
SuiteOutcome run_suite(const SuiteOptions& options, const std::vector<Toolchain>& toolchains,
                       std::ostream& out, std::ostream& err,
                       const std::vector<RunListener*>& also = {});

} // namespace vxcheck

#endif
