/*
 * Checks the comparison of two runs at each of its levels: compare_runs on results built in
 * memory, write_comparison and comparison_svg on what it returns, and compare_main or the real
 * program on JSON files. The old run comes first and a ratio is new over old, so a value below 1
 * means faster. The tests share helpers and constant texts but no state: those that need files
 * make a folder of their own.
 */
#include "cli.hpp"
#include "compare/compare.hpp"
#include "results.hpp"
#include "results_json.hpp"
#include "compare/svg.hpp"
#include "test_support.hpp"

#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace {

using vxcheck::CaseResult;
using vxcheck::RunResults;
using vxcheck::Verdict;

using vxcheck::test::TempDir;

// A file in the folder with the text, by its path.
std::string file_in(const TempDir& dir, const std::string& name, const std::string& text)
{
    vxcheck::test::write_file(dir.path() / name, text);
    return (dir.path() / name).string();
}

// Only forms the path and creates nothing, so it serves for files the command is to write and for
// paths that must not exist.
std::string path_in(const TempDir& dir, const std::string& name)
{
    return (dir.path() / name).string();
}

// Without report_us the case has no timer report, which is not the same as a report of 0. The
// target and the repeated times keep their defaults, and tests that need them set them on the
// result.
CaseResult case_of(const char* name, Verdict verdict, double wall_s,
                   std::optional<std::int64_t> report_us = {})
{
    CaseResult c;
    c.name = name;
    c.verdict = verdict;
    c.wall_s = wall_s;
    c.report_us = report_us;
    return c;
}

CaseResult passed(const char* name, double wall_s, std::optional<std::int64_t> report_us = {})
{
    return case_of(name, Verdict::passed, wall_s, report_us);
}

RunResults run_of(std::vector<CaseResult> cases)
{
    RunResults run;
    run.cases = std::move(cases);
    return run;
}

TEST(CompareRuns, TimesOnlyCasesThatPassedInBothAndListsTheRest)
{
    // Each name takes a path of its own: a and d are timed, b and c change verdict in opposite
    // directions, e times out in both runs and so is neither timed nor changed, gone is in this
    // run only, and the two zero cases lack a usable time on one side.
    RunResults old_run =
        run_of({passed("a", 1.0), passed("b", 1.0), case_of("c", Verdict::wrong_output, 1.0),
                passed("d", 1.0), case_of("e", Verdict::timed_out, 10.0), passed("gone", 1.0),
                passed("zero", 0.0), passed("zero in new", 1.0)});
    RunResults new_run =
        run_of({passed("a", 2.0), case_of("b", Verdict::crashed, 0.5), passed("c", 1.0),
                passed("d", 0.25), case_of("e", Verdict::timed_out, 10.0), passed("new", 1.0),
                passed("zero", 1.0), passed("zero in new", 0.0)});
    vxcheck::Comparison comparison = vxcheck::compare_runs(old_run, new_run);

    ASSERT_EQ(comparison.timed.size(), 2u);
    EXPECT_EQ(comparison.timed[0].name, "d"); // sorted by ratio
    EXPECT_EQ(comparison.timed[0].ratio(), 0.25);
    EXPECT_EQ(comparison.timed[1].name, "a");
    EXPECT_EQ(comparison.timed[1].ratio(), 2.0);
    EXPECT_EQ(comparison.untimed, 2u); // timed only when both runs timed it above zero
    // The shared names count whatever their verdict: a, b, c, d, e and the two zero cases.
    EXPECT_EQ(comparison.in_both, 7u);
    ASSERT_EQ(comparison.changed.size(), 2u);
    EXPECT_EQ(comparison.changed[0].name, "b");
    EXPECT_EQ(comparison.changed[0].old_verdict, "passed");
    EXPECT_EQ(comparison.changed[0].new_verdict, "crashed");
    EXPECT_EQ(comparison.changed[1].name, "c");
    EXPECT_EQ(comparison.only_old, std::vector<std::string>{"gone"});
    EXPECT_EQ(comparison.only_new, std::vector<std::string>{"new"});
}

