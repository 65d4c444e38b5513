// Real suites from the fixture folder, run by the vxcheck program on the
// host and on riscv64 under qemu.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <set>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "target/elf_machine.hpp"
#include "results_json.hpp"
#include "target/targets.hpp"
#include "target/toolchain.hpp"
#include "test_support.hpp"

namespace fs = std::filesystem;
using namespace vxcheck;
using namespace vxcheck::test;

namespace {

// Each test runs once for every target that targets_under_test() gives. A test copies a fixture
// into dir, calls run(), and then reads the JSON file that run() named through results().
// GoogleTest builds a new fixture object for each test, so suites, results and caches kept below
// dir are not shared between tests.
class SuiteTest : public ::testing::TestWithParam<TargetUnderTest> {
protected:
    // A skip raised here keeps the test body from running, so the bodies can use the target's
    // compiler, emulator and library without asking again.
    void SetUp() override
    {
        if (auto reason = unavailable(GetParam()))
            GTEST_SKIP() << *reason;
    }

    // vxcheck on the suite for this target, with results in JSON.
    ProcessOutcome run(const fs::path& suite, std::vector<std::string> args,
                       const std::string& json_name = "results.json")
    {
        // The fixed arguments go in front, so what a test passes comes after the suite and the
        // --json option. GetParam().build_tree is the library used here; a test that needs another
        // one calls run_vxcheck itself.
        args.insert(args.begin(), {"--target", GetParam().arch, "--vxlib", GetParam().build_tree,
                                   suite.string(), "--json", (dir.path() / json_name).string()});
        // The outcome holds the exit status and the captured streams only. The verdicts are in the
        // JSON file, so a test that looks at cases calls results() afterwards.
        return run_vxcheck(args);
    }

    // Reads what the latest run() with the same json_name left behind. A second run with the
    // default name replaces the first one's file, so a test that compares runs either keeps a copy
    // of the first results or gives the runs different names.
    RunResults results(const std::string& json_name = "results.json")
    {
        return read_results_file(dir.path() / json_name);
    }

    TempDir dir;
};

// One row of a table for expect_cases. An empty status or signal is a demand and not a wildcard:
// the case must then have none, as with a program that was not run or one that a signal ended.
struct Expected {
    const char* name;
    Verdict verdict;
    std::optional<int> status;
    std::optional<std::string> signal;
    // Fragments that must all occur in the case's message, in whatever order. For a passed case
    // the list stays empty, because expect_cases wants the whole message empty there.
    std::vector<std::string> message_parts;
};

// The run's cases are the table's, each as its row says; a passed one has
// no message.
void expect_cases(const std::map<std::string, CaseResult>& cases,
                  const std::vector<Expected>& table)
{
    // Equal sizes, together with the contains check for each row, make the two sets of names the
    // same as long as no name stands twice in the table. A case that the runner invents is caught
    // here, a case that it loses is caught below.
    EXPECT_EQ(cases.size(), table.size());
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        // A failed ASSERT leaves this helper only, not the test that called it. It is needed
        // because at() would throw for a missing name, which would end the test without saying
        // which rows were fine.
        ASSERT_TRUE(cases.contains(row.name));
        const auto& c = cases.at(row.name);
        EXPECT_EQ(c.verdict, row.verdict) << c.message;
        // Both sides are optionals, so a missing status equals only a missing status: 0 and no
        // status are different results.
        EXPECT_EQ(c.status, row.status);
        EXPECT_EQ(c.signal, row.signal);
        for (const auto& part : row.message_parts)
            EXPECT_NE(c.message.find(part), std::string::npos) << c.message;
        if (row.verdict == Verdict::passed) {
            EXPECT_EQ(c.message, "");
        }
    }
}

// Covers the verdicts of one ordinary run, then the figures recorded for a few cases, then the
// log. The table has 16 rows, 7 passed and 9 not, and the summary line checked at the end has to
// give the same numbers.
TEST_P(SuiteTest, EachCaseGetsItsVerdict)
{
    const auto suite = copy_fixture("verdicts", dir.path());
    const auto outcome = run(suite, {});
    // Status 1 means that the run itself worked and some cases failed. Errors in the set-up or the
    // arguments give 2, as the SetupErrors tests check.
    EXPECT_EQ(outcome.exit_status, 1) << outcome.err;
    // A status other than 0 can still pass: exit_status ends with 3 and is expected to. The crash
    // row has a signal and no status, and the last two rows have neither, since no program of
    // theirs gets as far as a result.
    const std::vector<Expected> table = {
        // passing cases
        {"sum", Verdict::passed, 0, {}, {}},
        {"exit_status", Verdict::passed, 3, {}, {}},
        {"nul", Verdict::passed, 0, {}, {}},
        {"sub/timer", Verdict::passed, 0, {}, {}},
        // programs that would hang a careless runner
        {"holds_stdout", Verdict::passed, 0, {}, {}},
        {"closes_streams", Verdict::passed, 0, {}, {}},
        {"never_reads", Verdict::passed, 0, {}, {}},
        // failures, with the difference shown
        {"wrong_output",
         Verdict::wrong_output,
         0,
         {},
         {"line 3", "\"three\"", "\"three\\x20\\x20\""}},
        {"missing_newline",
         Verdict::wrong_output,
         0,
         {},
         {"byte offset 3", "\"abc\" (no newline at end)"}},
        {"crlf", Verdict::wrong_output, 0, {}, {"\"line\\r\""}},
        {"nul_wrong", Verdict::wrong_output, 0, {}, {"\"a\\t\"", "\"a\\x00\""}},
        {"long_line", Verdict::wrong_output, 0, {}, {"byte offset 3999", "xyx", "..."}},
        {"wrong_status", Verdict::wrong_status, 1, {}, {"exit status 1, expected 0"}},
        {"crash", Verdict::crashed, std::nullopt, "SIGSEGV", {"SIGSEGV"}},
        {"build_error", Verdict::build_failed, std::nullopt, {}, {"undeclared_name"}},
        {"no_expected", Verdict::no_expected, std::nullopt, {}, {"no_expected.out"}},
    };
    const auto cases = cases_by_name(results());
    expect_cases(cases, table);
    // The timer report's total, parsed; a program that times nothing reports 0.
    EXPECT_GT(cases.at("sub/timer").report_us.value_or(0), 0);
    // Compares an optional with 0, so a report that is absent would fail here. A program that
    // times nothing must still have a report, and its total must be zero.
    EXPECT_EQ(cases.at("sum").report_us, 0);
    // The size is that of the whole output, although the message for this case shows only an
    // excerpt around byte offset 3999.
    EXPECT_EQ(cases.at("long_line").stdout_bytes, 5001u);
    // The report line is 20 bytes long with its newline, and stderr must hold exactly that many. A
    // stray warning from the emulator or the runner in the case's stderr would make the number
    // larger.
    EXPECT_EQ(cases.at("sum").stderr_bytes, std::string("TOTAL: 0H-0M-0S-0us\n").size());
    // The failure is shown in the log too, not only in the results file.
    EXPECT_NE(outcome.out.find("FAIL: wrong_output: wrong-output"), std::string::npos);
    // Passing cases are named in the log as well, because the run was not given -q.
    EXPECT_NE(outcome.out.find("PASS: sum"), std::string::npos);
    EXPECT_NE(outcome.out.find("16 cases: 7 passed, 9 failed"), std::string::npos) << outcome.out;
}

