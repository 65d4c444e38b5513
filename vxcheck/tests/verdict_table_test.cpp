/*
 * Walks through the rows of verdict_kinds(), makes a run of a single case for each verdict and
 * compares what the reports say with the row's `failure` flag. Expectations come from the row
 * itself, so a verdict added to the table is tested without a change here.
 */
#include <gtest/gtest.h>

#include <sstream>

#include <fmt/format.h>
#include <pugixml.hpp>

#include "junit.hpp"
#include "progress.hpp"
#include "results.hpp"

using namespace vxcheck;

namespace {

CaseResult one_case(Verdict verdict)
{
    CaseResult c;
    c.name = "a";
    c.verdict = verdict;
    c.message = verdict == Verdict::passed ? "" : "why";
    return c;
}

// The exit status, JUnit, the progress display and the summary all take
// "fails the run" from the row, whatever the verdict.
TEST(VerdictTable, EveryReportAsksTheRow)
{
    for (const auto& kind : verdict_kinds()) {
        SCOPED_TRACE(kind.name);
        const auto c = one_case(kind.verdict);
        EXPECT_EQ(any_failure({c}), kind.failure);

        RunResults run;
        run.target = "amd64";
        run.cases = {c};
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(results_to_junit(run).c_str()));
        // With one case in the run the count of failures is simply the flag as 1 or 0.
        EXPECT_EQ(doc.child("testsuites").attribute("failures").as_int(), kind.failure ? 1 : 0);
        EXPECT_EQ(
            static_cast<bool>(
                doc.child("testsuites").child("testsuite").child("testcase").child("failure")),
            kind.failure);

        std::ostringstream quiet;
        // In quiet mode a finished case may print something only if it fails the run.
        Progress progress(quiet, true, Verbosity::quiet, 1);
        progress.finished(c, 0);
        EXPECT_EQ(quiet.str().empty(), !kind.failure);
        EXPECT_EQ(case_line(c).substr(0, kind.label.size()), kind.label);

        const auto first_line = summary({c}, 0, 0);
        EXPECT_NE(first_line.find(fmt::format("{} failed", kind.failure ? 1 : 0)),
                  std::string::npos)
            << first_line;
    }
}

} // namespace
