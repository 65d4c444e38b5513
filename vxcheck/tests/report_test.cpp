// The grade report: five fixture runs joined into one matrix, and each of
// its forms read back.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "report/grade.hpp"
#include "report/weights.hpp"
#include "report/writers.hpp"
#include "setup_error.hpp"
#include "test_support.hpp"

namespace fs = std::filesystem;
using namespace vxcheck;
using namespace vxcheck::test;

namespace {

const fs::path fixtures = fs::path(VXCHECK_FIXTURES) / "report";

// alice by LABEL=FILE, bob by the file's name, carol, dave and erin by
// their runs' own --name (erin's file is run5.json).
std::vector<std::string> five_runs()
{
    // The order here is the column order of the grade, and the tests index by it: column 0 is
    // alice, 2 is carol, 3 is dave. Moving a word shifts the numbers expected below.
    return {"alice=" + (fixtures / "alice.json").string(), (fixtures / "bob.json").string(),
            (fixtures / "c.json").string(), (fixtures / "dave.json").string(),
            (fixtures / "run5.json").string()};
}

// Takes each word through parse_run_argument and read_labelled_run, then grades them together. The
// command tests compare vxcheck's output with the grade built here, so both must see the same
// words and the same weights file.
Grade five_graded(bool weighted)
{
    std::vector<LabelledRun> runs;
    for (const auto& word : five_runs())
        runs.push_back(read_labelled_run(parse_run_argument(word)));
    return grade_runs(std::move(runs),
                      weighted ? std::optional(read_weights_file(fixtures / "weights.txt"))
                               : std::nullopt);
}

// Finds the row of a case, which serves as an index into cells and points alike. The name must be
// one of the grade's cases: on a miss the check is recorded as a failure and the result is
// cases.size(), one past the last row.
std::size_t case_index(const Grade& grade, const std::string& name)
{
    const auto it = std::find(grade.cases.begin(), grade.cases.end(), name);
    // An ASSERT cannot stand here, because it returns without a value and this function has one to
    // return.
    EXPECT_NE(it, grade.cases.end()) << name;
    return static_cast<std::size_t>(it - grade.cases.begin());
}

TEST(Grade, MatrixOfCasesByRunsWithScores)
{
    // Cells are indexed by case first and run second, while scores go by run alone.
    const auto grade = five_graded(false);
    std::vector<std::string> labels;
    for (const auto& run : grade.runs)
        labels.push_back(run.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"alice", "bob", "carol", "dave", "erin"}));
    // Fatal, since front() and the lookups after it need the rows to be there.
    ASSERT_EQ(grade.cases.size(), 8u);
    EXPECT_EQ(grade.cases.front(), "basics/hello");
    // dave has no result for io/echo: shown as not run, counted as not passed
    const auto echo = case_index(grade, "io/echo");
    EXPECT_EQ(grade.cells[echo][3].message, "not in this run's results");
    EXPECT_EQ(cell_text(grade.cells[echo][3]), "not-run");
    // A case that built where it should not have is no pass: with io/echo it makes up the two
    // cases that dave is short of 8.
    EXPECT_EQ(cell_text(grade.cells[case_index(grade, "syntax/missing_semicolon")][3]), "built");
    // Passed and total for each run in column order. The total is 8 for dave too, although his
    // results lack a case, so leaving a case out cannot raise a score.
    const std::vector<std::pair<std::size_t, std::size_t>> passed_of_cases = {
        {8, 8}, {7, 8}, {6, 8}, {6, 8}, {6, 8}};
    for (std::size_t r = 0; r < grade.runs.size(); ++r) {
        SCOPED_TRACE(labels[r]);
        EXPECT_EQ(grade.scores[r].passed, passed_of_cases[r].first);
        EXPECT_EQ(grade.scores[r].cases, passed_of_cases[r].second);
    }
    // The flag chooses whether points are appended. 7 of 8 is 87.5 percent, which a double holds
    // exactly.
    EXPECT_EQ(score_text(grade.scores[1], false), "7/8");
    EXPECT_DOUBLE_EQ(score_percent(grade.scores[1]), 87.5);
}