// A case whose source the compiler must refuse.
TEST_P(SuiteTest, RejectionTests)
{
    const auto suite = copy_fixture("rejections", dir.path());
    const auto outcome = run(suite, {});
    // Three of the seven cases pass, which here means that the compiler refused the source in the
    // expected way. The other four fail, hence status 1.
    EXPECT_EQ(outcome.exit_status, 1) << outcome.err;
    // The failing rows tell three situations apart: refused with a message that the pattern does
    // not match, built although it should not, and expectations that cannot be used, such as a bad
    // regular expression or both kinds of expectation for one case.
    const std::vector<Expected> table = {
        {"missing_semicolon", Verdict::passed, std::nullopt, {}, {}},
        {"any_refusal", Verdict::passed, std::nullopt, {}, {}},
        {"two_patterns", Verdict::passed, std::nullopt, {}, {}},
        {"undeclared",
         Verdict::wrong_build_error,
         std::nullopt,
         {},
         {"matches \"expected .+;.+ before\"", "undeclared_name"}},
        {"builds",
         Verdict::built,
         std::nullopt,
         {},
         {"builds.build-error says the compiler must refuse it"}},
        {"bad_pattern",
         Verdict::no_expected,
         std::nullopt,
         {},
         {"bad_pattern.build-error: expected a regular"}},
        {"both", Verdict::no_expected, std::nullopt, {}, {"both both.out and both.build-error"}},
    };
    expect_cases(cases_by_name(results()), table); // none of them is run: no status
    // A second run takes the refusals from the build cache, with their messages.
    run(suite, {}, "again.json");
    const auto again = cases_by_name(results("again.json"));
    // Only the verdicts are compared. They depend on the stored compiler messages, since a refusal
    // without its message could not be matched against the case's patterns and would change its
    // verdict.
    for (const auto& row : table)
        EXPECT_EQ(again.at(row.name).verdict, row.verdict) << row.name;
}

// One program waits and the other writes without end, so the time limit and the output limit are
// each reached by a case. Both must end as failures with their own verdicts instead of holding up
// the run.
TEST_P(SuiteTest, HangingProgramsAreStopped)
{
    const auto suite = copy_fixture("hangs", dir.path());
    // The limits are small to keep the test short. The 1M is read in binary units, as the byte
    // count checked at the end shows.
    const auto outcome = run(suite, {"--timeout", "1", "--output-limit", "1M"});
    EXPECT_EQ(outcome.exit_status, 1) << outcome.err;
    const auto cases = cases_by_name(results());
    EXPECT_EQ(cases.at("waits").verdict, Verdict::timed_out);
    EXPECT_EQ(cases.at("waits").status, std::nullopt);
    // The kill that stopped them is the runner's, not the program's end.
    EXPECT_EQ(cases.at("waits").signal, std::nullopt);
    EXPECT_EQ(cases.at("endless_writer").signal, std::nullopt);
    EXPECT_EQ(cases.at("endless_writer").verdict, Verdict::output_too_large);
    // The recorded size is exactly the limit, 1M = 1 << 20 = 1048576 bytes, and not whatever more
    // the program managed to write before it was stopped.
    EXPECT_EQ(cases.at("endless_writer").stdout_bytes, 1u << 20);
}

// The output is 8888890 bytes: 300000 times the 24 bytes after the number, plus 1688890 digits. No
// --output-limit is given, so the default has to be above this, and a difference in the last line
// must still be found.
TEST_P(SuiteTest, HugeOutputIsComparedWhole)
{
    const auto suite = dir.path() / "huge";
    write_file(suite / "huge.c", R"(#include <vxlib.h>
int main(void)
{
    for (int i = 0; i < 300000; ++i)
        putf("%d line of a large output\n", i);
    return 0;
}
)");
    // The expected text is built with the same loop bounds and format as the C program, so the two
    // must be changed together.
    std::string expected;
    for (int i = 0; i < 300000; ++i)
        expected += fmt::format("{} line of a large output\n", i);
    write_file(suite / "huge.out", expected);
    // Both cases have the same source and differ only in what they expect, so a different verdict
    // can come only from the comparison.
    write_file(suite / "huge_wrong.c", read_file(suite / "huge.c"));
    // The text ends in "output" and a newline, so the third character from the end is the u of the
    // last line, which becomes "outpXt". One character replaces another, so expected.size() is
    // still the right size for the unchanged case below.
    expected[expected.size() - 3] = 'X';
    write_file(suite / "huge_wrong.out", expected);
    run(suite, {"--timeout", "120"}); // room for an emulator on a loaded machine
    const auto cases = cases_by_name(results());
    EXPECT_EQ(cases.at("huge").verdict, Verdict::passed) << cases.at("huge").message;
    EXPECT_EQ(cases.at("huge").stdout_bytes, expected.size());
    EXPECT_EQ(cases.at("huge_wrong").verdict, Verdict::wrong_output);
    EXPECT_NE(cases.at("huge_wrong").message.find("line 300000"), std::string::npos)
        << cases.at("huge_wrong").message;
}

// With this option the status that a case must end with comes from its expected output. The
// passing cases show the forms that are accepted, the other two a status that differs and a
// missing expectation.
TEST_P(SuiteTest, StatusInOutput)
{
    const auto suite = copy_fixture("status_in_output", dir.path());
    run(suite, {"--status-in-output"});
    const auto cases = cases_by_name(results());
    EXPECT_EQ(cases.at("no_final_newline").verdict, Verdict::passed)
        << cases.at("no_final_newline").message;
    // The case passes with status 3, so the expected status was really taken from the file and not
    // assumed to be 0.
    EXPECT_EQ(cases.at("no_final_newline").status, 3);
    EXPECT_EQ(cases.at("silent").verdict, Verdict::passed) << cases.at("silent").message;
    EXPECT_EQ(cases.at("with_newline").verdict, Verdict::passed)
        << cases.at("with_newline").message;
    EXPECT_EQ(cases.at("wrong_status").verdict, Verdict::wrong_status);
    // The results keep the expected status beside the actual one, so a reader of the file can see
    // both without the fixture.
    EXPECT_EQ(cases.at("wrong_status").expected_status, 4);
    // This is reported as a missing expectation and not as wrong output: without a status the case
    // cannot be judged.
    EXPECT_EQ(cases.at("no_status_line").verdict, Verdict::no_expected);
    EXPECT_TRUE(results().options.status_in_output);
}

// Assembly sources belong to one architecture, so each target has its own fixture folder and a
// target without one is skipped.
TEST_P(SuiteTest, AssemblyCasesOfTheTarget)
{
    const auto folder = "asm/" + GetParam().arch;
    // Looks in the fixtures themselves, before anything is copied, so a target without a folder is
    // a skip and not a failed copy.
    if (!fs::exists(fs::path(VXCHECK_FIXTURES) / folder))
        GTEST_SKIP() << "no assembly cases for " << GetParam().arch;
    const auto suite = copy_fixture(folder, dir.path());
    const auto outcome = run(suite, {});
    EXPECT_EQ(outcome.exit_status, 0) << outcome.out << outcome.err;
    const auto r = results();
    // The loop below would be content with an empty list, so the number of cases is checked as
    // well.
    EXPECT_EQ(r.cases.size(), 2u);
    for (const auto& c : r.cases)
        EXPECT_EQ(c.verdict, Verdict::passed) << c.name << ": " << c.message;
}

// The same case as elsewhere, but with the library taken from GetParam().prefix instead of the
// build tree. It calls run_vxcheck directly because run() would pass the build tree, and it reads
// the log because no JSON file is asked for.
TEST_P(SuiteTest, AnInstalledPrefix)
{
    const auto suite = copy_fixture("verdicts", dir.path());
    const auto outcome = run_vxcheck({"--target", GetParam().arch, "--vxlib", GetParam().prefix,
                                      suite.string(), "--filter", "^sum$"});
    EXPECT_EQ(outcome.exit_status, 0) << outcome.out << outcome.err;
    EXPECT_NE(outcome.out.find("1 cases: 1 passed"), std::string::npos) << outcome.out;
}

