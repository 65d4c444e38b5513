/*
 * Joins the results of several runs into one matrix and scores each run. Command-line words become
 * arguments, the arguments become labelled runs read from files, and grade_runs merges those by
 * case name. The cells and scores it builds are indexed by the position of the run in the input,
 * so that order must hold throughout. The text and percentage helpers at the end work from the
 * finished scores.
 */
#include "grade.hpp"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include <fmt/format.h>

#include "results_json.hpp"
#include "setup_error.hpp"

namespace fs = std::filesystem;

namespace vxcheck {

namespace {

void check_labels(const std::vector<LabelledRun>& runs)
{
    if (runs.empty())
        throw SetupError("report: expected at least one results file");
    // insert reports false in `second` for a label already in the set.
    std::set<std::string> labels;
    for (const auto& run : runs)
        if (!labels.insert(run.label).second)
            throw SetupError(
                fmt::format("report: expected a label for each run, found \"{}\" twice "
                            "(give each its own as LABEL=FILE)",
                            run.label));
}

// A case that another run has and this one has not.
CaseResult absent(const std::string& name)
{
    CaseResult c;
    c.name = name;
    c.verdict = Verdict::not_run;
    c.message = "not in this run's results";
    return c;
}

std::string format_points(double points)
{
    return fmt::format("{:g}", points);
}

} // namespace

RunArgument parse_run_argument(const std::string& word)
{
    // "gcc=a.json" gives label "gcc" and file "a.json". The first '=' splits, so later ones stay
    // in the file name; a word that starts with '=' is taken whole as a file.
    const auto equals = word.find('=');
    // With an error code, a failed look-up counts as "not a file" instead of throwing.
    std::error_code ignored;
    if (equals == std::string::npos || equals == 0 || fs::is_regular_file(word, ignored))
        return {std::nullopt, word};
    return {word.substr(0, equals), word.substr(equals + 1)};
}

LabelledRun read_labelled_run(const RunArgument& argument)
{
    auto results = read_results_file(argument.file);
    auto label = argument.label ? *argument.label
                 : results.name ? *results.name
                                : fs::path(argument.file).stem().string();
    return {std::move(label), std::move(results)};
}

Grade grade_runs(std::vector<LabelledRun> runs, const std::optional<Weights>& weights)
{
    check_labels(runs);
    Grade grade;
    grade.weighted = weights.has_value();
    std::map<std::string, std::vector<std::optional<CaseResult>>> rows;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        for (auto& c : runs[r].results.cases) {
            // A run of several targets has a row for each case on each.
            const bool several = runs[r].results.target.find(',') != std::string::npos;
            // Adding the target keeps one case on two targets from falling into one row, as in
            // "sort [x86]" and "sort [arm]".
            auto& row = rows[several ? fmt::format("{} [{}]", c.name, c.target) : c.name];
            row.resize(runs.size());
            // A copy, so the run's own results stay whole for the report. If a row name comes
            // twice in one run, the later result stays.
            row[r] = c;
        }
    }
    grade.scores.resize(runs.size());
    // The map goes through its names in sorted order, which gives the matrix its order of cases.
    for (auto& [name, row] : rows) {
        row.resize(runs.size());
        // The weight is looked up by the row's name, with any target suffix. Without weights each
        // case is worth 1, so points equal counts.
        const double points = weights ? weights->points(name) : 1;
        std::vector<CaseResult> cells;
        for (std::size_t r = 0; r < runs.size(); ++r) {
            // A cell is added for every run, present or not, so each row can be indexed by run and
            // every run is scored over the same cases.
            cells.push_back(row[r] ? std::move(*row[r]) : absent(name));
            auto& score = grade.scores[r];
            ++score.cases;
            score.max_points += points;
            if (cells.back().verdict == Verdict::passed) {
                ++score.passed;
                score.points += points;
            }
        }
        grade.cases.push_back(name);
        grade.points.push_back(points);
        grade.cells.push_back(std::move(cells));
    }
    // Moved last, since the loops above still need the runs.
    grade.runs = std::move(runs);
    return grade;
}

std::string cell_text(const CaseResult& cell)
{
    return std::string(verdict_name(cell.verdict));
}

std::string score_text(const Score& score, bool weighted)
{
    auto text = fmt::format("{}/{}", score.passed, score.cases);
    if (weighted)
        text += fmt::format(", {}/{} points", format_points(score.points),
                            format_points(score.max_points));
    return text;
}

double score_percent(const Score& score)
{
    // 12.5 of 20 points gives 62.5. With no points to win the result is 0, which avoids dividing
    // by zero.
    return score.max_points > 0 ? 100 * score.points / score.max_points : 0;
}

} // namespace vxcheck
