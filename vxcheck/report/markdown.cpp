// The report as Markdown tables.
#include <fmt/format.h>

#include "writers.hpp"

namespace vxcheck {

namespace {

// Text that a table cell shows as it is.
std::string cell(std::string_view text)
{
    std::string out;
    for (char c : text) {
        // A backslash keeps these from acting as Markdown; a bare '|' would end the cell and shift
        // the rest of the row.
        if (c == '|' || c == '\\' || c == '*' || c == '_' || c == '`' || c == '[' || c == ']')
            out += '\\';
        // The entity keeps text such as a template argument from being read as an HTML tag. A
        // newline would end the table row, so it becomes a space.
        if (c == '<')
            out += "&lt;";
        else if (c == '\n')
            out += ' ';
        else
            out += c;
    }
    return out;
}

// Joins the cells as given. Callers escape text with cell() first, because escaping here would
// also spoil the bold markers.
std::string row(const std::vector<std::string>& cells)
{
    std::string line = "|";
    for (const auto& c : cells)
        line += " " + c + " |";
    return line + "\n";
}

// The line that makes the row above it a header. It needs as many columns as that row, or the
// table is not recognised.
std::string rule(std::size_t columns)
{
    std::string line = "|";
    for (std::size_t i = 0; i < columns; ++i)
        line += " --- |";
    return line + "\n";
}

} // namespace

std::string report_markdown(const Grade& grade)
{
    std::string md = "# vxcheck report\n\n";
    md += row({"run", "target", "started", "score"}) + rule(4);
    for (std::size_t r = 0; r < grade.runs.size(); ++r) {
        const auto& results = grade.runs[r].results;
        md += row({cell(grade.runs[r].label), cell(results.target), cell(results.started),
                   fmt::format("{} ({:.1f}%)", score_text(grade.scores[r], grade.weighted),
                               score_percent(grade.scores[r]))});
    }
    std::vector<std::string> header{"case"};
    if (grade.weighted)
        header.push_back("points");
    for (const auto& run : grade.runs)
        header.push_back(cell(run.label));
    // The blank line ends the table of runs; without it the matrix would continue that table.
    md += '\n';
    md += row(header);
    md += rule(header.size());
    for (std::size_t c = 0; c < grade.cases.size(); ++c) {
        std::vector<std::string> cells{cell(grade.cases[c])};
        if (grade.weighted)
            cells.push_back(fmt::format("{:g}", grade.points[c]));
        for (const auto& result : grade.cells[c]) {
            const auto text = cell_text(result);
            // Failures stand out in the rendered table.
            cells.push_back(is_failure(result.verdict) ? "**" + text + "**" : text);
        }
        md += row(cells);
    }
    // The last row follows the header's columns, with an empty cell below the points. It shows
    // passed counts only, as the table of runs already gives the points.
    std::vector<std::string> score{"**score**"};
    if (grade.weighted)
        score.push_back("");
    for (const auto& s : grade.scores)
        score.push_back(score_text(s, false));
    md += row(score);
    return md;
}

} // namespace vxcheck