// A compile command of the user's that counts its runs in a file.
std::vector<std::string> counting_compile(const TargetUnderTest& target, const fs::path& counter)
{
    // The result is used without a check, so target.arch has to be a name that find_target knows.
    const auto t = find_target(target.arch);
    // The host's compiler is called by its plain name, a cross compiler by its prefixed one: for
    // riscv64 that is riscv64-linux-gnu-gcc.
    const std::string cc = t->arch == host_arch() ? "gcc" : t->gnu_type + "-gcc";
    // The counter is outside what a sandboxed compile command may write.
    return {"--sandbox=off", "--ext", "mc", "--compile",
            fmt::format("sh {}/counting_cc.sh '{}' {} {{src}} {{out}} {{target}}", VXCHECK_FIXTURES,
                        counter.string(), cc)};
}

// Counts newline characters, so a last line without one is not counted. The scripts that write the
// counters add one whole line per start, which makes this the number of starts.
std::size_t lines_in(const fs::path& file)
{
    const auto text = read_file(file);
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The compile command runs on every run, since nothing else knows what it
// reads; once its files are named, a second run starts it no more.
TEST_P(SuiteTest, ASecondRunStartsNoCompilerWhoseFilesAreNamed)
{
    // The suite has three sources, doubles, plain and broken, so a run that compiles everything
    // adds 3 to the counter. The counts expected in this test are 3, 6, 9, 9 and 10.
    const auto suite = copy_fixture("custom", dir.path());
    // The space in the name is on purpose a harder case for the command line: counting_compile
    // puts the path in single quotes, and without them the shell would split it in two.
    const auto counter = dir.path() / "compiler runs";
    auto args = counting_compile(GetParam(), counter);
    EXPECT_EQ(run(suite, args).exit_status, 1);
    EXPECT_EQ(lines_in(counter), 3u); // every source once, the failing one too
    // The script's first line begins with the target's name, which shows that the {target}
    // placeholder was replaced in the command.
    EXPECT_EQ(read_file(counter).substr(0, GetParam().arch.size()), GetParam().arch);
    // Kept in a variable because the later runs write results.json anew, and the message of broken
    // is compared with this one at the end.
    const auto first = cases_by_name(results());
    EXPECT_EQ(first.at("doubles").verdict, Verdict::passed) << first.at("doubles").message;
    EXPECT_EQ(first.at("plain").verdict, Verdict::passed) << first.at("plain").message;
    EXPECT_EQ(first.at("broken").verdict, Verdict::build_failed);
    EXPECT_EQ(run(suite, args).exit_status, 1);
    // A second run without named files compiled all three again, 3 + 3 = 6.
    EXPECT_EQ(lines_in(counter), 6u);

    // From here on args names the script as a file that the compile command depends on. With that
    // the runner can tell whether an earlier result still holds.
    args.insert(args.begin(), {"--compiler-files", fs::path(VXCHECK_FIXTURES) / "counting_cc.sh"});
    EXPECT_EQ(run(suite, args).exit_status, 1);
    // The first run with the files named still compiles everything, 6 + 3 = 9. What was built
    // before they were named is not taken over.
    EXPECT_EQ(lines_in(counter), 9u);
    EXPECT_EQ(run(suite, args).exit_status, 1);
    // Still 9: nothing was compiled, and that includes broken. Its failure is kept like a
    // successful build, so the message checked below is a stored one.
    EXPECT_EQ(lines_in(counter), 9u);
    const auto second = cases_by_name(results());
    EXPECT_EQ(second.at("broken").message, first.at("broken").message);
    EXPECT_EQ(second.at("doubles").verdict, Verdict::passed);

    // A changed source is built again, and only it.
    write_file(suite / "plain.mc", read_file(suite / "plain.mc") + "\n/* changed */\n");
    run(suite, args);
    // The added comment leaves the program's behaviour as it was but changes the source, and that
    // is enough for one new build: 9 + 1 = 10.
    EXPECT_EQ(lines_in(counter), 10u);
}

// The C driver is not started either, not even to ask for its version: a
// driver of the same name earlier in PATH counts its runs.
TEST_P(SuiteTest, ASecondRunStartsNoCDriver)
{
    const auto suite = copy_fixture("verdicts", dir.path());
    const auto t = find_target(GetParam().arch);
    const auto bin = dir.path() / "bin";
    const auto counter = dir.path() / "driver runs";
    fs::create_directories(bin);
    const auto driver = bin / (t->gnu_type + "-gcc");
    // The script writes its arguments as one line and then becomes the real driver. It names that
    // one by its full path in /usr/bin, because a search in PATH would find the script again and
    // never end. The quoted "$@" hands on arguments with spaces unchanged.
    write_file(driver, fmt::format("#!/bin/sh\necho \"$*\" >> '{}'\nexec /usr/bin/{}-gcc \"$@\"\n",
                                   counter.string(), t->gnu_type));
    fs::permissions(driver, fs::perms::owner_all);
    auto environment = full_environment();
    // The new folder goes in front of the old value, which starts after the 5 characters of
    // "PATH=". The rest of PATH stays, since the build needs the other tools.
    for (auto& variable : environment)
        if (variable.starts_with("PATH="))
            variable = "PATH=" + bin.string() + ":" + variable.substr(5);
    // Calls run_vxcheck directly because run() has no way to pass an environment. Both runs use
    // the same arguments, so nothing but the cache differs between them.
    const std::vector<std::string> args = {
        "--target",     GetParam().arch, "--vxlib", GetParam().build_tree,
        suite.string(), "--filter",      "^sum$"};
    EXPECT_EQ(run_vxcheck(args, environment).exit_status, 0);
    const auto first = lines_in(counter);
    EXPECT_GE(first, 2u); // its version, and the build
    EXPECT_EQ(run_vxcheck(args, environment).exit_status, 0);
    EXPECT_EQ(lines_in(counter), first);
}

// A cache folder given by the user replaces the default one inside the suite, so the suite folder
// has to stay without a cache.
TEST_P(SuiteTest, CacheFolderOfTheUsersChoice)
{
    const auto suite = copy_fixture("verdicts", dir.path());
    const auto cache = dir.path() / "elsewhere";
    run(suite, {"--cache", cache.string(), "--filter", "^sum$"});
    EXPECT_EQ(results().cases.at(0).verdict, Verdict::passed);
    EXPECT_FALSE(fs::exists(suite / ".vxcheck-cache"));
    // The one case's build and its manifest, the compiler's version, the runs' lock.
    EXPECT_EQ(std::distance(fs::directory_iterator(cache), fs::directory_iterator()), 4);
    EXPECT_TRUE(fs::is_directory(cache / "compilers"));
}

// Runs the suite whole and then in three shards, and joins the shards' results. The merged file
// must list the same cases in the same order and with the same verdicts as the whole run.
TEST_P(SuiteTest, ShardsSplitTheSuiteAndMergeJoinsThem)
{
    const auto suite = copy_fixture("verdicts", dir.path());
    run(suite, {}, "whole.json");
    std::vector<std::string> parts;
    // Names seen in the shards so far. insert() reports whether the name was new, so a case that
    // falls into two shards is noticed at once with its name.
    std::set<std::string> seen;
    for (int k = 1; k <= 3; ++k) {
        const auto name = fmt::format("part{}.json", k);
        run(suite, {"--shard", fmt::format("{}/3", k)}, name);
        const auto part = results(name);
        EXPECT_EQ(part.options.shard, fmt::format("{}/3", k));
        for (const auto& c : part.cases)
            EXPECT_TRUE(seen.insert(c.name).second) << c.name << " is in two shards";
        parts.push_back((dir.path() / name).string());
    }
    // merge is a subcommand and has to come first, followed by the part files and the output file.
    auto args = std::vector<std::string>{"merge"};
    args.insert(args.end(), parts.begin(), parts.end());
    args.insert(args.end(), {"-o", (dir.path() / "merged.json").string()});
    const auto merge = run_vxcheck(args);
    // merge judges the joined cases as a run does: the suite has failing cases, so the status is 1
    // although the joining itself worked.
    EXPECT_EQ(merge.exit_status, 1) << merge.err;
    const auto whole = results("whole.json");
    const auto merged = results("merged.json");
    // An ASSERT, because the loop uses the same index for both lists. With no case in two shards,
    // equal sizes and equal names also show that the shards leave no case out.
    ASSERT_EQ(merged.cases.size(), whole.cases.size());
    for (std::size_t i = 0; i < whole.cases.size(); ++i) {
        EXPECT_EQ(merged.cases[i].name, whole.cases[i].name);
        EXPECT_EQ(merged.cases[i].verdict, whole.cases[i].verdict);
    }
    EXPECT_EQ(merged.target, GetParam().arch);
}

// Reads the two kinds of results file with general JSON and XML parsers and not with vxcheck's own
// reader, so the names of keys and attributes that other programs rely on are checked as they
// stand in the file.
TEST_P(SuiteTest, JsonAndJunitReadBack)
{
    const auto suite = copy_fixture("verdicts", dir.path());
    run(suite, {"--junit", (dir.path() / "junit.xml").string(), "--filter", "^(sum|crash|crlf)$",
                "--name", "alice"});
    const auto json = nlohmann::json::parse(read_file(dir.path() / "results.json"));
    EXPECT_EQ(json.at("name"), "alice");
    EXPECT_EQ(json.at("target"), GetParam().arch);
    EXPECT_EQ(json.at("options").at("filter"), "^(sum|crash|crlf)$");
    EXPECT_FALSE(json.at("versions").at("compiler").get<std::string>().empty());
    // One equality covers both directions: on the host's own architecture the emulator entry must
    // be empty, on another target it must not be.
    EXPECT_EQ(json.at("versions").at("emulator").get<std::string>().empty(),
              GetParam().arch == host_arch());
    // The cases come in the order of their names and not in that of the filter: crash, crlf, sum.
    // So index 0 below is crash and index 2 is sum, and the count is asserted before they are
    // used.
    ASSERT_EQ(json.at("cases").size(), 3u);
    const auto& crash = json.at("cases").at(0);
    EXPECT_EQ(crash.at("name"), "crash");
    EXPECT_EQ(crash.at("verdict"), "crashed");
    // A value that does not exist is written as null and not left out or set to 0, so a reader can
    // tell a crash from a program that ended with 0.
    EXPECT_TRUE(crash.at("status").is_null());
    EXPECT_EQ(crash.at("signal"), "SIGSEGV");
    EXPECT_TRUE(crash.at("report_us").is_null());
    EXPECT_TRUE(crash.at("wall_s").is_number());
    EXPECT_GT(crash.at("build_s").get<double>(), 0.0); // a first build in a fresh copy
    const auto& sum = json.at("cases").at(2);
    EXPECT_EQ(sum.at("status"), 0);
    EXPECT_EQ(sum.at("report_us"), 0);

    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file((dir.path() / "junit.xml").c_str()));
    // pugixml returns an empty node for a child that is not there, and an empty node's attributes
    // read as "". A wrong structure therefore shows up as wrong values below and not as an
    // exception.
    const auto testsuite = doc.child("testsuites").child("testsuite");
    EXPECT_EQ(testsuite.attribute("name").value(), "vxcheck.alice." + GetParam().arch);
    EXPECT_EQ(testsuite.attribute("tests").as_int(), 3);
    EXPECT_EQ(testsuite.attribute("failures").as_int(), 2);
    // A passed case has no failure element, so its type reads as "". That is why sum stands in the
    // expected map with an empty string.
    std::map<std::string, std::string> failure_types;
    for (auto testcase : testsuite.children("testcase"))
        failure_types[testcase.attribute("name").value()] =
            testcase.child("failure").attribute("type").value();
    for (auto testcase : testsuite.children("testcase"))
        EXPECT_STREQ(testcase.child("properties").child("property").attribute("name").value(),
                     "build_s");
    EXPECT_EQ(failure_types, (std::map<std::string, std::string>{
                                 {"crash", "crashed"}, {"crlf", "wrong-output"}, {"sum", ""}}));
}

