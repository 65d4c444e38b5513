#include "compare.hpp"
#include "results.hpp"
#include "results_json.hpp"
#include "test_support.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using vxcheck::CaseTimes;
using vxcheck::RunTimes;

using vxcheck::test::TempDir;

// A file in the folder with the text, by its path.
std::string file_in(const TempDir& dir, const std::string& name, const std::string& text) {
    vxcheck::test::write_file(dir.path() / name, text);
    return (dir.path() / name).string();
}

std::string path_in(const TempDir& dir, const std::string& name) { return (dir.path() / name).string(); }

std::string parse_error(const std::string& text) {
    try {
        vxcheck::parse_run_times(text);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "(no error)";
}

TEST(ReadRunTimes, MalformedInputIsOneLineSayingWhatWasExpectedAndFound) {
    struct Row {
        const char* text;
        const char* message;
    };
    const Row rows[] = {
        // not JSON at all
        {"", "expected JSON, found a parse error at line 1, column 1"},
        {"{\"cases\": [", "expected JSON, found a parse error"},
        {"{\"cases\": []} x", "expected JSON, found a parse error"},
        // the wrong shape
        {"[]", "the top level: expected an object, found array"},
        {"{}", "the top level: expected \"cases\", found no such member"},
        {R"({"cases": {}})", "\"cases\": expected an array, found object"},
        {R"({"cases": [1]})", "cases[0]: expected an object, found 1"},
        // a case's members
        {R"({"cases": [{"verdict": "passed", "wall_s": 1}]})", "cases[0]: expected \"name\", found no such member"},
        {R"({"cases": [{"name": 7, "verdict": "passed", "wall_s": 1}]})", "cases[0]: \"name\": expected a string, found 7"},
        {R"({"cases": [{"name": "a", "wall_s": 1}]})", "case \"a\": expected \"verdict\", found no such member"},
        {R"({"cases": [{"name": "a", "verdict": "fine", "wall_s": 1}]})",
         "case \"a\": \"verdict\": expected passed, wrong-output, wrong-status, timed-out, crashed, "
         "output-too-large, build-failed, no-expected, built, wrong-build-error or not-run, found \"fine\""},
        {R"({"cases": [{"name": "a", "verdict": "passed"}]})", "case \"a\": expected \"wall_s\", found no such member"},
        {R"({"cases": [{"name": "a", "verdict": "passed", "wall_s": "1"}]})",
         "case \"a\": \"wall_s\": expected a number of at least 0, found \"1\""},
        {R"({"cases": [{"name": "a", "verdict": "passed", "wall_s": -0.5}]})",
         "case \"a\": \"wall_s\": expected a number of at least 0, found -0.5"},
        {R"({"cases": [{"name": "a", "verdict": "passed", "wall_s": 1, "report_us": true}]})",
         "case \"a\": \"report_us\": expected a number of at least 0, found true"},
        // names are keys
        {R"({"cases": [{"name": "a", "verdict": "passed", "wall_s": 1}, {"name": "a", "verdict": "passed", "wall_s": 1}]})",
         "cases[1]: expected a new name, found \"a\" again"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        std::string message = parse_error(row.text);
        EXPECT_NE(message.find(row.message), std::string::npos) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
}

TEST(ReadRunTimes, ReadsWhatAComparisonNeeds) {
    RunTimes run = vxcheck::parse_run_times(R"({
        "vxcheck_version": "1.0.0", "target": "riscv64", "started": "2026-12-21T16:00:00Z",
        "options": {"jobs": 8}, "wall_s": 2.5,
        "cases": [
            {"name": "a/b", "verdict": "passed", "status": 0, "signal": null, "report_us": 1500, "wall_s": 0.25},
            {"name": "c", "verdict": "crashed", "status": null, "signal": "SIGSEGV", "report_us": null, "wall_s": 0}
        ]})");
    EXPECT_EQ(run.target, "riscv64");
    EXPECT_EQ(run.started, "2026-12-21T16:00:00Z");
    ASSERT_EQ(run.cases.size(), 2u);
    EXPECT_EQ(run.cases[0].name, "a/b");
    EXPECT_EQ(run.cases[0].verdict, "passed");
    EXPECT_EQ(run.cases[0].report_us, 1500.0);
    EXPECT_EQ(run.cases[0].wall_s, 0.25);
    EXPECT_EQ(run.cases[1].verdict, "crashed");
    EXPECT_FALSE(run.cases[1].report_us.has_value());
}

// The results file as a run writes it, so that the two cannot drift apart.
TEST(ReadRunTimes, ReadsTheResultsARunWrites) {
    vxcheck::RunResults results;
    results.target = "riscv64";
    results.started = "2026-12-21T16:00:00Z";
    vxcheck::CaseResult timed;
    timed.name = "sub/timed";
    timed.report_us = 1500000;
    timed.wall_s = 2.25;
    vxcheck::CaseResult crashed;
    crashed.name = "sub/crashed";
    crashed.verdict = vxcheck::Verdict::crashed;
    crashed.signal = "SIGSEGV";
    crashed.wall_s = 0.5;
    results.cases = {crashed, timed};

    RunTimes run = vxcheck::parse_run_times(vxcheck::results_to_json(results));
    EXPECT_EQ(run.target, "riscv64");
    EXPECT_EQ(run.started, "2026-12-21T16:00:00Z");
    ASSERT_EQ(run.cases.size(), 2u);
    EXPECT_EQ(run.cases[0].name, "sub/crashed");
    EXPECT_EQ(run.cases[0].verdict, "crashed");
    EXPECT_FALSE(run.cases[0].report_us.has_value());
    EXPECT_EQ(run.cases[0].wall_s, 0.5);
    EXPECT_EQ(run.cases[1].verdict, "passed");
    EXPECT_EQ(run.cases[1].report_us, 1500000.0);
    EXPECT_EQ(run.cases[1].wall_s, 2.25);
}

TEST(ReadRunTimes, NamesTheFileThatCannotBeRead) {
    TempDir dir;
    try {
        vxcheck::read_run_times(path_in(dir, "absent.json"));
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), path_in(dir, "absent.json") + ": cannot open: No such file or directory");
    }
    std::string bad = file_in(dir, "bad.json", "{");
    try {
        vxcheck::read_run_times(bad);
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()).rfind(bad + ": expected JSON, found a parse error", 0), 0u) << error.what();
    }
}

