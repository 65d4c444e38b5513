/*
 * Runs small shell scripts through run_process and checks what comes back: the two streams, the
 * exit status or signal, the times and the reason when nothing could start. Most tests go through
 * shell, which fills a ProcessRequest. The harder cases concern when a run ends: at the deadline,
 * at the output limit, or when the program exits while a child still holds its pipes.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "process_runner.hpp"
#include "test_support.hpp"

using namespace vxcheck;
using namespace std::chrono_literals;

namespace {

// The defaults, 60 s and 1 MiB, are far beyond what a plain script needs, so a test that passes
// its own values is about those limits or must rule them out.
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
    // $$ is the shell's own process number, so the program itself dies of the signal. A run ends
    // with a status or a signal, and the other one stays empty.
    const auto outcome = shell("kill -SEGV $$");
    EXPECT_EQ(outcome.exit_status, std::nullopt);
    EXPECT_EQ(outcome.signal, SIGSEGV);
}

TEST(ProcessRunner, StandardInputFromAFileOrNothing)
{
    test::TempDir dir;
    test::write_file(dir.path() / "in", "given input\n");
    EXPECT_EQ(shell("cat", 60s, 1u << 20, (dir.path() / "in").string()).out, "given input\n");
    // With no input file cat must meet the end of its input at once. If it inherited the test's
    // own stdin it could wait there until the deadline.
    const auto none = shell("cat; echo end");
    EXPECT_EQ(none.out, "end\n");
}

TEST(ProcessRunner, DeadlineKillsTheWholeGroup)
{
    // The deadline must come after the shell started its child, however
    // slow the machine: it is doubled until the child's number was written.
    ProcessOutcome outcome;
    // The deadlines tried are 0.5, 1, 2 and so on up to 64 s; 128 s is past the bound, so there
    // are at most eight runs.
    for (auto timeout = 500ms; outcome.out.empty() && timeout < 100s; timeout *= 2)
        outcome = shell("sleep 600 & echo $!; wait", timeout);
    EXPECT_TRUE(outcome.timed_out);
    EXPECT_EQ(outcome.exit_status, std::nullopt);
    ASSERT_FALSE(outcome.out.empty());
    // The output is the process number of sleep and a newline, where stoi stops. Killing only the
    // shell would leave that sleep running for ten minutes.
    EXPECT_TRUE(test::ends(std::stoi(outcome.out))) << "the shell's child outlived the deadline";
}

TEST(ProcessRunner, ChildHoldingStdoutDoesNotKeepTheRunWaiting)
{
    // The background sleep inherits the write end of stdout, so the pipe does not close when the
    // shell exits. A runner that waited for the end of the output would sit here until the 600 s
    // deadline and report a timeout.
    const auto outcome = shell("sleep 600 & echo parent done", 600s);
    EXPECT_FALSE(outcome.timed_out);
    EXPECT_EQ(outcome.exit_status, 0);
    EXPECT_EQ(outcome.out, "parent done\n");
}

TEST(ProcessRunner, ChildOutsideTheGroupDoesNotKeepTheRunWaiting)
{
    // setsid gives sleep a session and a process group of its own, so a signal to the shell's
    // group does not reach it. It sleeps only 20 s because nothing here ends it.
    const auto outcome = shell("setsid sleep 20 & echo escaped", 600s);
    EXPECT_FALSE(outcome.timed_out);
    EXPECT_EQ(outcome.out, "escaped\n");
}

TEST(ProcessRunner, OutputLimitIsTheLargestOutputAllowed)
{
    struct Row {
        std::size_t limit;
        std::size_t written;
        bool too_large;
    };
    // The larger limit takes more than one read of the pipe.
    const std::vector<Row> table = {
        {4096, 4096, false}, {4096, 4097, true}, {200000, 200000, false}, {200000, 200001, true}};
    for (const auto& row : table) {
        SCOPED_TRACE(testing::Message() << row.written << " bytes, limit " << row.limit);
        const auto outcome =
            shell("head -c " + std::to_string(row.written) + " /dev/zero", 600s, row.limit);
        EXPECT_EQ(outcome.output_too_large, row.too_large);
        // Output past the limit is cut, not dropped: of 4097 bytes with a limit of 4096, the first
        // 4096 are kept.
        EXPECT_EQ(outcome.out.size(), std::min(row.written, row.limit));
        // A run over the limit has no exit status, even where head has just one byte too many to
        // write and could finish by itself.
        EXPECT_EQ(outcome.exit_status, row.too_large ? std::nullopt : std::optional<int>(0));
    }
}

TEST(ProcessRunner, OutputCapStopsAnEndlessWriter)
{
    const auto outcome = shell("while :; do echo more; done", 600s, 4096);
    EXPECT_TRUE(outcome.output_too_large);
    EXPECT_EQ(outcome.out.size(), 4096u);
    // The limit holds for stderr as well, with stdout empty.
    const auto errors = shell("while :; do echo more >&2; done", 600s, 4096);
    EXPECT_TRUE(errors.output_too_large);
    EXPECT_EQ(errors.err.size(), 4096u);
}

TEST(ProcessRunner, ClosedStreamsStillEndWithAStatus)
{
    // Both pipes close before the shell exits, so the end of the output must not be taken for the
    // end of the program: status 4 comes later.
    const auto outcome = shell("exec >&- 2>&-; exit 4");
    EXPECT_EQ(outcome.exit_status, 4);
    EXPECT_EQ(outcome.out, "");
}

TEST(ProcessRunner, ReducedEnvironment)
{
    ProcessRequest request;
    request.argv = {"env"};
    request.environment = {"PATH=/usr/bin:/bin", "LC_ALL=C"};
    // env prints exactly what it was given, so equality shows that nothing of the test's own
    // environment is passed on.
    EXPECT_EQ(run_process(request).out, "PATH=/usr/bin:/bin\nLC_ALL=C\n");
    const auto reduced = reduced_environment();
    ASSERT_EQ(reduced.size(), 2u);
    EXPECT_TRUE(reduced[0].starts_with("PATH="));
    EXPECT_EQ(reduced[1], "LC_ALL=C");
}

TEST(ProcessRunner, NoCoreDumps)
{
    disable_core_dumps();
    // The script sets no limit itself; it reports the one it inherited from this process.
    EXPECT_EQ(shell("ulimit -c").out, "0\n");
}

TEST(ProcessRunner, TimesOfTheProgram)
{
    // Lower bounds only: a loaded machine makes both larger, never smaller.
    EXPECT_GE(shell("sleep 0.3").wall_s, 0.3);
    // Busy until its own user and system time reach 0.12 s.
    EXPECT_GE(shell("perl -e 'do { @t = times } while $t[0] + $t[1] < 0.12'").cpu_s, 0.1);
}

TEST(ProcessRunner, ProgramThatCannotStartIsReportedWithTheReason)
{
    test::TempDir dir;
    // The file exists and begins with an interpreter line, but it has no execute permission, so
    // the reason is EACCES and not ENOENT.
    const auto unexecutable = (dir.path() / "no-x-bit").string();
    test::write_file(unexecutable, "#!/bin/sh\n");
    const std::vector<std::pair<std::string, int>> table = {{"/nonexistent/program", ENOENT},
                                                            {unexecutable, EACCES}};
    for (const auto& [program, reason] : table) {
        SCOPED_TRACE(program);
        ProcessRequest request;
        request.argv = {program};
        const auto outcome = run_process(request);
        EXPECT_EQ(outcome.spawn_error, "cannot start " + program + ": " + std::strerror(reason));
        // A program that never started has no status, so it cannot be mistaken for one that ran
        // and failed.
        EXPECT_EQ(outcome.exit_status, std::nullopt);
    }
}

TEST(ProcessRunner, CommandOutput)
{
    EXPECT_EQ(command_output({"/bin/sh", "-c", "echo yes"}, reduced_environment()), "yes\n");
    // A nonzero status discards the output, although "no" was printed.
    EXPECT_EQ(command_output({"/bin/sh", "-c", "echo no; exit 1"}, reduced_environment()),
              std::nullopt);
}

} // namespace