// Three ways to run less than the whole suite. --filter and --failed leave the other cases out of
// the results, whereas --max-failures keeps them there as not run.
TEST_P(SuiteTest, SelectionByFilterFailedAndMaxFailures)
{
    const auto suite = copy_fixture("verdicts", dir.path());
    EXPECT_EQ(run(suite, {"--filter", "^sub/"}).exit_status, 0);
    EXPECT_EQ(results().cases.size(), 1u);

    // Written under its own name, because the next run reads it through --failed while it writes
    // results.json.
    run(suite, {}, "all.json");
    const auto all = results("all.json");
    const auto failed_before =
        std::count_if(all.cases.begin(), all.cases.end(),
                      [](const CaseResult& c) { return c.verdict != Verdict::passed; });
    // The failures are lasting ones, so they fail again in the rerun and the status is 1.
    EXPECT_EQ(run(suite, {"--failed", (dir.path() / "all.json").string()}).exit_status, 1);
    const auto rerun = results();
    // The rerun takes neither fewer nor more than the cases that failed before, and the loop after
    // it checks that none of them passes now.
    EXPECT_EQ(static_cast<long>(rerun.cases.size()), failed_before);
    for (const auto& c : rerun.cases)
        EXPECT_NE(c.verdict, Verdict::passed) << c.name;

    // One job makes the result exact: with more, another case could be under way when the second
    // failure arrives and add a third.
    const auto stopped = run(suite, {"--max-failures", "2", "-j", "1"});
    EXPECT_EQ(stopped.exit_status, 1);
    const auto partial = results();
    EXPECT_EQ(std::count_if(partial.cases.begin(), partial.cases.end(),
                            [](const CaseResult& c) {
                                // Cases left out count as not passed too, so without this
                                // condition they would be counted as failures and the sum would
                                // not be 2.
                                return c.verdict != Verdict::passed &&
                                       c.verdict != Verdict::not_run;
                            }),
              2);
    EXPECT_EQ(partial.cases.size(), 16u); // those left out are there as not run
    EXPECT_NE(stopped.out.find("stopped after 2 failures"), std::string::npos) << stopped.out;
}

// The test captures the output, so vxcheck does not write to a terminal. It must then print plain
// lines and no carriage returns that rewrite a line. -q leaves out the passed cases but keeps the
// failures and the summary.
TEST_P(SuiteTest, ProgressLinesAndQuiet)
{
    const auto suite = copy_fixture("verdicts", dir.path());
    const auto normal = run(suite, {"--filter", "^(sum|crash)$"});
    EXPECT_NE(normal.out.find("PASS: sum"), std::string::npos) << normal.out;
    EXPECT_NE(normal.out.find("FAIL: crash: crashed"), std::string::npos) << normal.out;
    EXPECT_EQ(normal.out.find('\r'), std::string::npos);
    const auto quiet = run(suite, {"--filter", "^(sum|crash)$", "-q"});
    EXPECT_EQ(quiet.out.find("PASS: sum"), std::string::npos) << quiet.out;
    EXPECT_NE(quiet.out.find("FAIL: crash: crashed"), std::string::npos) << quiet.out;
    EXPECT_NE(quiet.out.find("2 cases: 1 passed, 1 failed"), std::string::npos) << quiet.out;
}

