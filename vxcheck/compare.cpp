// Comparing two runs of a suite: time ratios of the cases that passed in
// both, verdicts that changed, cases that came or went.
#include "compare.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <ostream>
#include <stdexcept>

#include <CLI/CLI.hpp>
#include <fmt/core.h>
#include <fmt/ostream.h>

#include "svg.hpp"

namespace vxcheck {
namespace {

// The timer report counts whole microseconds: a shorter TOTAL is too coarse
// for a ratio.
constexpr double shortest_timer_us = 100;

// A missing report and one of 99 us both fail; 100 us is just enough.
bool timer_is_fine(const std::optional<double>& report_us) {
    return report_us && *report_us >= shortest_timer_us;
}

// The timer's TOTAL covers only what the program measured, without process
// and emulator start-up, so it is the better measure when both runs have it.
std::optional<TimedCase> timed_case(const CaseTimes& old_case, const CaseTimes& new_case) {
    // Both sides must use the same measure, or the ratio would compare program time with process
    // time. The reports are in microseconds, so 250 becomes 0.00025 s.
    if (timer_is_fine(old_case.report_us) && timer_is_fine(new_case.report_us))
        return TimedCase{old_case.name, *old_case.report_us / 1e6, *new_case.report_us / 1e6, true};
    // Zero is refused on either side: the ratio divides by the old time, and geometric_mean takes
    // the logarithm of the ratio.
    if (old_case.wall_s > 0 && new_case.wall_s > 0)
        return TimedCase{old_case.name, old_case.wall_s, new_case.wall_s, false};
    return std::nullopt;
}

// Puts a case found in both runs into one outcome: changed, timed or untimed. A case with the same
// verdict other than "passed" on both sides adds to in_both alone, so the other counts need not
// sum to it.
void compare_case(const CaseTimes& old_case, const CaseTimes& new_case, Comparison& comparison) {
    ++comparison.in_both;
    if (old_case.verdict != new_case.verdict) {
        comparison.changed.push_back({old_case.name, old_case.verdict, new_case.verdict});
        return;
    }
    // The time of a wrong or killed program says nothing about its speed.
    if (old_case.verdict != "passed") return;
    if (auto timed = timed_case(old_case, new_case))
        comparison.timed.push_back(*timed);
    else
        ++comparison.untimed;
}

// Three decimals would leave a small ratio with hardly a digit: 0.00123 would read 0.001, so it is
// written as 1.23e-03 instead.
std::string format_ratio(double ratio) {
    return ratio >= 0.01 ? fmt::format("{:.3f}", ratio) : fmt::format("{:.2e}", ratio);
}

std::string format_seconds(double seconds) {
    if (seconds < 1e-3) return fmt::format("{:.0f} us", seconds * 1e6);
    if (seconds < 1) return fmt::format("{:.3f} ms", seconds * 1e3);
    return fmt::format("{:.3f} s", seconds);
}

std::string plural(std::size_t count, const char* noun) {
    return fmt::format("{} {}{}", count, noun, count == 1 ? "" : "s");
}

// The mean is new over old, so a value below 1 is a gain and is turned over to read as a factor:
// 0.5 becomes "2.000x faster".
std::string speed_words(double mean) {
    if (mean < 1) return fmt::format("{:.3f}x faster", 1 / mean);
    if (mean > 1) return fmt::format("{:.3f}x slower", mean);
    return "the same";
}

// Every timed case was measured either by the timer or by wall time, so the wall count is what
// remains after subtracting from_timer. The second line is printed even when there is no mean,
// with both counts at zero.
void write_mean(const Comparison& comparison, std::ostream& out) {
    std::size_t from_timer = static_cast<std::size_t>(std::count_if(
        comparison.timed.begin(), comparison.timed.end(), [](const TimedCase& c) { return c.from_timer; }));
    if (auto mean = geometric_mean(comparison.timed))
        fmt::print(out, "time ratio new/old of {} that passed in both runs ({} in both): geometric mean {} ({})\n",
                   plural(comparison.timed.size(), "case"), comparison.in_both, format_ratio(*mean),
                   speed_words(*mean));
    else
        fmt::print(out, "time ratio new/old: none of the {} cases in both runs passed in both with a time above zero\n",
                   comparison.in_both);
    fmt::print(out, "  measured by the timer's TOTAL in {}, by wall time in {}", from_timer,
               comparison.timed.size() - from_timer);
    if (comparison.untimed > 0) fmt::print(out, "; {} without a time", comparison.untimed);
    fmt::print(out, "\n");
}

void write_names(const char* heading, const std::vector<std::string>& names, std::ostream& out) {
    if (names.empty()) return;
    fmt::print(out, "\n{} ({}):\n", heading, names.size());
    for (const auto& name : names) fmt::print(out, "  {}\n", name);
}

void write_changes(const std::vector<VerdictChange>& changed, std::ostream& out) {
    if (changed.empty()) return;
    // The longest name sets the column width, so the verdicts line up; the inner {} of the format
    // takes this width as an argument.
    std::size_t width = 0;
    for (const auto& change : changed) width = std::max(width, change.name.size());
    fmt::print(out, "\nverdict changed ({}):\n", changed.size());
    for (const auto& change : changed)
        fmt::print(out, "  {:<{}}  {} -> {}\n", change.name, width, change.old_verdict, change.new_verdict);
}

// A template because write_extremes passes forward iterators for the speed-ups and reverse ones
// for the slow-downs. The range is walked twice, first for the width and then for the output.
template <typename Iterator>
void write_timed(const char* heading, Iterator first, Iterator last, std::ostream& out) {
    if (first == last) return;
    std::size_t width = 0;
    for (auto it = first; it != last; ++it) width = std::max(width, it->name.size());
    fmt::print(out, "\n{}:\n", heading);
    for (auto it = first; it != last; ++it)
        fmt::print(out, "  {:>9}  {:<{}}  {} -> {} ({})\n", format_ratio(it->ratio()), it->name, width,
                   format_seconds(it->old_s), format_seconds(it->new_s), it->from_timer ? "timer" : "wall");
}

// Relies on the ascending order by ratio that compare_runs leaves. Speed-ups are read from the
// front up to the first ratio of 1 or more, slow-downs from the back up to the first of 1 or less,
// so an unchanged case is in neither list. With ratios 0.5, 0.9, 1, 1.2, 3 and top 1, the lists
// hold 0.5 and 3.
void write_extremes(const std::vector<TimedCase>& timed, std::size_t top, std::ostream& out) {
    auto faster_end = std::find_if(timed.begin(), timed.end(), [](const TimedCase& c) { return c.ratio() >= 1; });
    auto slower_end = std::find_if(timed.rbegin(), timed.rend(), [](const TimedCase& c) { return c.ratio() <= 1; });
    // Cuts the range to top entries but never steps past its end, which std::next would not
    // notice.
    auto take = [top](auto first, auto last) {
        return std::next(first, std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(top), std::distance(first, last)));
    };
    write_timed("biggest speed-ups", timed.begin(), take(timed.begin(), faster_end), out);
    write_timed("biggest slow-downs", timed.rbegin(), take(timed.rbegin(), slower_end), out);
}

void write_run(const char* label, const std::string& path, const RunTimes& run, std::ostream& out) {
    fmt::print(out, "{}: {} ({}", label, path, plural(run.cases.size(), "case"));
    if (!run.target.empty()) fmt::print(out, ", target {}", run.target);
    if (!run.started.empty()) fmt::print(out, ", started {}", run.started);
    fmt::print(out, ")\n");
}

// Replaces an existing file. Both failures are thrown as std::runtime_error, which run_compare
// turns into status 2.
void write_svg_file(const std::string& path, const Comparison& comparison) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) throw std::runtime_error(fmt::format("{}: cannot write the picture: {}", path, std::strerror(errno)));
    file << comparison_svg(comparison);
    // Closing flushes the buffered bytes, so a write that fails only at this point, as on a full
    // disk, is still seen by the test below.
    file.close();
    if (!file) throw std::runtime_error(fmt::format("{}: cannot write the picture", path));
}

}  // namespace

