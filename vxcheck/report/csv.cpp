// The report as comma-separated values.
#include "table.hpp"
#include "writers.hpp"

namespace vxcheck {

namespace {

// Quotes only a text with a comma, a quote or a line break, and doubles the quotes inside it:
// a,"b" becomes "a,""b""".
std::string field(std::string_view text)
{
    if (text.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(text);
    std::string quoted = "\"";
    for (char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// Only the text of a cell is used; its mark has no form in CSV.
std::string record(const TableRow& fields)
{
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += ',';
        line += field(fields[i].text);
    }
    return line + "\r\n";
}

} // namespace

std::string report_csv(const Grade& grade)
{
    auto rows = cases_table(grade);
    // The score rows come last, with as many fields as the case rows.
    rows.push_back(passed_row(grade, "passed"));
    if (grade.weighted)
        rows.push_back(points_row(grade, "points"));
    std::string csv;
    for (const auto& row : rows)
        csv += record(row);
    return csv;
}

} // namespace vxcheck
