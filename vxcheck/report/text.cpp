// The report as aligned columns.
#include <algorithm>

#include <fmt/format.h>

#include "writers.hpp"

namespace vxcheck {

namespace {

using Row = std::vector<std::string>;

// Two passes, since a cell can be padded only once the widest cell of its column is known.
std::string aligned(const std::vector<Row>& rows)
{
    std::vector<std::size_t> widths;
    for (const auto& row : rows) {
        // Rows may differ in length: the list of widths grows to the longest row, never shrinks,
        // and new columns start at 0.
        widths.resize(std::max(widths.size(), row.size()));
        for (std::size_t i = 0; i < row.size(); ++i)
            widths[i] = std::max(widths[i], row[i].size());
    }
    std::string text;
    for (const auto& row : rows) {
        std::string line;
        // The last cell of a row gets no padding. With widths 4 and 6, {"ab", "x"} gives "ab", two
        // spaces of padding, two between the columns, then "x".
        for (std::size_t i = 0; i < row.size(); ++i)
            line += i + 1 == row.size() ? row[i] : fmt::format("{:<{}}  ", row[i], widths[i]);
        text += line + "\n";
    }
    return text;
}

} // namespace

std::string report_text(const Grade& grade)
{
    std::vector<Row> runs{{"run", "target", "started", "score"}};
    // scores[r] belongs to runs[r], so there must be a score for each run, in the same order.
    for (std::size_t r = 0; r < grade.runs.size(); ++r) {
        const auto& results = grade.runs[r].results;
        runs.push_back({grade.runs[r].label, results.target, results.started,
                        fmt::format("{} ({:.1f}%)", score_text(grade.scores[r], grade.weighted),
                                    score_percent(grade.scores[r]))});
    }
    Row header{"case"};
    if (grade.weighted)
        header.push_back("points");
    for (const auto& run : grade.runs)
        header.push_back(run.label);
    std::vector<Row> matrix{header};
    for (std::size_t c = 0; c < grade.cases.size(); ++c) {
        Row row{grade.cases[c]};
        if (grade.weighted)
            row.push_back(fmt::format("{:g}", grade.points[c]));
        for (const auto& cell : grade.cells[c])
            row.push_back(cell_text(cell));
        matrix.push_back(std::move(row));
    }
    Row score{"score"};
    // Holds the place of the points column; without it the scores would stand one column too far
    // left.
    if (grade.weighted)
        score.push_back("");
    for (const auto& s : grade.scores)
        score.push_back(score_text(s, false));
    matrix.push_back(std::move(score));
    return aligned(runs) + "\n" + aligned(matrix);
}

} // namespace vxcheck