// Joins the runs through two maps keyed by name. The maps point into the two arguments and are
// gone on return, while the result holds copies. Walking them gives the changed, only_old and
// only_new lists in name order, whatever order the files had. If a name came twice, emplace would
// keep the first.
Comparison compare_runs(const RunTimes& old_run, const RunTimes& new_run) {
    std::map<std::string, const CaseTimes*> new_by_name;
    for (const auto& c : new_run.cases) new_by_name.emplace(c.name, &c);
    std::map<std::string, const CaseTimes*> old_by_name;
    for (const auto& c : old_run.cases) old_by_name.emplace(c.name, &c);

    Comparison comparison;
    for (const auto& [name, old_case] : old_by_name) {
        auto found = new_by_name.find(name);
        if (found == new_by_name.end())
            comparison.only_old.push_back(name);
        else
            compare_case(*old_case, *found->second, comparison);
    }
    for (const auto& [name, new_case] : new_by_name)
        if (!old_by_name.contains(name)) comparison.only_new.push_back(name);
    // Cases arrive here in name order, and the stable sort keeps that order among equal ratios.
    std::stable_sort(comparison.timed.begin(), comparison.timed.end(),
                     [](const TimedCase& a, const TimedCase& b) { return a.ratio() < b.ratio(); });
    return comparison;
}