// With --diff the message is a unified diff. Spaces at the end of a line are shown as \x20, since
// otherwise the expected and the actual line would look the same.
TEST_P(SuiteTest, DiffShowsTheWholeDifference)
{
    const auto suite = copy_fixture("verdicts", dir.path());
    run(suite, {"--filter", "^wrong_output$", "--diff"});
    const auto message = results().cases.at(0).message;
    EXPECT_NE(message.find("--- expected\n+++ actual\n@@"), std::string::npos) << message;
    EXPECT_NE(message.find("\n-\"three\"\n+\"three\\x20\\x20\""), std::string::npos) << message;
}

// The architecture becomes the last part of a test's name, so that one target can be picked with
// --gtest_filter. GoogleTest wants these parts to be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(OnTarget, SuiteTest, ::testing::ValuesIn(targets_under_test()),
                         [](const auto& param_info) { return param_info.param.arch; });

// Set-up errors: one line that names what to install, and status 2.
TEST(SetupErrors, MissingPiecesNameTheirPackage)
{
    TempDir dir;
    const auto suite = copy_fixture("verdicts", dir.path());
    const auto bin = dir.path() / "bin";
    fs::create_directories(bin);
    // This is the whole environment and not an addition to the caller's, so compilers and
    // emulators installed on the machine are not found through PATH.
    const std::vector<std::string> only_bin = {"PATH=" + bin.string()};
    struct Row {
        std::string arch;
        std::vector<std::string> tools; // stand-ins put into the PATH
        std::string expected;
    };
    const std::vector<Row> table = {
        {"riscv64",
         {},
         "no C compiler for riscv64: riscv64-linux-gnu-gcc is not installed (install gcc-riscv64-linux-gnu)"},
        {"riscv64",
         {"riscv64-linux-gnu-gcc"},
         "no emulator for riscv64: qemu-riscv64 is not installed (install qemu-user)"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.expected);
        // Only a tool's presence is looked at before the missing one is
        // named, so a stand-in that does nothing serves, whatever the
        // machine has installed.
        for (const auto& tool : row.tools) {
            write_file(bin / tool, "#!/bin/sh\nexit 1\n");
            fs::permissions(bin / tool, fs::perms::owner_all);
        }
        const auto outcome = run_vxcheck({"--target", row.arch, suite.string()}, only_bin);
        EXPECT_EQ(outcome.exit_status, 2);
        // Compares the whole of stderr, so further lines or a second complaint would fail as well.
        EXPECT_EQ(outcome.err, "vxcheck: " + row.expected + "\n");
    }
}

// Wrong arguments must be refused before a case runs, with status 2 and one line that says which
// option or file is meant.
TEST(SetupErrors, UsageErrorsAreStatusTwo)
{
    TempDir dir;
    const auto suite = copy_fixture("verdicts", dir.path());
    // Arguments and a part of the message they must bring. The part is often only the beginning,
    // so the lists of known values that may follow can grow without a change here. In "4/3", for
    // example, K is greater than N.
    const std::vector<std::pair<std::vector<std::string>, std::string>> table = {
        {{"--target", "vax", suite.string()}, "vxcheck: --target: expected all or a list of "},
        {{"--shard", "4/3", suite.string()},
         "vxcheck: --shard: expected K/N with 1 <= K <= N, found \"4/3\""},
        {{"--filter", "(", suite.string()}, "vxcheck: --filter: expected a regular expression"},
        {{(dir.path() / "none").string()}, "vxcheck: expected a folder of cases"},
        {{"--compile", "cc {src}", suite.string()}, "vxcheck: --compile and --ext go together"},
        {{"--compile", "cc {source}", "--ext", "x", suite.string()},
         "vxcheck: --compile: expected a command"},
        {{"--failed", (dir.path() / "missing.json").string(), suite.string()},
         "missing.json: cannot be read"},
        {{"--vxlib", dir.path().string(), suite.string()},
         "expected a build tree of vxlib or a prefix"},
        {{"-j", "0", suite.string()}, "vxcheck: --jobs: expected a positive number, found \"0\""},
        {{"--timeout", "1s", suite.string()},
         "vxcheck: --timeout: expected a positive number, found \"1s\""},
        {{"--name", "", suite.string()}, "vxcheck: --name: expected a label, found an empty one"},
        {{}, "vxcheck: suite is required"},
        {{"--bogus", suite.string()}, "vxcheck: The following argument was not expected: --bogus"},
        {{"merge", "a.json"}, "vxcheck merge: --output is required"},
        {{"merge", (dir.path() / "missing.json").string(), "-o", (dir.path() / "m.json").string()},
         "missing.json: cannot be read"},
    };
    for (const auto& [args, message] : table) {
        SCOPED_TRACE(message);
        const auto outcome = run_vxcheck(args);
        EXPECT_EQ(outcome.exit_status, 2);
        EXPECT_NE(outcome.err.find(message), std::string::npos) << outcome.err;
        // Exactly one newline means exactly one line: no usage text and no second message after
        // the first.
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
    }
}

// The same message and status are wanted from the three ways to name an output file: --json,
// --junit and the -o of merge.
TEST(SetupErrors, AnOutputFileThatCannotBeWritten)
{
    TempDir dir;
    const auto suite = copy_fixture("verdicts", dir.path());
    // The folder in the middle does not exist, so the file cannot be created by whatever user runs
    // the test. A folder without write permission would not stop root.
    const auto nowhere = (dir.path() / "no folder" / "file").string();
    // A small results file made by hand, so that merge has a readable input and can fail only at
    // its output.
    RunResults part;
    part.target = "amd64";
    CaseResult passed;
    passed.name = "sum";
    part.cases.push_back(passed);
    const auto part_file = (dir.path() / "part.json").string();
    write_results_file(part_file, results_to_json(part));
    // The case selected here passes, so status 2 can come only from the output file.
    const std::vector<std::string> one_case = {"--vxlib", VXCHECK_HOST_VXLIB, "--filter", "^sum$",
                                               suite.string()};
    const std::vector<std::vector<std::string>> table = {
        {"--json", nowhere}, {"--junit", nowhere}, {"merge", part_file, "-o", nowhere}};
    // Copies each row, because the arguments of a run are added to it. merge takes no suite and is
    // left as it is.
    for (auto args : table) {
        SCOPED_TRACE(args.front());
        if (args.front() != "merge")
            args.insert(args.end(), one_case.begin(), one_case.end());
        const auto outcome = run_vxcheck(args);
        EXPECT_EQ(outcome.exit_status, 2);
        EXPECT_EQ(outcome.err, "vxcheck: " + nowhere + ": cannot be written\n");
    }
}

// A library built for the host is given to a run for riscv64. It must be refused by what its file
// says about its machine, with one clear line in place of linker errors in every case.
TEST(SetupErrors, LibraryOfAnotherArchitectureIsRefused)
{
    // Without these tools the run would stop earlier and complain about them, as the test of
    // missing pieces shows, and would not reach the library.
    if (!find_in_path("riscv64-linux-gnu-gcc") || !find_in_path("qemu-riscv64"))
        GTEST_SKIP() << "no riscv64 compiler or emulator";
    TempDir dir;
    const auto suite = copy_fixture("verdicts", dir.path());
    const auto outcome =
        run_vxcheck({"--target", "riscv64", "--vxlib", VXCHECK_HOST_VXLIB, suite.string()});
    EXPECT_EQ(outcome.exit_status, 2);
    // The name is derived from the host's own target entry, so the expected message is not tied to
    // one host architecture.
    const auto host_machine = machine_name(*machine_of_cpu(find_target(host_arch())->gnu_cpu));
    EXPECT_EQ(outcome.err,
              fmt::format("vxcheck: {}/runtime/libvxlib.a is built for {}, not for riscv64\n",
                          VXCHECK_HOST_VXLIB, host_machine));
}