CaseTimes passed(const char* name, double wall_s, std::optional<double> report_us = std::nullopt) {
    return {name, "passed", report_us, wall_s};
}

TEST(CompareRuns, TimesOnlyCasesThatPassedInBothAndListsTheRest) {
    RunTimes old_run{"", "", {passed("a", 1.0), passed("b", 1.0), {"c", "wrong-output", {}, 1.0}, passed("d", 1.0),
                              {"e", "timed-out", {}, 10.0}, passed("gone", 1.0), passed("zero", 0.0)}};
    RunTimes new_run{"", "", {passed("a", 2.0), {"b", "crashed", {}, 0.5}, passed("c", 1.0), passed("d", 0.25),
                              {"e", "timed-out", {}, 10.0}, passed("new", 1.0), passed("zero", 1.0)}};
    vxcheck::Comparison comparison = vxcheck::compare_runs(old_run, new_run);

    ASSERT_EQ(comparison.timed.size(), 2u);
    EXPECT_EQ(comparison.timed[0].name, "d");  // sorted by ratio
    EXPECT_EQ(comparison.timed[0].ratio(), 0.25);
    EXPECT_EQ(comparison.timed[1].name, "a");
    EXPECT_EQ(comparison.timed[1].ratio(), 2.0);
    EXPECT_EQ(comparison.untimed, 1u);
    EXPECT_EQ(comparison.in_both, 6u);
    ASSERT_EQ(comparison.changed.size(), 2u);
    EXPECT_EQ(comparison.changed[0].name, "b");
    EXPECT_EQ(comparison.changed[0].old_verdict, "passed");
    EXPECT_EQ(comparison.changed[0].new_verdict, "crashed");
    EXPECT_EQ(comparison.changed[1].name, "c");
    EXPECT_EQ(comparison.only_old, std::vector<std::string>{"gone"});
    EXPECT_EQ(comparison.only_new, std::vector<std::string>{"new"});
}

