/*
 * Names signals, puts case results in a fixed order and tells whether any of them fails the run.
 */
#include "results.hpp"

#include <algorithm>
#include <cstring>
#include <tuple>

namespace vxcheck {

std::string signal_name(int signal)
{
    // sigabbrev_np gives "SEGV" for SIGSEGV, and null for a number it has no name for.
    if (const char* abbrev = ::sigabbrev_np(signal))
        return std::string("SIG") + abbrev;
    return "signal " + std::to_string(signal);
}

void sort_by_name(std::vector<CaseResult>& cases)
{
    // The target decides between cases of the same name.
    std::sort(cases.begin(), cases.end(), [](const CaseResult& a, const CaseResult& b) {
        return std::tie(a.name, a.target) < std::tie(b.name, b.target);
    });
}

bool any_failure(const std::vector<CaseResult>& cases)
{
    return std::any_of(cases.begin(), cases.end(),
                       [](const CaseResult& c) { return is_failure(c.verdict); });
}

} // namespace vxcheck
