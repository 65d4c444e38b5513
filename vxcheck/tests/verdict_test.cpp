/*
 * Feeds judge with hand-made process outcomes, so no process is started, and checks the verdict,
 * the exact message and the recorded figures. The table covers the choice between verdicts, and
 * the later tests cover the figures and the two options that change how output is compared or
 * shown.
 */
#include <gtest/gtest.h>

#include "verdict.hpp"

using namespace vxcheck;

namespace {

// An outcome with an exit status and no signal, limit or start error, which is what makes judge go
// on to compare output. The default error text is a valid report with a total of zero.
ProcessOutcome exited(int status, std::string out, std::string err = "TOTAL: 0H-0M-0S-0us\n")
{
    ProcessOutcome o;
    o.exit_status = status;
    o.out = std::move(out);
    o.err = std::move(err);
    return o;
}

TEST(Judge, VerdictOfEachOutcome)
{
    // Each of these four sets a single field, so that it reaches one branch of judge. None has an
    // exit status, which those branches must not need.
    ProcessOutcome killed;
    killed.signal = SIGSEGV;
    ProcessOutcome late;
    late.timed_out = true;
    ProcessOutcome flood;
    flood.output_too_large = true;
    ProcessOutcome unstarted;
    unstarted.spawn_error = "cannot start x: No such file or directory";
    struct Row {
        const char* what;
        ProcessOutcome outcome;
        const char* expected_output;
        int expected_status;
        Verdict verdict;
        std::string message;
    };
    // Output is judged before status: in "both wrong", status 2 against 0 does not change the
    // verdict, but is added to the end of the message.
    const std::vector<Row> table = {
        {"same output and status", exited(0, "ok\n"), "ok\n", 0, Verdict::passed, ""},
        {"expected status", exited(3, "ok\n"), "ok\n", 3, Verdict::passed, ""},
        {"other status", exited(1, "ok\n"), "ok\n", 0, Verdict::wrong_status,
         "exit status 1, expected 0"},
        {"other output", exited(0, "no\n"), "ok\n", 0, Verdict::wrong_output,
         "first difference at line 1, column 1 (byte offset 0):\n"
         "  expected line 1: \"ok\"\n  actual   line 1: \"no\""},
        {"both wrong", exited(2, "no\n"), "ok\n", 0, Verdict::wrong_output,
         "first difference at line 1, column 1 (byte offset 0):\n"
         "  expected line 1: \"ok\"\n  actual   line 1: \"no\"\n  and exit status 2, expected 0"},
        {"signal", killed, "", 0, Verdict::crashed, "killed by SIGSEGV"},
        {"timeout", late, "", 0, Verdict::timed_out,
         "no end within 2.5 s; its process group was killed"},
        {"flood", flood, "", 0, Verdict::output_too_large,
         "more than 100 bytes on standard output or error; its process group was killed"},
        {"not started", unstarted, "", 0, Verdict::crashed,
         "cannot start x: No such file or directory"},
    };
    // The 2.5 and the 100 are the timeout and the output limit, and serve only for the wording of
    // messages here: the flood row holds no output at all, as judge goes by the flag and does not
    // count bytes.
    const JudgeOptions options{false, false, 2.5, 100};
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        const Expectation expected{row.expected_output, row.expected_status};
        const auto r = judge("case", expected, row.outcome, options);
        EXPECT_EQ(r.verdict, row.verdict);
        EXPECT_EQ(r.message, row.message);
        EXPECT_EQ(r.name, "case");
        EXPECT_EQ(r.expected_status, row.expected_status);
    }
}

TEST(Judge, RecordsTimesSizesAndReport)
{
    // One second and 500000 us make the 1500000 expected below. The sizes count bytes with the
    // newline: 5 for the output, 25 for the report line.
    auto outcome = exited(0, "12345", "TOTAL: 0H-0M-1S-500000us\n");
    outcome.wall_s = 0.25;
    outcome.cpu_s = 0.125;
    const auto r = judge("c", {"12345", 0}, outcome, {});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.report_us, 1500000);
    EXPECT_EQ(r.wall_s, 0.25);
    EXPECT_EQ(r.cpu_s, 0.125);
    EXPECT_EQ(r.stdout_bytes, 5u);
    EXPECT_EQ(r.stderr_bytes, 25u);
    // A killed process has a signal name and no exit status, rather than a status of 0.
    ProcessOutcome killed;
    killed.signal = SIGABRT;
    EXPECT_EQ(judge("c", {}, killed, {}).signal, "SIGABRT");
    EXPECT_EQ(judge("c", {}, killed, {}).status, std::nullopt);
}

TEST(Judge, StatusInOutputComparesWithAFinalNewline)
{
    JudgeOptions options;
    // With the option on, an output of "5" is compared as "5\n" and passes, while an empty output
    // stays empty. With it off, the same "5" differs from "5\n".
    options.status_in_output = true;
    EXPECT_EQ(judge("c", {"5\n", 3}, exited(3, "5"), options).verdict, Verdict::passed);
    EXPECT_EQ(judge("c", {"", 7}, exited(7, ""), options).verdict, Verdict::passed);
    options.status_in_output = false;
    EXPECT_EQ(judge("c", {"5\n", 3}, exited(3, "5"), options).verdict, Verdict::wrong_output);
}

TEST(Judge, FullDiffOnRequest)
{
    JudgeOptions options;
    options.full_diff = true;
    // The diff follows the short description in the message, so the test searches for it instead
    // of comparing the whole text. Line "a" is context, and "b" gives way to "c".
    const auto r = judge("c", {"a\nb\n", 0}, exited(0, "a\nc\n"), options);
    EXPECT_NE(r.message.find("@@ -1,2 +1,2 @@\n \"a\"\n-\"b\"\n+\"c\"\n"), std::string::npos)
        << r.message;
}

} // namespace