TEST(CompareRuns, PrefersTheTimersTotalWhenBothRunsHaveIt) {
    struct Row {
        CaseTimes old_case, new_case;
        bool from_timer;
        double ratio;
    };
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
        SCOPED_TRACE(testing::Message() << row.old_case.report_us.value_or(-1) << " "
                                        << row.new_case.report_us.value_or(-1));
        auto comparison = vxcheck::compare_runs({"", "", {row.old_case}}, {"", "", {row.new_case}});
        ASSERT_EQ(comparison.timed.size(), 1u);
        EXPECT_EQ(comparison.timed[0].from_timer, row.from_timer);
        EXPECT_DOUBLE_EQ(comparison.timed[0].ratio(), row.ratio);
    }
}

TEST(GeometricMean, IsTheMeanOfTheLogarithms) {
    using vxcheck::TimedCase;
    EXPECT_FALSE(vxcheck::geometric_mean({}).has_value());
    EXPECT_DOUBLE_EQ(*vxcheck::geometric_mean({{"a", 1, 2}, {"b", 2, 1}}), 1.0);
    EXPECT_DOUBLE_EQ(*vxcheck::geometric_mean({{"a", 1, 2}, {"b", 1, 8}}), 4.0);
    EXPECT_DOUBLE_EQ(*vxcheck::geometric_mean({{"a", 4, 1}}), 0.25);
}

std::string report(const RunTimes& old_run, const RunTimes& new_run, std::size_t top) {
    std::ostringstream out;
    vxcheck::write_comparison(vxcheck::compare_runs(old_run, new_run), top, out);
    return out.str();
}

TEST(WriteComparison, ListsTheBiggestChangesFirstUpToTheLimit) {
    RunTimes old_run{"", "", {passed("f1", 1), passed("f2", 1), passed("f3", 1), passed("same", 1),
                              passed("s1", 1), passed("s2", 1, 1000), passed("s3", 1)}};
    RunTimes new_run{"", "", {passed("f1", 0.5), passed("f2", 0.25), passed("f3", 0.8), passed("same", 1),
                              passed("s1", 2), passed("s2", 1, 3000), passed("s3", 1.5)}};
    std::string text = report(old_run, new_run, 2);
    EXPECT_NE(text.find("time ratio new/old of 7 cases that passed in both runs (7 in both): geometric mean "), std::string::npos) << text;
    EXPECT_NE(text.find("measured by the timer's TOTAL in 1, by wall time in 6"), std::string::npos) << text;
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
    EXPECT_EQ(text.find("f3"), std::string::npos) << text;
    EXPECT_EQ(text.find("same"), std::string::npos) << text;
}

TEST(WriteComparison, ShowsChangedVerdictsAndCasesOfOneRunOnly) {
    RunTimes old_run{"", "", {passed("kept", 1), passed("long/name", 1), passed("gone", 1)}};
    RunTimes new_run{"", "", {{"kept", "wrong-output", {}, 1}, {"long/name", "timed-out", {}, 10}, passed("new", 1)}};
    std::string text = report(old_run, new_run, 10);
    EXPECT_NE(text.find("time ratio new/old: none of the 2 cases in both runs passed in both with a time above zero\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("verdict changed (2):\n"
                        "  kept       passed -> wrong-output\n"
                        "  long/name  passed -> timed-out\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("only in old (1):\n  gone\n"), std::string::npos) << text;
    EXPECT_NE(text.find("only in new (1):\n  new\n"), std::string::npos) << text;
}

struct CommandResult {
    int status;
    std::string out, err;
};

CommandResult compare(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    int status = vxcheck::run_compare(args, out, err);
    return {status, out.str(), err.str()};
}

const char* const old_json = R"({"target": "amd64", "cases": [
    {"name": "a", "verdict": "passed", "report_us": null, "wall_s": 0.5},
    {"name": "b", "verdict": "passed", "report_us": null, "wall_s": 0.5}]})";
const char* const new_json = R"({"target": "amd64", "cases": [
    {"name": "a", "verdict": "passed", "report_us": null, "wall_s": 0.25},
    {"name": "b", "verdict": "wrong-output", "report_us": null, "wall_s": 0.5}]})";

