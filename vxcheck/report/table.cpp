/*
 * Builds the rows that the report forms print from a finished Grade. The header, case and score
 * rows of the matrix all start with leading(), so the points column is in each of them or in none,
 * and their other cells follow the order of the runs. Points, cells and scores are found by
 * position, so they must match the Grade's cases and runs.
 */
#include "table.hpp"

#include <fmt/format.h>

#include "verdict_table.hpp"

namespace vxcheck {

namespace {

// A row's first cells: its name and, in a weighted matrix, its points.
TableRow leading(const Grade& grade, TableCell name, std::string points)
{
    TableRow row{std::move(name)};
    if (grade.weighted)
        row.push_back({std::move(points)});
    return row;
}

TableRow case_row(const Grade& grade, std::size_t c)
{
    // {:g} drops trailing zeros: 2.0 prints as 2 and 2.5 as 2.5.
    auto row = leading(grade, {grade.cases[c]}, fmt::format("{:g}", grade.points[c]));
    for (const auto& cell : grade.cells[c])
        row.push_back({cell_text(cell), is_failure(cell.verdict)});
    return row;
}

template <typename Text>
TableRow scores_row(const Grade& grade, std::string name, Text text_of)
{
    // The points cell is left empty, not left out, so that each score stands under its run.
    auto row = leading(grade, {std::move(name), true}, "");
    for (const auto& score : grade.scores)
        row.push_back({text_of(score)});
    return row;
}

} // namespace

std::vector<TableRow> runs_table(const Grade& grade)
{
    std::vector<TableRow> rows{{{"run"}, {"target"}, {"started"}, {"score"}}};
    for (std::size_t r = 0; r < grade.runs.size(); ++r) {
        const auto& results = grade.runs[r].results;
        const auto& score = grade.scores[r];
        rows.push_back({{grade.runs[r].label},
                        {results.target},
                        {results.started},
                        {fmt::format("{} ({:.1f}%)", score_text(score, grade.weighted),
                                     score_percent(score))}});
    }
    return rows;
}

std::vector<TableRow> cases_table(const Grade& grade)
{
    auto header = leading(grade, {"case"}, "points");
    for (const auto& run : grade.runs)
        header.push_back({run.label});
    std::vector<TableRow> rows{std::move(header)};
    for (std::size_t c = 0; c < grade.cases.size(); ++c)
        rows.push_back(case_row(grade, c));
    return rows;
}

TableRow passed_row(const Grade& grade, std::string name)
{
    // Without points even in a weighted grade, as in "7/10"; points_row() gives those.
    return scores_row(grade, std::move(name),
                      [](const Score& score) { return score_text(score, false); });
}

TableRow points_row(const Grade& grade, std::string name)
{
    return scores_row(grade, std::move(name), [](const Score& score) {
        return fmt::format("{:g}/{:g}", score.points, score.max_points);
    });
}

} // namespace vxcheck
