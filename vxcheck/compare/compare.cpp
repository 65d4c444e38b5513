// Comparing two runs of a suite: time ratios of the cases that passed in
// both, verdicts that changed, cases that came or went.
#include "compare.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include <fmt/core.h>
#include <fmt/ostream.h>

#include "file_text.hpp"
#include "name_spelling.hpp"
#include "report/grade.hpp"
#include "report/writers.hpp"
#include "results_json.hpp"
#include "svg.hpp"

namespace vxcheck {
namespace {

// The timer report counts whole microseconds: a shorter TOTAL is too coarse
// for a ratio.
constexpr double shortest_timer_us = 100;

// One measure of a case in one run: the median of its runs with --repeat,
// with the least beside it.
struct Measure {
    // In the unit of whichever function filled it: timer_us gives microseconds, wall_s gives
    // seconds.
    double value = 0;
    // Empty for a case that was run once; within_spread then has nothing to judge by.
    std::optional<TimeSpread> spread;
};

// For a repeated case only the repeated figures count: if they hold no timer report the result is
// empty, even when the case has a report_us of its own.
std::optional<Measure> timer_us(const CaseResult& c)
{
    if (c.repeated)
        return c.repeated->report_us
                   ? std::optional(Measure{c.repeated->report_us->median, c.repeated->report_us})
                   : std::nullopt;
    return c.report_us ? std::optional(Measure{static_cast<double>(*c.report_us), std::nullopt})
                       : std::nullopt;
}

// Unlike timer_us this gives a measure in every case, though its value may be zero, so timed_case
// tests it before use.
Measure wall_s(const CaseResult& c)
{
    return c.repeated ? Measure{c.repeated->wall_s.median, c.repeated->wall_s}
                      : Measure{c.wall_s, std::nullopt};
}

bool timer_is_fine(const std::optional<Measure>& report_us)
{
    return report_us && report_us->value >= shortest_timer_us;
}

// The one test of whether the timer may be used, shared by timed_case and the timer_only filter in
// compare_passed, so that the two cannot disagree about a case.
bool both_timed_by_timer(const CaseResult& old_case, const CaseResult& new_case)
{
    return timer_is_fine(timer_us(old_case)) && timer_is_fine(timer_us(new_case));
}

// Each run's times, from the least to the median, overlap: the difference
// is no more than either run differs from itself.
bool within_spread(const Measure& old_measure, const Measure& new_measure)
{
    // Touching ends count as overlap. Old times from 10 to 12 and new ones from 11 to 14 overlap,
    // since 10 <= 14 and 11 <= 12; new ones from 13 to 14 do not, since 13 > 12. If either run has
    // no spread the answer is false, so a case run once is not called noise.
    const auto& a = old_measure.spread;
    const auto& b = new_measure.spread;
    return a && b && a->min <= b->median && b->min <= a->median;
}

// Both measures must be in the same unit, and unit_s is the length of that unit in seconds. The
// spreads are compared unscaled, which is sound because a common factor does not change their
// order.
TimedCase timed(const std::string& name, const Measure& old_measure, const Measure& new_measure,
                double unit_s, bool from_timer)
{
    return {name, old_measure.value * unit_s, new_measure.value * unit_s, from_timer,
            within_spread(old_measure, new_measure)};
}

// The timer's TOTAL covers only what the program measured, without process
// and emulator start-up, so it is the better measure when both runs have it.
std::optional<TimedCase> timed_case(const std::string& key, const CaseResult& old_case,
                                    const CaseResult& new_case)
{
    // With unit 1e-6, a median of 250 us is stored as 0.00025 s. If either run lacks a good enough
    // report, both fall back to wall time, so the two measures are never mixed within a case.
    if (both_timed_by_timer(old_case, new_case))
        return timed(key, *timer_us(old_case), *timer_us(new_case), 1e-6, true);
    if (wall_s(old_case).value > 0 && wall_s(new_case).value > 0)
        return timed(key, wall_s(old_case), wall_s(new_case), 1, false);
    return std::nullopt;
}

// A ratio of zero or infinity has no place on a log scale nor in a mean.
bool ratio_in_range(const TimedCase& timed)
{
    // Two positive times do not guarantee this: 1e-300 over 1e300 rounds to zero, and the reverse
    // overflows to infinity.
    const double ratio = timed.ratio();
    return std::isfinite(ratio) && ratio > 0;
}

// Each case that passed in both runs ends in one place: without_timer, untimed, beyond_range or
// the timed list. The timer_only test comes first, so a case it drops is not also counted as
// untimed.
void compare_passed(const std::string& key, const CaseResult& old_case, const CaseResult& new_case,
                    const CompareOptions& options, Comparison& comparison)
{
    if (options.timer_only && !both_timed_by_timer(old_case, new_case)) {
        ++comparison.without_timer;
        return;
    }
    auto timed = timed_case(key, old_case, new_case);
    if (!timed)
        ++comparison.untimed;
    else if (!ratio_in_range(*timed))
        ++comparison.beyond_range;
    else
        comparison.timed.push_back(*timed);
}

// Expects the two results that share a key. A changed verdict is recorded and ends the work on the
// case; an equal verdict other than passed leaves its mark in in_both alone. The key, not the bare
// case name, goes into the comparison, so the report can show the target too.
void compare_case(const std::string& key, const CaseResult& old_case, const CaseResult& new_case,
                  const CompareOptions& options, Comparison& comparison)
{
    ++comparison.in_both;
    if (old_case.verdict != new_case.verdict) {
        comparison.changed.push_back({key, std::string(verdict_name(old_case.verdict)),
                                      std::string(verdict_name(new_case.verdict))});
        return;
    }
    // The time of a wrong or killed program says nothing about its speed.
    if (old_case.verdict == Verdict::passed)
        compare_passed(key, old_case, new_case, options, comparison);
}

// Picks the unit by size: 0.0125 gives "12.500 ms". From a million seconds on it turns to exponent
// form, 2.5e7 giving "2.50e+07 s", which keeps the column short.
std::string format_seconds(double seconds)
{
    if (seconds < 1e-3)
        return fmt::format("{:.0f} us", seconds * 1e6);
    if (seconds < 1)
        return fmt::format("{:.3f} ms", seconds * 1e3);
    if (seconds < 1e6)
        return fmt::format("{:.3f} s", seconds);
    return fmt::format("{:.2e} s", seconds);
}

std::string plural(std::size_t count, const char* noun)
{
    return fmt::format("{} {}{}", count, noun, count == 1 ? "" : "s");
}

// The mean is new over old, so below 1 it is turned over: 0.25 gives "4.000x faster". Going
// through format_ratio keeps extreme factors short as well.
std::string speed_words(double mean)
{
    if (mean == 1)
        return "the same";
    if (mean < 1)
        return format_ratio(1 / mean) + "x faster";
    return format_ratio(mean) + "x slower";
}

void write_mean(const Comparison& comparison, std::ostream& out)
{
    std::size_t from_timer =
        static_cast<std::size_t>(std::count_if(comparison.timed.begin(), comparison.timed.end(),
                                               [](const TimedCase& c) { return c.from_timer; }));
    if (auto mean = geometric_mean(comparison.timed))
        fmt::print(
            out,
            "time ratio new/old of {} that passed in both runs ({} in both): geometric mean {} ({})\n",
            plural(comparison.timed.size(), "case"), comparison.in_both, format_ratio(*mean),
            speed_words(*mean));
    else
        fmt::print(
            out,
            "time ratio new/old: none of the {} cases in both runs passed in both with a time above zero\n",
            comparison.in_both);
    fmt::print(out, "  measured by the timer's TOTAL in {}, by wall time in {}", from_timer,
               comparison.timed.size() - from_timer);
    // A count of zero is false, so the note is left out. The cases counted here are still part of
    // the geometric mean above.
    if (auto noise = std::count_if(comparison.timed.begin(), comparison.timed.end(),
                                   [](const TimedCase& c) { return c.noise; }))
        fmt::print(out, "; {} within the runs' own spread (noise)", noise);
    if (comparison.untimed > 0)
        fmt::print(out, "; {} without a time", comparison.untimed);
    if (comparison.beyond_range > 0)
        fmt::print(out, "; {} left out, a ratio beyond the range of numbers",
                   comparison.beyond_range);
    if (comparison.without_timer > 0)
        fmt::print(out, "; {} left out without a timer report in both runs",
                   comparison.without_timer);
    fmt::print(out, "\n");
}

void write_names(const char* heading, const std::vector<std::string>& names, std::ostream& out)
{
    if (names.empty())
        return;
    fmt::print(out, "\n{} ({}):\n", heading, names.size());
    for (const auto& name : names)
        fmt::print(out, "  {}\n", spelled_name(name));
}

void write_changes(const std::vector<VerdictChange>& changed, std::ostream& out)
{
    if (changed.empty())
        return;
    // Measured on the spelled form, since that is what gets printed and its length need not match
    // the raw name's.
    std::size_t width = 0;
    for (const auto& change : changed)
        width = std::max(width, spelled_name(change.name).size());
    fmt::print(out, "\nverdict changed ({}):\n", changed.size());
    for (const auto& change : changed)
        fmt::print(out, "  {:<{}}  {} -> {}\n", spelled_name(change.name), width,
                   change.old_verdict, change.new_verdict);
}

// Takes any iterator type because write_extremes calls it with forward and with reverse iterators;
// an empty range prints no heading.
template <typename Iterator>
void write_timed(const char* heading, Iterator first, Iterator last, std::ostream& out)
{
    if (first == last)
        return;
    std::size_t width = 0;
    for (auto it = first; it != last; ++it)
        width = std::max(width, spelled_name(it->name).size());
    fmt::print(out, "\n{}:\n", heading);
    for (auto it = first; it != last; ++it)
        fmt::print(out, "  {:>9}  {:<{}}  {} -> {} ({})\n", format_ratio(it->ratio()),
                   spelled_name(it->name), width, format_seconds(it->old_s),
                   format_seconds(it->new_s),
                   std::string(it->from_timer ? "timer" : "wall") + (it->noise ? ", noise" : ""));
}

// Depends on the ascending order set by compare_runs: the search from the front stops at the first
// ratio of 1 or more, the one from the back at the first of 1 or less. With ratios 0.4, 0.8, 1,
// 1.5 and top 2, the speed-ups are 0.4 and 0.8 and the only slow-down is 1.5.
void write_extremes(const std::vector<TimedCase>& timed, std::size_t top, std::ostream& out)
{
    auto faster_end =
        std::find_if(timed.begin(), timed.end(), [](const TimedCase& c) { return c.ratio() >= 1; });
    auto slower_end = std::find_if(timed.rbegin(), timed.rend(),
                                   [](const TimedCase& c) { return c.ratio() <= 1; });
    // The smaller of top and the range's length, as stepping an iterator beyond its end is
    // undefined.
    auto take = [top](auto first, auto last) {
        return std::next(first, std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(top),
                                                         std::distance(first, last)));
    };
    write_timed("biggest speed-ups", timed.begin(), take(timed.begin(), faster_end), out);
    write_timed("biggest slow-downs", timed.rbegin(), take(timed.rbegin(), slower_end), out);
}

void write_run(const char* label, const std::string& path, const RunResults& run, std::ostream& out)
{
    fmt::print(out, "{}: {} ({}", label, path, plural(run.cases.size(), "case"));
    if (!run.target.empty())
        fmt::print(out, ", target {}", run.target);
    if (!run.started.empty())
        fmt::print(out, ", started {}", run.started);
    fmt::print(out, ")\n");
}

} // namespace

