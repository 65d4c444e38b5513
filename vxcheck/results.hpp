// The results of a run, as the JSON results file holds them.
#ifndef VXCHECK_RESULTS_HPP
#define VXCHECK_RESULTS_HPP

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "verdict_table.hpp"

namespace vxcheck {

// The least and the median of one time over the runs of a case.
struct TimeSpread {
    double min = 0;
    double median = 0;
};

// The times of a case that passed and was run again (--repeat).
struct RepeatedTimes {
    unsigned runs = 0;
    TimeSpread wall_s;
    TimeSpread cpu_s;
    std::optional<TimeSpread> report_us; // when every run had a timer TOTAL
};

struct CaseResult {
    std::string name;   // the stem's path relative to the suite, '/'-separated
    std::string target; // the Debian architecture it ran for
    Verdict verdict = Verdict::passed;
    std::optional<int> status;
    int expected_status = 0;
    std::optional<std::string> signal; // "SIGSEGV"
    std::optional<std::int64_t> report_us;
    double build_s = 0; // the time its build took, or its lookup in the build cache
    double wall_s = 0;
    double cpu_s = 0;
    std::size_t stdout_bytes = 0;
    std::size_t stderr_bytes = 0;
    std::string message;                   // empty when passed
    std::optional<RepeatedTimes> repeated; // with --repeat; the times above are the first run's
};

struct RunOptionsRecord {
    unsigned jobs = 1;
    double timeout_s = 10;
    bool status_in_output = false;
    std::optional<std::string> filter;
    std::string shard = "1/1";
};

struct Versions {
    std::string compiler;
    std::string emulator;
    std::string vxlib;
};

// The tools that one of the run's targets was built and run with.
struct TargetVersions {
    std::string target;
    Versions versions;
};

struct RunResults {
    std::optional<std::string> name; // the run's label, given with --name
    std::string vxcheck_version;
    std::string target; // the run's targets, ','-separated: "riscv64" or "riscv64,arm64"
    RunOptionsRecord options;
    std::vector<TargetVersions> versions; // each target's, in the order of `target`
    std::string started;                  // UTC, ISO 8601
    double wall_s = 0;
    std::optional<std::string> interrupted; // the signal that stopped the run: "SIGINT"
    std::vector<CaseResult> cases;          // sorted by name
};

// The signal's name with its SIG prefix, or "signal N".
std::string signal_name(int signal);

void sort_by_name(std::vector<CaseResult>& cases);

// Whether any case's verdict fails the run.
bool any_failure(const std::vector<CaseResult>& cases);

} // namespace vxcheck

#endif
