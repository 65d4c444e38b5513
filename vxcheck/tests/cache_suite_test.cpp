// The build cache seen by a user: change one input of a suite, rerun, and
// the verdict follows; change nothing, and a rerun starts no process but
// the cases.  A stand-in compiler and a counting C driver show what runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <fmt/format.h>

#include "results_json.hpp"
#include "target/targets.hpp"
#include "test_support.hpp"
#include "target/toolchain.hpp"

namespace fs = std::filesystem;
using namespace vxcheck;
using namespace vxcheck::test;

namespace {

// The compiler and driver scripts append one line per run, so the number of newlines is the number
// of runs.
std::size_t lines_in(const fs::path& file)
{
    const auto text = read_file(file);
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Assembly that prints `message`, defined by the lines appended to it.
std::string assembly_printing_message(const Toolchain& toolchain, const fs::path& dir)
{
    write_file(dir / "main.c", "extern const char message[];\n"
                               "int putf(const char *format, ...);\n"
                               "int main(void) { putf(\"%s\\n\", message); return 0; }\n");
    ProcessRequest request;
    request.argv = {toolchain.compiler};
    // The target's flags are needed here so that the assembly suits the same variant of the
    // architecture as the later build.
    request.argv.insert(request.argv.end(), toolchain.target.flags.begin(),
                        toolchain.target.flags.end());
    request.argv.insert(request.argv.end(),
                        {"-S", (dir / "main.c").string(), "-o", (dir / "main.s").string()});
    request.environment = full_environment();
    EXPECT_EQ(run_process(request).exit_status, 0);
    // The text ends right after the label, so whatever data directive is appended next becomes the
    // message.
    return read_file(dir / "main.s") + "\t.section .rodata\n\t.globl message\nmessage:\n";
}

class CacheSuiteTest : public ::testing::TestWithParam<TargetUnderTest> {
protected:
    void SetUp() override
    {
        // Skipping in SetUp also keeps the test's body from running, so the bodies may assume a
        // usable target.
        if (auto reason = unavailable(GetParam()))
            GTEST_SKIP() << *reason;
        target = *find_target(GetParam().arch);
        suite = copy_fixture("cache_inputs", dir.path());
        // The prefix is copied because tests change its header and its archive; the shared one
        // must stay as it is.
        fs::copy(GetParam().prefix, prefix, fs::copy_options::recursive);
        const auto toolchain = find_toolchain(target, fs::path(GetParam().build_tree));
        const auto assembly = assembly_printing_message(toolchain, dir.path());
        // Both forms of inclusion are covered: #include is resolved by the preprocessor for a .S
        // file, .include by the assembler for a .s file.
        write_file(suite / "included.S", assembly + "#include \"included.inc\"\n");
        write_file(suite / "included.out", "one\n");
        write_file(suite / "dotinclude.s", assembly + "\t.include \"dotinclude.inc\"\n");
        write_file(suite / "dotinclude.out", "one\n");
        // The expected output names this target, so the same case must fail when the suite runs
        // for another one.
        write_file(suite / "target.out", GetParam().arch + "\n");
        fs::copy(fs::path(VXCHECK_FIXTURES) / "stand_in_cc.sh", compiler);
        // A C driver of the target's name first in PATH, counting its runs.
        const auto bin = dir.path() / "bin";
        // The wrapper logs its run and then hands over to the compiler found before PATH was
        // changed, so it does not call itself. The quotes around the log's name are needed because
        // it contains a space.
        write_file(
            bin / (target.gnu_type + "-gcc"),
            fmt::format("#!/bin/sh\necho \"driver $VXCHECK_TEST_WORD\" >> '{}'\nexec {} \"$@\"\n",
                        driver_runs.string(), toolchain.compiler));
        fs::permissions(bin / (target.gnu_type + "-gcc"), fs::perms::owner_all);
        environment = full_environment();
        // The new folder goes in front: PATH=/usr/bin becomes PATH=<bin>:/usr/bin. substr(5) drops
        // the old "PATH=".
        for (auto& variable : environment)
            if (variable.starts_with("PATH="))
                variable = "PATH=" + bin.string() + ":" + variable.substr(5);
        // A marker that both scripts write to their logs, which shows whether the environment
        // reached them.
        environment.push_back("VXCHECK_TEST_WORD=whole");
        real_compiler = toolchain.compiler;
    }

    std::vector<std::string> arguments(const std::string& arch,
                                       const std::string& compile_flags) const
    {
        // The doubled braces leave {src} and {out} for vxcheck to fill in. The single quotes keep
        // paths with spaces as one word each. An arch other than this test's selects other_prefix,
        // which must have been set before.
        return {"--target", arch, "--vxlib",
                (arch == GetParam().arch ? prefix : other_prefix).string(), "--cache",
                (dir.path() / "cache").string(), "--json", (dir.path() / "results.json").string(),
                // The stand-in compiler counts its runs outside the sandbox's walls.
                "--sandbox=off", "--ext", "mc", "--compile",
                fmt::format("sh '{}' '{}' '{}' {{src}} {{out}} {}", compiler.string(),
                            compiler_runs.string(), real_compiler, compile_flags),
                "--compiler-files", compiler.string(), "--", suite.string()};
    }

    // The verdict of each case after a run.
    std::map<std::string, Verdict> run(const std::vector<std::string>& args)
    {
        const auto outcome = run_vxcheck(args, environment);
        // Status 1 is accepted because failing cases are expected in some runs. A run without an
        // exit status counts as 2 and fails the check.
        EXPECT_LE(outcome.exit_status.value_or(2), 1) << outcome.err;
        std::map<std::string, Verdict> verdicts;
        for (const auto& c : read_results_file(dir.path() / "results.json").cases)
            verdicts[c.name] = c.verdict;
        return verdicts;
    }

    // Counts builds, not the cases' own programs, which write to neither log. An unchanged sum
    // between two runs means that nothing was compiled.
    std::size_t processes_started() const
    {
        return lines_in(compiler_runs) + lines_in(driver_runs);
    }

    // Must stay the first member: the paths below are initialized from it, and members are
    // initialized in order of declaration.
    TempDir dir;
    Target target;
    fs::path suite;
    fs::path prefix = dir.path() / "prefix";
    // Stays empty unless a second usable target is found; only the target row uses it.
    fs::path other_prefix;
    fs::path compiler = dir.path() / "stand-in compiler.sh";
    fs::path compiler_runs = dir.path() / "compiler runs";
    fs::path driver_runs = dir.path() / "driver runs";
    std::string real_compiler;
    std::vector<std::string> environment;
};

// Replaces the first occurrence only. Undoing a change by swapping the words works as long as the
// new word does not already occur earlier in the file. A missing word fails the test, since an
// edit without effect would prove nothing.
void replace_in(const fs::path& file, const std::string& from, const std::string& to)
{
    auto text = read_file(file);
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from << " is not in " << file;
    write_file(file, text.replace(at, from.size(), to));
}

// Searches the whole prefix because the archive may lie in lib or in lib/<multiarch>. Without one
// the path is empty.
fs::path archive_in(const fs::path& prefix)
{
    for (const auto& entry : fs::recursive_directory_iterator(prefix))
        if (entry.path().filename() == "libvxlib.a")
            return entry.path();
    return {};
}

TEST_P(CacheSuiteTest, ChangeAnInputRerunAndTheVerdictFollows)
{
    const auto all_pass = [](const std::map<std::string, Verdict>& verdicts) {
        return std::all_of(verdicts.begin(), verdicts.end(),
                           [](const auto& v) { return v.second == Verdict::passed; });
    };
    // Fills the empty cache, and shows that the suite passes before anything is changed.
    const auto first = run(arguments(GetParam().arch, ""));
    ASSERT_EQ(first.size(), 8u);
    for (const auto& [name, verdict] : first)
        EXPECT_EQ(verdict, Verdict::passed) << name;
    // The compiler and the C driver get vxcheck's whole environment; the
    // environment case passing shows the programs do not.
    EXPECT_NE(read_file(compiler_runs).find("compile whole\n"), std::string::npos);
    EXPECT_NE(read_file(driver_runs).find("driver whole\n"), std::string::npos);
    // The base count for the rerun: with all inputs the same, both logs must stay as long as they
    // are.
    const auto started = processes_started();
    EXPECT_TRUE(all_pass(run(arguments(GetParam().arch, ""))));
    EXPECT_EQ(processes_started(), started) << "a rerun with nothing changed built again";

    // Another target that the same cache may serve.
    std::optional<TargetUnderTest> other;
    // There is no break, so the last usable target of another architecture is taken. With none,
    // the row for the target is left out.
    for (const auto& t : targets_under_test())
        if (t.arch != GetParam().arch && !unavailable(t))
            other = t;
    if (other)
        other_prefix = other->prefix;

    const auto archive = archive_in(prefix);
    // The bytes are kept in memory because the row for the archive replaces the whole file, which
    // no swap of words could undo.
    const auto archive_bytes = read_file(archive);
    // One input to change, how to restore it, and the case whose verdict must show it. For the
    // flags and the target the change lies in the arguments, so both functions do nothing.
    struct Row {
        const char* what;
        std::function<void()> change;
        std::function<void()> undo;
        std::string arch;          // the run's target
        std::string compile_flags; // of the compile command
        const char* case_name;
        Verdict verdict;
    };
    const auto word_in = [&](const fs::path& file) {
        // The path is captured by value, since the functions are called long after the parameter
        // is gone.
        return std::pair<std::function<void()>, std::function<void()>>{
            [file] { replace_in(file, "one", "two"); }, [file] { replace_in(file, "two", "one"); }};
    };
    const auto none = [] {};
    const std::string arch = GetParam().arch;
    // Most changes alter what a program prints and give wrong_output. The archive is replaced by
    // its bare signature line, an archive without members, so linking fails and the verdict is
    // build_failed.
    std::vector<Row> table = {
        {"the compiler", word_in(compiler).first, word_in(compiler).second, arch, "", "compiled",
         Verdict::wrong_output},
        {"a header of a .c case", word_in(suite / "header.h").first,
         word_in(suite / "header.h").second, arch, "", "header", Verdict::wrong_output},
        {"a file included by a .S case", word_in(suite / "included.inc").first,
         word_in(suite / "included.inc").second, arch, "", "included", Verdict::wrong_output},
        {"a file .include'd by a .s case", word_in(suite / "dotinclude.inc").first,
         word_in(suite / "dotinclude.inc").second, arch, "", "dotinclude", Verdict::wrong_output},
        {"vxlib.h",
         [&] {
             write_file(prefix / "include/vxlib.h",
                        read_file(prefix / "include/vxlib.h") + "#define VXCHECK_TEST_MARK 1\n");
         },
         [&] { replace_in(prefix / "include/vxlib.h", "#define VXCHECK_TEST_MARK 1\n", ""); }, arch,
         "", "library", Verdict::wrong_output},
        {"the archive", [&] { write_file(archive, "!<arch>\n"); },
         [&] { write_file(archive, archive_bytes); }, arch, "", "library", Verdict::build_failed},
        {"the flags", none, none, arch, "-DFLAG_WORD='\"!\"'", "compiled", Verdict::wrong_output},
        {"the case's own source", word_in(suite / "source.c").first,
         word_in(suite / "source.c").second, arch, "", "source", Verdict::wrong_output},
    };
    if (other)
        table.push_back(
            {"the target", none, none, other->arch, "", "target", Verdict::wrong_output});
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        row.change();
        // The cache still holds the result of the unchanged inputs, so a wrong key would show up
        // here as a pass.
        const auto changed = run(arguments(row.arch, row.compile_flags));
        EXPECT_EQ(changed.at(row.case_name), row.verdict);
        row.undo();
        // The way back matters as well: after the undo, the result of the changed inputs must not
        // be served. It also gives the next row a suite in which all cases pass.
        EXPECT_TRUE(all_pass(run(arguments(arch, ""))));
    }

    // A changed expected file: the new verdict, and nothing built.
    const auto before = processes_started();
    // The expected output is compared after the program has run and is no input of the build, so
    // the verdict changes while both logs stay the same.
    replace_in(suite / "source.out", "one", "two");
    EXPECT_EQ(run(arguments(arch, "")).at("source"), Verdict::wrong_output);
    EXPECT_EQ(processes_started(), before);
}

// Without the compiler's files named, the compile command runs on every
// run: a changed compiler is seen, and changed back too.
TEST_P(CacheSuiteTest, AnUnnamedCompilerRunsEveryTime)
{
    auto args = arguments(GetParam().arch, "");
    // Removes the option together with its value and stops before "--", so the suite's path stays
    // in place.
    args.erase(std::find(args.begin(), args.end(), "--compiler-files"),
               std::find(args.begin(), args.end(), "--"));
    EXPECT_EQ(run(args).at("compiled"), Verdict::passed);
    const auto runs = lines_in(compiler_runs);
    replace_in(compiler, "word=one", "word=two");
    EXPECT_EQ(run(args).at("compiled"), Verdict::wrong_output);
    replace_in(compiler, "word=two", "word=one");
    EXPECT_EQ(run(args).at("compiled"), Verdict::passed);
    // Two runs followed the count, and each must have compiled, even the last, whose compiler is
    // the same as in the first run.
    EXPECT_EQ(lines_in(compiler_runs), runs + 2);
}

// --no-cache builds everything afresh and leaves no cache behind.
TEST_P(CacheSuiteTest, NoCacheKeepsNothing)
{
    auto args = arguments(GetParam().arch, "");
    // Turns "--cache DIR" into "--no-cache": the option is overwritten in place and the value
    // after it is erased.
    const auto cache = std::find(args.begin(), args.end(), "--cache");
    *cache = "--no-cache";
    args.erase(cache + 1);
    EXPECT_EQ(run(args).at("source"), Verdict::passed);
    const auto started = processes_started();
    EXPECT_EQ(run(args).at("source"), Verdict::passed);
    // The second run starts as many processes as the first, so the total doubles; anything reused
    // would make it smaller.
    EXPECT_EQ(processes_started(), 2 * started);
    EXPECT_FALSE(fs::exists(dir.path() / "cache"));
    // The default folder inside the suite must be absent too, not just the one named in the other
    // tests.
    EXPECT_FALSE(fs::exists(suite / ".vxcheck-cache"));
}

// A hanging compile command holds its case for the build's own limit only.
TEST_P(CacheSuiteTest, BuildTimeoutStopsAHangingCompiler)
{
    auto args = arguments(GetParam().arch, "");
    // The first exec of the script now becomes a sleep of 600 s, and what follows it on the line
    // is not reached. That is far beyond the limit of 0.5 s.
    replace_in(compiler, "exec ", "exec sleep 600; ");
    // A case that any refusal passes is not passed by a compiler that gave no answer.
    fs::copy(suite / "compiled.mc", suite / "refused.mc");
    write_file(suite / "refused.build-error", "");
    // Inserted at the front because words after "--" are taken as paths. The filter leaves the two
    // cases that use the hanging compiler.
    args.insert(args.begin(), {"--build-timeout", "0.5", "--filter", "^(compiled|refused)$"});
    const auto outcome = run_vxcheck(args, environment);
    EXPECT_EQ(outcome.exit_status, 1) << outcome.err;
    const auto results = read_results_file(dir.path() / "results.json");
    // Without this check an empty result list would pass the loop below unseen.
    ASSERT_EQ(results.cases.size(), 2u);
    for (const auto& c : results.cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.verdict, Verdict::build_failed);
        EXPECT_NE(c.message.find("time limit of 0.5 s (--build-timeout)"), std::string::npos)
            << c.message;
    }
}