// Subtracting logarithms avoids forming the quotient, which could overflow or lose its digits near
// zero. Both times must be above zero. The sort in compare_runs and geometric_mean both work on
// this value; it is negative for a case that got faster.
double TimedCase::log_ratio() const
{
    return std::log(new_s) - std::log(old_s);
}

// Fixed notation is kept to the range where three decimals read well: 12.3456 gives "12.346",
// while 0.005 gives "5.00e-03" and 2000000 gives "2.00e+06".
std::string format_ratio(double ratio)
{
    return ratio >= 0.01 && ratio < 1e6 ? fmt::format("{:.3f}", ratio)
                                        : fmt::format("{:.2e}", ratio);
}

// An empty run gives false, and front() is then never reached because the lambda is not called.
bool several_targets(const RunResults& run)
{
    return std::any_of(run.cases.begin(), run.cases.end(),
                       [&](const CaseResult& c) { return c.target != run.cases.front().target; });
}

// Cases are matched by name, and by target too where a run has several.
std::map<std::string, const CaseResult*> by_key(const RunResults& run, bool with_target)
{
    // Keys look like "name [target]" or just the name. The values point into run.cases, so the run
    // must outlive the map and its cases must not be moved. When a key repeats, the first case
    // stays and later ones are ignored.
    std::map<std::string, const CaseResult*> cases;
    for (const auto& c : run.cases)
        cases.emplace(with_target ? fmt::format("{} [{}]", c.name, c.target) : c.name, &c);
    return cases;
}

