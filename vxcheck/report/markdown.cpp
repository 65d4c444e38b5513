// The report as Markdown tables.
#include "table.hpp"
#include "writers.hpp"

namespace vxcheck {

namespace {

// Text that a table cell shows as it is.
std::string escaped(std::string_view text)
{
    std::string out;
    for (char c : text) {
        if (c == '|' || c == '\\' || c == '*' || c == '_' || c == '`' || c == '[' || c == ']')
            out += '\\';
        if (c == '<')
            out += "&lt;";
        else if (c == '\n')
            out += ' ';
        else
            out += c;
    }
    return out;
}

std::string cell(const TableCell& cell)
{
    const auto text = escaped(cell.text);
    return cell.marked ? "**" + text + "**" : text;
}

std::string row(const TableRow& cells)
{
    std::string line = "|";
    // Appended piece by piece, which gcc 12 -O3 builds without a false
    // overlap warning.
    for (const auto& c : cells) {
        line += ' ';
        line += cell(c);
        line += " |";
    }
    line += '\n';
    return line;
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

// The header row, its rule, then the body.
std::string table(const std::vector<TableRow>& rows)
{
    std::string md = row(rows.front()) + rule(rows.front().size());
    for (std::size_t i = 1; i < rows.size(); ++i)
        md += row(rows[i]);
    return md;
}

} // namespace

std::string report_markdown(const Grade& grade)
{
    auto matrix = cases_table(grade);
    matrix.push_back(passed_row(grade, "score"));
    return "# vxcheck report\n\n" + table(runs_table(grade)) + "\n" + table(matrix);
}

} // namespace vxcheck