// Without --vxlib the library is looked up with pkg-config in the target's own folders. If it is
// in neither, the message has to list both folders and the packages to install.
TEST(SetupErrors, NoInstalledLibraryNamesTheDevPackage)
{
    const auto t = find_target("riscv64");
    // These are the two folders named in the expected message. With a library in either one the
    // run would succeed, so there is nothing to test then.
    for (const auto& folder : {"/usr/lib/" + t->multiarch, "/usr/" + t->gnu_type + "/lib"})
        if (fs::exists(folder + "/pkgconfig/vxlib.pc"))
            GTEST_SKIP() << "a vxlib for riscv64 is installed in " << folder;
    if (!find_in_path(t->gnu_type + "-gcc") || !find_in_path(t->qemu))
        GTEST_SKIP() << "no riscv64 compiler or emulator";
    TempDir dir;
    const auto suite = copy_fixture("verdicts", dir.path());
    // A PKG_CONFIG_PATH of the caller's that finds the host's library is not used.
    auto environment = full_environment();
    // Points at a vxlib that does exist but belongs to the host. If vxcheck handed the variable on
    // to pkg-config, it would find that one and the expected message would not appear.
    environment.push_back("PKG_CONFIG_PATH=" + (fs::path(VXCHECK_HOST_PREFIX) / "lib" /
                                                find_target(host_arch())->multiarch / "pkgconfig")
                                                   .string());
    const auto outcome = run_vxcheck({"--target", "riscv64", suite.string()}, environment);
    EXPECT_EQ(outcome.exit_status, 2);
    EXPECT_EQ(outcome.err,
              "vxcheck: no vxlib for riscv64 found by pkg-config in "
              "/usr/riscv64-linux-gnu/lib/pkgconfig or /usr/lib/riscv64-linux-gnu/pkgconfig: "
              "install libvxlib-dev-riscv64-cross or libvxlib-dev:riscv64 "
              "(and pkg-config), or give --vxlib DIR\n");
}

} // namespace

namespace {

// The caller's own descriptors are kept from its children, so that what a
// case sees comes from vxcheck alone.
void close_own_descriptors_on_exec()
{
    // /proc/self/fd has one entry for each open descriptor, named by its number. The standard
    // streams 0 to 2 are passed over. The flag closes the others only when a child starts a
    // program, so the test itself can go on using them.
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        const int fd = std::stoi(entry.path().filename().string());
        if (fd > 2)
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
}

// Core dumps allowed up to the hard limit, or without one where the hard
// limit may be raised; false when they cannot be allowed at all.
bool allow_core_dumps()
{
    // Limits are inherited by child processes, so raising the soft limit in the test process
    // raises it for vxcheck as well.
    rlimit limit{};
    ::getrlimit(RLIMIT_CORE, &limit);
    // A hard limit of 0 leaves nothing to raise the soft limit to. Raising the hard limit needs
    // privileges: without them setrlimit fails and the function returns false.
    if (limit.rlim_max == 0)
        limit.rlim_max = RLIM_INFINITY;
    limit.rlim_cur = limit.rlim_max;
    return ::setrlimit(RLIMIT_CORE, &limit) == 0 && limit.rlim_cur > 0;
}

// What a case's program starts with, whatever vxcheck's caller had: each
// case prints one thing, and passes when it is what it should be.
TEST(WhatACaseSees, ItsOwnStartWhateverTheCallerHad)
{
    if (auto reason = unavailable(targets_under_test().front()))
        GTEST_SKIP() << *reason;
    // The core_dumps case expects a limit of 0. That says something about vxcheck only if its
    // caller had a limit above 0, so the test is skipped where this cannot be arranged.
    if (!allow_core_dumps())
        GTEST_SKIP() << "core dumps cannot be allowed here";
    close_own_descriptors_on_exec();
    TempDir dir;
    // Adds an empty entry and a folder that does not exist, with spaces and a final slash. The
    // path case must print all of it unchanged, so a runner that tidies up PATH would be noticed.
    const auto path = std::string(std::getenv("PATH")) + "::/no such folder/";
    // body becomes the inside of main in a small C program, and expected is the whole output that
    // the program has to write.
    struct Row {
        const char* name;
        const char* body;
        std::string expected;
    };
    // The descriptors row expects no output: it prints a line for each open descriptor from 3 to
    // 1023, so its empty output means that none was open.
    const std::vector<Row> table = {
        {"core_dumps", R"(struct rlimit r;
    getrlimit(RLIMIT_CORE, &r);
    printf("%llu\n", (unsigned long long)r.rlim_cur);)",
         "0\n"},
        {"sigpipe", R"(struct sigaction a;
    sigaction(SIGPIPE, NULL, &a);
    puts(a.sa_handler == SIG_DFL ? "default" : "ignored or caught");)",
         "default\n"},
        {"path", R"(puts(getenv("PATH"));)", path + "\n"},
        {"descriptors", R"(for (int fd = 3; fd < 1024; ++fd)
        if (fcntl(fd, F_GETFD) != -1)
            printf("%d is open\n", fd);)",
         ""},
    };
    const auto suite = dir.path() / "suite";
    for (const auto& row : table) {
        // The braces of main are doubled because the text is a format string. The body comes in as
        // an argument, so its own braces and percent signs need no such care.
        write_file(suite / (std::string(row.name) + ".c"),
                   fmt::format("#include <fcntl.h>\n#include <signal.h>\n#include <stdio.h>\n"
                               "#include <stdlib.h>\n#include <sys/resource.h>\n"
                               "int main(void)\n{{\n    {}\n    return 0;\n}}\n",
                               row.body));
        write_file(suite / (std::string(row.name) + ".out"), row.expected);
    }
    auto environment = full_environment();
    for (auto& variable : environment)
        if (variable.starts_with("PATH="))
            variable = "PATH=" + path;
    // The shell's trap with an empty action makes it ignore SIGPIPE, and an ignored signal stays
    // ignored across exec. The word sh after the script fills $0, so "$@" begins with the path of
    // vxcheck and the shell is replaced by it.
    ProcessRequest request;
    // A caller that ignores SIGPIPE, as some shells and services do.
    request.argv = {"/bin/sh",
                    "-c",
                    "trap '' PIPE; exec \"$@\"",
                    "sh",
                    VXCHECK_PATH,
                    "--vxlib",
                    VXCHECK_HOST_VXLIB,
                    "-j",
                    "1",
                    suite.string(),
                    "--json",
                    (dir.path() / "results.json").string()};
    request.environment = environment;
    // Only an upper bound that ends a run which hangs; a working one is expected to be done long
    // before.
    request.timeout = std::chrono::minutes(5);
    const auto outcome = run_process(request);
    EXPECT_EQ(outcome.exit_status, 0) << outcome.out << outcome.err;
    const auto cases = cases_by_name(read_results_file(dir.path() / "results.json"));
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(cases.contains(row.name));
        EXPECT_EQ(cases.at(row.name).verdict, Verdict::passed) << cases.at(row.name).message;
    }
}