TEST(CompareRuns, PrefersTheTimersTotalWhenBothRunsHaveIt)
{
    struct Row {
        CaseResult old_case, new_case;
        bool from_timer;
        double ratio;
    };
    // The wall times give a ratio of 4 in each row, so any other ratio must come from the timer.
    // The timer is used only when both totals reach 100 microseconds: 100 against 300 gives 3.0,
    // but 99 against 500 falls back to the wall time.
    const Row rows[] = {
        {passed("x", 1.0, 1000), passed("x", 4.0, 500), true, 0.5},
        {passed("x", 1.0, 100), passed("x", 4.0, 300), true, 3.0},
        {passed("x", 1.0, 1000), passed("x", 4.0), false, 4.0},
        {passed("x", 1.0), passed("x", 4.0, 500), false, 4.0},
        // a TOTAL of zero says the program timed nothing
        {passed("x", 1.0, 0), passed("x", 4.0, 500), false, 4.0},
        // whole microseconds are too coarse for a ratio of short intervals
        {passed("x", 1.0, 99), passed("x", 4.0, 500), false, 4.0},
        {passed("x", 1.0, 1), passed("x", 4.0, 3), false, 4.0},
    };
    for (const Row& row : rows) {
        // A missing report is printed as -1, which keeps it apart from a TOTAL of 0 when a row
        // fails.
        SCOPED_TRACE(testing::Message() << row.old_case.report_us.value_or(-1) << " "
                                        << row.new_case.report_us.value_or(-1));
        auto comparison = vxcheck::compare_runs(run_of({row.old_case}), run_of({row.new_case}));
        // An assertion that ends the test, because the checks below index into the list.
        ASSERT_EQ(comparison.timed.size(), 1u);
        EXPECT_EQ(comparison.timed[0].from_timer, row.from_timer);
        EXPECT_DOUBLE_EQ(comparison.timed[0].ratio(), row.ratio);
    }
}

TEST(CompareRuns, TimerOnlyLeavesOutAndCountsTheCasesWithoutATimerInBoth)
{
    // Only "both" has a total of at least 100 in each run. "old only" has none in the new run,
    // "short" has 99 here and "none" has no report, which makes the 3 left out. "failed" passed in
    // neither run and is not counted among them.
    RunResults old_run =
        run_of({passed("both", 1, 1000), passed("old only", 1, 1000), passed("short", 1, 99),
                passed("none", 1), case_of("failed", Verdict::crashed, 1)});
    RunResults new_run =
        run_of({passed("both", 9, 2000), passed("old only", 2), passed("short", 1, 5000),
                passed("none", 2), case_of("failed", Verdict::crashed, 1)});
    // With timer_only there is no fallback to the wall time: a case without a usable timer pair is
    // dropped and counted, so the report says 0 by wall time.
    auto comparison = vxcheck::compare_runs(old_run, new_run, {.timer_only = true});
    ASSERT_EQ(comparison.timed.size(), 1u);
    EXPECT_EQ(comparison.timed[0].name, "both");
    EXPECT_TRUE(comparison.timed[0].from_timer);
    EXPECT_EQ(comparison.without_timer, 3u);
    std::ostringstream out;
    vxcheck::write_comparison(comparison, 10, out);
    EXPECT_NE(out.str().find("measured by the timer's TOTAL in 1, by wall time in 0; "
                             "3 left out without a timer report in both runs\n"),
              std::string::npos)
        << out.str();
}

// A TimeSpread is written here as the least time, then the median. The wall spread is passed twice
// to fill both spreads that RepeatedTimes takes before the timer's. The single times of 99 s and
// 99000 us are far from the spreads, so a comparison that used them by mistake would give a
// visibly different ratio.
CaseResult repeated(const char* name, vxcheck::TimeSpread wall,
                    std::optional<vxcheck::TimeSpread> timer = {})
{
    CaseResult c = passed(name, 99, 99000); // the first run's times, not compared
    c.repeated = vxcheck::RepeatedTimes{5, wall, wall, timer};
    return c;
}

