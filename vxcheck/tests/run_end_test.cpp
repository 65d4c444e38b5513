// How a run ends when something goes wrong: an interrupt, --max-failures,
// a selection of nothing, results of another run, a console that cannot
// be written.  vxcheck runs as a real process on suites of small scripts,
// which need no build.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "results_json.hpp"
#include "target/targets.hpp"
#include "test_support.hpp"

namespace fs = std::filesystem;
using namespace vxcheck;
using namespace vxcheck::test;

namespace {

// A case that is a shell script: it writes `out`, and `err` on standard
// error, and exits with `status`; it is expected to print `expected`.
void script_case(const fs::path& suite, const std::string& name, const std::string& body,
                 const std::string& expected = "")
{
    // The program and its expected output sit side by side as name and name.out. With the default
    // of no expected output, "exit 0" passes, "echo wrong" gives wrong-output and "exit 3" gives
    // wrong-status.
    const auto program = suite / name;
    write_file(program, "#!/bin/sh\n" + body + "\n");
    // The file must be executable, since the script itself is what the suite runs.
    fs::permissions(program, fs::perms::owner_all);
    write_file(suite / (name + ".out"), expected);
}

// vxcheck started with its standard output and error in files, so that the
// test knows its process and may signal it.
class Started {
public:
    // Standard output goes to `stdout_fd` when one is given.
    Started(const std::vector<std::string>& args, const fs::path& dir, int stdout_fd = -1)
        : out_path_(dir / "stdout"), err_path_(dir / "stderr"),
          pid_(start_vxcheck(args, {StreamTo("/dev/null"),
                                    stdout_fd >= 0 ? StreamTo::descriptor(stdout_fd) : out_path_,
                                    err_path_}))
    {
    }

    pid_t pid() const { return pid_; }
    // Gives the raw wait status, to be taken apart with WIFEXITED and WEXITSTATUS. Call it once,
    // and before out() or err() if the whole text is wanted, since the process may still be
    // writing its files until then.
    int wait() const { return wait_for(pid_); }
    std::string out() const { return read_file(out_path_); }
    std::string err() const { return read_file(err_path_); }

private:
    // Both paths must be declared before pid_: members are initialised in the order of
    // declaration, and the initialiser of pid_ starts the process with these paths.
    fs::path out_path_;
    fs::path err_path_;
    pid_t pid_;
};

class RunEnd : public ::testing::Test {
protected:
    // Must stay the first member, because the initialisers of the three paths below call
    // dir.path().
    TempDir dir;
    fs::path suite = dir.path() / "suite";
    fs::path json = dir.path() / "results.json";
    fs::path junit = dir.path() / "junit.xml";

    // vxcheck on the suite for the host, one case at a time in name order.
    ProcessOutcome run(std::vector<std::string> args)
    {
        // The fixed options go in front of the caller's and the suite comes last. Each call writes
        // to the same two results files, so a test that needs the earlier results copies them away
        // first.
        args.insert(args.begin(), {"--vxlib", VXCHECK_HOST_VXLIB, "-j", "1", "--json",
                                   json.string(), "--junit", junit.string()});
        args.push_back(suite.string());
        return run_vxcheck(args);
    }

    // Reads the file afresh on every call and returns a new map, so it shows the latest run. A
    // reference into the returned map must not outlive the statement.
    std::map<std::string, CaseResult> cases() { return cases_by_name(read_results_file(json)); }
};

// Maps each test case's name to "failure", "skipped" or, when it has neither child, the empty
// string, which stands for a pass.
std::map<std::string, std::string> junit_kinds(const fs::path& file)
{
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_file(file.c_str())) << read_file(file);
    std::map<std::string, std::string> kinds;
    for (auto testcase : doc.child("testsuites").child("testsuite").children("testcase")) {
        const char* kind = testcase.child("failure")   ? "failure"
                           : testcase.child("skipped") ? "skipped"
                                                       : "";
        kinds[testcase.attribute("name").value()] = kind;
    }
    return kinds;
}