// Averages the logarithms, so a halving and a doubling cancel out: ratios 0.5 and 2 give exp(0) =
// 1, where the plain average would be 1.25. Each ratio must be above zero, which timed_case sees
// to by its tests on both times.
std::optional<double> geometric_mean(const std::vector<TimedCase>& timed) {
    if (timed.empty()) return std::nullopt;
    double sum = 0;
    for (const auto& c : timed) sum += std::log(c.ratio());
    return std::exp(sum / static_cast<double>(timed.size()));
}

void write_comparison(const Comparison& comparison, std::size_t top, std::ostream& out) {
    write_mean(comparison, out);
    write_changes(comparison.changed, out);
    write_names("only in old", comparison.only_old, out);
    write_names("only in new", comparison.only_new, out);
    write_extremes(comparison.timed, top, out);
}

int run_compare(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CLI::App app("Compares the results of two runs: time ratios per case, their geometric mean, "
                 "changed verdicts, the biggest speed-ups and slow-downs.  Only cases that passed in "
                 "both runs are timed; a case's time is its timer report's TOTAL when both runs have "
                 "one of at least 100 us, else its wall time.",
                 "vxcheck compare");
    std::string old_path, new_path, svg_path;
    std::size_t top = 10;
    app.add_option("OLD", old_path, "results file (--json) of the earlier run")->required();
    app.add_option("NEW", new_path, "results file (--json) of the later run")->required();
    app.add_option("--svg", svg_path, "also draw the ratios, sorted, on a log scale, into this SVG file");
    app.add_option("--top", top, "how many speed-ups and slow-downs to list")->capture_default_str();
    // CLI11 takes a vector of arguments in reverse order, last word first, hence the reverse
    // iterators.
    std::vector<std::string> words(args.rbegin(), args.rend());
    try {
        app.parse(words);
    } catch (const CLI::CallForHelp&) {
        // CallForHelp derives from ParseError, so its handler has to come first, or a request for
        // help would end as a usage error with status 2.
        out << app.help();
        return 0;
    } catch (const CLI::ParseError& error) {
        fmt::print(err, "vxcheck compare: {} (see vxcheck compare --help)\n", error.what());
        return 2;
    }
    // Both files are read and the picture is written before the first line goes to out, so a
    // failure in those steps leaves no partial report there.
    try {
        RunTimes old_run = read_run_times(old_path);
        RunTimes new_run = read_run_times(new_path);
        Comparison comparison = compare_runs(old_run, new_run);
        if (!svg_path.empty()) write_svg_file(svg_path, comparison);
        write_run("old", old_path, old_run, out);
        write_run("new", new_path, new_run, out);
        write_comparison(comparison, top, out);
    } catch (const std::runtime_error& error) {
        fmt::print(err, "vxcheck compare: {}\n", error.what());
        return 2;
    }
    return 0;
}

}  // namespace vxcheck