TEST(Grade, WeightedScores)
{
    const auto grade = five_graded(true);
    EXPECT_TRUE(grade.weighted);
    // Points run parallel to the cases, one entry a row. The 3 and 2 checked here and 1 for each
    // of the other six rows add up to the 11 points of the full score.
    EXPECT_EQ(grade.points[case_index(grade, "big/sort")], 3);
    EXPECT_EQ(grade.points[case_index(grade, "syntax/missing_semicolon")], 2);
    EXPECT_EQ(grade.points[case_index(grade, "basics/sum")], 1);
    // carol timed out in big/sort (3) and crashed in crash/null (1) of 11
    EXPECT_EQ(score_text(grade.scores[2], true), "6/8, 7/11 points");
    // dave lost io/echo (1) and syntax/missing_semicolon (2), so 11 - 3 = 8. He passed as many
    // cases as carol, and only the weights tell them apart.
    EXPECT_EQ(score_text(grade.scores[3], true), "6/8, 8/11 points");
}

TEST(Grade, ARunOfSeveralTargetsHasARowForEachCaseOnEach)
{
    RunResults run;
    // The targets of one run are joined by a comma, and each case names its own. The row names
    // carry the target in brackets, since the case name alone would be the same for both.
    run.target = "amd64,riscv64";
    CaseResult a;
    a.name = "a";
    a.target = "amd64";
    // The copy keeps the name and changes only target and verdict. The verdict of the first case
    // is left at its default, which counts as passed, hence the score of 1/2.
    CaseResult b = a;
    b.target = "riscv64";
    b.verdict = Verdict::crashed;
    run.cases = {a, b};
    const auto grade = grade_runs({{"x", run}}, std::nullopt);
    EXPECT_EQ(grade.cases, (std::vector<std::string>{"a [amd64]", "a [riscv64]"}));
    EXPECT_EQ(grade.cells[1][0].verdict, Verdict::crashed);
    EXPECT_EQ(score_text(grade.scores[0], false), "1/2");
}

TEST(Grade, LabelsFromTheWords)
{
    TempDir dir;
    const auto odd = dir.path() / "a=b.json";
    // The file has to exist before the word is parsed, because that is what tells it from
    // LABEL=FILE. Split at the equals sign, the word would give a label ending in "/a" and the
    // file "b.json".
    write_file(odd, read_file(fixtures / "bob.json"));
    // Each word with the label and file expected of it. With nothing before the equals sign there
    // is no label, and the whole word stays the file name.
    const std::vector<std::pair<std::string, RunArgument>> table = {
        {"x.json", {std::nullopt, "x.json"}},
        {"lab=dir/x.json", {"lab", "dir/x.json"}},
        {"=x.json", {std::nullopt, "=x.json"}},
        {odd.string(), {std::nullopt, odd.string()}}, // an existing file is a file
    };
    for (const auto& [word, expected] : table) {
        SCOPED_TRACE(word);
        const auto argument = parse_run_argument(word);
        EXPECT_EQ(argument.label, expected.label);
        EXPECT_EQ(argument.file, expected.file);
    }
    // With no label in the word, the label comes from the file name without its directory and its
    // .json ending.
    EXPECT_EQ(read_labelled_run(parse_run_argument(odd.string())).label, "a=b");
}

TEST(Grade, TwoRunsOfOneLabelAreRefused)
{
    const auto bob = read_labelled_run({std::nullopt, (fixtures / "bob.json").string()});
    // Two runs with one label would give two columns that cannot be told apart, and no runs at all
    // give no matrix. Both are refused as setup errors.
    EXPECT_THROW(grade_runs({bob, bob}, std::nullopt), SetupError);
    EXPECT_THROW(grade_runs({}, std::nullopt), SetupError);
    try {
        // EXPECT_THROW checks only the type, so the call is made again to read the message. Should
        // it not throw, the check above has already failed.
        grade_runs({bob, bob}, std::nullopt);
    }
    catch (const SetupError& e) {
        EXPECT_EQ(
            std::string(e.what()),
            "report: expected a label for each run, found \"bob\" twice (give each its own as LABEL=FILE)");
    }
}

