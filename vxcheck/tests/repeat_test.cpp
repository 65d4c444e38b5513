// --repeat with a clock the test controls: the runs' times are given, or
// written by the program as its timer TOTAL.
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "repeat.hpp"
#include "results_json.hpp"
#include "test_support.hpp"

namespace fs = std::filesystem;

namespace {

using vxcheck::CaseResult;
using vxcheck::Verdict;

// The CPU time is half the wall time, so a test that mixed up the two would see different numbers.
CaseResult run_with(double wall_s, std::optional<std::int64_t> report_us,
                    Verdict verdict = Verdict::passed)
{
    CaseResult c;
    c.name = std::string("c"); // gcc 12 -O3 warns of a false overlap for a literal assigned here
    c.verdict = verdict;
    c.wall_s = wall_s;
    c.cpu_s = wall_s / 2;
    c.report_us = report_us;
    return c;
}

TEST(Repeat, SpreadIsTheLeastAndTheMedian)
{
    struct Row {
        std::vector<double> values;
        double min, median;
    };
    // With an even count the median is the mean of the middle two: 1, 2, 3, 4 gives (2 + 3) / 2 =
    // 2.5. In the last row the outlier 9 leaves the median at 0.2.
    const Row table[] = {
        {{5}, 5, 5},
        {{3, 1, 2}, 1, 2},
        {{4, 1, 3, 2}, 1, 2.5},
        {{0.2, 0.1, 9}, 0.1, 0.2},
    };
    for (const auto& row : table) {
        const auto spread = vxcheck::spread_of(row.values);
        EXPECT_EQ(spread.min, row.min);
        EXPECT_EQ(spread.median, row.median);
    }
}

TEST(Repeat, KeepsTheFirstRunAndTheSpreadOfAll)
{
    std::vector<CaseResult> later = {run_with(0.1, 100), run_with(0.2, 200)};
    std::size_t next = 0;
    // The run passed in has already been made and counts as the first of the 3, so the callback is
    // called twice. A further call would make at() throw instead of going unnoticed.
    const auto result =
        vxcheck::repeat_passed(run_with(0.3, 300), 3, [&] { return later.at(next++); });
    EXPECT_EQ(next, 2u);
    // The case's own time stays that of the first run, 0.3; the spread over all three sits beside
    // it in repeated.
    EXPECT_EQ(result.wall_s, 0.3);
    ASSERT_TRUE(result.repeated);
    EXPECT_EQ(result.repeated->runs, 3u);
    EXPECT_EQ(result.repeated->wall_s.min, 0.1);
    EXPECT_EQ(result.repeated->wall_s.median, 0.2);
    // The CPU times are 0.15, 0.05 and 0.1, so the median is 0.1.
    EXPECT_EQ(result.repeated->cpu_s.median, 0.1);
    ASSERT_TRUE(result.repeated->report_us);
    EXPECT_EQ(result.repeated->report_us->min, 100);
    EXPECT_EQ(result.repeated->report_us->median, 200);

    // a run without a timer report leaves the timer's spread out
    next = 0;
    later[1].report_us.reset();
    EXPECT_FALSE(vxcheck::repeat_passed(run_with(0.3, 300), 3, [&] {
                     return later.at(next++);
                 }).repeated->report_us);
}

TEST(Repeat, ARunThatFailsIsTheResultAndEndsTheRuns)
{
    std::size_t runs = 0;
    const auto result = vxcheck::repeat_passed(run_with(0.3, 300), 5, [&] {
        // runs counts the calls of the callback, not all runs: the second call is the third run,
        // which is why the message says "in run 3 of 5".
        auto again = run_with(0.1, 100, ++runs == 2 ? Verdict::crashed : Verdict::passed);
        again.message = runs == 2 ? "killed by SIGSEGV" : "";
        return again;
    });
    // The two runs that were still due are not made after the crash.
    EXPECT_EQ(runs, 2u);
    EXPECT_EQ(result.verdict, Verdict::crashed);
    EXPECT_EQ(result.message, "in run 3 of 5: killed by SIGSEGV");
    EXPECT_FALSE(result.repeated);
}

TEST(Repeat, TheResultsFileHoldsTheSpreadOfRepeatedCasesOnly)
{
    vxcheck::RunResults results;
    results.cases = {run_with(1, 10), run_with(2, 20)};
    results.cases[0].name = "once";
    results.cases[1].name = "twice";
    // The fields are the number of runs, then the wall, CPU and timer spreads. The fractions are
    // halves and quarters, which binary holds exactly, so comparing the parsed numbers for
    // equality is sound.
    results.cases[1].repeated =
        vxcheck::RepeatedTimes{2, {1.5, 1.75}, {0.5, 0.75}, vxcheck::TimeSpread{15, 17.5}};
    const auto text = vxcheck::results_to_json(results);
    const auto j = nlohmann::json::parse(text);
    EXPECT_FALSE(j.at("cases").at(0).contains("repeat"));
    EXPECT_EQ(j.at("cases").at(1).at("repeat"), nlohmann::json::parse(R"({"runs": 2,
        "wall_s": {"min": 1.5, "median": 1.75}, "cpu_s": {"min": 0.5, "median": 0.75},
        "report_us": {"min": 15, "median": 17.5}})"));
    // Writing what was read gives the same text again, so the reader loses neither the spread nor
    // its absence.
    EXPECT_EQ(vxcheck::results_to_json(vxcheck::results_from_json(text, "x.json")), text);
}

// The program's own TOTAL is the clock: 300, 100 and 200 us in its three runs.
TEST(Repeat, ARunKeepsTheSpreadOfEachPassedCase)
{
    const auto host = vxcheck::test::targets_under_test().front();
    vxcheck::test::TempDir dir;
    const auto suite = dir.path() / "suite";
    const auto counter = dir.path() / "runs";
    // Each run adds a line to the counter file and then shifts away as many numbers as there were
    // earlier runs, so $1 is 300, then 100, then 200. The TOTAL goes to stderr, which keeps stdout
    // equal to timed.out.
    vxcheck::test::write_file(suite / "timed",
                              "#!/bin/sh\necho x >> '" + counter.string() +
                                  "'\n"
                                  "set -- 300 100 200\nshift $(($(wc -l < '" +
                                  counter.string() +
                                  "') - 1))\n"
                                  "echo \"TOTAL: 0H-0M-0S-${1}us\" >&2\necho ok\n");
    // The suite's scripts are run as programs, so they need the execute permission that write_file
    // does not give.
    fs::permissions(suite / "timed", fs::perms::owner_all);
    vxcheck::test::write_file(suite / "timed.out", "ok\n");
    vxcheck::test::write_file(suite / "wrong", "#!/bin/sh\necho no\n");
    fs::permissions(suite / "wrong", fs::perms::owner_all);
    vxcheck::test::write_file(suite / "wrong.out", "ok\n");
    const auto json = (dir.path() / "results.json").string();
    const auto outcome = vxcheck::test::run_vxcheck(
        // The case counts its runs in a file outside the sandbox's walls.
        {"--target", host.arch, "--vxlib", host.build_tree, "--sandbox=off", "-q", "--repeat", "3",
         "--json", json, suite.string()});
    // The status is 1 because the case "wrong" fails on purpose.
    EXPECT_EQ(outcome.exit_status, 1) << outcome.err;
    const auto results = vxcheck::test::cases_by_name(vxcheck::read_results_file(json));
    const auto& timed = results.at("timed");
    EXPECT_EQ(timed.report_us, 300);
    ASSERT_TRUE(timed.repeated);
    EXPECT_EQ(timed.repeated->runs, 3u);
    ASSERT_TRUE(timed.repeated->report_us);
    EXPECT_EQ(timed.repeated->report_us->min, 100);
    EXPECT_EQ(timed.repeated->report_us->median, 200);
    // The wall times here are real, so only their order can be checked.
    EXPECT_LE(timed.repeated->wall_s.min, timed.repeated->wall_s.median);
    // a case that failed is run once
    EXPECT_FALSE(results.at("wrong").repeated);
}

} // namespace