// With --repeat the medians are compared, and a ratio within the runs' own
// spread from the least to the median is noise.
TEST(CompareRuns, RepeatedRunsAreComparedByTheirMediansAndTheirSpreadIsNoise)
{
    // The ranges of "overlap", 1 to 1.2 and 1.1 to 1.3, share a part, as do those of "timer", 1000
    // to 1100 and 1050 to 1200, and both count as noise. Those of "apart" lie well away from each
    // other. "once" has a spread only in the old run and a single time of 3 in the new one.
    RunResults old_run = run_of({repeated("overlap", {1, 1.2}), repeated("apart", {1, 1.05}),
                                 repeated("timer", {1, 1}, vxcheck::TimeSpread{1000, 1100}),
                                 repeated("once", {1, 2})});
    RunResults new_run =
        run_of({repeated("overlap", {1.1, 1.3}), repeated("apart", {2, 2.1}),
                repeated("timer", {5, 5}, vxcheck::TimeSpread{1050, 1200}), passed("once", 3)});
    auto comparison = vxcheck::compare_runs(old_run, new_run);
    ASSERT_EQ(comparison.timed.size(), 4u);
    // Looking the cases up by name keeps these checks independent of the order by ratio.
    std::map<std::string, vxcheck::TimedCase> by_name;
    for (const auto& c : comparison.timed)
        by_name.emplace(c.name, c);
    EXPECT_DOUBLE_EQ(by_name.at("overlap").ratio(), 1.3 / 1.2);
    EXPECT_TRUE(by_name.at("overlap").noise);
    EXPECT_DOUBLE_EQ(by_name.at("apart").ratio(), 2);
    EXPECT_FALSE(by_name.at("apart").noise);
    EXPECT_TRUE(by_name.at("timer").from_timer);
    // The medians of the timer, not of the wall time, which would give 5.
    EXPECT_DOUBLE_EQ(by_name.at("timer").ratio(), 1200.0 / 1100);
    EXPECT_TRUE(by_name.at("timer").noise);
    EXPECT_DOUBLE_EQ(by_name.at("once").ratio(), 1.5); // against the single run's time
    EXPECT_FALSE(by_name.at("once").noise);
    std::ostringstream out;
    vxcheck::write_comparison(comparison, 10, out);
    // The noise count covers both kinds of measurement: "overlap" by wall time and "timer" by its
    // TOTAL.
    EXPECT_NE(out.str().find("by wall time in 3; 2 within the runs' own spread (noise)\n"),
              std::string::npos)
        << out.str();
    EXPECT_NE(out.str().find("  overlap  1.200 s -> 1.300 s (wall, noise)\n"), std::string::npos)
        << out.str();
    // The picture marks noise as well, not only the text.
    EXPECT_NE(vxcheck::comparison_svg(comparison).find(">noise</tspan>"), std::string::npos);
}

// A run of several targets has a case of each name for each target.
TEST(CompareRuns, RunsOfSeveralTargetsCompareEachTargetsCase)
{
    // Takes the case by value, so the target is set on a copy and the helpers above need no
    // parameter for it.
    auto on = [](CaseResult c, const char* target) {
        c.target = target;
        return c;
    };
    // Each run holds the name "a" twice, and only the target tells the two apart. Matching by name
    // alone could pair arm64 with riscv64; paired by target, the ratios are 0.5 and 2, which also
    // gives the order checked below.
    RunResults old_run = run_of({on(passed("a", 1), "arm64"), on(passed("a", 1), "riscv64")});
    RunResults new_run = run_of({on(passed("a", 0.5), "arm64"), on(passed("a", 2), "riscv64")});
    auto comparison = vxcheck::compare_runs(old_run, new_run);
    ASSERT_EQ(comparison.timed.size(), 2u);
    EXPECT_EQ(comparison.timed[0].name, "a [arm64]");
    EXPECT_EQ(comparison.timed[1].name, "a [riscv64]");
    EXPECT_EQ(comparison.in_both, 2u);
    // runs of one target each are compared by name, whatever the targets
    comparison = vxcheck::compare_runs(run_of({on(passed("a", 1), "arm64")}),
                                       run_of({on(passed("a", 2), "riscv64")}));
    ASSERT_EQ(comparison.timed.size(), 1u);
    EXPECT_EQ(comparison.timed[0].name, "a");
}

