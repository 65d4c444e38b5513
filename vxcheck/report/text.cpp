// The report as aligned columns.
#include <algorithm>

#include <fmt/format.h>

#include "table.hpp"
#include "writers.hpp"

namespace vxcheck {

namespace {

std::string aligned(const std::vector<TableRow>& rows)
{
    std::vector<std::size_t> widths;
    for (const auto& row : rows) {
        // Rows may differ in length: a column not seen before starts at width 0, and a shorter row
        // drops none.
        widths.resize(std::max(widths.size(), row.size()));
        for (std::size_t i = 0; i < row.size(); ++i)
            widths[i] = std::max(widths[i], row[i].text.size());
    }
    std::string text;
    for (const auto& row : rows) {
        std::string line;
        // The last cell is not padded, so that lines carry no trailing spaces.
        for (std::size_t i = 0; i < row.size(); ++i)
            line +=
                i + 1 == row.size() ? row[i].text : fmt::format("{:<{}}  ", row[i].text, widths[i]);
        text += line + "\n";
    }
    return text;
}

} // namespace

std::string report_text(const Grade& grade)
{
    auto matrix = cases_table(grade);
    matrix.push_back(passed_row(grade, "score"));
    // Each table is aligned by itself, so a long start time does not widen the matrix.
    return aligned(runs_table(grade)) + "\n" + aligned(matrix);
}

} // namespace vxcheck
