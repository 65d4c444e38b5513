/*
 * Checks the exact text shown while cases run and in the closing summary. Progress writes into a
 * string stream that is compared whole, so the order of the calls and each control byte count. Its
 * second argument tells a terminal, where one status line is rewritten in place, from a pipe,
 * which gets plain lines. Times are passed in as numbers, so no test depends on a clock.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "progress.hpp"

using namespace vxcheck;

namespace {

CaseResult result(const std::string& name, Verdict verdict, double wall_s, std::string message = "")
{
    CaseResult r;
    r.name = name;
    r.verdict = verdict;
    r.wall_s = wall_s;
    r.message = std::move(message);
    return r;
}

TEST(Progress, LineWithAnEstimate)
{
    // The fields are done, total, passed, failed and seconds so far. Ten cases in 5.0 s make 0.5 s
    // each, so the 30 left need about 15.0 s.
    EXPECT_EQ(progress_line({10, 40, 9, 1, 5.0}),
              "[10/40] 9 passed, 1 failed, 5.0 s, about 15.0 s left");
    // No case is done, so there is no pace to estimate from.
    EXPECT_EQ(progress_line({0, 40, 0, 0, 0.0}), "[0/40] 0 passed, 0 failed, 0.0 s");
    // Nothing is left to estimate. 8.25 is exact in binary, and the tie goes to the even digit,
    // 8.2.
    EXPECT_EQ(progress_line({40, 40, 40, 0, 8.25}), "[40/40] 40 passed, 0 failed, 8.2 s");
}

TEST(Progress, CaseLines)
{
    // 0.0125 is stored slightly above its decimal value and so rounds up.
    EXPECT_EQ(case_line(result("a/b", Verdict::passed, 0.0125)), "PASS: a/b (0.013 s)");
    EXPECT_EQ(case_line(result("c", Verdict::timed_out, 10)), "FAIL: c: timed-out (10.000 s)");
    // case_report indents each line of the message and ends with a newline, which case_line leaves
    // out.
    EXPECT_EQ(case_report(result("c", Verdict::wrong_output, 0, "first\nsecond")),
              "FAIL: c: wrong-output (0.000 s)\n  first\n  second\n");
}

TEST(Progress, OneLinePerCaseInAPipe)
{
    std::ostringstream out;
    Progress progress(out, false, Verbosity::normal, 2);
    // The last argument is the time since the run began, apart from the case's own; only the
    // status line shows it.
    progress.finished(result("a", Verdict::passed, 0.5), 0.5);
    progress.finished(result("b", Verdict::crashed, 0.25, "killed by SIGSEGV"), 1.0);
    progress.end();
    EXPECT_EQ(out.str(), "PASS: a (0.500 s)\nFAIL: b: crashed (0.250 s)\n  killed by SIGSEGV\n");
}

TEST(Progress, QuietShowsOnlyFailures)
{
    std::ostringstream out;
    // Quiet wins over the terminal: no status line and no control codes.
    Progress progress(out, true, Verbosity::quiet, 2);
    progress.finished(result("a", Verdict::passed, 0.5), 0.5);
    progress.finished(result("b", Verdict::crashed, 0.25), 1.0);
    progress.end();
    EXPECT_EQ(out.str(), "FAIL: b: crashed (0.250 s)\n");
}

TEST(Progress, TerminalLineRewrittenInPlace)
{
    std::ostringstream out;
    Progress progress(out, true, Verbosity::normal, 2);
    progress.finished(result("a", Verdict::passed, 0.5), 0.5);
    progress.finished(result("b", Verdict::crashed, 0.25), 1.0);
    progress.end();
    // "\r\033[K" goes back to the line's start and clears it. After a failure the status line
    // follows without it, as the cursor is already on a new line. end() clears the last status
    // line.
    EXPECT_EQ(out.str(), "\r\033[K[1/2] 1 passed, 0 failed, 0.5 s, about 0.5 s left"
                         "\r\033[KFAIL: b: crashed (0.250 s)\n[2/2] 1 passed, 1 failed, 1.0 s"
                         "\r\033[K");
}

TEST(Progress, TimeGoesOnWhileCasesRun)
{
    std::ostringstream terminal;
    Progress live(terminal, true, Verbosity::normal, 3);
    live.tick(0.5);
    live.finished(result("a", Verdict::passed, 1.0), 1.0);
    // The estimate grows while nothing finishes: one case in 4.0 s leaves two for 8.0 s.
    live.tick(4.0);
    EXPECT_EQ(terminal.str(), "\r\033[K[0/3] 0 passed, 0 failed, 0.5 s"
                              "\r\033[K[1/3] 1 passed, 0 failed, 1.0 s, about 2.0 s left"
                              "\r\033[K[1/3] 1 passed, 0 failed, 4.0 s, about 8.0 s left");
    std::ostringstream pipe;
    Progress logged(pipe, false, Verbosity::normal, 3);
    // In a pipe a tick writes nothing, so a log does not fill with status lines.
    logged.tick(0.5);
    EXPECT_EQ(pipe.str(), "");
}

TEST(Progress, TheLineNamesTheCasesStillRunningLongestFirst)
{
    std::ostringstream terminal;
    Progress live(terminal, true, Verbosity::normal, 6);
    // started writes nothing itself. The last argument is the start time, so at 2.0 "quick" has
    // run for 1.0 s. Once finished it leaves the list, and 2.5 s for one case gives 12.5 s for the
    // other five.
    live.started("hangs", "amd64", 0.0);
    live.started("quick", "amd64", 1.0);
    live.tick(2.0);
    live.finished(result("quick", Verdict::passed, 1.5), 2.5);
    EXPECT_EQ(terminal.str(),
              "\r\033[K[0/6] 0 passed, 0 failed, 2.0 s; running: hangs 2.0 s, quick 1.0 s"
              "\r\033[K[1/6] 1 passed, 0 failed, 2.5 s, about 12.5 s left; running: hangs 2.5 s");
    // Three names are shown and the rest counted: 5 - 3 = 2 more. A start at 1 with 10.0 s gone
    // gives 9.0 s.
    EXPECT_EQ(
        progress_line({0, 6, 0, 0, 10.0},
                      {{"a", 1}, {"b\n\x1b[2J", 2}, {"c", 3}, {"d", 4}, {"e", 5}}),
        "[0/6] 0 passed, 0 failed, 10.0 s; running: a 9.0 s, b\\x0a\\x1b[2J 8.0 s, c 7.0 s and 2 more");
}

TEST(Progress, NamesAreSpelledSoThatTheyForgeNoLine)
{
    // A raw newline here would start a line that looks like a pass.
    EXPECT_EQ(case_line(result("x\nPASS: forged", Verdict::crashed, 0)),
              "FAIL: x\\x0aPASS: forged: crashed (0.000 s)");
    // The backslash is doubled, so that a name holding the characters \x0a differs from one
    // holding a newline.
    EXPECT_EQ(case_line(result("\x1b]0;title\x07\xff\\", Verdict::passed, 0)),
              "PASS: \\x1b]0;title\\x07\\xff\\\\ (0.000 s)");
    const auto text = summary({result("a\rb", Verdict::passed, 1)}, 1, 1);
    EXPECT_NE(text.find("  a\\x0db\n"), std::string::npos) << text;
}

TEST(Progress, NotRunIsCountedApartFromTheFailures)
{
    std::vector<CaseResult> cases = {
        result("a", Verdict::passed, 0.1), result("b", Verdict::crashed, 0.2),
        result("c", Verdict::not_run, 0), result("d", Verdict::not_run, 0)};
    // Cases not run take no row among the slowest either, so a limit of 5 gives two rows.
    EXPECT_EQ(summary(cases, 1.0, 5),
              "4 cases: 1 passed, 1 failed (1 crashed), 2 not-run, in 1.00 s\n"
              "slowest:\n"
              "     0.200 s  b\n"
              "     0.100 s  a\n");
}

TEST(Progress, VerboseShowsPassesOnATerminalToo)
{
    std::ostringstream out;
    Progress progress(out, true, Verbosity::verbose, 1);
    progress.finished(result("a", Verdict::passed, 0.5), 0.5);
    progress.end();
    // At normal verbosity a pass only changes the counts; here it also gets a line of its own
    // above the status line.
    EXPECT_EQ(out.str(), "\r\033[KPASS: a (0.500 s)\n[1/1] 1 passed, 0 failed, 0.5 s\r\033[K");
}

TEST(Progress, SummaryWithTheSlowest)
{
    std::vector<CaseResult> cases = {
        result("fast", Verdict::passed, 0.1), result("slow", Verdict::passed, 2.0),
        result("bad", Verdict::wrong_output, 0.5), result("worse", Verdict::crashed, 0.2)};
    // In microseconds: 1500000 shows as 1.500000 s, and only on the row of this case.
    cases[1].report_us = 1500000;
    // Rows go by wall time, longest first, and stop at 2, which drops "worse" and "fast". The
    // kinds of failure do not follow the order of the cases: "bad" comes first, yet crashed is
    // named first.
    EXPECT_EQ(summary(cases, 3.0, 2),
              "4 cases: 2 passed, 2 failed (1 crashed, 1 wrong-output), in 3.00 s\n"
              "slowest:\n"
              "     2.000 s  slow  (timer TOTAL 1.500000 s)\n"
              "     0.500 s  bad\n");
    // Without cases the "slowest:" heading goes too.
    EXPECT_EQ(summary({}, 0.0, 5), "0 cases: 0 passed, 0 failed, in 0.00 s\n");
}

// In a run of several targets one case is several results, which only
// their targets tell apart.
TEST(Progress, SlowestOfSeveralTargetsNameTheTarget)
{
    // Takes the result by value, so each call labels a copy of its own.
    auto on = [](CaseResult r, const char* target) {
        r.target = target;
        return r;
    };
    const std::vector<CaseResult> cases = {on(result("sort", Verdict::passed, 2.0), "riscv64"),
                                           on(result("sort", Verdict::passed, 0.1), "amd64"),
                                           on(result("a\nb", Verdict::crashed, 0.5), "arm64")};
    // The last argument adds the target to each row, and the name before it is still escaped.
    EXPECT_EQ(summary(cases, 3.0, 3, true), "3 cases: 2 passed, 1 failed (1 crashed), in 3.00 s\n"
                                            "slowest:\n"
                                            "     2.000 s  sort [riscv64]\n"
                                            "     0.500 s  a\\x0ab [arm64]\n"
                                            "     0.100 s  sort [amd64]\n");
    // Without it the row is the bare name, here cut to the single slowest.
    EXPECT_EQ(summary(cases, 3.0, 1, false), "3 cases: 2 passed, 1 failed (1 crashed), in 3.00 s\n"
                                             "slowest:\n"
                                             "     2.000 s  sort\n");
}

} // namespace