TEST(GeometricMean, IsTheMeanOfTheLogarithms)
{
    using vxcheck::TimedCase;
    // An empty list has no mean, so callers must test the optional before they read it.
    EXPECT_FALSE(vxcheck::geometric_mean({}).has_value());
    // Twice as slow and twice as fast cancel out to exactly 1, where the plain average of 2 and
    // 0.5 would be 1.25.
    EXPECT_DOUBLE_EQ(*vxcheck::geometric_mean({{"a", 1, 2}, {"b", 2, 1}}), 1.0);
    // Ratios of 2 and 8 give the square root of 16, which is 4, not their average of 5.
    EXPECT_DOUBLE_EQ(*vxcheck::geometric_mean({{"a", 1, 2}, {"b", 1, 8}}), 4.0);
    EXPECT_DOUBLE_EQ(*vxcheck::geometric_mean({{"a", 4, 1}}), 0.25);
}

// Compares with the default options and returns the written text. The limit top applies to the
// speed-ups and the slow-downs separately.
std::string report(const RunResults& old_run, const RunResults& new_run, std::size_t top)
{
    std::ostringstream out;
    vxcheck::write_comparison(vxcheck::compare_runs(old_run, new_run), top, out);
    return out.str();
}

TEST(WriteComparison, ListsTheBiggestChangesFirstUpToTheLimit)
{
    RunResults old_run =
        run_of({passed("f1", 1), passed("f2", 1), passed("f3", 1), passed("same", 1),
                passed("s1", 1), passed("s2", 1, 1000), passed("s3", 1)});
    RunResults new_run =
        run_of({passed("f1", 0.5), passed("f2", 0.25), passed("f3", 0.8), passed("same", 1),
                passed("s1", 2), passed("s2", 1, 3000), passed("s3", 1.5)});
    // A limit of 2 keeps f2 and f1 of the three speed-ups and s2 and s1 of the three slow-downs.
    // s2 took 1 s of wall time in both runs, so its ratio of 3 comes from the timer, 1000 us
    // against 3000 us.
    std::string text = report(old_run, new_run, 2);
    EXPECT_NE(
        text.find(
            "time ratio new/old of 7 cases that passed in both runs (7 in both): geometric mean "),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("measured by the timer's TOTAL in 1, by wall time in 6"), std::string::npos)
        << text;
    EXPECT_NE(text.find("biggest speed-ups:\n"
                        "      0.250  f2  1.000 s -> 250.000 ms (wall)\n"
                        "      0.500  f1  1.000 s -> 500.000 ms (wall)\n\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("biggest slow-downs:\n"
                        "      3.000  s2  1.000 ms -> 3.000 ms (timer)\n"
                        "      2.000  s1  1.000 s -> 2.000 s (wall)\n"),
              std::string::npos)
        << text;
    // f3, at 0.8, is the smallest speed-up and falls to the limit; it must not turn up in any
    // other section either.
    EXPECT_EQ(text.find("f3"), std::string::npos) << text;
    EXPECT_EQ(text.find("same"), std::string::npos) << text;
}

