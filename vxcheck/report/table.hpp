// The plain tables of a grade report, cell by cell and in order: the runs,
// and the matrix of cases by runs with its score rows.  The text, Markdown
// and CSV forms only escape, mark and join these cells.
#ifndef VXCHECK_REPORT_TABLE_HPP
#define VXCHECK_REPORT_TABLE_HPP

#include <string>
#include <vector>

#include "grade.hpp"

namespace vxcheck {

struct TableCell {
    std::string text;
    // A failed verdict or the name of a row of scores: a form that can make
    // a cell stand out makes this one.
    bool marked = false;
};
using TableRow = std::vector<TableCell>;

// The header (run, target, started, score) and a row for each run.
std::vector<TableRow> runs_table(const Grade& grade);

// The header (case, points when weighted, each run's label) and a row for
// each case: its name, its points when weighted, each run's verdict.
std::vector<TableRow> cases_table(const Grade& grade);

// Rows under the cases: each run's passed cases of all, and each run's
// points of all.
TableRow passed_row(const Grade& grade, std::string name);
TableRow points_row(const Grade& grade, std::string name);

} // namespace vxcheck

#endif