TEST_F(RunEnd, CasesLeftByMaxFailuresAreNotRunAndFailedTakesThem)
{
    // One job in name order makes the outcome certain: a_fails and b_fails use up the limit of 2,
    // so the two cases that would pass are never started.
    script_case(suite, "a_fails", "echo wrong");
    script_case(suite, "b_fails", "exit 3");
    script_case(suite, "c_passes", "exit 0");
    script_case(suite, "d_passes", "exit 0");
    const auto outcome = run({"--max-failures", "2"});
    EXPECT_EQ(outcome.exit_status, 1) << outcome.err;
    auto by_name = cases();
    ASSERT_EQ(by_name.size(), 4u);
    EXPECT_EQ(by_name.at("a_fails").verdict, Verdict::wrong_output);
    for (const auto* name : {"c_passes", "d_passes"}) {
        EXPECT_EQ(by_name.at(name).verdict, Verdict::not_run);
        EXPECT_NE(by_name.at(name).message.find("--max-failures"), std::string::npos)
            << by_name.at(name).message;
    }
    // Index 2 is c_passes, as the file lists the cases by name, those not run included.
    EXPECT_EQ(nlohmann::json::parse(read_file(json)).at("cases").at(2).at("verdict"), "not-run");
    EXPECT_EQ(junit_kinds(junit), (std::map<std::string, std::string>{{"a_fails", "failure"},
                                                                      {"b_fails", "failure"},
                                                                      {"c_passes", "skipped"},
                                                                      {"d_passes", "skipped"}}));
    pugi::xml_document doc;
    doc.load_file(junit.c_str());
    const auto testsuite = doc.child("testsuites").child("testsuite");
    // Cases that were not run count as skipped, not as failures, so the two attributes add up to
    // the four cases.
    EXPECT_EQ(testsuite.attribute("failures").as_int(), 2);
    EXPECT_EQ(testsuite.attribute("skipped").as_int(), 2);
    EXPECT_NE(outcome.out.find(
                  "4 cases: 0 passed, 2 failed (1 wrong-output, 1 wrong-status), 2 not-run, in"),
              std::string::npos)
        << outcome.out;

    // The rerun of what did not pass takes the cases that were not run.
    fs::copy_file(json, dir.path() / "before.json");
    // Without a limit this time, all four cases run. The status is still 1, because the first two
    // fail again, while the other two now get their real verdict.
    EXPECT_EQ(run({"--failed", (dir.path() / "before.json").string()}).exit_status, 1);
    by_name = cases();
    ASSERT_EQ(by_name.size(), 4u);
    EXPECT_EQ(by_name.at("c_passes").verdict, Verdict::passed);
    EXPECT_EQ(by_name.at("d_passes").verdict, Verdict::passed);
}

// The case tells the test through a FIFO that it runs (outside the
// sandbox's walls); the test then signals vxcheck and waits for its end.
class Interrupted : public RunEnd, public ::testing::WithParamInterface<int> {};

TEST_P(Interrupted, FinishedCasesAreWrittenAndTheRestAreNotRun)
{
    const int signal = GetParam();
    const auto fifo = dir.path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    script_case(suite, "a_passes", "exit 0");
    // The echo blocks until the test opens the FIFO for reading. With exec, sleep takes over the
    // shell's process, so the case remains one process. Its 600 seconds are less than the 900 of
    // --timeout, so the time limit cannot end the case before the signal does.
    script_case(suite, "b_waits",
                fmt::format("echo started > '{}'\nexec sleep 600", fifo.string()));
    script_case(suite, "c_later", "exit 0");
    Started vxcheck({"--vxlib", VXCHECK_HOST_VXLIB, "--sandbox=off", "-j", "1", "--timeout", "900",
                     "--json", json.string(), "--junit", junit.string(), suite.string()},
                    dir.path());
    // Opening a FIFO for reading blocks until a writer opens it, so this returns when b_waits has
    // begun. With one job in name order, a_passes is finished by then and c_later has not started.
    // No sleep or polling is needed.
    const int reader = ::open(fifo.c_str(), O_RDONLY);
    ASSERT_GE(reader, 0);
    char text[16];
    // Waits for the script's line. A result of 0 would mean that the writer closed the FIFO
    // without writing.
    ASSERT_GT(::read(reader, text, sizeof text), 0);
    ::close(reader);
    ASSERT_EQ(::kill(vxcheck.pid(), signal), 0);
    const int status = vxcheck.wait();
    // vxcheck must catch the signal and exit by itself, not be killed by it. The status follows
    // the shell's custom: 128 + 2 = 130 for SIGINT, 128 + 15 = 143 for SIGTERM.
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 128 + signal) << vxcheck.err();

    const auto results = read_results_file(json);
    EXPECT_EQ(results.interrupted, signal_name(signal));
    const auto by_name = cases_by_name(results);
    ASSERT_EQ(by_name.size(), 3u);
    EXPECT_EQ(by_name.at("a_passes").verdict, Verdict::passed);
    // The case that was running when the signal came counts as not run. Its end is due to the
    // interrupt and says nothing about the program, so it must not appear as crashed or timed out.
    EXPECT_EQ(by_name.at("b_waits").verdict, Verdict::not_run);
    EXPECT_EQ(by_name.at("c_later").verdict, Verdict::not_run);
    EXPECT_NE(by_name.at("c_later").message.find(signal_name(signal)), std::string::npos);
    EXPECT_EQ(junit_kinds(junit),
              (std::map<std::string, std::string>{
                  {"a_passes", ""}, {"b_waits", "skipped"}, {"c_later", "skipped"}}));
    pugi::xml_document doc;
    doc.load_file(junit.c_str());
    // Takes the first property of the test suite, so the interrupt has to be written ahead of any
    // other.
    const auto property =
        doc.child("testsuites").child("testsuite").child("properties").child("property");
    EXPECT_STREQ(property.attribute("name").value(), "interrupted");
    EXPECT_EQ(property.attribute("value").value(), signal_name(signal));
    EXPECT_NE(vxcheck.out().find("interrupted by " + signal_name(signal)), std::string::npos)
        << vxcheck.out();
}

