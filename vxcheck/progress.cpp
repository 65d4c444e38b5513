/*
 * Turns case results into the text a user reads, both while a run goes on and after it. The free
 * functions only build strings; Progress holds the state and writes to its stream. A start adds a
 * label to the running list, a finish takes it out and moves the tally, and the live line is drawn
 * from those two. begin() settles whether labels carry a target, so it has to come before the
 * first started().
 */
#include "progress.hpp"

#include <algorithm>
#include <map>

#include <fmt/format.h>

#include "name_spelling.hpp"

namespace vxcheck {

namespace {

// Back to the first column, then erase to the end of the line, so that a shorter line leaves no
// tail of a longer one.
constexpr const char* clear_line = "\r\033[K";

// Puts two spaces in front and after each newline: "a\nb" becomes "  a\n  b".
std::string indented(const std::string& text)
{
    std::string out = "  ";
    for (char c : text) {
        out += c;
        if (c == '\n')
            out += "  ";
    }
    return out;
}

// The cases that have run longest, since a hanging one is the one to see.
std::string running_part(const std::vector<Running>& running, double now_s)
{
    constexpr std::size_t shown = 3;
    std::string text;
    // started() appends and finished() erases without reordering, so the list stays in start order
    // and its first entries are the longest running; no sort is needed. The clamp keeps a start
    // later than now_s from showing a negative time.
    for (std::size_t i = 0; i < std::min(shown, running.size()); ++i)
        text +=
            fmt::format("{}{} {:.1f} s", i == 0 ? "; running: " : ", ",
                        spelled_name(running[i].name), std::max(0.0, now_s - running[i].since_s));
    if (running.size() > shown)
        text += fmt::format(" and {} more", running.size() - shown);
    return text;
}

} // namespace

std::string progress_line(const Tally& t, const std::vector<Running>& running)
{
    std::string line = fmt::format("[{}/{}] {} passed, {} failed, {:.1f} s", t.done, t.total,
                                   t.passed, t.failed, t.elapsed_s);
    // With no case done the mean below would divide by zero, and with all done nothing is left to
    // estimate.
    if (t.done > 0 && t.done < t.total) {
        // The run's elapsed time per finished case, times the cases left: 12 of 40 done in 3.1 s
        // gives 3.1 / 12 * 28, about 7.2 s. Cases that run side by side are accounted for, since
        // the time is the run's and not the sum of theirs.
        const double left =
            t.elapsed_s / static_cast<double>(t.done) * static_cast<double>(t.total - t.done);
        line += fmt::format(", about {:.1f} s left", left);
    }
    return line + running_part(running, t.elapsed_s);
}

std::string case_label(const std::string& name, const std::string& target, bool with_target)
{
    return with_target ? fmt::format("{} [{}]", name, target) : name;
}

std::string case_line(const CaseResult& r, bool with_target)
{
    const auto& kind = kind_of(r.verdict);
    // The target is joined on before the spelling, so it is spelled like the name.
    const auto name = spelled_name(case_label(r.name, r.target, with_target));
    if (r.verdict == Verdict::passed)
        return fmt::format("{}: {} ({:.3f} s)", kind.label, name, r.wall_s);
    return fmt::format("{}: {}: {} ({:.3f} s)", kind.label, name, kind.name, r.wall_s);
}

std::string target_table(const std::vector<CaseResult>& cases,
                         const std::vector<std::string>& targets, bool failing_only)
{
    // The map sorts the rows by name whatever the order of `cases`; a second result for the same
    // case and target replaces the first.
    std::map<std::string, std::map<std::string, Verdict>> rows;
    for (const auto& c : cases)
        rows[c.name][c.target] = c.verdict;
    // The width of the heading "case", the least this column can have.
    std::size_t width = 4;
    for (const auto& [name, row] : rows)
        width = std::max(width, spelled_name(name).size());
    // One width serves all target columns. It covers every verdict's name, not just those that
    // occurred, so it stays the same from run to run with the same targets.
    std::size_t cell = 0;
    for (const auto& kind : verdict_kinds())
        cell = std::max(cell, kind.name.size());
    for (const auto& target : targets)
        cell = std::max(cell, target.size());
    std::string text = fmt::format("{:<{}}", "case", width);
    for (const auto& target : targets)
        text += fmt::format("  {:<{}}", target, cell);
    while (text.ends_with(' '))
        text.pop_back();
    text += "\n";
    std::size_t shown = 0;
    for (const auto& [name, row] : rows) {
        // Only the cells the row has are looked at: a target without a result prints "-" but does
        // not make the row a failing one.
        const bool all_passed = std::all_of(
            row.begin(), row.end(), [](const auto& r) { return r.second == Verdict::passed; });
        if (failing_only && all_passed)
            continue;
        ++shown;
        std::string line = fmt::format("{:<{}}", spelled_name(name), width);
        for (const auto& target : targets) {
            const auto found = row.find(target);
            line += fmt::format("  {:<{}}", found == row.end() ? "-" : verdict_name(found->second),
                                cell);
        }
        while (line.ends_with(' '))
            line.pop_back();
        text += line + "\n";
    }
    // Without a row the header is dropped too, so the caller gets an empty text.
    return shown == 0 ? "" : text;
}

std::string case_report(const CaseResult& r, bool with_target)
{
    std::string text = case_line(r, with_target) + "\n";
    if (!r.message.empty())
        text += indented(r.message) + "\n";
    return text;
}

std::string summary(const std::vector<CaseResult>& cases, double wall_s, std::size_t slowest,
                    bool with_target)
{
    std::map<std::string_view, std::size_t> failed_by_verdict;
    std::map<std::string_view, std::size_t> others;
    std::size_t passed = 0;
    std::size_t failed = 0;
    for (const auto& c : cases) {
        const auto& kind = kind_of(c.verdict);
        if (c.verdict == Verdict::passed) {
            ++passed;
        }
        else if (kind.failure) {
            ++failed;
            ++failed_by_verdict[kind.name];
        }
        else {
            // Neither passed nor a failure, so passed and failed can add up to less than the
            // number of cases.
            ++others[kind.name];
        }
    }
    std::string text = fmt::format("{} cases: {} passed, {} failed", cases.size(), passed, failed);
    // The first verdict opens the parenthesis and later ones follow a comma, as in "2 failed (1
    // timeout, 1 wrong-output)"; it is closed only if a verdict opened it.
    std::string sep = " (";
    for (const auto& [name, count] : failed_by_verdict) {
        text += fmt::format("{}{} {}", sep, count, name);
        sep = ", ";
    }
    text += failed_by_verdict.empty() ? "" : ")";
    for (const auto& [name, count] : others)
        text += fmt::format(", {} {}", count, name);
    text += fmt::format(", in {:.2f} s\n", wall_s);

    // Pointers into `cases`, to rank without copying; cases that did not run are left out of the
    // ranking.
    std::vector<const CaseResult*> order;
    for (const auto& c : cases)
        if (c.verdict != Verdict::not_run)
            order.push_back(&c);
    const auto shown = std::min(slowest, order.size());
    // Only the first `shown` places are put in order, slowest first. `shown` is capped at the
    // size, so the middle iterator stays in range.
    std::partial_sort(
        order.begin(), order.begin() + static_cast<std::ptrdiff_t>(shown), order.end(),
        [](const CaseResult* a, const CaseResult* b) { return a->wall_s > b->wall_s; });
    if (shown > 0)
        text += "slowest:\n";
    for (std::size_t i = 0; i < shown; ++i) {
        const auto* c = order[i];
        text += fmt::format("  {:8.3f} s  {}", c->wall_s,
                            spelled_name(case_label(c->name, c->target, with_target)));
        // Microseconds shown as seconds: 1500000 prints 1.500000 s. A missing or zero time prints
        // nothing.
        if (c->report_us.value_or(0) > 0)
            text +=
                fmt::format("  (timer TOTAL {:.6f} s)", static_cast<double>(*c->report_us) / 1e6);
        text += "\n";
    }
    return text;
}

Progress::Progress(std::ostream& out, bool terminal, Verbosity verbosity, std::size_t total,
                   bool with_targets)
    : out_(out), terminal_(terminal), verbosity_(verbosity), with_targets_(with_targets)
{
    tally_.total = total;
}

void Progress::begin(std::size_t total, bool several_targets)
{
    tally_.total = total;
    with_targets_ = several_targets;
}

void Progress::started(const std::string& name, const std::string& target, double elapsed_s)
{
    // The label is kept unspelled, because finished() finds the entry by building the same label
    // again; progress_line() spells it when it draws.
    running_.push_back({case_label(name, target, with_targets_), elapsed_s});
}

void Progress::finished(const CaseResult& result, double elapsed_s)
{
    const auto label = case_label(result.name, result.target, with_targets_);
    std::erase_if(running_, [&](const Running& r) { return r.name == label; });
    // Every finished case counts as done, also one that is neither passed nor failed.
    ++tally_.done;
    const bool failed = is_failure(result.verdict);
    if (failed)
        ++tally_.failed;
    else if (result.verdict == Verdict::passed)
        ++tally_.passed;
    tally_.elapsed_s = elapsed_s;
    // Failures show at any verbosity. A passed case at normal verbosity shows only off a terminal,
    // since on one the live line already counts it.
    const bool show_case = failed || verbosity_ == Verbosity::verbose ||
                           (verbosity_ == Verbosity::normal && !terminal_);
    const bool live = terminal_ && verbosity_ != Verbosity::quiet;
    // The order matters: the old live line is erased, the report takes its place and ends in a
    // newline, and the new live line is drawn below it.
    if (live)
        out_ << clear_line;
    if (show_case)
        out_ << case_report(result, with_targets_);
    if (live)
        out_ << progress_line(tally_, running_);
    out_.flush();
}

void Progress::tick(double elapsed_s)
{
    if (!terminal_ || verbosity_ == Verbosity::quiet)
        return;
    tally_.elapsed_s = elapsed_s;
    out_ << clear_line << progress_line(tally_, running_);
    out_.flush();
}

void Progress::end()
{
    // Leaves the cursor on an empty line for whatever is printed next.
    if (terminal_ && verbosity_ != Verbosity::quiet)
        out_ << clear_line;
    out_.flush();
}

} // namespace vxcheck
