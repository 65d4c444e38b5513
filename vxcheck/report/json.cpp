// The report as JSON, for scripts.
#include <nlohmann/json.hpp>

#include "writers.hpp"

using json = nlohmann::ordered_json;

namespace vxcheck {

namespace {

// report_us is null when the run gave no total, so the key is present in every cell. Both branches
// are wrapped in json to give the conditional one type.
json cell_json(const CaseResult& cell)
{
    return {{"verdict", cell_text(cell)},
            {"build_s", cell.build_s},
            {"wall_s", cell.wall_s},
            {"report_us", cell.report_us ? json(*cell.report_us) : json(nullptr)},
            {"message", cell.message}};
}

} // namespace

// A case's "cells" have the same order as "runs", so scripts match them by index. The ordered json
// type writes the keys in the order given here.
std::string report_json(const Grade& grade)
{
    json runs = json::array();
    for (std::size_t r = 0; r < grade.runs.size(); ++r) {
        const auto& results = grade.runs[r].results;
        const auto& s = grade.scores[r];
        runs.push_back({{"label", grade.runs[r].label},
                        {"target", results.target},
                        {"started", results.started},
                        {"passed", s.passed},
                        {"cases", s.cases},
                        {"points", s.points},
                        {"max_points", s.max_points}});
    }
    // An explicit array, so that a grade without cases gives [] and not null.
    json cases = json::array();
    for (std::size_t c = 0; c < grade.cases.size(); ++c) {
        json cells = json::array();
        for (const auto& cell : grade.cells[c])
            cells.push_back(cell_json(cell));
        cases.push_back({{"name", grade.cases[c]}, {"points", grade.points[c]}, {"cells", cells}});
    }
    const json j = {{"weighted", grade.weighted}, {"runs", runs}, {"cases", cases}};
    // Two spaces of indent, with non-ASCII text left as it is. Bytes that are not valid UTF-8 are
    // replaced; by default dump would throw on them and no report would come out.
    return j.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

} // namespace vxcheck