// A closed terminal's SIGHUP takes the console with it: the signal still
// decides the status, and the results are still written.
TEST_F(RunEnd, AnInterruptedRunWithoutAConsoleEndsByItsSignal)
{
    const auto fifo = dir.path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    script_case(suite, "a_passes", "exit 0");
    script_case(suite, "b_waits",
                fmt::format("echo started > '{}'\nexec sleep 600", fifo.string()));
    // Each write to /dev/full fails with ENOSPC, which stands in for the lost terminal.
    const int full = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    Started vxcheck({"--vxlib", VXCHECK_HOST_VXLIB, "--sandbox=off", "-j", "1", "--timeout", "900",
                     "--json", json.string(), suite.string()},
                    dir.path(), full);
    ::close(full);
    const int reader = ::open(fifo.c_str(), O_RDONLY);
    ASSERT_GE(reader, 0);
    char text[16];
    ASSERT_GT(::read(reader, text, sizeof text), 0);
    ::close(reader);
    ASSERT_EQ(::kill(vxcheck.pid(), SIGHUP), 0);
    const int status = vxcheck.wait();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    // SIGHUP is 1, so the status is 129. An output that cannot be written would by itself give 2,
    // as ConsoleOutputThatCannotBeWrittenIsAFailure shows; the signal takes precedence.
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGHUP);
    // The comparison is with the whole of standard error: the failed output is reported once, not
    // for each line that was lost.
    EXPECT_EQ(vxcheck.err(), "vxcheck: cannot write standard output: No space left on device\n");
    EXPECT_EQ(cases().at("a_passes").verdict, Verdict::passed);
    EXPECT_EQ(cases().at("b_waits").verdict, Verdict::not_run);
}

// The signal's name becomes the suffix of the test's name. SIGHUP has the separate test above,
// where the console fails as well.
INSTANTIATE_TEST_SUITE_P(BySignal, Interrupted, ::testing::Values(SIGINT, SIGTERM),
                         [](const auto& param_info) { return signal_name(param_info.param); });

// Results of an earlier run, written as vxcheck writes them.
void write_results(const fs::path& file, const std::string& target,
                   const std::vector<std::pair<std::string, Verdict>>& cases)
{
    // Sets the target, names and verdicts, which is what these tests of --failed depend on. The
    // other fields keep their defaults.
    RunResults r;
    r.target = target;
    for (const auto& [name, verdict] : cases) {
        CaseResult c;
        c.name = name;
        c.verdict = verdict;
        r.cases.push_back(c);
    }
    write_results_file(file, results_to_json(r));
}

