/*
 * Tests BuildCache and CacheFolder against a real host compiler and small shell scripts that act
 * as compilers. A test writes sources into a temporary folder, builds a case twice or with one
 * input changed, and reads from_cache, refused, message and executable to tell whether the answer
 * was stored or made anew. Key tests compare the keys themselves without building. The fixture
 * gives each test its own folder and toolchain, so cached results do not pass from one test to
 * another.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>

#include "build_cache.hpp"
#include "command_template.hpp"
#include "test_support.hpp"

namespace fs = std::filesystem;
using namespace vxcheck;

namespace {

Case make_case(const std::string& name, ProgramKind kind, const fs::path& program)
{
    Case c;
    c.name = name;
    c.kind = kind;
    c.program = program;
    return c;
}

// Adds one for each entry whose name begins with "build-", the name of a build's working folder.
// After a finished build the tests expect zero, whether it succeeded or failed.
std::size_t build_folders_in(const fs::path& dir)
{
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(dir))
        count += entry.path().filename().string().starts_with("build-");
    return count;
}

// GoogleTest makes a new fixture object for each test, so the folder, the two sources and the
// cache below it start afresh. The host's own architecture is used, so built programs can run
// without an emulator.
class BuildCacheTest : public ::testing::Test {
protected:
    BuildCacheTest()
        : toolchain(find_toolchain(*find_target(host_arch()), fs::path(VXCHECK_HOST_VXLIB)))
    {
        test::write_file(dir.path() / "ok.c",
                         "#include <vxlib.h>\nint main(void) { putint(1); return 0; }\n");
        test::write_file(dir.path() / "bad.c", "int main(void) { return nothing; }\n");
    }

    // The name doubles as the file's stem: source("ok") is the case "ok" at ok.c. Nothing is
    // written here, so the test must have created the file.
    Case source(const std::string& name, ProgramKind kind = ProgramKind::c_source,
                const std::string& ext = ".c")
    {
        return make_case(name, kind, dir.path() / (name + ext));
    }

    // A compile command of the user's: a shell script, named as the compiler's file.
    BuildSettings script_compiler(const std::string& script,
                                  std::chrono::milliseconds timeout = std::chrono::seconds(60))
    {
        const auto file = dir.path() / "compiler.sh";
        test::write_file(file, script);
        // The script receives the source as $1 and the output as $2. Listing the script among the
        // compiler's files makes its content part of the key, so rewriting it does not bring back
        // an older script's answer.
        return {{"sh", file.string(), "{src}", "{out}"}, {file}, timeout};
    }

    test::TempDir dir;
    Toolchain toolchain;
};

TEST_F(BuildCacheTest, SecondBuildComesFromTheCache)
{
    const BuildCache cache(toolchain, dir.path() / "cache", {});
    const auto first = cache.build(source("ok"));
    ASSERT_TRUE(first.ok) << first.message;
    EXPECT_FALSE(first.from_cache);
    EXPECT_TRUE(fs::exists(first.executable));
    const auto second = cache.build(source("ok"));
    EXPECT_TRUE(second.ok);
    EXPECT_TRUE(second.from_cache);
    EXPECT_EQ(second.executable, first.executable);
    // The program must have moved out of its working folder, or the path in the result would point
    // into something that is removed.
    EXPECT_EQ(build_folders_in(dir.path() / "cache"), 0u);
}

TEST_F(BuildCacheTest, FailedBuildIsKeptWithItsMessage)
{
    const BuildCache cache(toolchain, dir.path() / "cache", {});
    const auto first = cache.build(source("bad"));
    EXPECT_FALSE(first.ok);
    // The undeclared name in bad.c is what the compiler has to complain about, whatever its
    // wording.
    EXPECT_NE(first.message.find("nothing"), std::string::npos) << first.message;
    const auto second = cache.build(source("bad"));
    EXPECT_TRUE(second.from_cache);
    EXPECT_EQ(second.message, first.message);
    EXPECT_EQ(build_folders_in(dir.path() / "cache"), 0u);
}

// Each field of the key, changed alone, changes it; no two fields or words
// can run together.
TEST_F(BuildCacheTest, EveryFieldOfTheKeyCounts)
{
    // A private copy of all that enters the key, so that a row can alter one field without
    // touching the fixture or the next row.
    struct Inputs {
        Toolchain toolchain;
        Case c;
        BuildSettings settings;
    };
    using Change = std::function<void(Inputs&)>;
    const Change none = [](Inputs&) {};
    // Identical bytes under different names: a key that differs between these files must come from
    // the extension or the folder, not from the content.
    test::write_file(dir.path() / "x.s", "same bytes\n");
    test::write_file(dir.path() / "x.S", "same bytes\n");
    test::write_file(dir.path() / "x.mc", "same bytes\n");
    test::write_file(dir.path() / "elsewhere/x.mc", "same bytes\n");
    test::write_file(dir.path() / "compiler", "one");
    test::write_file(dir.path() / "other compiler", "two");
    // Both changes start from the same base inputs, and the two keys that result must differ.
    struct Row {
        const char* what;
        Change one;
        Change other;
    };
    const std::vector<Row> table = {
        // each field against the unchanged inputs
        {"the target", none, [](Inputs& i) { i.toolchain.target.arch = "other"; }},
        {"the target's flags", none, [](Inputs& i) { i.toolchain.target.flags.push_back("-O2"); }},
        {"the C driver", none,
         [](Inputs& i) { i.toolchain.compiler_identity += "a newer release"; }},
        {"the library's compile flags", none,
         [](Inputs& i) { i.toolchain.vxlib.compile_flags.push_back("-I/x"); }},
        {"the library's link flags", none,
         [](Inputs& i) { i.toolchain.vxlib.link_flags.push_back("-lm"); }},
        {"the source", none,
         [&](Inputs&) { test::write_file(dir.path() / "x.mc", "other bytes\n"); }},
        {"the source's folder", none,
         [&](Inputs& i) { i.c.program = dir.path() / "elsewhere/x.mc"; }},
        {"the compile command", none,
         [](Inputs& i) { i.settings.compile_command.push_back("-O2"); }},
        {"the compiler's files", none,
         [&](Inputs& i) { i.settings.compiler_files = {dir.path() / "other compiler"}; }},
        // the source's extension, with the same bytes
        {"x.s and x.S",
         [&](Inputs& i) { i.c = make_case("x", ProgramKind::assembly, dir.path() / "x.s"); },
         [&](Inputs& i) { i.c = make_case("x", ProgramKind::assembly, dir.path() / "x.S"); }},
        // words and fields that would run together
        {"{-DA, B} and {-DAB}",
         [](Inputs& i) {
             // Joined without a separator, these two words and the single word of the other side
             // are both "-DAB".
             i.toolchain.vxlib.compile_flags = {"-DA", "B"};
         },
         [](Inputs& i) { i.toolchain.vxlib.compile_flags = {"-DAB"}; }},
        {"a flag of the target or of the library",
         [](Inputs& i) {
             // Here the whole list of flags is the same on both sides, and just the field that
             // holds it differs.
             i.toolchain.target.flags = {"-DA"};
             i.toolchain.vxlib.compile_flags = {};
         },
         [](Inputs& i) {
             i.toolchain.target.flags = {};
             i.toolchain.vxlib.compile_flags = {"-DA"};
         }},
        {"compile flags or link flags",
         [](Inputs& i) {
             i.toolchain.vxlib.compile_flags = {"-DA"};
             i.toolchain.vxlib.link_flags = {};
         },
         [](Inputs& i) {
             i.toolchain.vxlib.compile_flags = {};
             i.toolchain.vxlib.link_flags = {"-DA"};
         }},
    };
    // Copies the base inputs, applies the change and asks a new BuildCache for the key. Changes to
    // Inputs vanish with the copy, but changes to files on disk stay.
    const auto key = [&](const Change& change) {
        Inputs inputs{toolchain,
                      make_case("x", ProgramKind::custom, dir.path() / "x.mc"),
                      {{"mycc", "{src}", "{out}"}, {dir.path() / "compiler"}}};
        change(inputs);
        return BuildCache(inputs.toolchain, dir.path() / "cache", inputs.settings).key(inputs.c);
    };
    // Equal inputs must give equal keys; otherwise each inequality below would hold for no good
    // reason.
    EXPECT_EQ(key(none), key(none));
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        // The first key must be taken before the second change runs, because the row for the
        // source rewrites x.mc on disk. As two arguments of one call, their order would be
        // unspecified.
        const auto one = key(row.one);
        EXPECT_NE(one, key(row.other));
        // Puts back the bytes that the row for the source replaced, so that later rows start from
        // the same file.
        test::write_file(dir.path() / "x.mc", "same bytes\n");
    }
}

TEST_F(BuildCacheTest, KeyChangesWithTheArchive)
{
    test::TempDir prefix;
    // An empty header is enough, since locate_vxlib_in checks just that it exists for a prefix.
    test::write_file(prefix.path() / "include/vxlib.h", "");
    test::write_file(prefix.path() / "lib/libvxlib.a", "one");
    auto with_prefix = toolchain;
    with_prefix.vxlib = locate_vxlib_in(prefix.path(), toolchain.target);
    const auto before = BuildCache(with_prefix, dir.path() / "cache", {}).key(source("ok"));
    // The path, the flags and even the length stay the same, so it is the archive's content that
    // must change the key.
    test::write_file(prefix.path() / "lib/libvxlib.a", "two");
    EXPECT_NE(BuildCache(with_prefix, dir.path() / "cache", {}).key(source("ok")), before);
}

// A header's change is seen through the manifest beside the build, and so
// is the header of the library.
TEST_F(BuildCacheTest, AChangedHeaderIsBuiltAgain)
{
    test::write_file(dir.path() / "uses.h", "#define VALUE 1\n");
    test::write_file(dir.path() / "uses.c",
                     "#include \"uses.h\"\nint main(void) { return VALUE; }\n");
    const BuildCache cache(toolchain, dir.path() / "cache", {});
    const auto first = cache.build(source("uses"));
    ASSERT_TRUE(first.ok) << first.message;
    EXPECT_TRUE(cache.build(source("uses")).from_cache);
    test::write_file(dir.path() / "uses.h", "#define VALUE 2\n");
    const auto changed = cache.build(source("uses"));
    EXPECT_FALSE(changed.from_cache);
    // The new program gets a path of its own and does not overwrite the earlier one.
    EXPECT_NE(changed.executable, first.executable);
    // A header missing from a failed build is not kept as its answer.
    fs::remove(dir.path() / "uses.h");
    // This build fails for lack of the header. The next one succeeds once the header is back,
    // which it could not if the failure had been stored as the answer.
    EXPECT_FALSE(cache.build(source("uses")).ok);
    test::write_file(dir.path() / "uses.h", "#define VALUE 3\n");
    EXPECT_TRUE(cache.build(source("uses")).ok);
}

// .include finds the case's own file, not one in vxcheck's folder.
TEST_F(BuildCacheTest, AssemblyIncludesFromTheCasesFolder)
{
    test::write_file(dir.path() / "main.c",
                     "extern const char message[];\n"
                     "int putf(const char *, ...);\n"
                     "int main(void) { putf(\"%s\", message); return 0; }\n");
    // Starting from the compiler's own output keeps the test free of assembly for one
    // architecture. The message is left undefined in C and supplied by the text appended below.
    ASSERT_EQ(run_process({{toolchain.compiler, "-S", (dir.path() / "main.c").string(), "-o",
                            (dir.path() / "inc.s").string()},
                           "",
                           "",
                           full_environment()})
                  .exit_status,
              0);
    test::write_file(
        dir.path() / "inc.s",
        test::read_file(dir.path() / "inc.s") +
            "\t.section .rodata\n\t.globl message\nmessage:\n\t.include \"message.inc\"\n");
    test::write_file(dir.path() / "message.inc", "\t.asciz \"own\"\n");
    // A decoy of the same name in the current folder: if the assembler searched there first, the
    // program would print "wrong".
    const test::TempDir elsewhere;
    test::write_file(elsewhere.path() / "message.inc", "\t.asciz \"wrong\"\n");
    const auto here = fs::current_path();
    fs::current_path(elsewhere.path());
    const BuildCache cache(toolchain, dir.path() / "cache", {});
    const auto built = cache.build(source("inc", ProgramKind::assembly, ".s"));
    // The current folder belongs to the whole process, so it is restored before the ASSERT, which
    // would leave the function on failure.
    fs::current_path(here);
    ASSERT_TRUE(built.ok) << built.message;
    EXPECT_EQ(run_process({{built.executable.string()}, "", "", reduced_environment()}).out, "own");
    test::write_file(dir.path() / "message.inc", "\t.asciz \"changed\"\n");
    const auto again = cache.build(source("inc", ProgramKind::assembly, ".s"));
    // The included file is named nowhere but inside the assembly, so a rebuild shows that such
    // includes are tracked too.
    EXPECT_FALSE(again.from_cache);
    EXPECT_EQ(run_process({{again.executable.string()}, "", "", reduced_environment()}).out,
              "changed");
}

// Only a refusal by a compiler that ran and exited is kept: a compiler that
// could not start, was killed or ran out of time is tried again.
TEST_F(BuildCacheTest, OnlyARefusalIsKept)
{
    // kept is the expected value of refused in both results and of from_cache in the second.
    struct Row {
        const char* script;
        const char* message_part;
        bool kept;
    };
    const std::vector<Row> table = {
        {"echo 'no such word' >&2; exit 1", "no such word", true},
        {"kill -KILL $$", "was killed by SIGKILL", false},
        {"exec sleep 30", "did not end within the build's time limit of 0.2 s (--build-timeout)",
         false},
    };
    test::write_file(dir.path() / "x.mc", "int main(void) { return 0; }\n");
    for (const auto& row : table) {
        SCOPED_TRACE(row.script);
        // The limit of 200 ms is what the message prints as 0.2 s, and it is far below the
        // script's sleep of 30 s.
        const auto settings = script_compiler(row.script, std::chrono::milliseconds(200));
        // The rows share one cache folder and one script path, so the script's content alone keeps
        // their answers apart.
        const BuildCache cache(toolchain, dir.path() / "cache", settings);
        const auto first = cache.build(source("x", ProgramKind::custom, ".mc"));
        EXPECT_FALSE(first.ok);
        EXPECT_EQ(first.refused, row.kept);
        EXPECT_NE(first.message.find(row.message_part), std::string::npos) << first.message;
        const auto second = cache.build(source("x", ProgramKind::custom, ".mc"));
        EXPECT_EQ(second.from_cache, row.kept);
        EXPECT_EQ(second.refused, row.kept);
    }
    auto missing = script_compiler("");
    // Replaces "sh" by a path that does not exist, so the process itself fails to start and no
    // compiler gives a verdict.
    missing.compile_command[0] = (dir.path() / "no such compiler").string();
    const BuildCache cache(toolchain, dir.path() / "cache", missing);
    const auto first = cache.build(source("x", ProgramKind::custom, ".mc"));
    EXPECT_NE(first.message.find("cannot start"), std::string::npos) << first.message;
    EXPECT_FALSE(first.refused);
    EXPECT_FALSE(cache.build(source("x", ProgramKind::custom, ".mc")).from_cache);
}

// A message that cannot be written whole is not kept, empty or in part.
TEST_F(BuildCacheTest, AFailedCacheWriteIsNotKept)
{
    test::write_file(dir.path() / "x.mc", "int main(void) { return 0; }\n");
    // The script prints 100000 letters to standard error and exits with 1, a refusal that would
    // normally be kept.
    const auto settings = script_compiler("head -c 100000 /dev/zero | tr '\\0' e >&2; exit 1");
    const BuildCache cache(toolchain, dir.path() / "cache", settings);
    rlimit before{};
    ::getrlimit(RLIMIT_FSIZE, &before);
    // By default this signal ends a process that writes past the file size limit. Ignored, it lets
    // the write fail with an error that the cache can report.
    const auto ignored = std::signal(SIGXFSZ, SIG_IGN);
    // Just the soft limit is lowered to 10000 bytes. The hard limit keeps its value, so the old
    // soft limit can be restored without privileges.
    const rlimit small{10000, before.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &small);
    EXPECT_THROW(cache.build(source("x", ProgramKind::custom, ".mc")), std::runtime_error);
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, ignored);
    const auto again = cache.build(source("x", ProgramKind::custom, ".mc"));
    EXPECT_FALSE(again.from_cache);
    // With the limit gone the compiler runs again and the full message arrives, so no truncated
    // entry was left behind.
    EXPECT_EQ(again.message.size(), 100000u);
}

TEST_F(BuildCacheTest, MessagesLoseTrailingWhiteSpaceOnly)
{
    test::write_file(dir.path() / "x.mc", "");
    // The double backslashes reach the shell as single ones, and its printf turns them into the
    // characters. Inner newlines and leading spaces must survive, and a silent failure gets a
    // message made from the program's name and its status.
    const std::vector<std::pair<std::string, std::string>> table = {
        {"printf 'error: x \\t\\r\\n\\n' >&2; exit 1", "error: x"},
        {"printf 'first\\nlast line' >&2; exit 1", "first\nlast line"},
        {"printf '  indented\\n' >&2; exit 1", "  indented"},
        {"exit 3", "sh ended with status 3"},
    };
    for (const auto& [script, message] : table) {
        SCOPED_TRACE(script);
        // Without a cache folder there is no stored message to return, so each script really runs.
        const BuildCache cache(toolchain, {}, script_compiler(script));
        EXPECT_EQ(cache.build(source("x", ProgramKind::custom, ".mc")).message, message);
    }
}

TEST_F(BuildCacheTest, CompileCommandWithoutAShell)
{
    // A file name with shell syntax in it reaches the command as one word.
    test::write_file(dir.path() / "odd; touch injected.mc", "int main(void) { return 0; }\n");
    BuildSettings settings;
    // The template is split into words before the file name is put in, so a name with spaces or a
    // semicolon cannot add words or commands.
    settings.compile_command = split_words("cc -S -x c {src} -o {out}");
    const BuildCache cache(toolchain, dir.path() / "cache", settings);
    const auto built = cache.build(source("odd; touch injected", ProgramKind::custom, ".mc"));
    EXPECT_TRUE(built.ok) << built.message;
    // A shell would have run "touch injected.mc". Both the current folder and the case's folder
    // are checked, since either could be where the command ran.
    EXPECT_FALSE(fs::exists("injected.mc"));
    EXPECT_FALSE(fs::exists(dir.path() / "injected.mc"));
}

TEST_F(BuildCacheTest, ExecutablesRunAsTheyAre)
{
    const BuildCache cache(toolchain, dir.path() / "cache", {});
    // No file named prog was written, so success here shows that the build neither compiles nor
    // copies it but returns the case's own path.
    const auto built = cache.build(make_case("prog", ProgramKind::executable, dir.path() / "prog"));
    EXPECT_TRUE(built.ok);
    EXPECT_EQ(built.executable, dir.path() / "prog");
}

TEST_F(BuildCacheTest, WithoutAFolderNothingIsKept)
{
    // Declared outside the block so that the path outlives the cache whose destruction is being
    // tested.
    fs::path executable;
    {
        const BuildCache cache(toolchain, {}, {});
        const auto built = cache.build(source("ok"));
        ASSERT_TRUE(built.ok) << built.message;
        executable = built.executable;
        EXPECT_TRUE(fs::exists(executable));
    }
    // Checks the parent folder, since removing the program alone would still leave a temporary
    // folder behind.
    EXPECT_FALSE(fs::exists(executable.parent_path()));
}

// The build folders of an interrupted run go with the next run that finds
// no other run using the cache.
TEST_F(BuildCacheTest, LeftBuildFoldersAreRemoved)
{
    const auto cache = dir.path() / "cache";
    test::write_file(cache / "build-left01/program", "");
    {
        // This first holder is alone, so it removes build-left01. build-left02 is written after
        // that and survives the arrival of the second holder, which leaves the count at 1.
        const CacheFolder running(cache);
        test::write_file(cache / "build-left02/program", "");
        const CacheFolder beside(cache); // another run holds it: nothing goes
        EXPECT_EQ(build_folders_in(cache), 1u);
    }
    // Both holders ended with the block, so this one is alone again and removes build-left02.
    const CacheFolder alone(cache);
    EXPECT_EQ(build_folders_in(cache), 0u);
}

} // namespace
