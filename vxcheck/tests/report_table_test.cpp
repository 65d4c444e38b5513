// The cells the plain report forms share: which rows come in which order,
// and which cells stand out.
#include <gtest/gtest.h>

#include "report/table.hpp"

using namespace vxcheck;

namespace {

// Sets just the target and each case's name and verdict. Every other field keeps its default, so
// the start time stays empty and the runs table below shows an empty cell for it. The cases keep
// the order they are given in.
RunResults run_of(std::vector<std::pair<std::string, Verdict>> verdicts)
{
    RunResults run;
    run.target = "amd64";
    for (const auto& [name, verdict] : verdicts) {
        CaseResult c;
        c.name = name;
        c.verdict = verdict;
        run.cases.push_back(c);
    }
    return run;
}

// Run b, given first, lacks z/late, which a passed; b crashed on m/mid.
Grade two_runs(bool weighted)
{
    // The weight line gives z/late 2 points and leaves m/mid at 1, so a weighted run is worth 3
    // points and an unweighted one 2. Run a lists z/late before m/mid, while the tables expect
    // m/mid first.
    return grade_runs({{"b", run_of({{"m/mid", Verdict::crashed}})},
                       {"a", run_of({{"z/late", Verdict::passed}, {"m/mid", Verdict::passed}})}},
                      weighted ? std::optional(parse_weights("z/* 2\n", "w.txt")) : std::nullopt);
}

// Each row's cells, a marked one written as *text*.
std::vector<std::vector<std::string>> shown(const std::vector<TableRow>& rows)
{
    std::vector<std::vector<std::string>> out;
    for (const auto& row : rows) {
        auto& cells = out.emplace_back();
        for (const auto& cell : row)
            cells.push_back(cell.marked ? "*" + cell.text + "*" : cell.text);
    }
    return out;
}

TEST(ReportTable, CasesInOrderThenScoresAndOnlyFailuresMarked)
{
    // A crash is marked but not-run is not, although neither earns points. The labels of the two
    // closing rows are marked as well. Weights add a points column, which those rows leave empty.
    const struct {
        bool weighted;
        std::vector<std::vector<std::string>> rows;
    } tables[] = {
        {false,
         {{"case", "b", "a"},
          {"m/mid", "*crashed*", "passed"},
          {"z/late", "not-run", "passed"},
          {"*passed*", "0/2", "2/2"},
          {"*points*", "0/2", "2/2"}}},
        {true,
         {{"case", "points", "b", "a"},
          {"m/mid", "1", "*crashed*", "passed"},
          {"z/late", "2", "not-run", "passed"},
          {"*passed*", "", "0/2", "2/2"},
          {"*points*", "", "0/3", "3/3"}}},
    };
    for (const auto& expected : tables) {
        SCOPED_TRACE(expected.weighted ? "weighted" : "unweighted");
        const auto grade = two_runs(expected.weighted);
        auto rows = cases_table(grade);
        rows.push_back(passed_row(grade, "passed"));
        rows.push_back(points_row(grade, "points"));
        EXPECT_EQ(shown(rows), expected.rows);
    }
}

TEST(ReportTable, RunsInTheirGivenOrder)
{
    // b stays ahead of a because it was given first. The case b lacks still counts in its totals,
    // hence 0/2 and 0/3.
    EXPECT_EQ(
        shown(runs_table(two_runs(true))),
        (std::vector<std::vector<std::string>>{{"run", "target", "started", "score"},
                                               {"b", "amd64", "", "0/2, 0/3 points (0.0%)"},
                                               {"a", "amd64", "", "2/2, 3/3 points (100.0%)"}}));
}

} // namespace