TEST_F(RunEnd, ASelectionOfNothingIsAnError)
{
    script_case(suite, "a_passes", "exit 0");
    script_case(suite, "b_fails", "exit 1");
    const auto passed = dir.path() / "passed.json";
    // Results in which everything passed, so --failed finds no name to take from them.
    write_results(passed, std::string(host_arch()), {{"a_passes", Verdict::passed}});
    const auto gone = dir.path() / "gone.json";
    // This case did not pass, so --failed takes its name, but the suite has no program of that
    // name.
    write_results(gone, std::string(host_arch()), {{"gone", Verdict::crashed}});
    struct Row {
        std::vector<std::string> args;
        std::string message;
    };
    // Each row empties the selection for a different reason, and the message has to tell which:
    // the filter matched nothing, the old results hold no failure, or the failures they name are
    // gone from the suite.
    const std::vector<Row> table = {
        {{"--filter", "^mistyped$"},
         "vxcheck: no case selected: no case of " + suite.string() +
             " matches --filter \"^mistyped$\"\n"},
        {{"--failed", passed.string()},
         "vxcheck: no case selected: " + passed.string() + " holds no case that did not pass\n"},
        {{"--failed", gone.string()},
         "vxcheck: no case selected: --failed: no case in " + suite.string() + " for 1 name of " +
             gone.string() + ": gone\n"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.message);
        const auto outcome = run(row.args);
        // Status 2 keeps a run that tested nothing apart from one with failed cases, which ends
        // with 1. A mistyped filter therefore cannot pass for success.
        EXPECT_EQ(outcome.exit_status, 2) << outcome.out;
        EXPECT_EQ(outcome.err, row.message);
    }
    const auto empty = dir.path() / "empty";
    fs::create_directories(empty);
    // Calls run_vxcheck directly, because run() would append the fixture's suite.
    const auto outcome = run_vxcheck({"--vxlib", VXCHECK_HOST_VXLIB, empty.string()});
    EXPECT_EQ(outcome.exit_status, 2);
    EXPECT_EQ(outcome.err, "vxcheck: no case selected: " + empty.string() + " holds no case\n");
}

// A shard that gets none of the selected cases is a part of the run like
// any other: the matrix's merge needs it.
TEST_F(RunEnd, AnEmptyShardIsAPartOfTheRun)
{
    script_case(suite, "only", "exit 0");
    std::vector<std::string> merge_args = {"merge"};
    // One case split into two shards leaves one of them empty, whichever that is. Both must end
    // with 0 and write their part.
    for (int k = 1; k <= 2; ++k) {
        const auto part = dir.path() / fmt::format("part{}.json", k);
        const auto outcome =
            run_vxcheck({"--vxlib", VXCHECK_HOST_VXLIB, "--shard", fmt::format("{}/2", k), "--json",
                         part.string(), suite.string()});
        EXPECT_EQ(outcome.exit_status, 0) << outcome.err;
        merge_args.push_back(part.string());
    }
    // The merged file goes where cases() reads, so the last check counts the cases of the merge.
    merge_args.insert(merge_args.end(), {"-o", json.string()});
    const auto merged = run_vxcheck(merge_args);
    EXPECT_EQ(merged.exit_status, 0) << merged.err;
    EXPECT_EQ(cases().size(), 1u);
}

TEST_F(RunEnd, FailedNamesWhatItFoundNoCaseFor)
{
    script_case(suite, "a_fails", "exit 1");
    const auto before = dir.path() / "before.json";
    // All three names count as not passed, not-run included, but the suite holds just the first.
    write_results(before, std::string(host_arch()),
                  {{"a_fails", Verdict::wrong_status},
                   {"gone", Verdict::crashed},
                   {"lost", Verdict::not_run}});
    const auto outcome = run({"--failed", before.string()});
    // The missing names are a warning here, since a_fails is still selected. The 1 comes from that
    // case failing again. When no name at all is found, the status is 2 instead.
    EXPECT_EQ(outcome.exit_status, 1);
    EXPECT_EQ(outcome.err, "vxcheck: --failed: no case in " + suite.string() + " for 2 names of " +
                               before.string() + ": gone, lost\n");
    EXPECT_EQ(cases().size(), 1u);
}

TEST_F(RunEnd, FailedRefusesResultsOfAnotherTarget)
{
    script_case(suite, "a_fails", "exit 1");
    const auto before = dir.path() / "before.json";
    // Picks a target that differs from the host's, whichever machine the test runs on.
    const std::string other = host_arch() == "riscv64" ? "amd64" : "riscv64";
    write_results(before, other, {{"a_fails", Verdict::wrong_status}});
    const auto outcome = run({"--failed", before.string()});
    // The case does exist in the suite, so the difference in target alone causes the refusal, and
    // it is an error rather than a failed case.
    EXPECT_EQ(outcome.exit_status, 2);
    EXPECT_EQ(outcome.err, fmt::format("vxcheck: --failed: {} holds results for {}, not for {}\n",
                                       before.string(), other, host_arch()));
}