TEST(RunCompare, ReportsOnTwoFilesAndDrawsThePictureWhenAsked) {
    TempDir dir;
    std::string old_path = file_in(dir, "old.json", old_json), new_path = file_in(dir, "new.json", new_json);
    std::string svg = path_in(dir, "ratios.svg");
    CommandResult result = compare({old_path, new_path, "--svg", svg});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out.rfind("old: " + old_path + " (2 cases, target amd64)\nnew: " + new_path, 0), 0u)
        << result.out;
    EXPECT_NE(result.out.find("geometric mean 0.500 (2.000x faster)"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("b  passed -> wrong-output"), std::string::npos) << result.out;
    std::ifstream picture(svg);
    std::string first_line;
    std::getline(picture, first_line);
    EXPECT_EQ(first_line.rfind("<svg ", 0), 0u) << first_line;
}

TEST(RunCompare, UsageAndReadErrorsAreOneLineAndStatusTwo) {
    TempDir dir;
    std::string good = file_in(dir, "good.json", old_json), bad = file_in(dir, "bad.json", R"({"cases": 3})");
    struct Row {
        std::vector<std::string> args;
        std::string message;
    };
    const Row rows[] = {
        {{}, "vxcheck compare: OLD is required"},
        {{good}, "vxcheck compare: NEW is required"},
        {{good, good, good}, "vxcheck compare: The following argument was not expected: " + good},
        {{good, good, "--top", "many"}, "vxcheck compare: Could not convert: --top = many"},
        {{good, bad}, "vxcheck compare: " + bad + ": \"cases\": expected an array, found 3"},
        {{path_in(dir, "none.json"), good}, "vxcheck compare: " + path_in(dir, "none.json") + ": cannot open"},
        {{good, good, "--svg", path_in(dir, "no/such/dir/x.svg")},
         "vxcheck compare: " + path_in(dir, "no/such/dir/x.svg") + ": cannot write the picture: No such file or directory"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        CommandResult result = compare(row.args);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err.rfind(row.message, 0), 0u) << result.err;
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
    }
}

TEST(RunCompare, HelpGoesToStandardOutput) {
    CommandResult result = compare({"--help"});
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("--svg"), std::string::npos) << result.out;
    EXPECT_EQ(result.err, "");
}

}  // namespace

namespace {

// The real program on two runs of a fixture suite, the second with one
// expected output changed.
TEST(CompareSuiteRuns, ShowsWhatChangedBetweenTwoRunsOfASuite) {
    const vxcheck::test::TargetUnderTest host = vxcheck::test::targets_under_test().front();
    TempDir dir;
    auto suite = vxcheck::test::copy_fixture("verdicts", dir.path());
    auto run = [&](const std::string& json) {
        return vxcheck::test::run_vxcheck({"--target", host.arch, "--vxlib", host.build_tree, "-q", "--json",
                                           path_in(dir, json), suite.string()});
    };
    EXPECT_EQ(run("old.json").exit_status, 1);
    vxcheck::test::write_file(suite / "sum.out", "not the sum\n");
    EXPECT_EQ(run("new.json").exit_status, 1);

    auto compared = vxcheck::test::run_vxcheck(
        {"compare", path_in(dir, "old.json"), path_in(dir, "new.json"), "--svg", path_in(dir, "runs.svg")});
    EXPECT_EQ(compared.exit_status, 0) << compared.err;
    EXPECT_EQ(compared.err, "");
    EXPECT_NE(compared.out.find("verdict changed (1):\n  sum  passed -> wrong-output\n"), std::string::npos)
        << compared.out;
    EXPECT_NE(compared.out.find("geometric mean"), std::string::npos) << compared.out;
    EXPECT_EQ(vxcheck::test::read_file(dir.path() / "runs.svg").rfind("<svg ", 0), 0u);

    auto malformed = vxcheck::test::run_vxcheck({"compare", path_in(dir, "old.json"), (suite / "sum.c").string()});
    EXPECT_EQ(malformed.exit_status, 2);
    EXPECT_EQ(malformed.out, "");
    EXPECT_EQ(malformed.err.rfind("vxcheck compare: " + (suite / "sum.c").string() + ": expected JSON, found a parse error", 0), 0u)
        << malformed.err;
    EXPECT_EQ(malformed.err.find('\n'), malformed.err.size() - 1) << malformed.err;
}

}  // namespace