// A suite named by a relative path, as a user in its parent folder names it.
TEST_P(CacheSuiteTest, ARelativeSuitePath)
{
    ProcessRequest request;
    // Both chosen cases include a file from beside their source, which has to be found although
    // the suite's path is relative to another folder.
    request.argv = {
        VXCHECK_PATH,    "--target", GetParam().arch,         "--vxlib",
        prefix.string(), "--filter", "^(header|dotinclude)$", suite.filename().string()};
    request.working_dir = suite.parent_path().string();
    request.environment = environment;
    request.timeout = std::chrono::minutes(5);
    // The first pass builds and the second can use the cache, so both ways must cope with the
    // relative path.
    for (int run = 0; run < 2; ++run) {
        const auto outcome = run_process(request);
        EXPECT_EQ(outcome.exit_status, 0) << outcome.out << outcome.err;
    }
    // No --cache was given, so the cache belongs in the suite itself, in a folder for the target's
    // architecture.
    EXPECT_TRUE(fs::exists(suite / ".vxcheck-cache" / GetParam().arch / "lock"));
}

// Runs the tests above for each target and names the instances by architecture, so a failure shows
// its target.
INSTANTIATE_TEST_SUITE_P(OnTarget, CacheSuiteTest, ::testing::ValuesIn(targets_under_test()),
                         [](const auto& param_info) { return param_info.param.arch; });

} // namespace