TEST_F(RunEnd, AFailureEndsWithTheLastLinesOfStandardError)
{
    // The doubled backslash leaves \033 for the shell's printf, which turns it into an escape
    // byte. The message has to show that byte as \x1b and note that the last line has no newline.
    script_case(suite, "says_why",
                "echo 'boom: the reason' >&2\nprintf 'no newline\\033' >&2\nexit 3");
    script_case(
        suite, "says_much",
        "i=0\nwhile [ $i -lt 2000 ]; do echo \"line $i\" >&2; i=$((i+1)); done\necho wrong");
    script_case(suite, "silent", "exit 4");
    run({});
    const auto by_name = cases();
    const auto& why = by_name.at("says_why").message;
    EXPECT_TRUE(why.ends_with("\nstandard error ends with:\n  \"boom: the reason\"\n"
                              "  \"no newline\\x1b\" (no newline at end)"))
        << why;
    const auto& much = by_name.at("says_much").message;
    EXPECT_TRUE(much.ends_with("\n  \"line 1999\"")) << much;
    EXPECT_EQ(much.find("line 1900"), std::string::npos) << much;
    EXPECT_LT(much.size(), 1000u);
    // With nothing on standard error, the message leaves out the heading as well.
    EXPECT_EQ(by_name.at("silent").message.find("standard error"), std::string::npos);
}

// A program of the host in a suite run under qemu: the emulator refuses
// it, and says why, as the host's kernel refuses a foreign program.
TEST_F(RunEnd, AProgramTheEmulatorCannotStartCrashes)
{
    // The test relies on the second entry being riscv64. Where that target cannot be used here,
    // the test is skipped, not failed.
    const auto riscv64 = targets_under_test().at(1);
    if (auto reason = unavailable(riscv64))
        GTEST_SKIP() << *reason;
    // fs::copy_file does not create missing folders, so the suite has to exist first.
    fs::create_directories(suite);
    fs::copy_file("/bin/true", suite / "host_program");
    write_file(suite / "host_program.out", "");
    const auto outcome = run_vxcheck({"--target", "riscv64", "--vxlib", riscv64.build_tree,
                                      "--json", json.string(), suite.string()});
    EXPECT_EQ(outcome.exit_status, 1) << outcome.err;
    // A copy, not a reference: the map that cases() returns is gone at the end of this statement.
    const auto c = cases().at("host_program");
    EXPECT_EQ(c.verdict, Verdict::crashed) << c.message;
    // The message names the emulator and then quotes its own reason, so a reader can tell a
    // program of the wrong architecture from one that crashed while running.
    EXPECT_NE(c.message.find("cannot start under qemu-riscv64"), std::string::npos) << c.message;
    EXPECT_NE(c.message.find("Invalid ELF image"), std::string::npos) << c.message;
}

// Output that cannot be written fails the run, whatever its cases did,
// and the results files are written all the same.
TEST_F(RunEnd, ConsoleOutputThatCannotBeWrittenIsAFailure)
{
    script_case(suite, "passes", "exit 0");
    // With its read end closed, a write to this pipe fails with EPIPE. By default it also raises
    // SIGPIPE, which would kill the process, so the WIFEXITED check below matters most for this
    // row.
    int reader_gone[2];
    ASSERT_EQ(::pipe(reader_gone), 0);
    ::close(reader_gone[0]);
    const int full = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    struct Row {
        const char* what;
        int fd;
        std::string message;
    };
    for (const auto& row : {Row{"a full disk", full,
                                "vxcheck: cannot write standard output: No space left on device\n"},
                            Row{"a reader gone", reader_gone[1],
                                "vxcheck: cannot write standard output: Broken pipe\n"}}) {
        SCOPED_TRACE(row.what);
        // Removes the file of the row before, so that cases() cannot read old results if this run
        // writes none.
        fs::remove(json);
        Started vxcheck({"--vxlib", VXCHECK_HOST_VXLIB, "--json", json.string(), suite.string()},
                        dir.path(), row.fd);
        const int status = vxcheck.wait();
        ASSERT_TRUE(WIFEXITED(status)) << status;
        // The one case passed, so 0 would be the status if the lost output were ignored.
        EXPECT_EQ(WEXITSTATUS(status), 2);
        EXPECT_EQ(vxcheck.err(), row.message);
        EXPECT_EQ(cases().at("passes").verdict, Verdict::passed);
    }
    ::close(full);
    ::close(reader_gone[1]);
}

