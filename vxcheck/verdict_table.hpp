// The kinds of verdict, one row each: its name and whether it fails the
// run.  Every report, the progress display and the exit status ask this
// table, so that a new kind is one row.
#ifndef VXCHECK_VERDICT_TABLE_HPP
#define VXCHECK_VERDICT_TABLE_HPP

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vxcheck {

enum class Verdict {
    passed,
    wrong_output,
    wrong_status,
    timed_out,
    crashed,
    output_too_large,
    build_failed,
    no_expected,
    built,
    wrong_build_error,
    not_run, // left out by --max-failures or an interrupt: neither passed nor failed
};

struct VerdictKind {
    Verdict verdict;
    std::string_view name;    // "wrong-output", as results files and reports write it
    std::string_view label;   // the first word of its case line: "PASS", "FAIL"
    bool failure;             // a case with it fails the run
    std::string_view colour;  // its cells' background in the reports, as CSS
    std::string_view meaning; // the legend's words for it
};

std::span<const VerdictKind> verdict_kinds(); // in the order reports list them
const VerdictKind& kind_of(Verdict verdict);

bool is_failure(Verdict verdict);
std::string_view verdict_name(Verdict verdict); // "wrong-output"
std::optional<Verdict> parse_verdict(std::string_view name);
std::string verdict_list(); // "passed, wrong-output, ... or not-run"

} // namespace vxcheck

#endif