TEST(WriteComparison, ShowsChangedVerdictsAndCasesOfOneRunOnly)
{
    // Neither shared case passes in the new run, so there is nothing to take a mean of, and the
    // first line has to say so in place of a number. The two names differ in length to show that
    // the verdicts are lined up in a column.
    RunResults old_run = run_of({passed("kept", 1), passed("long/name", 1), passed("gone", 1)});
    RunResults new_run = run_of({case_of("kept", Verdict::wrong_output, 1),
                                 case_of("long/name", Verdict::timed_out, 10), passed("new", 1)});
    std::string text = report(old_run, new_run, 10);
    EXPECT_NE(
        text.find(
            "time ratio new/old: none of the 2 cases in both runs passed in both with a time above zero\n"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("verdict changed (2):\n"
                        "  kept       passed -> wrong-output\n"
                        "  long/name  passed -> timed-out\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("only in old (1):\n  gone\n"), std::string::npos) << text;
    EXPECT_NE(text.find("only in new (1):\n  new\n"), std::string::npos) << text;
}

TEST(WriteComparison, NamesOneCaseInTheSingular)
{
    std::string text = report(run_of({passed("x", 1)}), run_of({passed("x", 2)}), 10);
    EXPECT_NE(text.find("time ratio new/old of 1 case that passed in both runs (1 in both)"),
              std::string::npos)
        << text;
}

// The two streams are kept apart so that a test can tell a report from an error message.
struct CommandResult {
    int status;
    std::string out, err;
};

// Runs the command inside the test process, writing to strings. The arguments begin after the word
// "compare", which run_vxcheck, starting the real program, has to be given.
CommandResult compare(const std::vector<std::string>& args)
{
    std::ostringstream out, err;
    int status = vxcheck::compare_main(args, out, err);
    return {status, out.str(), err.str()};
}

const char* const old_json = R"({"target": "amd64", "cases": [
    {"name": "a", "verdict": "passed", "report_us": null, "wall_s": 0.5},
    {"name": "b", "verdict": "passed", "report_us": null, "wall_s": 0.5}]})";
// Set against old_json, "a" goes from 0.5 s to 0.25 s and "b" loses its pass, so the mean rests on
// "a" alone.
const char* const new_json = R"({"target": "amd64", "cases": [
    {"name": "a", "verdict": "passed", "report_us": null, "wall_s": 0.25},
    {"name": "b", "verdict": "wrong-output", "report_us": null, "wall_s": 0.5}]})";

TEST(RunCompare, ReportsOnTwoFilesAndDrawsThePictureWhenAsked)
{
    TempDir dir;
    std::string old_path = file_in(dir, "old.json", old_json),
                new_path = file_in(dir, "new.json", new_json);
    std::string svg = path_in(dir, "ratios.svg");
    CommandResult result = compare({old_path, new_path, "--svg", svg});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // rfind with position 0 can match only at the start of the text, so comparing it with 0 tests
    // for a prefix. The same form is used for the error messages below.
    EXPECT_EQ(
        result.out.rfind("old: " + old_path + " (2 cases, target amd64)\nnew: " + new_path, 0), 0u)
        << result.out;
    // 0.25 over 0.5 is 0.500, and its inverse is the factor of 2.000 shown beside it.
    EXPECT_NE(result.out.find("geometric mean 0.500 (2.000x faster)"), std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("b  passed -> wrong-output"), std::string::npos) << result.out;
    std::ifstream picture(svg);
    std::string first_line;
    std::getline(picture, first_line);
    EXPECT_EQ(first_line.rfind("<svg ", 0), 0u) << first_line;
}