// The line a case writes into the FIFO, or none when vxcheck ended first.
std::optional<std::string> line_from(const fs::path& fifo, pid_t vxcheck)
{
    // Without O_NONBLOCK this open would wait until a case opens the other end, and would wait for
    // ever if vxcheck ended before that.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    // A pidfd becomes readable when its process ends, so one poll can wait for the case's line and
    // for the end of vxcheck together. It is asked for by its system call number and not through a
    // library function.
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, vxcheck, 0));
    std::string line;
    // The line may arrive in pieces, so reading goes on until a newline is there.
    while (!line.ends_with('\n')) {
        pollfd events[2] = {{reader, POLLIN, 0}, {pidfd, POLLIN, 0}};
        ::poll(events, 2, -1);
        char buffer[64];
        // Also read when only the pidfd woke the poll. Bytes that are still in the FIFO are then
        // taken first, and the loop ends only when a read brings nothing and either the writer has
        // closed the FIFO or vxcheck has ended.
        const ssize_t n = ::read(reader, buffer, sizeof buffer);
        if (n > 0)
            line.append(buffer, static_cast<std::size_t>(n));
        else if ((n == 0 && (events[0].revents & POLLHUP) != 0) || events[1].revents != 0)
            break;
    }
    ::close(pidfd);
    ::close(reader);
    // A piece without its newline counts as no line, so the caller does not parse half a number.
    return line.ends_with('\n') ? std::optional(line) : std::nullopt;
}

// An interrupted vxcheck kills the case it runs and the case's child: the
// case says through a FIFO who it and its child are, and the test then
// stops vxcheck.  Nothing waits on a clock: the limits only keep a broken
// runner from hanging the test.
TEST(Interrupt, RunningCasesAreKilled)
{
    TempDir dir;
    const auto fifo = dir.path() / "fifo";
    // The FIFO must exist before vxcheck starts: the case's fopen would otherwise create an
    // ordinary file of that name.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto suite = dir.path() / "suite";
    // The case forks a child that becomes sleep, writes both pids as one line and then waits for
    // ever. Its fopen waits until line_from has opened the reading end, so the line cannot be
    // lost. Doubled braces are those of the C source; the single pair takes the FIFO's path.
    write_file(suite / "stays.c", fmt::format(R"(#include <stdio.h>
#include <unistd.h>
int main(void)
{{
    pid_t child = fork();
    if (child == 0) {{
        execlp("sleep", "sleep", "600", (char *)0);
        _exit(127);
    }}
    FILE *f = fopen("{}", "w");
    fprintf(f, "%d %d\n", (int)getpid(), (int)child);
    fclose(f);
    for (;;)
        pause();
}}
)",
                                              fifo.string()));
    write_file(suite / "stays.out", "");
    const auto log = dir.path() / "log";
    // The case tells its pids through a fifo, outside the sandbox's walls.
    const pid_t vxcheck = start_vxcheck(
        {"--vxlib", VXCHECK_HOST_VXLIB, "--timeout", "600", "--sandbox=off", suite.string()},
        {StreamTo("/dev/null"), log, StreamTo::descriptor(1)});
    const auto line = line_from(fifo, vxcheck);
    // Without a line there are no pids to check. The log is shown because vxcheck's own messages
    // then tell why it ended or why the case did not start.
    ASSERT_TRUE(line) << read_file(log);
    int case_pid = 0;
    int child_pid = 0;
    ASSERT_EQ(std::sscanf(line->c_str(), "%d %d", &case_pid, &child_pid), 2) << *line;
    // Sent only after the line has arrived, so the case and its child are known to be running at
    // this moment.
    ASSERT_EQ(::kill(vxcheck, SIGTERM), 0);
    EXPECT_TRUE(ends(case_pid)) << "the case outlived vxcheck";
    EXPECT_TRUE(ends(child_pid)) << "the case's child outlived vxcheck";
    // An ASSERT, because wait_for comes next and should not be reached while vxcheck is still
    // running.
    ASSERT_TRUE(ends(vxcheck));
    const int status = wait_for(vxcheck);
    // vxcheck has to exit by itself with 128 + 15 = 143, the value a shell reports for a program
    // stopped by SIGTERM. Being killed by the signal would fail WIFEXITED and would mean that it
    // had no chance to stop its cases.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM)
        << status << read_file(log);
}

} // namespace

namespace {

// One run on amd64 and riscv64: per-target programs beside shared expected
// files, a case with a program for one target only, per-target folders,
// and target-neutral C.
class SeveralTargets : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (host_arch() != "amd64")
            GTEST_SKIP() << "the fixture's native assembly is amd64's";
        // Only riscv64 is asked about here. The copy below is made after the checks, so a skipped
        // test leaves suite empty.
        for (const auto& target : targets_under_test())
            if (target.arch == "riscv64")
                if (auto reason = unavailable(target))
                    GTEST_SKIP() << *reason;
        suite = copy_fixture("targets", dir.path());
    }

    // Gives both libraries in the form ARCH=DIR, so the tests can choose their targets freely. The
    // results go to results.json each time, and a second run in one test would replace them.
    ProcessOutcome run(std::vector<std::string> args)
    {
        args.insert(args.begin(), {"--vxlib", std::string("amd64=") + VXCHECK_HOST_VXLIB, "--vxlib",
                                   std::string("riscv64=") + VXCHECK_RISCV64_VXLIB, suite.string(),
                                   "--json", (dir.path() / "results.json").string()});
        return run_vxcheck(args);
    }

    TempDir dir;
    // A copy below dir and set in SetUp, so a test may change it, for example remove a source,
    // without touching the fixture.
    fs::path suite;
};

TEST_F(SeveralTargets, EachCaseOnEachTargetInOneRun)
{
    const auto outcome =
        run({"--target", "amd64,riscv64", "--junit", (dir.path() / "junit.xml").string()});
    EXPECT_EQ(outcome.exit_status, 1) << outcome.out << outcome.err; // common/wrong_output fails
    const auto results = read_results_file(dir.path() / "results.json");
    EXPECT_EQ(results.target, "amd64,riscv64");
    // The name alone is no longer unique when several targets run, so the key is the name with the
    // target.
    std::map<std::pair<std::string, std::string>, CaseResult> by_case;
    for (const auto& c : results.cases)
        by_case[{c.name, c.target}] = c;
    // A name on both targets has two rows. only_riscv64 is listed for amd64 as not run, while the
    // folders amd64 and riscv64 give a case on their own target only. An empty message leaves the
    // message unchecked, since an empty string is found in every string.
    const std::vector<std::tuple<const char*, const char*, Verdict, const char*>> table = {
        {"answer", "amd64", Verdict::passed, ""},
        {"answer", "riscv64", Verdict::passed, ""},
        {"echo_status", "amd64", Verdict::passed, ""},
        {"echo_status", "riscv64", Verdict::passed, ""},
        {"only_riscv64", "riscv64", Verdict::passed, ""},
        {"only_riscv64", "amd64", Verdict::not_run, "no program for amd64"},
        {"amd64/folder", "amd64", Verdict::passed, ""},
        {"riscv64/folder", "riscv64", Verdict::passed, ""},
        {"common/sum", "amd64", Verdict::passed, ""},
        {"common/sum", "riscv64", Verdict::passed, ""},
        {"common/wrong_output", "amd64", Verdict::wrong_output, "line 3"},
        {"common/wrong_output", "riscv64", Verdict::wrong_output, "line 3"},
    };
    EXPECT_EQ(by_case.size(), table.size()); // no folder case on the other target
    for (const auto& [name, target, verdict, message] : table) {
        SCOPED_TRACE(std::string(name) + " on " + target);
        ASSERT_TRUE(by_case.contains({name, target}));
        const auto& c = by_case.at({name, target});
        EXPECT_EQ(c.verdict, verdict) << c.message;
        EXPECT_NE(c.message.find(message), std::string::npos) << c.message;
    }
    // The two targets have programs of their own for this case, and the one for riscv64 passes
    // with 9, so a passing status need not be 0 here either.
    EXPECT_EQ(by_case.at({"echo_status", "riscv64"}).status, 9);
    // One progress display, each case shown with its target; then the table
    // of cases by targets.
    EXPECT_NE(outcome.out.find("FAIL: common/wrong_output [riscv64]: wrong-output"),
              std::string::npos)
        << outcome.out;
    EXPECT_NE(outcome.out.find("PASS: answer [amd64]"), std::string::npos) << outcome.out;
    // The numbers follow from the table: 9 rows passed, 2 with wrong output and 1 not run, 12 in
    // all.
    EXPECT_NE(outcome.out.find("12 cases: 9 passed, 2 failed (2 wrong-output), 1 not-run"),
              std::string::npos)
        << outcome.out;
    // The first column is 21 characters wide, two more than the 19 of common/wrong_output.
    // Renaming the longest case in the fixture therefore shifts the spaces expected here.
    EXPECT_NE(outcome.out.find("\ncase                 amd64              riscv64\n"),
              std::string::npos)
        << outcome.out;
    EXPECT_NE(outcome.out.find("\nonly_riscv64         not-run            passed\n"),
              std::string::npos)
        << outcome.out;
    // A dash stands for a case that does not exist on that target, which is different from
    // not-run, where the case exists but has no program for it.
    EXPECT_NE(outcome.out.find("\namd64/folder         passed             -\n"), std::string::npos)
        << outcome.out;

    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file((dir.path() / "junit.xml").c_str()));
    std::map<std::string, int> tests_by_suite;
    for (const auto& suite_node : doc.child("testsuites").children("testsuite"))
        tests_by_suite[suite_node.attribute("name").value()] =
            suite_node.attribute("tests").as_int();
    // Each target becomes a testsuite of its own. Both have 6 tests, and the 6 for amd64 include
    // only_riscv64, so a case that was not run is still counted.
    EXPECT_EQ(tests_by_suite,
              (std::map<std::string, int>{{"vxcheck.amd64", 6}, {"vxcheck.riscv64", 6}}));
}