// Names are the bytes of file names: not UTF-8, with a newline or an
// escape sequence.  Every format spells them so that they read back, and
// the console shows no byte of them raw.
TEST_F(RunEnd, NamesOfAnyBytesReadBackAndForgeNothing)
{
    // In turn: a byte that is not UTF-8, a newline that could fake a line of the report, a
    // terminal escape sequence, and a backslash, which must itself be escaped so that the spelled
    // form can be read back without doubt.
    const std::vector<std::string> names = {"caf\xff", "x\nPASS: forged", "esc\x1b[31mred",
                                            "back\\slash"};
    for (const auto& name : names)
        script_case(suite, name, "exit 1");
    const auto outcome = run({});
    EXPECT_EQ(outcome.exit_status, 1) << outcome.err;
    // Looks for the raw bytes first, then for the spelled names. The newline must become \x0a, so
    // that "PASS: forged" never begins a line.
    EXPECT_EQ(outcome.out.find('\x1b'), std::string::npos) << outcome.out;
    EXPECT_EQ(outcome.out.find("\nPASS: forged"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("FAIL: caf\\xff: wrong-status"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("FAIL: x\\x0aPASS: forged: wrong-status"), std::string::npos)
        << outcome.out;

    const auto text = read_file(json);
    EXPECT_TRUE(nlohmann::json::accept(text)) << "not UTF-8";
    // One backslash in the name becomes two in vxcheck's spelling, and JSON doubles each of those,
    // so the file holds four. The raw string here shows them as they stand in the file.
    EXPECT_NE(text.find(R"("name": "back\\\\slash")"), std::string::npos) << text;
    std::set<std::string> read_back;
    for (const auto& [name, c] : cases())
        read_back.insert(name);
    // Reading the results file undoes the spelling, so these are the original bytes again.
    EXPECT_EQ(read_back, std::set<std::string>(names.begin(), names.end()));
    std::set<std::string> in_junit;
    for (const auto& [name, kind] : junit_kinds(junit))
        in_junit.insert(name);
    // The XML parser undoes just XML's own escapes, so these names stay in vxcheck's spelling,
    // with the backslash doubled once.
    EXPECT_EQ(in_junit, (std::set<std::string>{"caf\\xff", "x\\x0aPASS: forged", "esc\\x1b[31mred",
                                               "back\\\\slash"}));

    // The rerun of the failures finds every one of them.
    fs::copy_file(json, dir.path() / "before.json");
    const auto rerun = run({"--failed", (dir.path() / "before.json").string()});
    EXPECT_EQ(rerun.exit_status, 1);
    // An empty standard error means that no name went unmatched. A name that did not read back
    // exactly would be listed here as having no case.
    EXPECT_EQ(rerun.err, "");
    EXPECT_EQ(cases().size(), names.size());

    // compare shows them spelled too, in its report and its picture.
    std::vector<std::string> compared_files;
    // Writes two results files with the same names. The second run takes twice as long, which
    // gives compare a ratio to draw, and its "x\nPASS: forged" case passes where the first run's
    // crashed.
    for (const double wall_s : {1.0, 2.0}) {
        RunResults run;
        run.target = std::string(host_arch());
        for (const auto& [name, verdict] : std::vector<std::pair<std::string, Verdict>>{
                 {"esc\x1b[2J", Verdict::passed},
                 {"x\nPASS: forged", wall_s > 1 ? Verdict::passed : Verdict::crashed}}) {
            CaseResult c;
            c.name = name;
            c.verdict = verdict;
            c.wall_s = wall_s;
            run.cases.push_back(c);
        }
        compared_files.push_back((dir.path() / fmt::format("run{}.json", wall_s)).string());
        write_results_file(compared_files.back(), run);
    }
    const auto svg = dir.path() / "ratios.svg";
    const auto compared =
        run_vxcheck({"compare", compared_files[0], compared_files[1], "--svg", svg.string()});
    EXPECT_EQ(compared.exit_status, 0) << compared.err;
    EXPECT_EQ(compared.out.find('\x1b'), std::string::npos) << compared.out;
    EXPECT_NE(compared.out.find("esc\\x1b[2J"), std::string::npos) << compared.out;
    EXPECT_NE(compared.out.find("x\\x0aPASS: forged"), std::string::npos) << compared.out;
    // XML 1.0 does not allow the escape character at all, so a raw one would make the picture
    // unreadable to an XML parser, besides reaching a terminal that prints the file.
    EXPECT_EQ(read_file(svg).find('\x1b'), std::string::npos);
    EXPECT_NE(read_file(svg).find("esc\\x1b[2J"), std::string::npos);
}

} // namespace