TEST(RunCompare, UsageAndReadErrorsAreOneLineAndStatusTwo)
{
    TempDir dir;
    std::string good = file_in(dir, "good.json", old_json),
                bad = file_in(dir, "bad.json", R"({"cases": 3})");
    // Neither case has a target, so nothing tells the two apart and the file is refused rather
    // than one of them chosen.
    std::string twice =
        file_in(dir, "twice.json", R"({"cases": [{"name": "a", "verdict": "passed", "wall_s": 1},
                                                               {"name": "a", "verdict": "passed", "wall_s": 2}]})");
    std::string negative = file_in(
        dir, "negative.json", R"({"cases": [{"name": "a", "verdict": "passed", "wall_s": -1}]})");
    struct Row {
        std::vector<std::string> args;
        // Only the start of the line is compared, so a row ending in a colon and a space leaves
        // the rest of the reason open.
        std::string message;
    };
    // Errors in the arguments begin with "vxcheck compare:", errors with a file begin with
    // "vxcheck:" and its path. The rows put the faulty file in either place, since both are read
    // the same way.
    const Row rows[] = {
        {{}, "vxcheck compare: OLD is required"},
        {{good}, "vxcheck compare: NEW is required"},
        {{good, good, good}, "vxcheck compare: The following argument was not expected: " + good},
        {{good, good, "--top", "many"}, "vxcheck compare: Could not convert: --top = many"},
        // the one reader of results files says what is wrong
        {{good, bad}, "vxcheck: " + bad + ": "},
        {{good, twice},
         "vxcheck: " + twice + ": expected vxcheck results, found the case \"a\" twice"},
        {{negative, good},
         "vxcheck: " + negative +
             ": expected vxcheck results, found a wall_s of -1 in the case \"a\""},
        {{path_in(dir, "none.json"), good}, "vxcheck: " + path_in(dir, "none.json") + ": "},
        {{good, good, "--svg", path_in(dir, "no/such/dir/x.svg")},
         "vxcheck: " + path_in(dir, "no/such/dir/x.svg") +
             ": cannot write: No such file or directory"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        CommandResult result = compare(row.args);
        EXPECT_EQ(result.status, 2);
        // In the --svg row both results files are good, so this also shows that no report is
        // printed when the picture cannot be written.
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err.rfind(row.message, 0), 0u) << result.err;
        // The first newline must be the last character, which means exactly one line. For an empty
        // text both sides would be the largest size_t and compare equal, so the prefix check above
        // is needed as well.
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
    }
}

// The whole report, in the order and the forms the manual page shows: a
// ratio of exactly 1 in neither list, a list without cases left out with
// its heading, small ratios and times below a millisecond.
TEST(RunCompare, WritesTheSectionsInTheirOrder)
{
    TempDir dir;
    std::string old_path = file_in(dir, "old.json", R"({"target": "amd64", "cases": [
        {"name": "a", "verdict": "passed", "report_us": null, "wall_s": 1},
        {"name": "b", "verdict": "passed", "report_us": null, "wall_s": 0.0005},
        {"name": "c", "verdict": "passed", "report_us": 200, "wall_s": 0.25},
        {"name": "d", "verdict": "passed", "report_us": null, "wall_s": 1},
        {"name": "e", "verdict": "passed", "report_us": null, "wall_s": 1}]})");
    // "c" has the same wall time in both files, so its ratio of 2 can come only from the timer's
    // 200 and 400. "b" does not change at all, "d" loses its pass, and "e" and "f" are each in one
    // file only.
    std::string new_path = file_in(dir, "new.json", R"({"target": "amd64", "cases": [
        {"name": "a", "verdict": "passed", "report_us": null, "wall_s": 0.001},
        {"name": "b", "verdict": "passed", "report_us": null, "wall_s": 0.0005},
        {"name": "c", "verdict": "passed", "report_us": 400, "wall_s": 0.25},
        {"name": "d", "verdict": "wrong-output", "report_us": null, "wall_s": 1},
        {"name": "f", "verdict": "passed", "report_us": null, "wall_s": 1}]})");
    CommandResult result = compare({old_path, new_path});
    EXPECT_EQ(result.status, 0) << result.err;
    // The ratios are 0.001, 1 and 2; the cube root of their product 0.002 is 0.126, and its
    // inverse is 7.937. "b" counts in the mean although it is in neither list. The whole text is
    // compared, so a change of spacing or of a blank line fails here too.
    EXPECT_EQ(result.out, "old: " + old_path +
                              " (5 cases, target amd64)\n"
                              "new: " +
                              new_path +
                              " (5 cases, target amd64)\n"
                              "time ratio new/old of 3 cases that passed in both runs (4 in both): "
                              "geometric mean 0.126 (7.937x faster)\n"
                              "  measured by the timer's TOTAL in 1, by wall time in 2\n"
                              "\n"
                              "verdict changed (1):\n"
                              "  d  passed -> wrong-output\n"
                              "\n"
                              "only in old (1):\n"
                              "  e\n"
                              "\n"
                              "only in new (1):\n"
                              "  f\n"
                              "\n"
                              "biggest speed-ups:\n"
                              "   1.00e-03  a  1.000 s -> 1.000 ms (wall)\n"
                              "\n"
                              "biggest slow-downs:\n"
                              "      2.000  c  200 us -> 400 us (timer)\n");
}