// Each target's tools are recorded, and the slowest cases say where they ran.
TEST_F(SeveralTargets, EachTargetsVersionsAndTheSlowestWithTheirTargets)
{
    const auto outcome = run({"--target", "amd64,riscv64", "-q"});
    EXPECT_EQ(outcome.exit_status, 1) << outcome.out << outcome.err;
    const auto results = read_results_file(dir.path() / "results.json");
    // The entries are in the order of --target, which the indexes below rely on. amd64 is the host
    // in these tests and so has no emulator.
    ASSERT_EQ(results.versions.size(), 2u);
    EXPECT_EQ(results.versions[0].target, "amd64");
    EXPECT_EQ(results.versions[0].versions.emulator, "");
    EXPECT_EQ(results.versions[1].target, "riscv64");
    EXPECT_NE(results.versions[1].versions.compiler.find("riscv64"), std::string::npos)
        << results.versions[1].versions.compiler;
    EXPECT_NE(results.versions[1].versions.emulator.find("qemu-riscv64"), std::string::npos)
        << results.versions[1].versions.emulator;
    const auto slowest = outcome.out.find("slowest:\n");
    ASSERT_NE(slowest, std::string::npos) << outcome.out;
    // Starts after the heading, whose length is 9 with its newline.
    std::istringstream lines(outcome.out.substr(slowest + 9));
    std::string line;
    // Looks at five lines at the most and stops earlier if the output ends, so a shorter list is
    // accepted.
    for (int i = 0; i < 5 && std::getline(lines, line); ++i)
        EXPECT_TRUE(line.ends_with(" [amd64]") || line.ends_with(" [riscv64]")) << line;
}

// The targets are given in the other order here, and both the table's columns and the target list
// in the results must follow that order.
TEST_F(SeveralTargets, ACaseWithoutAProgramForATargetFailsNothing)
{
    // Removes the source of the only case that fails. What remains is passed or not run, so the
    // status 0 below shows that a case without a program for a target is no failure.
    fs::remove(suite / "common" / "wrong_output.c");
    const auto outcome = run({"--target", "riscv64,amd64", "-q"});
    EXPECT_EQ(outcome.exit_status, 0) << outcome.out << outcome.err;
    // On a terminal only the rows that did not all pass; in a log every row.
    EXPECT_NE(outcome.out.find("\ncase            riscv64            amd64\n"), std::string::npos)
        << outcome.out;
    EXPECT_NE(outcome.out.find("\nonly_riscv64    passed             not-run\n"), std::string::npos)
        << outcome.out;
    EXPECT_NE(outcome.out.find("\nanswer          passed             passed\n"), std::string::npos)
        << outcome.out;
    const auto results = read_results_file(dir.path() / "results.json");
    EXPECT_EQ(results.target, "riscv64,amd64");
    // A rerun of the failures takes the same targets, and only those.
    const auto rerun =
        run_vxcheck({"--target", "amd64", "--vxlib", VXCHECK_HOST_VXLIB, suite.string(), "--failed",
                     (dir.path() / "results.json").string()});
    // The earlier results are for two targets and this run asks for one of them. It is refused as
    // a usage error and does not quietly rerun a part.
    EXPECT_EQ(rerun.exit_status, 2);
    EXPECT_NE(rerun.err.find("holds results for riscv64,amd64, not for amd64"), std::string::npos)
        << rerun.err;
}

// What "all" covers depends on the tools installed on the machine, so the test checks how the
// results fit together and not a fixed list. amd64 is the host and has to come first.
TEST_F(SeveralTargets, AllIsEveryTargetWithItsTools)
{
    const auto outcome = run({"--target", "all", "--filter", "^answer$"});
    const auto results = read_results_file(dir.path() / "results.json");
    EXPECT_TRUE(results.target.starts_with("amd64,")) << results.target;
    EXPECT_NE(results.target.find("riscv64"), std::string::npos) << results.target;
    std::set<std::string> targets;
    for (const auto& c : results.cases)
        targets.insert(c.target);
    // A list with one comma names two targets, hence the + 1. Equality shows that every target in
    // the list ran the selected case and none is named without results.
    EXPECT_EQ(targets.size(),
              static_cast<std::size_t>(
                  std::count(results.target.begin(), results.target.end(), ',') + 1));
    // Targets that are known but were left out must be mentioned on stderr, so that "all" does not
    // hide what was not tested.
    if (targets.size() < known_targets().size()) {
        EXPECT_NE(outcome.err.find("vxcheck: --target all: "), std::string::npos) << outcome.err;
    }
}

TEST(SetupErrors, TargetLists)
{
    TempDir dir;
    const auto suite = copy_fixture("targets", dir.path());
    // "amd64," ends in an empty name, which is reported as found "". A library without ARCH= is
    // refused when there are two targets, since it cannot fit both, and so is one for a target
    // that is not in the run.
    const std::vector<std::pair<std::vector<std::string>, std::string>> table = {
        {{"--target", "amd64,vax", suite.string()},
         "vxcheck: --target: expected all or a list of "},
        {{"--target", "amd64,", suite.string()}, "found \"\""},
        {{"--target", "amd64,riscv64", "--vxlib", VXCHECK_HOST_VXLIB, suite.string()},
         "vxcheck: --vxlib: expected ARCH=DIR for one of the run's targets, found \""},
        {{"--target", "amd64", "--vxlib", std::string("riscv64=") + VXCHECK_RISCV64_VXLIB,
          suite.string()},
         "vxcheck: --vxlib: expected ARCH=DIR for one of the run's targets"},
    };
    for (const auto& [args, message] : table) {
        SCOPED_TRACE(message);
        const auto outcome = run_vxcheck(args);
        EXPECT_EQ(outcome.exit_status, 2);
        EXPECT_NE(outcome.err.find(message), std::string::npos) << outcome.err;
    }
}

} // namespace