Comparison compare_runs(const RunResults& old_run, const RunResults& new_run,
                        const CompareOptions& options)
{
    // Decided once for both runs: if only one side had the target in its keys, no key would match
    // and every case would be listed as gone or new.
    const bool with_target = several_targets(old_run) || several_targets(new_run);
    const auto old_by_name = by_key(old_run, with_target);
    const auto new_by_name = by_key(new_run, with_target);

    Comparison comparison;
    // The map is walked in key order, which gives the changed and only_old lists, and the ties in
    // the sort below, a fixed order independent of the files.
    for (const auto& [name, old_case] : old_by_name) {
        auto found = new_by_name.find(name);
        if (found == new_by_name.end())
            comparison.only_old.push_back(name);
        else
            compare_case(name, *old_case, *found->second, options, comparison);
    }
    for (const auto& [name, new_case] : new_by_name)
        if (!old_by_name.contains(name))
            comparison.only_new.push_back(name);
    std::stable_sort(
        comparison.timed.begin(), comparison.timed.end(),
        [](const TimedCase& a, const TimedCase& b) { return a.log_ratio() < b.log_ratio(); });
    return comparison;
}

// The exponential of the average logarithm: log ratios of -0.693 and 0.693, a halving and a
// doubling, average to 0 and give 1. An empty list returns nothing rather than dividing by zero,
// and write_mean then prints its other sentence.
std::optional<double> geometric_mean(const std::vector<TimedCase>& timed)
{
    if (timed.empty())
        return std::nullopt;
    double sum = 0;
    for (const auto& c : timed)
        sum += c.log_ratio();
    return std::exp(sum / static_cast<double>(timed.size()));
}

void write_comparison(const Comparison& comparison, std::size_t top, std::ostream& out)
{
    write_mean(comparison, out);
    write_changes(comparison.changed, out);
    write_names("only in old", comparison.only_old, out);
    write_names("only in new", comparison.only_new, out);
    write_extremes(comparison.timed, top, out);
}

// Reads both files and writes the picture and the page before any text goes to out, so an
// exception from one of those steps leaves the text report unstarted.
void compare_files(const CompareRequest& request, std::ostream& out)
{
    const RunResults old_run = read_results_file(request.old_path);
    const RunResults new_run = read_results_file(request.new_path);
    const Comparison comparison = compare_runs(old_run, new_run, request.options);
    if (!request.svg_path.empty())
        write_file(request.svg_path, comparison_svg(comparison));
    // The page is made from the two full runs, not from the comparison, so request.options has no
    // effect on it.
    if (!request.html_path.empty())
        write_file(request.html_path,
                   report_html(grade_runs({{"old", old_run}, {"new", new_run}}, std::nullopt)));
    write_run("old", request.old_path, old_run, out);
    write_run("new", request.new_path, new_run, out);
    write_comparison(comparison, request.top, out);
}

} // namespace vxcheck