TEST(RunCompare, ListsTenOfEachByDefault)
{
    TempDir dir;
    std::string old_cases, new_cases;
    // Eleven cases, one more than the default limit, with ratios from 0.50 for s00 up to 0.60 for
    // s10. The last is the smallest speed-up and so the one left out.
    for (int i = 0; i < 11; ++i) {
        // The doubled braces are fmt's way to write a literal brace, and the comma goes before
        // each case but the first, as JSON allows none at the end.
        old_cases += fmt::format(R"({}{{"name": "s{:02}", "verdict": "passed", "wall_s": 1}})",
                                 i ? "," : "", i);
        new_cases += fmt::format(R"({}{{"name": "s{:02}", "verdict": "passed", "wall_s": {}}})",
                                 i ? "," : "", i, 0.5 + i / 100.0);
    }
    std::string old_path = file_in(dir, "old.json", R"({"cases": [)" + old_cases + "]}");
    std::string new_path = file_in(dir, "new.json", R"({"cases": [)" + new_cases + "]}");
    CommandResult result = compare({old_path, new_path});
    EXPECT_NE(result.out.find("  s09  "), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("  s10  "), std::string::npos) << result.out;
    // All the cases got faster, so the heading for slow-downs must be absent too.
    EXPECT_EQ(result.out.find("slow-downs"), std::string::npos) << result.out;
}

TEST(RunCompare, HelpGoesToStandardOutput)
{
    // Help is answered without OLD and NEW, though both are otherwise required.
    CommandResult result = compare({"--help"});
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("--svg"), std::string::npos) << result.out;
    EXPECT_EQ(result.err, "");
}

} // namespace

namespace {

// The real program on two runs of a fixture suite, the second with one
// expected output changed.
TEST(CompareSuiteRuns, ShowsWhatChangedBetweenTwoRunsOfASuite)
{
    const vxcheck::test::TargetUnderTest host = vxcheck::test::targets_under_test().front();
    TempDir dir;
    auto suite = vxcheck::test::copy_fixture("verdicts", dir.path());
    // Runs the whole suite and writes its results under the given name. The suite folder is a copy
    // of the fixture, so the change made between the two runs stays in this test's folder.
    auto run = [&](const std::string& json) {
        return vxcheck::test::run_vxcheck({"--target", host.arch, "--vxlib", host.build_tree, "-q",
                                           "--json", path_in(dir, json), suite.string()});
    };
    // The status is 1 before anything is changed, so it cannot tell the two runs apart; only the
    // comparison can.
    EXPECT_EQ(run("old.json").exit_status, 1);
    // Changing the expected output and not the program turns the verdict of this one case and
    // leaves what it runs as it was.
    vxcheck::test::write_file(suite / "sum.out", "not the sum\n");
    EXPECT_EQ(run("new.json").exit_status, 1);

    auto compared =
        vxcheck::test::run_vxcheck({"compare", path_in(dir, "old.json"), path_in(dir, "new.json"),
                                    "--svg", path_in(dir, "runs.svg")});
    // A case that got worse is a finding of the comparison, not a failure of the command, so the
    // status stays 0.
    EXPECT_EQ(compared.exit_status, 0) << compared.err;
    EXPECT_EQ(compared.err, "");
    // The count of 1 also shows that the other cases kept their verdicts from one run to the next.
    EXPECT_NE(compared.out.find("verdict changed (1):\n  sum  passed -> wrong-output\n"),
              std::string::npos)
        << compared.out;
    EXPECT_NE(compared.out.find("geometric mean"), std::string::npos) << compared.out;
    EXPECT_EQ(vxcheck::test::read_file(dir.path() / "runs.svg").rfind("<svg ", 0), 0u);

    // A C source in place of a results file: the real program must keep to status 2, an empty
    // output and one line naming the file, as compare_main does above.
    auto malformed = vxcheck::test::run_vxcheck(
        {"compare", path_in(dir, "old.json"), (suite / "sum.c").string()});
    EXPECT_EQ(malformed.exit_status, 2);
    EXPECT_EQ(malformed.out, "");
    EXPECT_EQ(malformed.err.rfind("vxcheck: " + (suite / "sum.c").string() + ": ", 0), 0u)
        << malformed.err;
    EXPECT_EQ(malformed.err.find('\n'), malformed.err.size() - 1) << malformed.err;
}

} // namespace

