#include "progress.hpp"

#include <algorithm>
#include <map>

#include <fmt/format.h>

#include "name_spelling.hpp"

namespace vxcheck {

namespace {

constexpr const char* clear_line = "\r\033[K";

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
    for (std::size_t i = 0; i < std::min(shown, running.size()); ++i)
        text += fmt::format("{}{} {:.1f} s", i == 0 ? "; running: " : ", ", spelled_name(running[i].name),
                            std::max(0.0, now_s - running[i].since_s));
    if (running.size() > shown)
        text += fmt::format(" and {} more", running.size() - shown);
    return text;
}

} // namespace

std::string progress_line(const Tally& t, const std::vector<Running>& running)
{
    std::string line = fmt::format("[{}/{}] {} passed, {} failed, {:.1f} s", t.done, t.total,
                                   t.passed, t.failed, t.elapsed_s);
    if (t.done > 0 && t.done < t.total) {
        const double left = t.elapsed_s / static_cast<double>(t.done) * static_cast<double>(t.total - t.done);
        line += fmt::format(", about {:.1f} s left", left);
    }
    return line + running_part(running, t.elapsed_s);
}

std::string case_line(const CaseResult& r)
{
    const auto& kind = kind_of(r.verdict);
    if (r.verdict == Verdict::passed)
        return fmt::format("{}: {} ({:.3f} s)", kind.label, spelled_name(r.name), r.wall_s);
    return fmt::format("{}: {}: {} ({:.3f} s)", kind.label, spelled_name(r.name), kind.name, r.wall_s);
}

std::string case_report(const CaseResult& r)
{
    std::string text = case_line(r) + "\n";
    if (!r.message.empty())
        text += indented(r.message) + "\n";
    return text;
}

std::string summary(const std::vector<CaseResult>& cases, double wall_s, std::size_t slowest)
{
    std::map<std::string_view, std::size_t> failed_by_verdict;
    std::map<std::string_view, std::size_t> others;
    std::size_t passed = 0;
    std::size_t failed = 0;
    for (const auto& c : cases) {
        const auto& kind = kind_of(c.verdict);
        if (c.verdict == Verdict::passed) {
            ++passed;
        } else if (kind.failure) {
            ++failed;
            ++failed_by_verdict[kind.name];
        } else {
            ++others[kind.name];
        }
    }
    std::string text = fmt::format("{} cases: {} passed, {} failed", cases.size(), passed, failed);
    std::string sep = " (";
    for (const auto& [name, count] : failed_by_verdict) {
        text += fmt::format("{}{} {}", sep, count, name);
        sep = ", ";
    }
    text += failed_by_verdict.empty() ? "" : ")";
    for (const auto& [name, count] : others)
        text += fmt::format(", {} {}", count, name);
    text += fmt::format(", in {:.2f} s\n", wall_s);

    std::vector<const CaseResult*> order;
    for (const auto& c : cases)
        if (c.verdict != Verdict::not_run)
            order.push_back(&c);
    const auto shown = std::min(slowest, order.size());
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(shown), order.end(),
                      [](const CaseResult* a, const CaseResult* b) { return a->wall_s > b->wall_s; });
    if (shown > 0)
        text += "slowest:\n";
    for (std::size_t i = 0; i < shown; ++i) {
        const auto* c = order[i];
        text += fmt::format("  {:8.3f} s  {}", c->wall_s, spelled_name(c->name));
        if (c->report_us.value_or(0) > 0)
            text += fmt::format("  (timer TOTAL {:.6f} s)", static_cast<double>(*c->report_us) / 1e6);
        text += "\n";
    }
    return text;
}

Progress::Progress(std::ostream& out, bool terminal, Verbosity verbosity, std::size_t total)
    : out_(out), terminal_(terminal), verbosity_(verbosity)
{
    tally_.total = total;
}

void Progress::started(const std::string& name, double elapsed_s)
{
    running_.push_back({name, elapsed_s});
}

void Progress::finished(const CaseResult& result, double elapsed_s)
{
    std::erase_if(running_, [&](const Running& r) { return r.name == result.name; });
    ++tally_.done;
    const bool failed = is_failure(result.verdict);
    if (failed)
        ++tally_.failed;
    else if (result.verdict == Verdict::passed)
        ++tally_.passed;
    tally_.elapsed_s = elapsed_s;
    const bool show_case = failed || verbosity_ == Verbosity::verbose ||
                           (verbosity_ == Verbosity::normal && !terminal_);
    const bool live = terminal_ && verbosity_ != Verbosity::quiet;
    if (live)
        out_ << clear_line;
    if (show_case)
        out_ << case_report(result);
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
    if (terminal_ && verbosity_ != Verbosity::quiet)
        out_ << clear_line;
    out_.flush();
}

} // namespace vxcheck
