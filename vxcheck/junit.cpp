/*
 * Builds the XML as one string, from the outside in: results_to_junit writes the totals and groups
 * the cases by target, testsuite writes one group and testcase one case. The totals and the suites
 * count with the same predicates, so the suites' counts add up to the totals.
 */
#include "junit.hpp"

#include <algorithm>
#include <map>
#include <vector>

#include <fmt/format.h>

#include "name_spelling.hpp"
#include "xml_escape.hpp"

namespace vxcheck {

namespace {

std::size_t count(const std::vector<CaseResult>& cases, bool (*which)(Verdict))
{
    return static_cast<std::size_t>(std::count_if(
        cases.begin(), cases.end(), [&](const CaseResult& c) { return which(c.verdict); }));
}

bool is_not_run(Verdict v)
{
    return v == Verdict::not_run;
}

// Without a newline find returns npos, and substr then gives the whole text.
std::string first_line(const std::string& text)
{
    return text.substr(0, text.find('\n'));
}

// `suite_name` arrives already escaped from testsuite; escaping it here again would garble it.
std::string testcase(const std::string& suite_name, const CaseResult& c)
{
    auto xml = fmt::format("    <testcase classname=\"{}\" name=\"{}\" time=\"{:.6f}\">\n",
                           suite_name, xml_escape(spelled_name(c.name)), c.wall_s);
    xml += fmt::format("      <properties>\n        <property name=\"build_s\" value=\"{:.6f}\"/>\n"
                       "      </properties>\n",
                       c.build_s);
    if (c.verdict == Verdict::passed)
        return xml + "    </testcase>\n";
    if (c.verdict == Verdict::not_run)
        return xml + fmt::format("      <skipped message=\"{}\"/>\n    </testcase>\n",
                                 xml_escape(first_line(c.message)));
    // Any verdict other than passed and not_run gets a <failure>. is_failure has to agree, or the
    // suite's failure count would not fit its elements.
    return xml +
           fmt::format("      <failure type=\"{}\" message=\"{}\">{}</failure>\n    </testcase>\n",
                       verdict_name(c.verdict), xml_escape(first_line(c.message)),
                       xml_escape(c.message));
}

// Runs of several compilers or students side by side on one dashboard
// keep their suites apart by the label.
std::string testsuite(const RunResults& results, const std::string& target,
                      const std::vector<CaseResult>& cases)
{
    const auto suite_name = xml_escape(
        results.name ? fmt::format("vxcheck.{}.{}", *results.name, target) : "vxcheck." + target);
    // The time is that of the whole run, repeated in each suite, so the suites' times do not add
    // up to the total.
    auto xml = fmt::format("  <testsuite name=\"{}\" tests=\"{}\" failures=\"{}\" skipped=\"{}\" "
                           "time=\"{:.3f}\" timestamp=\"{}\">\n",
                           suite_name, cases.size(), count(cases, is_failure),
                           count(cases, is_not_run), results.wall_s, xml_escape(results.started));
    if (results.interrupted)
        xml += fmt::format("    <properties>\n      <property name=\"interrupted\" value=\"{}\"/>\n"
                           "    </properties>\n",
                           xml_escape(*results.interrupted));
    for (const auto& c : cases)
        xml += testcase(suite_name, c);
    return xml + "  </testsuite>\n";
}

} // namespace

std::string results_to_junit(const RunResults& results)
{
    const auto failures = count(results.cases, is_failure);
    const auto skipped = count(results.cases, is_not_run);
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    xml += fmt::format("<testsuites tests=\"{}\" failures=\"{}\" skipped=\"{}\" time=\"{:.3f}\">\n",
                       results.cases.size(), failures, skipped, results.wall_s);
    // A run of several targets has a suite for each, as runs of one have.
    std::map<std::string, std::vector<CaseResult>> by_target;
    // A case that names no target belongs to the run's own. The map orders the suites by target,
    // and within a suite the cases keep their order.
    for (const auto& c : results.cases)
        by_target[c.target.empty() ? results.target : c.target].push_back(c);
    // Indexing creates the entry, so a run without cases still has one empty suite.
    if (by_target.empty())
        by_target[results.target];
    for (const auto& [target, cases] : by_target)
        xml += testsuite(results, target, cases);
    xml += "</testsuites>\n";
    return xml;
}

} // namespace vxcheck