namespace {

TEST(CompareRuns, ExtremeTimesGiveNoNaN)
{
    // The largest double is about 1.8e308. "huge" has a ratio of 1e600, which overflows to
    // infinity, and "tiny" one of 1e-600, which becomes 0; the logarithms of the two would add up
    // to NaN in a mean. "far", at 1e300, still fits.
    RunResults old_run = run_of(
        {passed("huge", 1e-300), passed("tiny", 1e300), passed("far", 1e-200), passed("x", 1)});
    RunResults new_run = run_of(
        {passed("huge", 1e300), passed("tiny", 1e-300), passed("far", 1e100), passed("x", 2)});
    vxcheck::Comparison comparison = vxcheck::compare_runs(old_run, new_run);
    // ratios of 1e600 and 1e-600 are left out and counted; 1e300 is kept
    EXPECT_EQ(comparison.beyond_range, 2u);
    ASSERT_EQ(comparison.timed.size(), 2u);
    // "x", with a ratio of 2, sorts before it.
    EXPECT_EQ(comparison.timed[1].name, "far");
    EXPECT_NEAR(*vxcheck::geometric_mean(comparison.timed), std::sqrt(2e300), 1e289);
    std::ostringstream out;
    vxcheck::write_comparison(comparison, 10, out);
    EXPECT_NE(out.str().find("; 2 left out, a ratio beyond the range of numbers\n"),
              std::string::npos)
        << out.str();
    EXPECT_EQ(out.str().find("nan"), std::string::npos) << out.str();
    EXPECT_EQ(out.str().find("the same"), std::string::npos) << out.str();
    std::string svg = vxcheck::comparison_svg(comparison);
    // Looks for nan or inf only where a value can begin, after a quote, an angle bracket, a
    // parenthesis or a space and an optional minus, so that the letters inside a longer word do
    // not match.
    EXPECT_FALSE(std::regex_search(svg, std::regex("[\">( ]-?(nan|inf)"))) << svg;
}

TEST(RunCompare, ANumberBeyondTheRangeOfADoubleIsOneLine)
{
    TempDir dir;
    std::string good = file_in(dir, "good.json", old_json);
    // 1e400 is well-formed JSON but larger than a double can hold, so the file has to be refused
    // while it is read, before any ratio is taken.
    std::string huge = file_in(
        dir, "huge.json", R"({"cases": [{"name": "a", "verdict": "passed", "wall_s": 1e400}]})");
    CommandResult result = compare({good, huge});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err.rfind("vxcheck: " + huge + ": ", 0), 0u) << result.err;
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
}

} // namespace
