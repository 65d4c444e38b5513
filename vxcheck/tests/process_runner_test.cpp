#include <gtest/gtest.h>

#include "process_runner.hpp"
#include "test_support.hpp"

using namespace vxcheck;
using namespace std::chrono_literals;

namespace {

ProcessOutcome shell(const std::string& script, std::chrono::milliseconds timeout = 60s,
                     std::size_t limit = 1u << 20, const std::string& input = "")
{
    ProcessRequest request;
    request.argv = {"/bin/sh", "-c", script};
    request.environment = reduced_environment();
    request.timeout = timeout;
    request.output_limit = limit;
    request.stdin_path = input;
    return run_process(request);
}

TEST(ProcessRunner, StreamsAndExitStatus)
{
    const auto outcome = shell("printf out; printf err >&2; exit 3");
    EXPECT_EQ(outcome.out, "out");
    EXPECT_EQ(outcome.err, "err");
    EXPECT_EQ(outcome.exit_status, 3);
    EXPECT_EQ(outcome.signal, std::nullopt);
    EXPECT_FALSE(outcome.timed_out);
    EXPECT_FALSE(outcome.output_too_large);
}

TEST(ProcessRunner, SignalIsReported)
{
    const auto outcome = shell("kill -SEGV $$");
    EXPECT_EQ(outcome.exit_status, std::nullopt);
    EXPECT_EQ(outcome.signal, SIGSEGV);
}

TEST(ProcessRunner, StandardInputFromAFileOrNothing)
{
    test::TempDir dir;
    test::write_file(dir.path() / "in", "given input\n");
    EXPECT_EQ(shell("cat", 60s, 1u << 20, (dir.path() / "in").string()).out, "given input\n");
    const auto none = shell("cat; echo end");
    EXPECT_EQ(none.out, "end\n");
}

TEST(ProcessRunner, DeadlineKillsTheWholeGroup)
{
    // The child of the shell would hold the pipes if it were left alive.
    const auto outcome = shell("sleep 600 & echo started; wait", 1000ms);
    EXPECT_TRUE(outcome.timed_out);
    EXPECT_EQ(outcome.exit_status, std::nullopt);
    EXPECT_EQ(outcome.out, "started\n");
}

TEST(ProcessRunner, ChildHoldingStdoutDoesNotKeepTheRunWaiting)
{
    const auto outcome = shell("sleep 600 & echo parent done", 600s);
    EXPECT_FALSE(outcome.timed_out);
    EXPECT_EQ(outcome.exit_status, 0);
    EXPECT_EQ(outcome.out, "parent done\n");
}

TEST(ProcessRunner, ChildOutsideTheGroupDoesNotKeepTheRunWaiting)
{
    const auto outcome = shell("setsid sleep 20 & echo escaped", 600s);
    EXPECT_FALSE(outcome.timed_out);
    EXPECT_EQ(outcome.out, "escaped\n");
}

TEST(ProcessRunner, OutputCapStopsAnEndlessWriter)
{
    const auto outcome = shell("while :; do echo more; done", 600s, 4096);
    EXPECT_TRUE(outcome.output_too_large);
    EXPECT_EQ(outcome.out.size(), 4096u);
    const auto errors = shell("while :; do echo more >&2; done", 600s, 4096);
    EXPECT_TRUE(errors.output_too_large);
    EXPECT_EQ(errors.err.size(), 4096u);
}

TEST(ProcessRunner, ClosedStreamsStillEndWithAStatus)
{
    const auto outcome = shell("exec >&- 2>&-; exit 4");
    EXPECT_EQ(outcome.exit_status, 4);
    EXPECT_EQ(outcome.out, "");
}

TEST(ProcessRunner, ReducedEnvironment)
{
    ProcessRequest request;
    request.argv = {"env"};
    request.environment = {"PATH=/usr/bin:/bin", "LC_ALL=C"};
    EXPECT_EQ(run_process(request).out, "PATH=/usr/bin:/bin\nLC_ALL=C\n");
    const auto reduced = reduced_environment();
    ASSERT_EQ(reduced.size(), 2u);
    EXPECT_TRUE(reduced[0].starts_with("PATH="));
    EXPECT_EQ(reduced[1], "LC_ALL=C");
}

TEST(ProcessRunner, NoCoreDumps)
{
    disable_core_dumps();
    EXPECT_EQ(shell("ulimit -c").out, "0\n");
}

TEST(ProcessRunner, ProgramThatCannotStart)
{
    ProcessRequest request;
    request.argv = {"/nonexistent/program"};
    const auto outcome = run_process(request);
    EXPECT_NE(outcome.spawn_error.find("cannot start /nonexistent/program"), std::string::npos);
    EXPECT_EQ(outcome.exit_status, std::nullopt);
}

TEST(ProcessRunner, CommandOutput)
{
    EXPECT_EQ(command_output({"/bin/sh", "-c", "echo yes"}, reduced_environment()), "yes\n");
    EXPECT_EQ(command_output({"/bin/sh", "-c", "echo no; exit 1"}, reduced_environment()), std::nullopt);
}

} // namespace
