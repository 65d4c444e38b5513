#include "verdict_table.hpp"

#include <array>

namespace vxcheck {

namespace {

constexpr std::array<VerdictKind, 11> kinds{{
    {Verdict::passed, "passed", "PASS", false},
    {Verdict::wrong_output, "wrong-output", "FAIL", true},
    {Verdict::wrong_status, "wrong-status", "FAIL", true},
    {Verdict::timed_out, "timed-out", "FAIL", true},
    {Verdict::crashed, "crashed", "FAIL", true},
    {Verdict::output_too_large, "output-too-large", "FAIL", true},
    {Verdict::build_failed, "build-failed", "FAIL", true},
    {Verdict::no_expected, "no-expected", "FAIL", true},
    {Verdict::built, "built", "FAIL", true},
    {Verdict::wrong_build_error, "wrong-build-error", "FAIL", true},
    {Verdict::not_run, "not-run", "SKIP", false},
}};

// Rows in the order of the enumerators, so that a verdict is its row's index.
constexpr bool rows_in_order()
{
    for (std::size_t i = 0; i < kinds.size(); ++i)
        if (static_cast<std::size_t>(kinds[i].verdict) != i)
            return false;
    return true;
}
static_assert(rows_in_order());

} // namespace

std::span<const VerdictKind> verdict_kinds()
{
    return kinds;
}

const VerdictKind& kind_of(Verdict verdict)
{
    return kinds.at(static_cast<std::size_t>(verdict));
}

bool is_failure(Verdict verdict)
{
    return kind_of(verdict).failure;
}

std::string_view verdict_name(Verdict verdict)
{
    return kind_of(verdict).name;
}

std::optional<Verdict> parse_verdict(std::string_view name)
{
    for (const auto& kind : kinds)
        if (kind.name == name)
            return kind.verdict;
    return std::nullopt;
}

std::string verdict_list()
{
    std::string list;
    for (std::size_t i = 0; i < kinds.size(); ++i)
        list.append(i == 0 ? "" : i + 1 == kinds.size() ? " or " : ", ").append(kinds[i].name);
    return list;
}

} // namespace vxcheck