TEST(Weights, LastMatchingLineCounts)
{
    // The text also covers the layout that is accepted: a comment, an empty line, two spaces or a
    // tab as the separator, and a line ending in CR LF.
    const auto weights = parse_weights("# comment\n\n*  2\nbig/*\t5\nbig/exact 0.5\r\n", "w.txt");
    // big/exact matches all three patterns and takes the last, 0.5, while big/exact2 matches the
    // first two and takes 5. deep/big/x gets 2: a pattern must match from the start of the name,
    // and the star alone also matches across slashes.
    const std::vector<std::pair<const char*, double>> table = {
        {"small", 2}, {"big/one", 5}, {"big/exact", 0.5}, {"big/exact2", 5}, {"deep/big/x", 2}};
    for (const auto& [name, points] : table)
        EXPECT_EQ(weights.points(name), points) << name;
    // A case that no line matches is worth 1 point.
    EXPECT_EQ(parse_weights("", "w.txt").points("any"), 1);
}

TEST(Weights, BadLinesAreNamed)
{
    // Each text has one bad line, and the message gives its number counted from 1 and quotes it.
    // Refused are a missing field, a negative number, letters after the number, and infinity,
    // which number parsers often accept.
    const std::vector<std::pair<const char*, const char*>> table = {
        {"a 1\nnopoints\n",
         "w.txt:2: expected PATTERN POINTS (points a number of at least 0), found \"nopoints\""},
        {"a -1\n",
         "w.txt:1: expected PATTERN POINTS (points a number of at least 0), found \"a -1\""},
        {"a 1x\n",
         "w.txt:1: expected PATTERN POINTS (points a number of at least 0), found \"a 1x\""},
        {"7\n", "w.txt:1: expected PATTERN POINTS (points a number of at least 0), found \"7\""},
        {"a inf\n",
         "w.txt:1: expected PATTERN POINTS (points a number of at least 0), found \"a inf\""},
    };
    for (const auto& [text, message] : table) {
        SCOPED_TRACE(text);
        try {
            parse_weights(text, "w.txt");
            // Reached only when the text was accepted, which would otherwise let the row pass
            // unchecked.
            ADD_FAILURE() << "accepted";
        }
        catch (const SetupError& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
}

// A small grade with awkward names, for the writers' escaping.
Grade awkward()
{
    RunResults run;
    run.target = "amd64";
    CaseResult c;
    // The comma and the quotes are special in CSV, and the pipe ends a cell in Markdown. The label
    // below has a pipe too, so that the header is tested as well as the rows.
    c.name = "a,\"b\"|c";
    c.verdict = Verdict::wrong_output;
    c.message = "first <difference> & \"more\"";
    run.cases = {c};
    return grade_runs({{"x|y", run}}, std::nullopt);
}

TEST(ReportForms, CsvQuotesAndScoreRows)
{
    // The name is quoted with its inner quotes doubled, while x|y stays bare because a pipe means
    // nothing in CSV. Rows end in CR LF, the last one included.
    EXPECT_EQ(report_csv(awkward()),
              "case,x|y\r\n\"a,\"\"b\"\"|c\",wrong-output\r\npassed,0/1\r\n");
    const auto weighted = report_csv(five_graded(true));
    EXPECT_EQ(weighted.substr(0, weighted.find("\r\n")), "case,points,alice,bob,carol,dave,erin");
    // The line ends on both sides make this match a whole row and not a part of a longer one.
    EXPECT_NE(weighted.find("\r\nio/echo,1,passed,passed,passed,not-run,passed\r\n"),
              std::string::npos);
    // The points column is left empty in the totals row, so that each run's total still stands
    // under its label.
    EXPECT_NE(weighted.find("\r\npoints,,11/11,10/11,7/11,8/11,9/11\r\n"), std::string::npos)
        << weighted;
}

TEST(ReportForms, MarkdownEscapesCells)
{
    // Only the pipe is escaped here: the comma and the quotes of the name come through as they
    // are.
    const auto md = report_markdown(awkward());
    EXPECT_NE(md.find("| x\\|y |"), std::string::npos) << md;
    EXPECT_NE(md.find("| a,\"b\"\\|c | **wrong-output** |"), std::string::npos) << md;
    const auto five = report_markdown(five_graded(false));
    EXPECT_NE(five.find("| erin | riscv64 | 2026-12-20T14:00:00Z | 6/8 (75.0%) |"),
              std::string::npos)
        << five;
    EXPECT_NE(five.find("| **score** | 8/8 | 7/8 | 6/8 | 6/8 | 6/8 |"), std::string::npos) << five;
}

TEST(ReportForms, JsonForScripts)
{
    // Parsed and read with at(), which throws on a missing key or index, so a renamed field fails
    // the test. Runs and cases are arrays in the order of the grade, and cells follow the order of
    // the runs.
    const auto j = nlohmann::json::parse(report_json(five_graded(true)));
    EXPECT_TRUE(j.at("weighted"));
    ASSERT_EQ(j.at("runs").size(), 5u);
    EXPECT_EQ(j.at("runs").at(4).at("label"), "erin");
    EXPECT_EQ(j.at("runs").at(2).at("passed"), 6);
    EXPECT_EQ(j.at("runs").at(2).at("points"), 7);
    EXPECT_EQ(j.at("runs").at(2).at("max_points"), 11);
    const auto& echo = j.at("cases").at(4);
    EXPECT_EQ(echo.at("name"), "io/echo");
    EXPECT_EQ(echo.at("cells").at(3).at("verdict"), "not-run");
    EXPECT_EQ(echo.at("cells").at(3).at("message"), "not in this run's results");
    EXPECT_EQ(j.at("cases").at(2).at("cells").at(0).at("report_us"), 182000);
}

TEST(ReportForms, TextTable)
{
    const auto text = report_text(five_graded(false));
    // Columns are as wide as their longest entry plus two spaces: bob is padded to the five
    // letters of alice and carol, so four spaces follow it.
    EXPECT_NE(text.find("bob    riscv64  2026-12-20T10:40:00Z  7/8 (87.5%)\n"), std::string::npos)
        << text;
    EXPECT_NE(
        text.find("io/echo                   passed  passed        passed     not-run  passed\n"),
        std::string::npos)
        << text;
}

// The page read by an XML parser: every cell that did not pass leads to its message,
// and the legend names every verdict.
TEST(ReportForms, HtmlLinksEachFailureToItsMessage)
{
    const auto grade = five_graded(true);
    const auto html = report_html(grade);
    // The first "http" in the page must be the SVG namespace, which is a name and nothing that a
    // browser loads.
    EXPECT_EQ(html.find("http"), html.find("http://www.w3.org/2000/svg")) << "nothing fetched";
    EXPECT_EQ(html.find("<script"), std::string::npos);
    pugi::xml_document doc;
    // Stricter than a browser: the page must be well-formed XML, or none of the queries below
    // could be trusted to find their nodes.
    ASSERT_TRUE(doc.load_string(html.c_str())) << html;
    // Targets of the links by their id. The nodes are handles into doc, which has to outlive the
    // map.
    std::map<std::string, pugi::xml_node> by_id;
    for (const auto& node : doc.select_nodes("//*[@id]"))
        by_id[node.node().attribute("id").value()] = node.node();
    std::size_t links = 0;
    for (const auto& row : doc.select_nodes("//tr[@class='case']")) {
        const std::string name = row.node().child("th").text().get();
        for (const auto& cell : row.node().children("td")) {
            if (!std::string(cell.attribute("class").value()).starts_with("r"))
                continue; // the points
            // A linked cell has its text inside the anchor and a plain one directly in the td.
            // child_value gives an empty string when there is no anchor, so its first character
            // decides.
            const std::string text =
                cell.child_value("a")[0] ? cell.child_value("a") : cell.text().get();
            // failures, and the case dave's run has no result for
            const auto link = cell.child("a");
            // Checked both ways: a cell that did not pass must have a link, and one that passed
            // must have none.
            EXPECT_EQ(static_cast<bool>(link), text != "passed") << name << ": " << text;
            if (!link)
                continue;
            ++links;
            const std::string href = link.attribute("href").value();
            // The leading # is cut off to get the id. Fatal, because at() below would throw on an
            // id that is not in the page.
            ASSERT_TRUE(href.starts_with("#") && by_id.contains(href.substr(1))) << href;
            const auto message = by_id.at(href.substr(1));
            EXPECT_NE(std::string(message.child_value("h3")).find(name), std::string::npos);
            EXPECT_FALSE(std::string(message.child_value("pre")).empty());
        }
    }
    // From the scores, the runs miss 0, 1, 2, 2 and 2 cases, 7 together. The count also fails the
    // test if the queries matched no rows and the loops checked nothing.
    EXPECT_EQ(links, 7u);
    EXPECT_NE(html.find("13 &lt; 21 &amp; 34"), std::string::npos);
    std::set<std::string> legend;
    for (const auto& entry : doc.select_nodes("//li[@class='legend-entry']/b"))
        legend.insert(entry.node().text().get());
    for (const auto& kind : verdict_kinds())
        EXPECT_TRUE(legend.contains(std::string(kind.name))) << kind.name;
    // the chart of timer totals: a bar per run for each timed case
    EXPECT_EQ(doc.select_nodes("//*[local-name()='svg']//*[local-name()='rect']").size(), 8u);
}

TEST(ReportCommand, EveryFormFromOneCommand)
{
    TempDir dir;
    auto args = std::vector<std::string>{"report"};
    const auto runs = five_runs();
    args.insert(args.end(), runs.begin(), runs.end());
    // Each word is both the option's name and the ending of the file it writes.
    for (const auto* form : {"markdown", "csv", "html", "json"})
        args.insert(args.end(),
                    {std::string("--") + form, (dir.path() / (std::string("r.") + form)).string()});
    args.insert(args.end(), {"--weights", (fixtures / "weights.txt").string()});
    const auto outcome = run_vxcheck(args);
    EXPECT_EQ(outcome.exit_status, 0) << outcome.err;
    // The expected texts come from the same writers, so this test checks that the command passes
    // runs, labels and weights through, not how the forms look.
    EXPECT_EQ(outcome.out, report_text(five_graded(true)));
    EXPECT_EQ(read_file(dir.path() / "r.html"), report_html(five_graded(true)));
    EXPECT_EQ(read_file(dir.path() / "r.csv"), report_csv(five_graded(true)));
    EXPECT_EQ(read_file(dir.path() / "r.markdown"), report_markdown(five_graded(true)));
    EXPECT_EQ(read_file(dir.path() / "r.json"), report_json(five_graded(true)));
}

TEST(ReportCommand, ErrorsAreOneLineAndStatusTwo)
{
    TempDir dir;
    write_file(dir.path() / "bad.txt", "big/* many\n");
    const auto bob = (fixtures / "bob.json").string();
    // Arguments and the whole of standard error expected from them: a missing argument, a label
    // used twice, a run that is not there, a bad weights line, and an output file in a directory
    // that does not exist.
    const std::vector<std::pair<std::vector<std::string>, std::string>> table = {
        {{"report"}, "vxcheck report: results is required\n"},
        {{"report", bob, bob},
         "vxcheck: report: expected a label for each run, found \"bob\" twice "
         "(give each its own as LABEL=FILE)\n"},
        {{"report", "x=" + (dir.path() / "none.json").string()},
         "vxcheck: " + (dir.path() / "none.json").string() + ": cannot be read\n"},
        {{"report", bob, "--weights", (dir.path() / "bad.txt").string()},
         "vxcheck: " + (dir.path() / "bad.txt").string() +
             ":1: expected PATTERN POINTS (points a number of at least 0), found \"big/* many\"\n"},
        {{"report", bob, "--html", (dir.path() / "no" / "such" / "r.html").string()},
         "vxcheck: " + (dir.path() / "no" / "such" / "r.html").string() +
             ": cannot write: No such file or directory\n"},
    };
    for (const auto& [args, message] : table) {
        SCOPED_TRACE(message);
        const auto outcome = run_vxcheck(args);
        EXPECT_EQ(outcome.exit_status, 2);
        EXPECT_EQ(outcome.err, message);
    }
}

} // namespace
