// The report as comma-separated values.
#include <fmt/format.h>

#include "writers.hpp"

namespace vxcheck {

namespace {

// A field holding a comma, a quote or a line break is put in quotes with its own quotes doubled:
// a"b becomes "a""b". Others stay as they are.
std::string field(std::string_view text)
{
    if (text.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(text);
    std::string quoted = "\"";
    for (char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

std::string record(const std::vector<std::string>& fields)
{
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += ',';
        line += field(fields[i]);
    }
    return line + "\r\n";
}

} // namespace

// Each record has the same columns: the name, the points if weighted, then one per run in the
// order of grade.runs. The cells and scores follow that order too.
std::string report_csv(const Grade& grade)
{
    std::vector<std::string> header{"case"};
    if (grade.weighted)
        header.push_back("points");
    for (const auto& run : grade.runs)
        header.push_back(run.label);
    std::string csv = record(header);
    for (std::size_t c = 0; c < grade.cases.size(); ++c) {
        std::vector<std::string> fields{grade.cases[c]};
        if (grade.weighted)
            fields.push_back(fmt::format("{:g}", grade.points[c]));
        for (const auto& cell : grade.cells[c])
            fields.push_back(cell_text(cell));
        csv += record(fields);
    }
    std::vector<std::string> passed{"passed"};
    std::vector<std::string> points{"points"};
    // An empty field under the points column keeps each run's total below its own cells.
    if (grade.weighted) {
        passed.push_back("");
        points.push_back("");
    }
    for (const auto& s : grade.scores) {
        passed.push_back(fmt::format("{}/{}", s.passed, s.cases));
        points.push_back(fmt::format("{:g}/{:g}", s.points, s.max_points));
    }
    // The points record is written only for a weighted grade; otherwise it would repeat the passed
    // counts, each case being worth 1.
    csv += record(passed);
    if (grade.weighted)
        csv += record(points);
    return csv;
}

} // namespace vxcheck
