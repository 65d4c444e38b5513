// Times each primitive against the same C library call made directly, and
// a timer start/stop pair against two raw clock reads; prints the ratios.
// Standard input comes from generated files, standard output goes to
// /dev/null, and the report goes to standard error.
#include <benchmark/benchmark.h>
#include <sys/time.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>

#include "workloads.hpp"

namespace {

std::string write_input(const workload::Pair& pair)
{
    const char* dir = std::getenv("TMPDIR");
    const std::string path = std::string(dir != nullptr ? dir : "/tmp") + "/vxbench-" + pair.name;
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr)
        std::abort();
    std::fputs(workload::input_text(*pair.input, workload::kInputRepeats).c_str(), file);
    std::fclose(file);
    return path;
}

// Input is rewound when all its items are read, so every item is a real one.
void run_items(benchmark::State& state, const workload::Pair& pair, void (*item)())
{
    int total = 0;
    if (pair.input != nullptr) {
        // The open stream keeps the file while it runs; nothing is left behind.
        const std::string path = write_input(pair);
        if (std::freopen(path.c_str(), "r", stdin) == nullptr)
            std::abort();
        std::remove(path.c_str());
        total = pair.input->count * workload::kInputRepeats;
    }
    int left = total;
    for (auto _ : state) {
        if (total > 0 && left-- == 0) {
            std::rewind(stdin);
            left = total - 1;
        }
        item();
    }
}

void timer_pairs_table_full(benchmark::State& state)
{
    _vexa_idx = VXLIB_TIMER_SLOTS;
    for (auto _ : state) {
        _vexa_starttime(1);
        _vexa_stoptime(2);
    }
    vxlib_reset_timers();
}

// Keeps the fastest time of each benchmark over its repetitions, then
// prints each measured one against its reference.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const auto& run : runs) {
            if (run.run_type != Run::RT_Iteration)
                continue;
            const std::string name = run.run_name.function_name;
            const double time = run.GetAdjustedCPUTime();
            if (fastest_.count(name) == 0 || time < fastest_[name])
                fastest_[name] = time;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void print_ratio(const std::string& label, const std::string& measured,
                     const std::string& reference)
    {
        if (fastest_.count(measured) == 0 || fastest_.count(reference) == 0)
            return;
        std::fprintf(stderr, "%-24s %6.3f\n", label.c_str(),
                     fastest_[measured] / fastest_[reference]);
    }

private:
    std::map<std::string, double> fastest_;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    for (const auto& pair : workload::kPairs) {
        benchmark::RegisterBenchmark(
            (std::string("lib/") + pair.name).c_str(),
            [&pair](benchmark::State& s) { run_items(s, pair, pair.lib); });
        benchmark::RegisterBenchmark(
            (std::string("direct/") + pair.name).c_str(),
            [&pair](benchmark::State& s) { run_items(s, pair, pair.direct); });
    }
    benchmark::RegisterBenchmark("timer/table_full", timer_pairs_table_full);

    if (std::freopen("/dev/null", "w", stdout) == nullptr)
        return 1;
    RatioReporter reporter;
    reporter.SetOutputStream(&std::cerr);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    vxlib_reset_timers(); // the timer workload's intervals are not reported at exit

    std::fprintf(stderr, "\nratio of times, library / direct\n");
    for (const auto& pair : workload::kPairs)
        reporter.print_ratio(pair.name, std::string("lib/") + pair.name,
                             std::string("direct/") + pair.name);
    reporter.print_ratio("timer pair, table full", "timer/table_full", "direct/timer");
    benchmark::Shutdown();
    return 0;
}
