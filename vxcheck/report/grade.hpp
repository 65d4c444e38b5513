// Several runs of one suite (students, compilers, versions, targets)
// joined into one matrix of cases by runs, with a score for each run.
#ifndef VXCHECK_REPORT_GRADE_HPP
#define VXCHECK_REPORT_GRADE_HPP

#include <optional>
#include <string>
#include <vector>

#include "results.hpp"
#include "weights.hpp"

namespace vxcheck {

struct LabelledRun {
    std::string label;
    RunResults results;
};

// A run's label from a command-line word: LABEL=FILE, else the run's own
// --name, else the file's name without its extension.  A word that names
// an existing file is a file, whatever it holds.
struct RunArgument {
    std::optional<std::string> label;
    std::string file;
};
RunArgument parse_run_argument(const std::string& word);
// Reads the file; throws SetupError.
LabelledRun read_labelled_run(const RunArgument& argument);

struct Score {
    std::size_t passed = 0;
    std::size_t cases = 0; // every case of the matrix: one a run lacks counts as not passed
    double points = 0;     // of the passed cases
    double max_points = 0;
};

struct Grade {
    std::vector<LabelledRun> runs;
    std::vector<std::string> cases; // every case of any run, sorted
    std::vector<double> points;     // of each case
    bool weighted = false;
    // cells[case][run]: the run's result for the case; not-run when the
    // run's results have none for it.
    std::vector<std::vector<CaseResult>> cells;
    std::vector<Score> scores; // of each run
};

// Throws SetupError when no run is given or two runs share a label.
Grade grade_runs(std::vector<LabelledRun> runs, const std::optional<Weights>& weights);

// What a cell shows: its verdict's name.
std::string cell_text(const CaseResult& cell);

// "7/10" or, weighted, "7/10, 12.5/20 points".
std::string score_text(const Score& score, bool weighted);

// A run's score as a percentage of its points (of its cases when unweighted).
double score_percent(const Score& score);

} // namespace vxcheck

#endif
