// TAP as cases finish, read back by prove.
#include <gtest/gtest.h>

#include <sstream>

#include "tap.hpp"
#include "test_support.hpp"
#include "target/toolchain.hpp"

namespace fs = std::filesystem;
using namespace vxcheck;
using namespace vxcheck::test;

namespace {

// The target is fixed, and the writer shows it twice: in brackets after the name and in the
// diagnostics of a failure.
CaseResult result(const std::string& name, Verdict verdict, std::string message = "")
{
    CaseResult r;
    r.name = name;
    r.target = "riscv64";
    r.verdict = verdict;
    r.message = std::move(message);
    return r;
}

TEST(Tap, PointsWithDiagnostics)
{
    // The three verdicts give the three forms of a point: a bare ok, a not ok with a YAML block,
    // and an ok with a SKIP directive. The # in the first name must come out escaped, since a bare
    // one would start a directive.
    std::ostringstream out;
    TapWriter tap(out);
    tap.begin(3, true);
    tap.finished(result("a#1", Verdict::passed), 0);
    // The message tests the literal block: its lines gain four spaces, so the one already indented
    // by two ends up with six. Quotes and the backslash stay as they are, and only the control
    // character is rewritten.
    tap.finished(result("b", Verdict::wrong_output, "first difference\n  \"x\\t\"\n\x01"), 0);
    tap.finished(result("c", Verdict::not_run, "no program for riscv64"), 0);
    tap.end();
    EXPECT_EQ(out.str(),
              "TAP version 13\n1..3\n"
              "ok 1 - a\\#1 [riscv64]\n"
              "not ok 2 - b [riscv64]\n  ---\n  verdict: wrong-output\n  target: riscv64\n"
              "  message: |\n    first difference\n      \"x\\t\"\n    \\x01\n  ...\n"
              "ok 3 - c [riscv64] # SKIP no program for riscv64\n");
}

// prove judges a run's TAP as the run's exit status does.
TEST(Tap, ProveReadsARun)
{
    const auto prove = find_in_path("prove");
    if (!prove)
        GTEST_SKIP() << "prove is not installed (apt-get install perl)";
    TempDir dir;
    const auto suite = copy_fixture("verdicts", dir.path());
    struct Row {
        const char* filter;
        int vxcheck_status;
        int prove_status;
    };
    for (const auto& row :
         {Row{"^(sum|nul|sub/timer)$", 0, 0}, Row{"^(sum|crash|wrong_output)$", 1, 1}}) {
        SCOPED_TRACE(row.filter);
        const auto tap = dir.path() / "run.tap";
        // With "-" the TAP takes standard output, so the summary has to move away or it would end
        // up in what prove reads.
        const auto run = run_vxcheck(
            {"--vxlib", VXCHECK_HOST_VXLIB, suite.string(), "--filter", row.filter, "--tap", "-"});
        EXPECT_EQ(run.exit_status, row.vxcheck_status) << run.err;
        EXPECT_TRUE(run.out.starts_with("TAP version 13\n1..3\n")) << run.out;
        EXPECT_NE(run.err.find("3 cases: "), std::string::npos)
            << "the summary goes to standard error";
        write_file(tap, run.out);
        ProcessRequest request;
        // prove runs "cat run.tap" as if it were a test program. cat itself exits with 0, so the
        // result rests on the TAP alone.
        request.argv = {prove->string(), "-v", "-e", "cat", tap.string()};
        request.environment = full_environment();
        const auto read = run_process(request);
        EXPECT_EQ(read.exit_status, row.prove_status) << read.out << read.err;
        // In the second row sum passes while crash and wrong_output fail, hence 2 of 3.
        EXPECT_NE(read.out.find(row.prove_status == 0 ? "Result: PASS" : "Failed 2/3 subtests"),
                  std::string::npos)
            << read.out;
    }
}

TEST(Tap, IntoAFile)
{
    TempDir dir;
    const auto suite = copy_fixture("verdicts", dir.path());
    const auto tap = dir.path() / "run.tap";
    const auto run = run_vxcheck({"--vxlib", VXCHECK_HOST_VXLIB, suite.string(), "--filter",
                                  "^crash$", "--tap", tap.string()});
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_NE(run.out.find("1 cases: 0 passed, 1 failed"), std::string::npos) << run.out;
    // The compared part ends right after the verdict line: 15 + 5 + 17 + 6 + 19 = 62 characters.
    // The rest of the block is left open.
    EXPECT_EQ(read_file(tap).substr(0, 62),
              "TAP version 13\n1..1\nnot ok 1 - crash\n  ---\n  verdict: crashed\n");
}

} // namespace
