/*
 * Holds one constant row per verdict and answers questions about verdicts from it. Lookups by
 * verdict index straight into the table, and the failure test and the name both go through that
 * lookup. The way back from a name is a linear search. A compile-time check ties row order to the
 * enumerators, which the indexing relies on.
 */
#include "verdict_table.hpp"

#include <array>

namespace vxcheck {

namespace {

constexpr std::array<VerdictKind, 11> kinds{{
    {Verdict::passed, "passed", "PASS", false, "#b7e1b0", "the expected output and exit status"},
    {Verdict::wrong_output, "wrong-output", "FAIL", true, "#f4a6a6", "another output"},
    {Verdict::wrong_status, "wrong-status", "FAIL", true, "#f8c48c",
     "the expected output, another exit status"},
    {Verdict::timed_out, "timed-out", "FAIL", true, "#c9b3e6", "no end within the time limit"},
    {Verdict::crashed, "crashed", "FAIL", true, "#e57373", "ended by a signal, or could not start"},
    {Verdict::output_too_large, "output-too-large", "FAIL", true, "#d7b899",
     "more output than the limit"},
    {Verdict::build_failed, "build-failed", "FAIL", true, "#f2a0c8", "the program did not build"},
    {Verdict::no_expected, "no-expected", "FAIL", true, "#d0d0d0", "no usable expected output"},
    {Verdict::built, "built", "FAIL", true, "#f7e17a", "built, but the compiler must refuse it"},
    {Verdict::wrong_build_error, "wrong-build-error", "FAIL", true, "#e8d27a",
     "refused, with messages other than the expected ones"},
    {Verdict::not_run, "not-run", "SKIP", false, "#eeeeee", "not run: the reason is its message"},
}};

// Rows in the order of the enumerators, so that a verdict is its row's index.
constexpr bool rows_in_order()
{
    for (std::size_t i = 0; i < kinds.size(); ++i)
        if (static_cast<std::size_t>(kinds[i].verdict) != i)
            return false;
    return true;
}
// A missing row also fails here: the array's unfilled last element has verdict 0, which is passed,
// not 10.
static_assert(rows_in_order());

} // namespace

std::span<const VerdictKind> verdict_kinds()
{
    return kinds;
}

const VerdictKind& kind_of(Verdict verdict)
{
    // A value past the last row makes at() throw std::out_of_range.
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
    // The match is exact: "wrong-output" is found, while "FAIL" or "Passed" gives nullopt.
    for (const auto& kind : kinds)
        if (kind.name == name)
            return kind.verdict;
    return std::nullopt;
}

std::string verdict_list()
{
    std::string list;
    // Row 0 gets no separator, row 10 gets " or ", and those between get ", ".
    for (std::size_t i = 0; i < kinds.size(); ++i)
        list.append(i == 0 ? "" : i + 1 == kinds.size() ? " or " : ", ").append(kinds[i].name);
    return list;
}

} // namespace vxcheck
