/*
 * Runs a passed case again and sums up its times. repeat_passed gathers the times of the first
 * result and of each further run, and spread_of reduces each list to its least and median.
 */
#include "repeat.hpp"

#include <algorithm>

#include <fmt/format.h>

namespace vxcheck {

TimeSpread spread_of(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const auto middle = values.size() / 2;
    const double median =
        values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    return {values.front(), median};
}

CaseResult repeat_passed(CaseResult first, unsigned runs,
                         const std::function<CaseResult()>& run_again)
{
    std::vector<double> wall{first.wall_s}, cpu{first.cpu_s}, report;
    bool every_report = first.report_us.has_value();
    if (every_report)
        report.push_back(static_cast<double>(*first.report_us));
    // Starts at 2 because `first` counts as run 1.
    for (unsigned run = 2; run <= runs; ++run) {
        auto again = run_again();
        if (again.verdict != Verdict::passed) {
            again.message = fmt::format("in run {} of {}: {}", run, runs, again.message);
            return again;
        }
        wall.push_back(again.wall_s);
        cpu.push_back(again.cpu_s);
        every_report = every_report && again.report_us.has_value();
        if (again.report_us)
            report.push_back(static_cast<double>(*again.report_us));
    }
    RepeatedTimes times{runs, spread_of(wall), spread_of(cpu), std::nullopt};
    // A single run without a report time leaves the report spread unset, as it would cover fewer
    // runs than the others.
    if (every_report)
        times.report_us = spread_of(report);
    first.repeated = times;
    return first;
}

} // namespace vxcheck
