#include "results.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace vxcheck {

namespace {

constexpr std::array<std::pair<Verdict, std::string_view>, 8> verdict_names{{
    {Verdict::passed, "passed"},
    {Verdict::wrong_output, "wrong-output"},
    {Verdict::wrong_status, "wrong-status"},
    {Verdict::timed_out, "timed-out"},
    {Verdict::crashed, "crashed"},
    {Verdict::output_too_large, "output-too-large"},
    {Verdict::build_failed, "build-failed"},
    {Verdict::no_expected, "no-expected"},
}};

} // namespace

std::string_view verdict_name(Verdict verdict)
{
    for (const auto& [v, name] : verdict_names)
        if (v == verdict)
            return name;
    return "?";
}

std::optional<Verdict> parse_verdict(std::string_view name)
{
    for (const auto& [v, n] : verdict_names)
        if (n == name)
            return v;
    return std::nullopt;
}

std::string verdict_list()
{
    std::string list;
    for (std::size_t i = 0; i < verdict_names.size(); ++i)
        list.append(i == 0 ? "" : i + 1 == verdict_names.size() ? " or " : ", ")
            .append(verdict_names[i].second);
    return list;
}

std::string signal_name(int signal)
{
    if (const char* abbrev = ::sigabbrev_np(signal))
        return std::string("SIG") + abbrev;
    return "signal " + std::to_string(signal);
}

void sort_by_name(std::vector<CaseResult>& cases)
{
    std::sort(cases.begin(), cases.end(),
              [](const CaseResult& a, const CaseResult& b) { return a.name < b.name; });
}

} // namespace vxcheck
